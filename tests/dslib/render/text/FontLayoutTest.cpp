// Layout of text in a bitmap font: preparation, control codes, wrapping,
// alignment, pages and the typewriter reveal.

#include "TextTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace font_layout_test {

using dslib::FontOverlay;
using texttest::RecordingOverlay;

namespace {

constexpr int ADV = testsupport::TestFontMetrics::ADVANCE;
constexpr int SPACE = testsupport::TestFontMetrics::SPACE;
constexpr int LINE = testsupport::TestFontMetrics::LINE;

struct Line {
    unsigned start, count;
    int width;
    bool operator==(const Line&) const = default;
};

std::vector<Line> lines(const FontOverlay& o)
{
    std::vector<Line> out;
    for (unsigned i = 0; i < o.text.size() && out.size() < 100;) {
        unsigned n = 0;
        const int w = o.getLineWidth(i, &n);
        out.push_back({i, n, w});
        i += n;
    }
    return out;
}

// The test font with every glyph one pixel wider.
std::vector<std::uint8_t> wideFont()
{
    std::vector<std::uint8_t> bytes = testsupport::makeTestFont();
    const std::size_t codes = bytes[12] | bytes[13] << 8;
    const std::size_t records = 20 + 4 * codes;
    for (std::size_t at = records; at + 16 <= bytes.size() && at < records + 16 * (codes + 1); at += 16)
        ++bytes[at + 4];
    return bytes;
}

void PrintTo(const Line& l, std::ostream* os)
{
    *os << "{" << l.start << "," << l.count << "," << l.width << "}";
}

} // namespace

TEST(FontLayout, PreparationReplacesTabsReturnsAndMissingCharacters)
{
    RecordingOverlay o;
    struct Case {
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L"A\tB", L"A    B"},
        {L"A\rB", L"AB"},
        {L"A\u00e9B", L"A?B"},                          // not in the font
        {L"A\u00a0B\u00adC\nD", L"A\u00a0B\u00adC\nD"}, // layout characters stay
        {L"\x02\x20\x01\x01R", L"\x02\x20\x01\x01R"},   // colour code with its operands
        {L"\x01\x41", L"\x01\x41"},                     // an operand is copied whatever it is
        {L"A\x02\x05", L"A"},                           // code cut off by the end: dropped
        {L"A\x08", L"A"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(o.prepareText(c.in.c_str()), c.out) << "input length " << c.in.size();
    }
    o.setText("x\xe9y");
    EXPECT_EQ(o.text, L"x?y");
    EXPECT_EQ(o.pageEnd, 3);

    // A later font that has the character does not bring it back.
    o.setFontResource(testsupport::binaryResource(testsupport::makeTestFont(0xBB, {0xE9})));
    EXPECT_EQ(o.text, L"x?y");
    o.setText("x\xe9y");
    EXPECT_EQ(o.text, L"x\xe9y");

    FontOverlay::ms_tokenDictionary[0xE8] = L"e`";
    o.setText(L"\u00e8!");
    FontOverlay::ms_tokenDictionary.clear();
    EXPECT_EQ(o.text, L"e`?");
}

TEST(FontLayout, FormattedTextIsCutAt510Characters)
{
    RecordingOverlay o;
    o.setTextF("%s-%d", "AB", 12);
    EXPECT_EQ(o.text, L"AB-12");
    o.appendTextF("%c", 'x');
    EXPECT_EQ(o.text, L"AB-12x");
    EXPECT_EQ(o.pageEnd, 6);
    const std::string longText(600, 'a');
    o.setTextF("%s", longText.c_str());
    EXPECT_EQ(o.text.size(), 510u);
}

