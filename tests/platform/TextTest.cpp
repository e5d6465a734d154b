// The platform's text: glyph bitmaps from the bitmap rendering beside the
// font file, placed on the baseline, in the text's colour; the font reader's
// refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "app/BitmapFont.h"
#include "app/CGraphics2D.h"
#include "app/CText.h"
#include "lib/FontWriter.h"

namespace text_test {

namespace {

const tColor WHITE{255, 255, 255, 255};
const tColor RED{255, 0, 0, 255};
const tColor BLUE{0, 0, 255, 255};

// A tiny font whose glyph shapes the test knows texel by texel: line height 8,
// baseline 6 below the line top (where A and B end), space 3.
//   'A': an L (left column and bottom row) 3 x 4, one texel right of the pen
//   'B': a full 2 x 4 block, its top-left texel at about half coverage
//   'q': a 2 x 6 bar reaching 4 below the baseline
//   missing glyph: a 2 x 2 block on the baseline
writer::FontSource knownFont()
{
    // An RGBA sheet of 16 x 8 texels, shared by the four shapes at columns 0, 4, 8 and 12. They
    // must not overlap, as a later fill overwrites an earlier one.
    writer::FontSource font;
    font.lineHeight = 8;
    font.spaceWidth = 3;
    font.sheet = writer::RgbaImage(16, 8);
    auto fill = [&](int x0, int y0, int w, int h, std::uint8_t alpha) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                std::uint8_t* p = font.sheet.at(unsigned(x), unsigned(y));
                p[0] = p[1] = p[2] = 255;
                p[3] = alpha;
            }
    };
    fill(0, 0, 1, 4, 255); // A: left column
    fill(0, 3, 3, 1, 255); // A: bottom row
    fill(4, 0, 2, 4, 255); // B
    // Must follow the full block, which would otherwise set this texel back to 255. 0x88 is 136,
    // so the coverage is 136 / 255, about 0.53.
    fill(4, 0, 1, 1, 0x88);
    fill(8, 0, 2, 6, 255);  // q
    fill(12, 0, 2, 2, 255); // missing
    // After the code come the sheet position, the size, the left bearing, the drop from the line
    // top and the advance. A drops 2 and is 4 tall, so it ends at 6, on the baseline; q drops 4
    // and is 6 tall, so it ends at 10, 4 below it.
    font.glyphs.push_back({'A', 0, 0, 3, 4, 1, 2, 5});
    font.glyphs.push_back({'B', 4, 0, 2, 4, 0, 2, 3});
    font.glyphs.push_back({'q', 8, 0, 2, 6, 0, 4, 3});
    font.missing = {0, 12, 0, 2, 2, 0, 4, 3};
    return font;
}

class Text : public platformtest::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Known.ttf itself is not written: the tests need just its path, from which the name of
        // the rendering is derived, Known-8.fnt for size 8.
        m_font = m_dir / "fonts/Known.ttf";
        m_dir.write("fonts/Known-8.fnt", writer::buildFont(knownFont()));
        ASSERT_TRUE(CGraphics2D::Instance()->init(tVect2{320 << 16, 240 << 16}, WHITE, 0, 0));
    }
    void TearDown() override
    {
        CGraphics2D::Instance()->cleanup();
        PlatformTest::TearDown();
    }
    // The colour at (x, y), y counted from the bottom edge, as 0xRRGGBB.
    static std::uint32_t pixel(const std::vector<std::uint8_t>& rgba, int x, int y)
    {
        // The rows come top first, so y is flipped: (100, 50) is in row 239 - 50 = 189, and its
        // bytes start at (189 * 320 + 100) * 4 = 242320. x must be 0 to 319 and y 0 to 239.
        const std::size_t at = (std::size_t(239 - y) * 320 + std::size_t(x)) * 4;
        return std::uint32_t(rgba[at]) << 16 | std::uint32_t(rgba[at + 1]) << 8 | rgba[at + 2];
    }
    std::vector<std::uint8_t> drawn(CText& text, const tColor* colour = nullptr)
    {
        // Cleared on each call, so the pixels returned come from this one draw and not from an
        // earlier text.
        CGraphics2D::Instance()->clearBuffer();
        text.draw(colour);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(CGraphics2D::Instance()->ReadPixels(rgba));
        return rgba;
    }
    static int countNotWhite(const std::vector<std::uint8_t>& rgba)
    {
        int n = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                n += pixel(rgba, x, y) != 0xFFFFFF;
        return n;
    }
    static void set(CText& t, const Glib::ustring& string, const std::string& font, int size)
    {
        t.setText(string);
        t.setFont(font);
        t.setSize(size);
        t.setColor(RED);
        t.setPosition(tVect3{100 << 16, 50 << 16, 0});
    }

    std::string m_font;
};

