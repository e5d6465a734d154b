#pragma once
// A checked, read-only view of a ".fnt" font image. The overlay reads its font
// only through this view, so every offset the file carries has been compared
// with the image size before any glyph is looked up or any byte is uploaded.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dslib {

// Font kinds (byte 14 of the header).
enum FontKind : std::uint8_t {
    FONT_KIND_OAM_16 = 10,      // console sprites, 16-colour palettes
    FONT_KIND_OAM_256 = 11,     // console sprites, one 256-colour palette
    FONT_KIND_STREAMING = 0x5F, // drawn by nothing on this device
    FONT_KIND_BILLBOARD = 0xBB, // textured quads from an RGBA4444 sheet
};

// One glyph record as stored in the file (16 bytes).
struct FontCharInfo {
    std::uint8_t xOffset; // pen position to the glyph's left edge
    std::uint8_t yOffset; // line top to the glyph's top edge
    std::uint8_t width;
    std::uint8_t height;
    std::uint8_t advance;
    std::uint8_t unused;
    std::int16_t sheetX;      // billboard: sheet column; sprites: shape (low 2 bits)
    std::int16_t sheetY;      // billboard: sheet row; sprites: size (low 2 bits)
    std::uint16_t tileSize;   // sprites: byte size of the glyph's tiles
    std::uint32_t tileOffset; // sprites: offset of the glyph's tiles in the file
};
static_assert(sizeof(FontCharInfo) == 16, "glyph records are 16 bytes in the file");

struct FontHeader {
    std::uint32_t paletteOffset;
    std::uint32_t sheetOffset;
    std::uint32_t sheetSize;
    std::uint16_t codeCount;
    std::uint8_t kind;
    std::uint8_t spaceWidth;
    std::uint8_t lineHeight;
    std::uint8_t sheetWidthExp;
    std::uint8_t sheetHeightExp;
    std::uint8_t unused;
};
static_assert(sizeof(FontHeader) == 20, "the font header is 20 bytes");

struct FontCodeEntry {
    std::uint16_t code;
    std::uint16_t glyph;
};

class FontFile {
public:
    static constexpr std::size_t HEADER_SIZE = 20;
    // Where the header keeps the font's kind (a FONT_KIND_ value).
    static constexpr std::size_t KIND_OFFSET = 14;
    // Largest sheet exponent accepted: 8 << 7 = 1024 texels.
    static constexpr unsigned MAX_SHEET_EXP = 7;

    // Checks the image and, when it is sound, makes this view point into it.
    // On failure the view is emptied and a debug line names the fault.
    bool open(const void* data, std::size_t size, const char* what = nullptr);
    void reset();

    bool valid() const { return m_data != nullptr; }
    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }

    const FontHeader& header() const { return m_header; }
    unsigned kind() const { return m_header.kind; }
    unsigned codeCount() const { return m_header.codeCount; }
    unsigned glyphCount() const { return m_glyphCount; }
    FontCodeEntry codeEntry(unsigned i) const;

    // Record index for a character's low 16 bits, 0 when the map lacks it.
    unsigned mapping(std::uint32_t code) const;
    // The glyph record; indices at or past the record count give record 0.
    FontCharInfo glyph(unsigned index) const;
    // glyph(index).advance alone, for measuring text.
    std::uint8_t advance(unsigned index) const;

    unsigned sheetWidth() const { return 8u << m_header.sheetWidthExp; }
    unsigned sheetHeight() const { return 8u << m_header.sheetHeightExp; }
    const std::uint8_t* sheet() const { return m_data ? m_data + m_header.sheetOffset : nullptr; }
    const std::uint8_t* palette() const { return m_data ? m_data + m_header.paletteOffset : nullptr; }

private:
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    FontHeader m_header{};
    unsigned m_glyphCount = 0;
    // Record index of each ASCII code (0 when the map lacks it), so that
    // measuring and drawing text needs no search for the common characters.
    std::array<std::uint16_t, 128> m_asciiGlyph{};
};

} // namespace dslib