TEST(FontLayout, LineBreakingTable)
{
    struct Case {
        const wchar_t* text;
        bool wrap;
        int boxWidth;
        std::vector<Line> expected;
    } cases[] = {
        // Words separated by spaces: a break before the space that would overflow.
        {L"AB CD", false, 20, {{0, 5, 2 * ADV + SPACE + 2 * ADV}}},
        {L"AB CD", true, 20, {{0, 2, 2 * ADV}, {2, 3, 2 * ADV}}},
        // A word wider than the box breaks inside; the character that reaches
        // the limit is counted on the line but its width is not.
        {L"ABCDEFGH", true, 20, {{0, 4, 3 * ADV}, {4, 4, 3 * ADV}}},
        // ...and a line that began with a skipped space ends one character earlier.
        {L" ABCDEFGH", true, 20, {{0, 4, 3 * ADV}, {4, 4, 3 * ADV}, {8, 1, ADV}}},
        // Soft hyphen: no width inside a line, the hyphen's advance at a break.
        {L"AB\u00adCD", false, 20, {{0, 5, 4 * ADV}}},
        {L"AB\u00adCD", true, 20, {{0, 3, 2 * ADV + ADV}, {3, 2, 2 * ADV}}},
        // No-break space: a space advance without a break opportunity.
        {L"AB\u00a0CD", true, 30, {{0, 5, 4 * ADV + SPACE}}},
        {L"AB\u00a0C CD", true, 30, {{0, 4, 3 * ADV + SPACE}, {4, 3, 2 * ADV}}},
        // Line-ending codes form lines of their own.
        {L"AB\nCD", false, 100, {{0, 3, 2 * ADV}, {3, 2, 2 * ADV}}},
        {L"\x05"
         L"AB",
         false,
         100,
         {{0, 1, 0}, {1, 2, 2 * ADV}}},
        {L"\x08\x05"
         L"AB",
         false,
         100,
         {{0, 2, 0}, {2, 2, 2 * ADV}}},
        {L"A\x07\x09"
         L"B",
         false,
         100,
         {{0, 3, ADV}, {3, 1, ADV}}},
        // Colour and pause codes have no width.
        {L"\x02\x20\x01\x01"
         L"AB\x01\x05"
         L"C",
         false,
         100,
         {{0, 9, 3 * ADV}}},
        // A box no wider than its offset still gives every line one character.
        {L"AB", true, 0, {{0, 1, 0}, {1, 1, 0}}},
    };
    for (const Case& c : cases) {
        RecordingOverlay o;
        o.setText(c.text);
        o.boxWidth = c.boxWidth;
        if (c.wrap) o.flags |= FontOverlay::FLAG_WRAP;
        EXPECT_EQ(lines(o), c.expected) << "text of " << o.text.size() << " characters, box " << c.boxWidth
                                        << (c.wrap ? " wrapped" : "");
    }
}

TEST(FontLayout, WordAndCharacterWidthsAddKerningAtTheEnd)
{
    RecordingOverlay o;
    o.kerning = 1;
    o.setText(L"AB CD");
    unsigned n = 99;
    EXPECT_EQ(o.getWordWidth(0, &n), 2 * (ADV - 1));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(o.getWordWidth(3, &n), 2 * (ADV - 1) + 1);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(o.getWordWidth(5, &n), 1);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(o.getMaxWord(0, 0, &n), 1);
    EXPECT_EQ(n, 0u);
    // The space counts as a glyph here (the missing record's advance); it
    // reaches the limit, so it is counted without its width.
    EXPECT_EQ(o.getMaxWord(0, 11, &n), 2 * (ADV - 1) + 1);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(o.getCharSpaceX('A'), ADV);
}

TEST(FontLayout, EmptyTextHasNoSizeAndDrawsNothing)
{
    RecordingOverlay o;
    o.offsetX = 3;
    o.offsetY = 4;
    o.setText(L"");
    EXPECT_EQ(o.getTextWidth(), 0);
    EXPECT_EQ(o.getTextHeight(0, nullptr), 0);
    const FontOverlay::Box& box = o.getBoundingBox();
    EXPECT_EQ(box.minX, 3 * 4096);
    EXPECT_EQ(box.maxX, 3 * 4096);
    EXPECT_EQ(box.minY, 4 * 4096);
    EXPECT_EQ(box.maxY, 4 * 4096);
    o.render(0, 0, 0);
    EXPECT_TRUE(o.shown.empty());
}

TEST(FontLayout, BoundingBoxIsCachedUntilMarkedStale)
{
    RecordingOverlay o;
    o.setText(L"AB CD\nABC");
    EXPECT_EQ(o.getBoundingBox().maxX, (2 * ADV + SPACE + 2 * ADV) * 4096);
    EXPECT_EQ(o.getBoundingBox().maxY, 2 * LINE * 4096);
    EXPECT_FALSE(o.flags & FontOverlay::FLAG_BOX_STALE);
    o.offsetX = 10; // without the mark the cached box stays
    EXPECT_EQ(o.getBoundingBox().minX, 0);
    o.flags |= FontOverlay::FLAG_BOX_STALE;
    EXPECT_EQ(o.getBoundingBox().minX, 10 * 4096);
}