TEST_F(Text, GlyphsSitOnTheBaselineInTheirShapesAndAdvance)
{
    CText line;
    line.setText("AB q\nA?");
    line.setFont(m_font);
    line.setSize(8);
    line.setColor(RED);
    line.setPosition(tVect3{100 << 16, 50 << 16, 3 << 16});
    const std::vector<std::uint8_t> rgba = drawn(line);

    struct Case {
        const char* what;
        int x, y;
        std::uint32_t colour;
    };
    // Red at 136 / 255 coverage over white keeps the red channel at 255 and leaves the other two
    // at 255 - 136 = 119, which is 0x77.
    const std::uint32_t R = 0xFF0000, W = 0xFFFFFF, HALF = 0xFF7777;
    // The pen starts at 100. A's advance of 5 puts B at 105, B's 3 puts the space at 108, and the
    // space's 3 puts q at 111. The newline takes the pen back to 100 and lowers the baseline by
    // the line height, from 50 to 42.
    const Case cases[] = {
        {"A's stem, on the baseline", 101, 50, R},
        {"A's stem top", 101, 53, R},
        {"A's foot", 103, 50, R},
        {"inside the L", 102, 51, W},
        {"above A", 101, 54, W},
        {"A's left bearing", 100, 50, W},
        {"B after A's advance", 105, 50, R},
        {"B's half-covered corner", 105, 53, HALF},
        {"B's full corner", 106, 53, R},
        {"gap of the space", 108, 50, W},
        {"q after the space width", 111, 51, R},
        {"q below the baseline", 111, 46, R},
        {"q ends 4 below", 111, 45, W},
        {"second line, one line height lower", 101, 42, R},
        {"second line's A top", 101, 45, R},
        {"missing glyph for '?'", 105, 42, R},
        {"missing glyph's top", 106, 43, R},
        {"above the missing glyph", 105, 44, W},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t got = pixel(rgba, c.x, c.y);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(got >> shift & 0xFF), int(c.colour >> shift & 0xFF), 2) << std::hex << got;
    }
    // Nothing but the glyphs: 6 + 8 + 12 texels, A again and the missing block.
    EXPECT_EQ(countNotWhite(rgba), 6 + 8 + 12 + 6 + 4);
}

TEST_F(Text, DrawColourReplacesTheTextsOwnForOneDraw)
{
    CText t;
    set(t, "B", m_font, 8);
    // B has no left bearing, so its bottom left texel lies right at the pen. The second draw
    // passes no colour and must show red again: the blue is not kept in the text.
    EXPECT_EQ(pixel(drawn(t, &BLUE), 100, 50), 0x0000FFu);
    EXPECT_EQ(pixel(drawn(t), 100, 50), 0xFF0000u);
    EXPECT_EQ(t.getDrawCount(), 2u);
}

