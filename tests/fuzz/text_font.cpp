// The desktop platform's bitmap font reader on any bytes: the input is the
// whole font file; a font that opens is asked for every glyph and its sheet.

#include "app/BitmapFont.h"

#include <cstddef>
#include <cstdint>

namespace fuzz_text_font {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BitmapFont font;
    if (!font.open(size ? data : nullptr, size, "fuzz input")) return 0;
    unsigned sum = static_cast<unsigned>(font.ascent() + font.lineHeight() + font.spaceWidth());
    for (std::uint32_t c = 0; c < 0x120; ++c) {
        const BitmapFont::Glyph& g = font.glyph(c);
        // Every rectangle was checked against the sheet: reading its corners must stay inside.
        if (g.width > 0 && g.height > 0) {
            const std::size_t last = std::size_t(g.sheetY + g.height - 1) * font.sheetWidth() + g.sheetX + g.width - 1;
            sum += font.alpha().at(std::size_t(g.sheetY) * font.sheetWidth() + g.sheetX) + font.alpha().at(last);
        }
    }
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}

} // namespace fuzz_text_font
