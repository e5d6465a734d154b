/*
 * Builds a small font of solid block glyphs for text tests and wraps byte buffers as binary
 * resources. The glyph codes are laid out in order on one sheet, which the font writer turns into
 * the font's bytes; binaryResource can then serve those, or other data, from memory.
 */
#include "support/TextFixtures.h"

#include "lib/FontWriter.h"

#include "dslib/data/RamFile.h"

#include <cstring>
#include <memory>

namespace testsupport {

// The order fixes each glyph's place on the sheet: capitals from 0, small letters from 26, digits
// from 52, punctuation from 62, making 66 codes.
std::vector<std::uint32_t> testFontCodes()
{
    std::vector<std::uint32_t> codes;
    for (std::uint32_t c = 'A'; c <= 'Z'; ++c)
        codes.push_back(c);
    for (std::uint32_t c = 'a'; c <= 'z'; ++c)
        codes.push_back(c);
    for (std::uint32_t c = '0'; c <= '9'; ++c)
        codes.push_back(c);
    for (std::uint32_t c : {'-', '?', '.', ','})
        codes.push_back(c);
    return codes;
}

std::vector<std::uint8_t> makeTestFont(std::uint8_t kind, const std::vector<std::uint32_t>& extraCodes)
{
    writer::FontSource source;
    source.kind = kind;
    source.spaceWidth = TestFontMetrics::SPACE;
    source.lineHeight = TestFontMetrics::LINE;
    source.sheet = writer::RgbaImage(64, 64);
    std::vector<std::uint32_t> codes = testFontCodes();
    codes.insert(codes.end(), extraCodes.begin(), extraCodes.end());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        writer::FontGlyph g;
        g.code = codes[i];
        // Ten cells of 6 x 8 pixels a row: 'a', at index 26, lands at x 36, y 16. The 64 x 64
        // sheet has room for 80 cells, so at most 14 extra codes fit.
        g.sheetX = int(i % 10) * 6;
        g.sheetY = int(i / 10) * 8;
        g.width = TestFontMetrics::WIDTH;
        g.height = TestFontMetrics::HEIGHT;
        g.yOffset = TestFontMetrics::Y_OFFSET;
        g.advance = TestFontMetrics::ADVANCE;
        for (unsigned y = 0; y < g.height; ++y)
            for (unsigned x = 0; x < g.width; ++x)
                std::memset(source.sheet.at(g.sheetX + x, g.sheetY + y), 255, 4);
        // The question mark also stands in for missing characters, and remains an ordinary glyph
        // as well.
        if (g.code == '?') source.missing = g;
        source.glyphs.push_back(g);
    }
    return writer::buildFont(source);
}

namespace {

// A binary resource over bytes that the loader itself keeps.
class MemoryLoader : public dslib::BinaryResourceLoader {
public:
    // The base class is built first, while bytes is still set; moving the pointer into m_bytes
    // afterwards leaves the vector, and so the address given to RamFile, unchanged.
    explicit MemoryLoader(std::shared_ptr<std::vector<std::uint8_t>> bytes)
        : BinaryResourceLoader(
              Ref<dslib::File>(new dslib::RamFile(bytes->data(), static_cast<std::uint32_t>(bytes->size()))), 4, -1),
          m_bytes(std::move(bytes))
    {}

private:
    std::shared_ptr<std::vector<std::uint8_t>> m_bytes;
};

} // namespace

dslib::FontOverlay::FontRef binaryResource(const std::vector<std::uint8_t>& bytes)
{
    // Copies the bytes, so the caller's vector may go as soon as this returns.
    return dslib::FontOverlay::FontRef(new MemoryLoader(std::make_shared<std::vector<std::uint8_t>>(bytes)));
}

} // namespace testsupport