TEST_F(Text, WithoutARenderingAtItsSizeNothingIsDrawn)
{
    struct Case {
        const char* what;
        std::string font;
        int size;
    };
    // Each case fails at a different step: a path that names no file, an empty path, and a file
    // that exists but is no font. Falling back to the rendering at size 8 would fail the first
    // case.
    const Case cases[] = {
        {"no rendering at size 9", m_font, 9},
        {"no font found", "", 8},
        {"a rendering that is not a font", m_dir / "fonts/Bad.ttf", 8},
    };
    m_dir.write("fonts/Bad-8.fnt", "not a font at all, just text");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CText t;
        set(t, "AB", c.font, c.size);
        EXPECT_EQ(countNotWhite(drawn(t)), 0);
    }
    // Positive control: the same text where the rendering exists.
    CText t;
    set(t, "AB", m_font, 8);
    EXPECT_GT(countNotWhite(drawn(t)), 0);
}

TEST(TextRendering, PathIsTheFontsStemWithTheSize)
{
    struct Case {
        std::string font;
        int size;
        std::string rendering;
    };
    // Only the last extension goes, so a.b.ttf gives a.b-20, and the dot in the folder i.d is not
    // taken for one. Without a font, or with size 0, the path is empty.
    for (const Case& c : {Case{"/i/fonts/MobuPropBold.ttf", 12, "/i/fonts/MobuPropBold-12.fnt"},
                          Case{"/i.d/fonts/Plain", 8, "/i.d/fonts/Plain-8.fnt"},
                          Case{"/i/a.b.ttf", 20, "/i/a.b-20.fnt"}, Case{"", 12, ""}, Case{"/i/x.ttf", 0, ""}}) {
        SCOPED_TRACE(c.font);
        EXPECT_EQ(CText::renderingPath(c.font, c.size), c.rendering);
    }
}

TEST(BitmapFontFile, DamagedFilesAreRefusedWhole)
{
    const std::vector<std::uint8_t> good = writer::buildFont(knownFont());
    // One object serves all the cases. It holds the good font when the first damaged file is
    // opened, so that case also shows that a failed open drops what was loaded before.
    BitmapFont font;
    ASSERT_TRUE(font.open(good.data(), good.size(), "good"));
    EXPECT_EQ(font.ascent(), 6);
    EXPECT_EQ(font.glyph('B').advance, 3);
    EXPECT_EQ(font.glyph('Z').sheetX, 12); // the missing glyph

    // The lambdas below must convert to plain function pointers, so they cannot capture. They can
    // still read this value because it is a compile-time constant, 32.
    const std::size_t records = 20 + 4 * 3; // header, then three code entries
    struct Case {
        const char* what;
        void (*damage)(std::vector<std::uint8_t>&);
    };
    // A glyph moved to row 7 cannot fit: even the lowest shape, 2 tall, would end at 9 in a sheet
    // of 8 rows. Likewise a width of 200 exceeds the 16 columns.
    const Case cases[] = {
        {"shorter than a header", [](std::vector<std::uint8_t>& b) { b.resize(19); }},
        {"streaming kind", [](std::vector<std::uint8_t>& b) { b[14] = 0x5F; }},
        {"sheet exponent too large", [](std::vector<std::uint8_t>& b) { b[17] = 8; }},
        {"code map past the end",
         [](std::vector<std::uint8_t>& b) {
             b[12] = 0xFF;
             b[13] = 0xFF;
         }},
        {"a record index past the records",
         [](std::vector<std::uint8_t>& b) {
             b[20 + 2] = 0xFF;
             b[20 + 3] = 0x7F;
         }},
        {"sheet cut short", [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 1); }},
        {"glyph left of the sheet", [](std::vector<std::uint8_t>& b) { b[records + 16 + 7] = 0xFF; }},
        {"glyph below the sheet", [](std::vector<std::uint8_t>& b) { b[records + 16 + 8] = 7; }},
        {"glyph wider than the sheet", [](std::vector<std::uint8_t>& b) { b[records + 16 + 2] = 200; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(font.open(bytes.data(), bytes.size(), c.what));
        EXPECT_FALSE(font.valid());
        EXPECT_EQ(font.glyph('A').width, 0);
    }
}

} // namespace

} // namespace text_test