TEST(FontLayout, AStaleBoxFollowsEveryChangeThatSizesTheText)
{
    // The size is measured again only when something it depends on changed;
    // each change here, once marked stale, must give the box that a fresh
    // overlay with the same settings gives.
    using Change = void (*)(FontOverlay&);
    const struct {
        const char* what;
        Change change;
    } cases[] = {
        {"text", [](FontOverlay& o) { o.setText(L"ABCDEF GH"); }},
        {"kerning", [](FontOverlay& o) { o.kerning = 3; }},
        {"spacing", [](FontOverlay& o) { o.setSpacing(4); }},
        {"scale", [](FontOverlay& o) { o.scale.x = o.scale.y = 8192; }},
        {"wrap", [](FontOverlay& o) { o.boxWidth = 20, o.flags |= FontOverlay::FLAG_WRAP; }},
        {"box width", [](FontOverlay& o) { o.flags |= FontOverlay::FLAG_WRAP, o.boxWidth = 14; }},
        {"offset", [](FontOverlay& o) { o.flags |= FontOverlay::FLAG_WRAP, o.boxWidth = 20, o.offsetX = 6; }},
        {"pages", [](FontOverlay& o) { o.boxHeight = LINE, o.flags |= FontOverlay::FLAG_PAGE; }},
        {"font", [](FontOverlay& o) { o.setFontResource(testsupport::binaryResource(wideFont())); }},
    };
    for (const auto& c : cases) {
        RecordingOverlay measured;
        measured.setText(L"AB CD\nABC");
        (void)measured.getBoundingBox();
        c.change(measured);
        measured.flags |= FontOverlay::FLAG_BOX_STALE;

        RecordingOverlay fresh;
        fresh.setText(L"AB CD\nABC");
        c.change(fresh);
        fresh.flags |= FontOverlay::FLAG_BOX_STALE;
        const FontOverlay::Box& want = fresh.getBoundingBox();
        const FontOverlay::Box& got = measured.getBoundingBox();
        EXPECT_EQ(got.maxX, want.maxX) << c.what;
        EXPECT_EQ(got.maxY, want.maxY) << c.what;
        EXPECT_EQ(got.minX, want.minX) << c.what;
    }
    // The cases above must each change the box, or they prove nothing.
    RecordingOverlay plain;
    plain.setText(L"AB CD\nABC");
    const FontOverlay::Box before = plain.getBoundingBox();
    for (const auto& c : cases) {
        RecordingOverlay o;
        o.setText(L"AB CD\nABC");
        c.change(o);
        o.flags |= FontOverlay::FLAG_BOX_STALE;
        const FontOverlay::Box& after = o.getBoundingBox();
        EXPECT_TRUE(after.minX != before.minX || after.maxX != before.maxX || after.maxY != before.maxY) << c.what;
    }
}

TEST(FontLayout, OverlaysOnOneLoadedFontShareItsReadingAndANewFontIsReadAnew)
{
    const FontOverlay::FontRef narrow = testsupport::binaryResource(testsupport::makeTestFont());
    {
        RecordingOverlay first(narrow), second(narrow);
        first.setText(L"AB");
        second.setText(L"AB");
        EXPECT_EQ(first.getBoundingBox().maxX, 2 * ADV * 4096);
        EXPECT_EQ(second.getBoundingBox().maxX, 2 * ADV * 4096);
    }
    // With the overlays gone, other font data (which may now sit where the
    // first did) is read for itself.
    for (int round = 0; round < 4; ++round) {
        RecordingOverlay wide(testsupport::binaryResource(wideFont()));
        wide.setText(L"AB");
        EXPECT_EQ(wide.getBoundingBox().maxX, 2 * (ADV + 1) * 4096) << round;
        RecordingOverlay plain(testsupport::binaryResource(testsupport::makeTestFont()));
        plain.setText(L"AB");
        EXPECT_EQ(plain.getBoundingBox().maxX, 2 * ADV * 4096) << round;
    }
}

