#pragma once
// The glyph bitmaps CText draws with: a billboard ".fnt" file as the project's
// font tool writes it, read into native records and an alpha sheet.
//
// Layout (little-endian): a 20-byte header (palette offset u32, sheet offset
// u32, sheet size u32, code count u16, kind u8 = 0xBB, space width u8, line
// height u8, sheet width and height exponents u8 (8 << e texels, e <= 7),
// unused u8); the code map (code u16, record u16 per entry); the 16-byte glyph
// records (x offset, y offset from the line top, width, height, advance, unused,
// sheet x s16, sheet y s16, 6 unused bytes), record 0 standing for every code
// the map lacks; and the RGBA4444 sheet, rows from the top, of which only the
// alpha nibble is kept.
//
// open checks every count, offset and glyph rectangle against the file before
// it keeps anything; a file that fails answers false, prints one line naming
// the fault, and leaves the font empty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class BitmapFont {
public:
    struct Glyph {
        int xOffset = 0; // pen position to the bitmap's left edge
        int yOffset = 0; // line top to the bitmap's top edge
        int width = 0;
        int height = 0;
        int advance = 0;
        int sheetX = 0;
        int sheetY = 0;
    };

    // Largest file read (a 1024 x 1024 sheet and a full code map fit).
    static constexpr std::size_t MAX_FILE_SIZE = 4u << 20;

    bool open(const std::uint8_t* data, std::size_t size, const std::string& what);
    // Reads and opens a file; false when it cannot be read or is not sound.
    bool load(const std::string& path);

    bool valid() const { return !m_glyphs.empty(); }
    int lineHeight() const { return m_lineHeight; }
    int spaceWidth() const { return m_spaceWidth; }
    // Line top to baseline: the bottom row most letters and digits share.
    int ascent() const { return m_ascent; }
    int sheetWidth() const { return m_sheetWidth; }
    int sheetHeight() const { return m_sheetHeight; }
    // One coverage byte per texel, rows from the top.
    const std::vector<std::uint8_t>& alpha() const { return m_alpha; }
    // The glyph of a character; the font's missing-glyph record when it has none.
    const Glyph& glyph(std::uint32_t code) const;

private:
    void reset();

    std::vector<Glyph> m_glyphs;
    std::unordered_map<std::uint32_t, std::uint32_t> m_codes;
    std::vector<std::uint8_t> m_alpha;
    int m_sheetWidth = 0;
    int m_sheetHeight = 0;
    int m_lineHeight = 0;
    int m_spaceWidth = 0;
    int m_ascent = 0;
};
