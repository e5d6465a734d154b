// The font and bitmap writers behind mkfnt and mkibit: readable sources in,
// files the engine reads back out, and clear errors for bad sources.

#include "dslib/render/FontFile.h"
#include "dslib/render/IbitFile.h"
#include "lib/FontWriter.h"
#include "lib/IbitWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/TempDir.h"

namespace font_tools_test {

namespace {

using testsupport::TempDir;

// Returns the message the parser throws, or an empty string when it accepts the description. Each
// expected message in the table below is non-empty, so a description wrongly accepted fails the
// comparison there.
std::string errorOf(const std::string& description, const std::string& base = "")
{
    try {
        writer::parseFontDescription(description, "font.txt", base);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

// A round trip: a PNG and a description go through the parser and the font builder, and the
// engine's own reader checks the bytes. The sheet is named without a folder and found through the
// directory given to the parser.
TEST(FontTools, ADescriptionAndItsSheetMakeAFontTheEngineReads)
{
    TempDir dir;
    writer::RgbaImage sheet(20, 10);
    // Alpha 0xF0 with no colour: cut to its top four bits it is 0xF, so the first texel reads back
    // as 0x000F.
    for (unsigned x = 0; x < 5; ++x)
        sheet.at(x, 0)[3] = 0xF0;
    writer::savePng(dir.str() + "/sheet.png", sheet);
    // Three ways to write a character code: quoted, hexadecimal and decimal (63 is the question
    // mark). Only the question mark has an advance of 7, the others 6, so the advance tells which
    // glyph was looked up.
    const std::string description = "# test font\n"
                                    "kind billboard\n"
                                    "space 3\n"
                                    "line 9\n"
                                    "sheet sheet.png\n"
                                    "glyph 'A' 0 0 5 7 0 1 6\n"
                                    "glyph 0x42 6 0 5 7 0 1 6   # B\n"
                                    "glyph 63 12 0 5 7 0 1 7\n";
    const std::vector<std::uint8_t> bytes =
        writer::buildFont(writer::parseFontDescription(description, "f.txt", dir.str()));
    dslib::FontFile font;
    ASSERT_TRUE(font.open(bytes.data(), bytes.size()));
    EXPECT_EQ(font.kind(), 0xBBu);
    EXPECT_EQ(font.header().spaceWidth, 3);
    EXPECT_EQ(font.header().lineHeight, 9);
    EXPECT_EQ(font.sheetWidth(), 32u); // padded to powers of two
    EXPECT_EQ(font.sheetHeight(), 16u);
    EXPECT_EQ(font.glyph(font.mapping('B')).sheetX, 6);
    EXPECT_EQ(font.glyph(font.mapping('?')).advance, 7);
    EXPECT_EQ(font.glyph(0).advance, 7); // the question mark stands in for missing codes
    // RGBA4444 texels, red in the top bits, alpha in the low ones.
    EXPECT_EQ(font.sheet()[0] | font.sheet()[1] << 8, 0x000F);
}

// Messages are compared by their beginning only, so the wording after it may vary. The last case
// has no line number, as the fault is a line that is absent; it also shows that a description
// without a kind is a billboard.
TEST(FontTools, BadDescriptionsNameTheLine)
{
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"kind streaming\nglyph 'A' 0 0 5 7 0 1\n", "font.txt:2: expected sheet x"},
        {"kind streaming\nfrobnicate 3\n", "font.txt:2: unknown key \"frobnicate\""},
        {"space 300\n", "font.txt:1: space must be one number"},
        {"kind wobbly\n", "font.txt:1: kind must be"},
        {"kind streaming\nglyph 70000 0 0 5 7 0 1 6\n", "font.txt:2: bad character code"},
        {"kind streaming\nglyph 'A' 0 0 5 700 0 1 6\n", "font.txt:2: glyph sizes"},
        {"sheet missing.png\n", "font.txt:1: "},
        {"glyph 'A' 0 0 5 7 0 1 6\n", "font.txt: a billboard font needs a \"sheet\" line"},
    };
    for (const Case& c : cases) {
        // The base folder does not exist, so the sheet of the missing.png case cannot be loaded on
        // any machine.
        const std::string error = errorOf(c.text, "/nonexistent");
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got \"" << error << "\" for " << c.text;
    }
    // Sources filled in by hand reach the builder's own checks without the parser. This one is a
    // streaming font, which needs no sheet, with one code given to two glyphs.
    writer::FontSource twice;
    twice.kind = writer::FontSource::KIND_STREAMING;
    twice.glyphs.resize(2);
    twice.glyphs[0].code = twice.glyphs[1].code = 'A';
    EXPECT_THROW(writer::buildFont(twice), std::runtime_error);
    // The glyph spans columns 6 to 10 of a sheet 8 wide, so it runs past the right edge.
    writer::FontSource outside;
    outside.sheet = writer::RgbaImage(8, 8);
    outside.glyphs.resize(1);
    outside.glyphs[0].sheetX = 6;
    outside.glyphs[0].width = 5;
    EXPECT_THROW(writer::buildFont(outside), std::runtime_error);
}

TEST(FontTools, CodeListsAndTrueTypeFonts)
{
    // Ranges include both ends, and the codes keep the order of the list: 48 stays last.
    EXPECT_EQ(writer::parseCodeList("65-67,0x30"), (std::vector<std::uint32_t>{65, 66, 67, 48}));
    EXPECT_THROW(writer::parseCodeList("70-65"), std::runtime_error);
    EXPECT_THROW(writer::parseCodeList("x"), std::runtime_error);
    EXPECT_THROW(writer::rasteriseTrueType("/nonexistent.ttf", 12, {65}), std::runtime_error);
    // A system TrueType font, when the machine has one.
    for (const char* candidate : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                  "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}) {
        // Without either font this part checks nothing and the test still passes; with one, the
        // first found is enough.
        if (!std::filesystem::exists(candidate)) continue;
        const writer::FontSource source = writer::rasteriseTrueType(candidate, 12, writer::parseCodeList("32-126"));
        const std::vector<std::uint8_t> bytes = writer::buildFont(source);
        dslib::FontFile font;
        ASSERT_TRUE(font.open(bytes.data(), bytes.size()));
        EXPECT_GT(font.glyph(font.mapping('W')).width, 0);
        EXPECT_GT(font.header().spaceWidth, 0);
        break;
    }
}

// Row 0 of a picture is its top, while row 0 of the bitmap is its bottom, so picture row 1 lands
// in file row 0.
TEST(FontTools, PicturesBecomeBitmapsBottomRowFirst)
{
    writer::RgbaImage picture(3, 2);
    picture.at(0, 1)[0] = 255; // bottom-left red
    picture.at(0, 1)[3] = 255;
    picture.at(2, 0)[2] = 255; // top-right blue, transparent
    const std::vector<std::uint8_t> bytes = writer::buildIbit(picture);
    dslib::IbitInfo info;
    ASSERT_TRUE(info.parse(bytes.data(), bytes.size()));
    // The 3 by 2 picture is padded to 8 by 8, though 4 by 2 would be the nearest powers of two;
    // the image size keeps the real extent.
    EXPECT_EQ(info.textureWidth, 8u);
    EXPECT_EQ(info.textureHeight, 8u);
    EXPECT_EQ(info.imageWidth, 3u);
    EXPECT_EQ(info.imageHeight, 2u);
    // Two bytes a texel, low byte first, in rows of the padded width 8 and not the picture's 3.
    auto texel = [&](unsigned x, unsigned y) {
        return info.texels[(y * 8 + x) * 2] | info.texels[(y * 8 + x) * 2 + 1] << 8;
    };
    // Five bits each of red, green and blue, then one of alpha: full red is 0xF800, and the opaque
    // bit adds 1.
    EXPECT_EQ(texel(0, 0), 0xF801); // file row 0: the picture's bottom row
    // Full blue is 31 shifted past the alpha bit, 0x3E: a transparent pixel keeps its colour.
    EXPECT_EQ(texel(2, 1), 0x003E); // blue without alpha
    EXPECT_EQ(texel(5, 5), 0);      // padding
    EXPECT_THROW(writer::buildIbit(writer::RgbaImage()), std::runtime_error);
    EXPECT_THROW(writer::loadPng("/nonexistent.png"), std::runtime_error);
}

} // namespace font_tools_test