TEST(FontLayout, HeightCountsLinesAndPages)
{
    struct Case {
        const wchar_t* text;
        bool page;
        int boxHeight;
        int height;
        unsigned lines;
    } cases[] = {
        {L"AB\nCD\nEF", false, 15, 3 * LINE, 3},
        {L"AB\nCD\nEF", true, 25, 2 * LINE, 2},
        {L"AB\nCD\nEF", true, 5, LINE, 1},        // the first line counts even when taller than the box
        {L"AB\nCD\nEFGH", true, 25, 2 * LINE, 2}, // the widest line is past the page
        {L"\x04"
         L"AB",
         false, 100, 2 * LINE, 2},
        {L"\x08\x05"
         L"AB",
         false, 100, 2 * LINE, 2},
    };
    for (const Case& c : cases) {
        RecordingOverlay o;
        o.setText(c.text);
        o.boxHeight = c.boxHeight;
        if (c.page) o.flags |= FontOverlay::FLAG_PAGE;
        unsigned n = 0;
        EXPECT_EQ(o.getTextHeight(0, &n), c.height) << o.text.size() << " page " << c.page;
        EXPECT_EQ(n, c.lines);
        // The measured box is as high, and as wide as every line, paged out or not.
        o.flags |= FontOverlay::FLAG_BOX_STALE;
        EXPECT_EQ(o.getBoundingBox().maxY, c.height * 4096) << o.text.size() << " page " << c.page;
        EXPECT_EQ(o.getBoundingBox().maxX, o.getTextWidth() * 4096) << o.text.size() << " page " << c.page;
    }
}

TEST(FontLayout, AlignmentTable)
{
    // Box 100 x 50 at (10, 20), one line "AB CD" (width 28, height 10).
    struct Case {
        unsigned h, v;
        int x, y;
    } cases[] = {
        {0, 0, 10, 20},
        {1, 0, 10 + (100 - 28) / 2, 20},
        {2, 0, 10 + 100 - 1 - 28, 20},
        {3, 0, 10, 20}, // 3 acts as left
        {0, 1, 10, 20 + (50 - 10) / 2},
        {0, 2, 10, 20 + 50 - 1 - 10},
        {0, 3, 10, 20},
    };
    for (const Case& c : cases) {
        RecordingOverlay o;
        o.setText(L"AB CD");
        o.boxWidth = 100;
        o.boxHeight = 50;
        o.flags = static_cast<std::uint8_t>(c.h << 4 | c.v << 2);
        EXPECT_EQ(o.getAlignedX(10, 0, nullptr), c.x) << c.h << "/" << c.v;
        EXPECT_EQ(o.getAlignedY(20, 0), c.y) << c.h << "/" << c.v;
        o.render(10, 20, 0);
        ASSERT_EQ(o.shown.size(), 4u);
        EXPECT_EQ(o.shown[0].left, c.x);
        EXPECT_EQ(o.shown[0].top, c.y + 2);
    }
}

TEST(FontLayout, CentredOverflowStartsAtTheBoxOnlyWhenWrapping)
{
    // "AB", soft hyphen, "CD" in a box of 14: wrapped, the first line is
    // "AB-" (18 wide); unwrapped, the whole line is 24 wide.
    struct Case {
        bool wrap;
        unsigned align;
        int x;
    } cases[] = {
        {true, 1, 0},
        {true, 2, 0},
        {false, 1, (14 - 24) >> 1},
        {false, 2, 14 - 1 - 24},
    };
    for (const Case& c : cases) {
        RecordingOverlay o;
        o.setText(L"AB\u00adCD");
        o.boxWidth = 14;
        o.flags = static_cast<std::uint8_t>(c.align << 4 | (c.wrap ? FontOverlay::FLAG_WRAP : 0));
        EXPECT_EQ(o.getAlignedX(0, 0, nullptr), c.x) << c.wrap << " " << c.align;
    }
}

