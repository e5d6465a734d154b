// A font file on any bytes, and text laid out with it: the input is the font,
// then "\n--\n", then one byte of layout flags, one of box size and the text.

#include "FuzzHarness.h"

#include "dslib/render/FontFile.h"
#include "dslib/render/FontOverlay.h"
#include "support/TextFixtures.h"

#include <string>

namespace fuzz_font {

using dslib::FontOverlay;

namespace {

class CountingOverlay : public FontOverlay {
public:
    explicit CountingOverlay(FontRef font) : FontOverlay(font) {}
    void setupResources() override {}
    // Sums the glyph's fields instead of drawing, so the layout's results are read without a
    // screen.
    void renderCharacter(const CharInfo& glyph, int x, int y, int, unsigned alpha) override
    {
        drawn += static_cast<unsigned>(glyph.sheetX + glyph.sheetY + x + y) + alpha;
    }
    unsigned drawn = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureMemory();
    const std::vector<fuzz::Bytes> parts = fuzz::splitParts(data, size, 2);
    const fuzz::Bytes& fontBytes = parts[0];
    {
        // The reader has a scope of its own, so it is gone before the overlay takes the same
        // bytes. Codes 0, 7, 14 and so on up to 294 are looked up.
        dslib::FontFile file;
        if (file.open(fontBytes.empty() ? nullptr : fontBytes.data(), fontBytes.size()))
            for (std::uint32_t c = 0; c < 300; c += 7)
                (void)file.glyph(file.mapping(c));
    }
    const fuzz::Bytes& layout = parts[1];
    CountingOverlay overlay(testsupport::binaryResource(fontBytes));
    if (!overlay.hasFont()) return 0;
    overlay.flags = layout.size() > 0 ? static_cast<std::uint8_t>(layout[0] & 0x3F) : 0;
    // One byte sets both sides, each from -4 to 59, so negative and zero boxes occur: 200 gives
    // width 200 % 64 - 4 = 4 and height 200 / 4 - 4 = 46.
    overlay.boxWidth = layout.size() > 1 ? layout[1] % 64 - 4 : 320;
    overlay.boxHeight = layout.size() > 1 ? layout[1] / 4 - 4 : 240;
    std::wstring text;
    // Bytes below 0xF0 stand for themselves; 0xF0 to 0xFF become 0x100 to 0x1000 in steps of
    // 0x100, codes that one byte can't hold.
    for (std::size_t i = 2; i < layout.size() && text.size() < 200; ++i)
        text.push_back(static_cast<wchar_t>(layout[i] < 0xF0 ? layout[i] : 0x100 * (layout[i] - 0xEF)));
    overlay.setText(text.c_str());
    overlay.getTextWidth();
    overlay.getTextHeight(0, nullptr);
    overlay.getBoundingBox();
    overlay.render(0, 0, 0);
    for (int page = 0; page < 4; ++page)
        overlay.nextPage();
    return 0;
}

} // namespace fuzz_font
