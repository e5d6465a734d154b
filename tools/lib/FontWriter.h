#pragma once
// Builds ".fnt" font files: a 20-byte header, the code map, 16-byte glyph
// records and, for billboard fonts, an RGBA4444 glyph sheet. Sources are a
// readable glyph description with a PNG sheet, or a TrueType font rasterised
// through FreeType.

#include "lib/RgbaImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace writer {

struct FontGlyph {
    std::uint32_t code = 0; // character code (0 to 65535)
    int sheetX = 0, sheetY = 0;
    unsigned width = 0, height = 0;
    unsigned xOffset = 0, yOffset = 0;
    unsigned advance = 0;
};

struct FontSource {
    static constexpr std::uint8_t KIND_STREAMING = 0x5F;
    static constexpr std::uint8_t KIND_BILLBOARD = 0xBB;

    std::uint8_t kind = KIND_BILLBOARD;
    unsigned spaceWidth = 4;
    unsigned lineHeight = 12;
    FontGlyph missing;             // record 0: drawn for codes the font lacks
    std::vector<FontGlyph> glyphs; // any order; codes must be unique
    RgbaImage sheet;               // billboard only; padded to powers of two (at least 8)
};

// Throws std::runtime_error on a source that cannot make a sound font.
std::vector<std::uint8_t> buildFont(const FontSource& source);

// Reads a glyph description (see mkfnt's usage text). `file` names the text in
// error messages ("file:line: ..."); a "sheet" line is resolved against `baseDir`.
FontSource parseFontDescription(const std::string& text, const std::string& file, const std::string& baseDir);

// Code ranges such as "32-126,160,173,192-255".
std::vector<std::uint32_t> parseCodeList(const std::string& list);

// Rasterises the codes from a TrueType font at a pixel height into a white
// billboard sheet whose alpha is the coverage. Throws when FreeType is missing
// or the font cannot be read.
FontSource rasteriseTrueType(const std::string& fontPath, unsigned pixelHeight,
                             const std::vector<std::uint32_t>& codes);

} // namespace writer