TEST(FontLayout, SoftHyphenIsDrawnOnlyAtALineBreak)
{
    RecordingOverlay o;
    o.setText(L"AB\u00adCD");
    o.render(0, 0, 0);
    EXPECT_EQ(o.shownText(), "ABCD");
    o.boxWidth = 20;
    o.flags |= FontOverlay::FLAG_WRAP;
    o.render(0, 0, 0);
    EXPECT_EQ(o.shownText(), "AB-CD");
    ASSERT_EQ(o.shown.size(), 5u);
    EXPECT_EQ(o.shown[2].left, 2 * ADV);
    EXPECT_EQ(o.shown[3].top, LINE + 2);
}

TEST(FontLayout, ControlCodesInTheWalk)
{
    RecordingOverlay o;
    // An alignment code at the start makes an empty first line and centres what follows.
    o.boxWidth = 100;
    o.setText(L"\x05"
              L"AB");
    o.render(0, 0, 0);
    ASSERT_EQ(o.shown.size(), 2u);
    EXPECT_EQ(o.shown[0].top, LINE + 2);
    EXPECT_EQ(o.shown[0].left, (100 - 2 * ADV) >> 1);
    EXPECT_EQ((o.flags & FontOverlay::FLAG_HALIGN_MASK) >> FontOverlay::FLAG_HALIGN_SHIFT, 1u);

    // Code 8 places the next line at the given y below the box top.
    RecordingOverlay p;
    p.setText(L"\x08\x05"
              L"AB");
    p.render(0, 100, 0);
    ASSERT_EQ(p.shown.size(), 2u);
    EXPECT_EQ(p.shown[0].top, 100 + 5 + 2);

    // Tab and carriage return, as prepared.
    RecordingOverlay q;
    q.setText("A\tB\rC");
    q.render(0, 0, 0);
    ASSERT_EQ(q.shown.size(), 3u);
    EXPECT_EQ(q.shown[1].left, ADV + 4 * SPACE);
    EXPECT_EQ(q.shown[2].left, 2 * ADV + 4 * SPACE);
}

TEST(FontLayout, PagesEndAtTheBoxBottomAndNextPageContinues)
{
    RecordingOverlay o;
    o.boxWidth = 14;
    o.boxHeight = 25;
    o.flags |= FontOverlay::FLAG_WRAP | FontOverlay::FLAG_PAGE;
    o.setText(L"AA BB CC DD");
    o.render(0, 0, 0);
    EXPECT_EQ(o.shownText(), "AABB");
    EXPECT_TRUE(o.revealComplete);
    EXPECT_EQ(o.pageEnd, 6);
    o.nextPage();
    EXPECT_EQ(o.textOffset, 6);
    o.render(0, 0, 0);
    EXPECT_EQ(o.shownText(), "CCDD");
    EXPECT_EQ(o.pageEnd, 11);
    o.nextPage(); // the last page: nothing happens
    EXPECT_EQ(o.textOffset, 6);

    // A colour code just before the first hidden glyph opens the next page.
    RecordingOverlay c;
    c.boxWidth = 14;
    c.boxHeight = 25;
    c.flags |= FontOverlay::FLAG_WRAP | FontOverlay::FLAG_PAGE;
    c.setText(L"AA BB \x02\x20\x01\x01"
              L"CC");
    c.render(0, 0, 0);
    EXPECT_EQ(c.pageEnd, 10);
    c.revealCounter = 7;
    c.nextPage();
    EXPECT_EQ(c.textOffset, 6);
    EXPECT_EQ(c.revealCounter, 0);
}

TEST(FontLayout, RevealShowsOneCharacterPerDrawWithStepOne)
{
    RecordingOverlay o;
    o.setText(L"AB CD");
    o.revealStep = 1;
    // revealCounter c shows c glyphs and spaces; the draw that finds budget
    // left over completes the page.
    const char* expected[] = {"", "A", "AB", "AB", "ABC", "ABCD", "ABCD"};
    for (unsigned c = 0; c < 7; ++c) {
        EXPECT_EQ(o.revealCounter, c);
        o.render(0, 0, 0);
        EXPECT_EQ(o.shownText(), expected[c]) << "counter " << c;
        EXPECT_EQ(bool(o.revealComplete), c == 6) << "counter " << c;
    }
    EXPECT_EQ(o.revealCounter, 6); // complete: no further advance

    // A pause of 3 delays what follows by three draws.
    RecordingOverlay p;
    p.setText(L"A\x01\x03"
              L"B");
    p.revealStep = 1;
    std::string seen;
    for (int draw = 0; draw < 6; ++draw) {
        p.render(0, 0, 0);
        seen += std::to_string(p.shown.size());
    }
    EXPECT_EQ(seen, "011112");
}

