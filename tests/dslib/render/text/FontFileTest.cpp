// The font reader checks every offset of a ".fnt" image before use.

#include "dslib/render/FontFile.h"
#include "support/Mutations.h"
#include "support/TextFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace font_file_test {

using dslib::FontFile;

namespace {

// Writes the low 16 bits of v, low byte first, as the font format stores its fields. Both bytes
// must already exist, as the vector is not grown.
void put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

} // namespace

TEST(FontFile, ReadsTheTestFont)
{
    const auto bytes = testsupport::makeTestFont();
    FontFile f;
    ASSERT_TRUE(f.open(bytes.data(), bytes.size()));
    EXPECT_EQ(f.kind(), 0xBBu);
    EXPECT_EQ(f.header().spaceWidth, 4);
    EXPECT_EQ(f.header().lineHeight, 10);
    EXPECT_EQ(f.sheetWidth(), 64u);
    EXPECT_EQ(f.sheetHeight(), 64u);
    EXPECT_EQ(f.codeCount(), testsupport::testFontCodes().size());
    // There is one record more than there are codes, because record 0 stands for every code the
    // font does not map.
    EXPECT_EQ(f.glyphCount(), f.codeCount() + 1);
    EXPECT_EQ(f.glyph(f.mapping('A')).sheetX, 0);
    EXPECT_EQ(f.glyph(f.mapping('B' | 0x10000)).sheetX, 6); // looked up by the low 16 bits
    EXPECT_EQ(f.mapping(','), 1u);                          // the lowest code
    EXPECT_EQ(f.mapping(0xE9), 0u);
    // The space has no map entry and falls to record 0; its width comes from the header's
    // spaceWidth.
    EXPECT_EQ(f.mapping(' '), 0u);
    EXPECT_EQ(f.glyph(f.mapping('C')).sheetX, 12);
    EXPECT_EQ(f.glyph(9999).advance, f.glyph(0).advance); // out of range: record 0
}

TEST(FontFile, EveryCodeMapsToTheRecordItsMapEntryNames)
{
    // Codes below 128 and above take different ways to their record.
    const auto bytes = testsupport::makeTestFont(0xBB, {0x7F, 0xE9, 0x2022});
    FontFile f;
    ASSERT_TRUE(f.open(bytes.data(), bytes.size()));
    // Compares mapping() with a plain search through the code map. The range ends past 0x2022, the
    // highest code asked for above, and a code without an entry must give 0.
    for (std::uint32_t code = 0; code < 0x2100; ++code) {
        unsigned expected = 0;
        for (unsigned i = 0; i < f.codeCount(); ++i)
            if (f.codeEntry(i).code == code) expected = f.codeEntry(i).glyph;
        ASSERT_EQ(f.mapping(code), expected) << code;
    }
    EXPECT_NE(f.mapping(0xE9), 0u);

    // A damaged image opened over a sound one leaves no mapping behind.
    std::vector<std::uint8_t> damaged = bytes;
    // Offset 20 is the code of the first map entry, which must be the lowest; 'Z' there is above
    // the codes that follow it.
    put16(damaged, 20, 'Z'); // codes out of order
    EXPECT_FALSE(f.open(damaged.data(), damaged.size()));
    EXPECT_EQ(f.mapping('A'), 0u);
    // With no font open, glyph() still has to return a record, one whose advance is 0.
    EXPECT_EQ(f.glyph(f.mapping('A')).advance, 0);
}

TEST(FontFile, RejectsOffsetsOutsideTheImage)
{
    const auto good = testsupport::makeTestFont();
    const unsigned n = unsigned(testsupport::testFontCodes().size());
    // Each case spoils one field of a sound font. With k codes the records start at 20 + 4 * k and
    // k + 1 are needed, so "records cut off" leaves room for k, one too few. The sheet offset
    // 0xFFFFFFF0 is so high that adding the sheet size in 32 bits would wrap round to a small
    // number that looks valid.
    struct Case {
        const char* what;
        void (*spoil)(std::vector<std::uint8_t>&, unsigned n);
    } cases[] = {
        {"short header", [](std::vector<std::uint8_t>& b, unsigned) { b.resize(19); }},
        {"code map past the end", [](std::vector<std::uint8_t>& b, unsigned) { put16(b, 12, 0xFFFF); }},
        {"glyph index past the records", [](std::vector<std::uint8_t>& b, unsigned) { put16(b, 20 + 2, 5000); }},
        {"records cut off", [](std::vector<std::uint8_t>& b, unsigned k) { b.resize(20 + 4 * k + 16 * k); }},
        {"sheet offset past the end", [](std::vector<std::uint8_t>& b, unsigned) { put32(b, 4, 0xFFFFFFF0u); }},
        {"sheet size past the end", [](std::vector<std::uint8_t>& b, unsigned) { put32(b, 8, 0x7FFFFFFFu); }},
        {"sheet smaller than its texels", [](std::vector<std::uint8_t>& b, unsigned) { b[17] = 4; }},
        {"huge sheet exponent", [](std::vector<std::uint8_t>& b, unsigned) { b[18] = 30; }},
        {"codes out of order", [](std::vector<std::uint8_t>& b, unsigned) { put16(b, 20, 'Z'); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that no damage carries over and hides what the next one
        // tests.
        std::vector<std::uint8_t> bytes = good;
        c.spoil(bytes, n);
        FontFile f;
        EXPECT_FALSE(f.open(bytes.data(), bytes.size())) << c.what;
        EXPECT_FALSE(f.valid()) << c.what;
        EXPECT_EQ(f.mapping('A'), 0u) << c.what;
    }
}

TEST(FontFile, DamagedImagesAreRefusedOrStayInsideTheImage)
{
    const auto good = testsupport::makeTestFont();
    const testsupport::VariantTally tally =
        testsupport::checkVariants(good, [](testsupport::Bytes& bytes, bool control) {
            FontFile f;
            // A refused image must leave the reader empty, with every lookup falling to 0. The
            // returned bool goes into the tally of accepted variants.
            if (!f.open(bytes.data(), bytes.size())) {
                EXPECT_FALSE(f.valid());
                EXPECT_EQ(f.mapping('A'), 0u);
                return false;
            }
            if (control) {
                EXPECT_EQ(f.glyph(f.mapping('C')).sheetX, 12);
            }
            // Whatever an accepted image holds, its sheet lies inside it and every
            // code maps to one of its records.
            EXPECT_LE(std::size_t(f.header().sheetOffset) + f.header().sheetSize, bytes.size());
            // The range covers codes on both sides of 128, which are looked up in different ways.
            for (std::uint32_t c = 0; c < 300; ++c)
                EXPECT_LT(f.mapping(c), f.glyphCount()) << c;
            return true;
        });
    // Without this the test would also pass if open() refused every image, since the checks on
    // accepted ones would never run.
    EXPECT_GT(tally.accepted, 0); // small changes to records keep a sound font
}

} // namespace font_file_test