TEST(FontLayout, RevealWithStepFourFadesTheGlyphIn)
{
    RecordingOverlay o;
    o.setText(L"AB");
    o.revealStep = 4;
    // Counters 5, 6, 7 and 8 show B at a quarter, half, three quarters and all of the opacity.
    const unsigned alpha[] = {7, 15, 23, 31};
    for (unsigned k = 0; k < 4; ++k) {
        o.revealCounter = static_cast<std::uint16_t>(5 + k);
        o.render(0, 0, 0);
        ASSERT_EQ(o.shown.size(), 2u) << k;
        EXPECT_EQ(o.shown[0].alpha, 31u);
        EXPECT_EQ(o.shown[1].alpha, alpha[k]);
    }
    // Counter 1 shows A at a quarter and stops there.
    o.revealCounter = 1;
    o.render(0, 0, 0);
    ASSERT_EQ(o.shown.size(), 1u);
    EXPECT_EQ(o.shown[0].alpha, 7u);
    EXPECT_FALSE(o.revealComplete);
    // Below the threshold of 132 nothing is drawn.
    o.opacity = 500;
    o.revealCounter = 1;
    o.render(0, 0, 0);
    EXPECT_TRUE(o.shown.empty());
}

TEST(FontLayout, SpacingRefusesAZeroLineAdvance)
{
    RecordingOverlay o;
    o.setSpacing(-3);
    EXPECT_EQ(o.spacing, -3);
    o.setSpacing(-LINE);
    EXPECT_EQ(o.spacing, -3);
    o.setHighlightColor(0xFFFF);
    EXPECT_EQ(o.getHighlightColor(), 0x7FFF);
}

TEST(FontLayout, ScaleAppliesToLayoutAdvances)
{
    RecordingOverlay o;
    o.scale.x = 2 * 4096;
    o.scale.y = 3 * 4096;
    o.setText(L"AB C\nD");
    EXPECT_EQ(o.getTextWidth(), 2 * (2 * ADV) + 2 * SPACE + 2 * ADV);
    EXPECT_EQ(o.getTextHeight(0, nullptr), 2 * 3 * LINE);
    o.scale.x = 4096 + 2048; // 1.5: 6 * 1.5 = 9, 4 * 1.5 = 6
    EXPECT_EQ(o.getCharSpaceX('A'), 9);
}

TEST(FontLayout, RandomTextsAndBoxesAlwaysFinish)
{
    RecordingOverlay o;
    std::srand(1234);
    const wchar_t alphabet[] = {1,  2,  3,   4,   5,   6,   7,   8,   9,       10, 13,
                                32, 32, 160, 173, 'A', 'B', 'C', '-', 0x10020, 60, 62};
    for (int round = 0; round < 1500; ++round) {
        std::wstring text;
        const int length = std::rand() % 40;
        for (int i = 0; i < length; ++i)
            text.push_back(alphabet[std::rand() % (sizeof alphabet / sizeof alphabet[0])]);
        o.flags = static_cast<std::uint8_t>(std::rand() & 0x3F);
        o.boxWidth = std::rand() % 40 - 5;
        o.boxHeight = std::rand() % 40 - 5;
        o.offsetX = std::rand() % 8;
        o.kerning = static_cast<std::uint8_t>(std::rand() % 8);
        o.revealStep = static_cast<std::uint16_t>(std::rand() % 3);
        o.revealCounter = static_cast<std::uint16_t>(std::rand() % 20);
        FontOverlay::ms_specialHighlightingOn = round % 2;
        o.setText(text.c_str());
        if (round % 3) o.setTextOffset(0); // otherwise the old page start stays, past the end or not
        o.getTextWidth();
        o.getTextHeight(0, nullptr);
        o.render(0, 0, 0);
        EXPECT_LE(o.shown.size(), o.text.size());
        for (int page = 0; page < 5; ++page)
            o.nextPage();
        if (round % 3) {
            EXPECT_LE(o.textOffset, o.text.size());
        }
    }
    FontOverlay::ms_specialHighlightingOn = false;
}

} // namespace font_layout_test
