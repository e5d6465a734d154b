/*
 * Checks where a text label puts its text and which text it shows, by building labels in code,
 * feeding them JSON layouts and reading back the font overlay's flags, box and text and the font
 * object's position. The fixture supplies a test font, a string service installed in the global
 * table and one parent panel. A label must be added to that panel before a layout that depends on
 * the parent's box is applied, and removed before the label is destroyed, because the panel
 * outlives the labels.
 */
#include "UiTestBase.h"

#include "../data/DataFixtures.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/StringUtils.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewLabel.h"
#include "lib/St2Writer.h"
#include "port/Display.h"
#include "support/TextFixtures.h"

namespace label_test {

using namespace dslib;
using namespace uitest;

namespace {

// Horizontal alignment sits in bits 0x30 of the overlay's flags and vertical in bits 0x0C, so each
// axis can be masked out and compared alone.
constexpr std::uint8_t H_LEFT = 0x00, H_CENTRE = 0x10, H_RIGHT = 0x20;
constexpr std::uint8_t V_TOP = 0x00, V_CENTRE = 0x04, V_BOTTOM = 0x08;

class LabelTest : public datatest::DataServicesTest {
protected:
    void SetUp() override
    {
        DataServicesTest::SetUp();
        RootObject::ms_frameTime = 1;
        library.addFont("fonts/test", testsupport::makeTestFont());
        savedStrings = theDSLib->strings;
        theDSLib->strings = strings.get();
        parent.setBoundingBox(pxBox(10, 20, 110, 70));
    }
    void TearDown() override
    {
        // Put back before the base class tears down, so the global table is not left pointing at
        // the fixture's string service.
        theDSLib->strings = savedStrings;
        DataServicesTest::TearDown();
    }
    std::unique_ptr<NewLabel> label(const char* text, NewLabel::Align hor, NewLabel::Align ver)
    {
        return std::make_unique<NewLabel>("fonts/test", stringToWstring(text), hor, ver, "", 4096, false);
    }
    static std::uint8_t hAlign(const NewLabel& l) { return l.getOverlay()->flags & 0x30; }
    static std::uint8_t vAlign(const NewLabel& l) { return l.getOverlay()->flags & 0x0C; }
    testsupport::SpriteLibrary library;
    Strings* savedStrings = nullptr;
    NewPanel parent{0, "", false};
};

} // namespace

TEST_F(LabelTest, AlignmentOffsetsInsideAndAroundTheParent)
{
    // Parent box (10,20)-(110,70); layout box 40 x 12; text "AB": 12 x 10 pixels.
    struct Case {
        NewLabel::Align value;
        int x;
        std::uint8_t h;
        int y;
        std::uint8_t v;
    };
    // Horizontal offsets use the parent's edges and the 40-pixel layout box: PARENT_LEFT_OR_TOP
    // gives 10 - 40 - 2 = -32, so the box ends 2 pixels short of the parent's left edge, and
    // PARENT_RIGHT_OR_BOTTOM gives 110 + 2 = 112. Vertical offsets use the text's 10 pixels:
    // INNER_PARENT_RIGHT_OR_BOTTOM gives 50 - 10 = 40. PARENT_CENTER halves the space left over:
    // 10 + (100 - 40) / 2 = 40 across and 20 + (50 - 10) / 2 = 40 down.
    const Case cases[] = {
        {NewLabel::LEFT_OR_TOP, 0, H_LEFT, 0, V_TOP},
        {NewLabel::RIGHT_OR_BOTTOM, 0, H_RIGHT, 0, V_BOTTOM},
        {NewLabel::CENTER, 0, H_CENTRE, 0, V_CENTRE},
        {NewLabel::PARENT_LEFT_OR_TOP, 10 - 40 - 2, H_RIGHT, -10, V_BOTTOM},
        {NewLabel::PARENT_RIGHT_OR_BOTTOM, 112, H_LEFT, 50, V_TOP},
        {NewLabel::INNER_PARENT_LEFT_OR_TOP, 0, H_LEFT, 0, V_TOP},
        {NewLabel::INNER_PARENT_RIGHT_OR_BOTTOM, 110 - 40, H_RIGHT, 50 - 10, V_BOTTOM},
        {NewLabel::PARENT_CENTER, 10 + 30, H_CENTRE, 20 + 20, V_TOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.value));
        auto l = label("AB", c.value, c.value);
        const Json::JsonValue size = testsupport::parseJson(R"({"size": [40, 12]})");
        l->assignFromJsonData(&size);
        parent.add(l.get());
        const Box t = l->getFontBoundingBox();
        // Coordinates are fixed point with 12 fraction bits, so the shift leaves whole pixels. The
        // vertical cases hold only for a text 10 pixels high, hence the ASSERT.
        ASSERT_EQ((t.max.y.raw() >> 12) - (t.min.y.raw() >> 12), 10);
        EXPECT_EQ(l->getFontObject().getPosition(), px(c.x, c.y));
        EXPECT_EQ(hAlign(*l), c.h);
        EXPECT_EQ(vAlign(*l), c.v);
        // The panel must let go of the label before the unique_ptr deletes it at the end of the
        // pass.
        parent.remove(l.get());
    }
    // Without a parent the parent forms change nothing; adding it re-places the text.
    auto beside = label("AB", NewLabel::PARENT_RIGHT_OR_BOTTOM, NewLabel::LEFT_OR_TOP);
    EXPECT_EQ(beside->getFontObject().getPosition(), px(0, 0));
    parent.add(beside.get());
    EXPECT_EQ(beside->getFontObject().getPosition(), px(112, 0));
    parent.remove(beside.get());
}

TEST_F(LabelTest, AlignmentWordsSizesAndOverflow)
{
    struct Case {
        const char* json;
        NewLabel::Align hor, ver;
        int w, h;
    };
    // Words must match exactly: "Center" and "top" are no alignment words, so the constructor's
    // values stay. A width of 0 or -5 becomes 1. A height of 1048600 is 2^20 + 24, and with 12
    // fraction bits in 32 the 2^20 drops out, leaving 24. With autoSize the parent's 100 by 50
    // wins over the size in the same layout.
    const Case cases[] = {
        {R"({"textAlignment": ["center", "center"]})", NewLabel::CENTER, NewLabel::CENTER, 320, 240},
        {R"({"textAlignment": ["parent center", "inner parent right or bottom"]})", NewLabel::PARENT_CENTER,
         NewLabel::INNER_PARENT_RIGHT_OR_BOTTOM, 320, 240},
        {R"({"textAlignment": ["Center", "top"]})", NewLabel::LEFT_OR_TOP, NewLabel::RIGHT_OR_BOTTOM, 320, 240},
        {R"({"size": [0, 24]})", NewLabel::LEFT_OR_TOP, NewLabel::RIGHT_OR_BOTTOM, 1, 24},
        {R"({"size": [-5, 1048600]})", NewLabel::LEFT_OR_TOP, NewLabel::RIGHT_OR_BOTTOM, 1, 24},
        {R"({"autoSize": true, "size": [7, 7]})", NewLabel::LEFT_OR_TOP, NewLabel::RIGHT_OR_BOTTOM, 100, 50},
    };
    // The screen size is global, so it is restored after the loop; the checks inside are EXPECT,
    // so a failing case does not return before that.
    const int savedWidth = LCD_WIDTH, savedHeight = LCD_HEIGHT;
    LCD_WIDTH = 320; // a new overlay's layout box is the screen
    LCD_HEIGHT = 240;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto l = label("X", NewLabel::LEFT_OR_TOP, NewLabel::RIGHT_OR_BOTTOM);
        parent.add(l.get());
        const Json::JsonValue v = testsupport::parseJson(c.json);
        EXPECT_EQ(l->assignFromJsonData(&v), 1);
        EXPECT_EQ(l->getHorAlign(), c.hor);
        EXPECT_EQ(l->getVerAlign(), c.ver);
        EXPECT_EQ(l->getOverlay()->boxWidth, c.w);
        EXPECT_EQ(l->getOverlay()->boxHeight, c.h);
        parent.remove(l.get());
    }
    LCD_WIDTH = savedWidth;
    LCD_HEIGHT = savedHeight;
    auto l = label("X", NewLabel::LEFT_OR_TOP, NewLabel::LEFT_OR_TOP);
    // Keys count at both levels: wrapping is set from the "inheritable" block and clipping is
    // switched off outside it. A kerning of 255 fits one byte and reads as -1 when signed.
    const Json::JsonValue v = testsupport::parseJson(
        R"({"inheritable": {"wrapOverflow": true}, "clipOverflow": false, "kerning": 255, "touchable": true})");
    l->assignFromJsonData(&v);
    EXPECT_TRUE(l->getOverlay()->flags & FontOverlay::FLAG_WRAP);
    EXPECT_FALSE(l->getOverlay()->flags & FontOverlay::FLAG_PAGE);
    EXPECT_EQ(std::int8_t(l->getOverlay()->kerning), -1);
    l->setColor(0xFFFF);
    // The overlay keeps the low 15 bits, 0xFFFF & 0x7FFF = 0x7FFF, while the label returns the
    // value it was given.
    EXPECT_EQ(l->getOverlay()->colour, 0x7FFF);
    EXPECT_EQ(l->getColor(), 0xFFFF);
}

TEST_F(LabelTest, EachAlignmentWordPlacesTheTextSoAnAxisLeftAsItWasKeepsTheEarlierWord)
{
    // Vertical "parent center", and the parent forms without a parent, set no
    // alignment: what the words before them set stays.
    struct Case {
        const char* name;
        bool inParent;
        const char* json;
        std::uint8_t h, v;
    };
    // The "inheritable" words are applied before the outer ones. In the first case the horizontal
    // word moves left to centre, but the vertical "parent center" writes no bits, so V_CENTRE
    // stays from "center". Without a parent, both outer words leave the earlier bits.
    const Case cases[] = {
        {"parent center after an inherited centre", true,
         R"({"inheritable": {"textAlignment": ["left or top", "center"]},
             "textAlignment": ["parent center", "parent center"]})",
         H_CENTRE, V_CENTRE},
        {"parent left or top without a parent", false,
         R"({"inheritable": {"textAlignment": ["center", "right or bottom"]},
             "textAlignment": ["parent left or top", "parent left or top"]})",
         H_CENTRE, V_BOTTOM},
        {"parent right or bottom without a parent", false,
         R"({"inheritable": {"textAlignment": ["right or bottom", "center"]},
             "textAlignment": ["parent right or bottom", "parent right or bottom"]})",
         H_RIGHT, V_CENTRE},
        {"inner parent right or bottom without a parent", false,
         R"({"inheritable": {"textAlignment": ["center", "center"]},
             "textAlignment": ["inner parent right or bottom", "inner parent right or bottom"]})",
         H_CENTRE, V_CENTRE},
        {"parent center without a parent", false,
         R"({"inheritable": {"textAlignment": ["right or bottom", "right or bottom"]},
             "textAlignment": ["parent center", "parent center"]})",
         H_RIGHT, V_BOTTOM},
    };
    parent.setBoundingBox(pxBox(10, 20, 110, 80));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = label("AB", NewLabel::LEFT_OR_TOP, NewLabel::LEFT_OR_TOP);
        if (c.inParent) parent.add(l.get());
        const Json::JsonValue v = testsupport::parseJson(c.json);
        ASSERT_EQ(l->assignFromJsonData(&v), 1);
        EXPECT_EQ(hAlign(*l), c.h);
        EXPECT_EQ(vAlign(*l), c.v);
        if (c.inParent) parent.remove(l.get());
    }
    // A label whose font arrives with its layout gets a new overlay, which
    // keeps its default alignment until a key places the text.
    const Case late[] = {
        {"placed by its text", false,
         R"({"inheritable": {"font": "fonts/test", "text": "X"},
             "textAlignment": ["parent center", "parent center"]})",
         H_RIGHT, V_BOTTOM},
        {"placed after each word, in table order", false,
         R"({"inheritable": {"font": "fonts/test"}, "textAlignment": ["parent center", "parent center"]})", H_LEFT,
         V_BOTTOM},
    };
    // In the first case the text "X" is placed while both axes still hold RIGHT_OR_BOTTOM, giving
    // H_RIGHT and V_BOTTOM. In the second, the text is first placed after the horizontal word:
    // without a parent that word writes no bits, so H_LEFT stays, while the vertical axis still
    // holds RIGHT_OR_BOTTOM and writes V_BOTTOM. The vertical word then changes nothing.
    for (const Case& c : late) {
        SCOPED_TRACE(c.name);
        NewLabel fontless("fonts/none", L"AB", NewLabel::RIGHT_OR_BOTTOM, NewLabel::RIGHT_OR_BOTTOM, "", 4096, false);
        ASSERT_EQ(fontless.getOverlay(), nullptr);
        const Json::JsonValue v = testsupport::parseJson(c.json);
        ASSERT_EQ(fontless.assignFromJsonData(&v), 1);
        ASSERT_NE(fontless.getOverlay(), nullptr);
        EXPECT_EQ(hAlign(fontless), c.h);
        EXPECT_EQ(vAlign(fontless), c.v);
    }
    // The offsets are those of the final words: centred on the parent's box.
    auto l = label("AB", NewLabel::LEFT_OR_TOP, NewLabel::LEFT_OR_TOP);
    parent.add(l.get());
    const Json::JsonValue v = testsupport::parseJson(R"({"size": [40, 12],
        "inheritable": {"textAlignment": ["left or top", "center"]},
        "textAlignment": ["parent center", "parent center"]})");
    l->assignFromJsonData(&v);
    // Across, 10 + (100 - 40) / 2 = 40; down, 20 + (60 - 10) / 2 = 45, from the text's height of
    // 10 and not the layout box's 12.
    EXPECT_EQ(l->getFontObject().getPosition(), px(10 + 30, 20 + 25));
    parent.remove(l.get());
}

// Whatever set the overlay's alignment bits before (here something other than
// the label, leaving 0x3C), the words of "textAlignment" leave the overlay and
// the text where placing the text after every matching word, in the word
// table's order, does: every pair of words, from every pair of alignments the
// label held, with and without a parent.
TEST_F(LabelTest, AlignmentWordsPlaceAsAfterEveryWordWhateverTheBitsHeld)
{
    constexpr std::uint8_t kAlignBits = FontOverlay::FLAG_HALIGN_MASK | FontOverlay::FLAG_VALIGN_MASK;
    // Sets all four alignment bits, a pattern that none of the H_ and V_ values makes, so an axis
    // left unwritten shows up in the comparison.
    constexpr std::uint8_t kOutside = 0x3C;
    std::vector<std::pair<const NewLabel::AlignWord*, const NewLabel::AlignWord*>> pairs;
    std::vector<Json::JsonValue> layouts;
    for (const NewLabel::AlignWord& hor : NewLabel::s_LABEL_ALIGN_LOOKUP)
        for (const NewLabel::AlignWord& ver : NewLabel::s_LABEL_ALIGN_LOOKUP) {
            // pairs and layouts grow together, so one index finds both the words and their parsed
            // layout.
            pairs.emplace_back(&hor, &ver);
            layouts.push_back(testsupport::parseJson(std::string(R"({"textAlignment": [")") + hor.word + R"(", ")" +
                                                     ver.word + R"("]})"));
        }
    // tested gets its words through JSON, placed gets the same words through setAlignment(). Both
    // are reused, so each case first resets them.
    auto tested = label("AB", NewLabel::LEFT_OR_TOP, NewLabel::LEFT_OR_TOP);
    auto placed = label("AB", NewLabel::LEFT_OR_TOP, NewLabel::LEFT_OR_TOP);
    int differing = 0;
    for (const bool inParent : {false, true}) {
        if (inParent) {
            parent.add(tested.get());
            parent.add(placed.get());
        }
        for (int before = 0; before < 64; ++before) {
            // One counter covers both axes: 13 gives horizontal value 13 / 8 = 1 and vertical 13 %
            // 8 = 5.
            const auto hor0 = NewLabel::Align(before / 8), ver0 = NewLabel::Align(before % 8);
            for (std::size_t p = 0; p < pairs.size(); ++p) {
                for (NewLabel* l : {tested.get(), placed.get()}) {
                    l->setAlignment(hor0, ver0);
                    FontOverlay* overlay = l->getOverlay();
                    overlay->flags = std::uint8_t((overlay->flags & ~kAlignBits) | kOutside);
                }
                ASSERT_EQ(tested->assignFromJsonData(&layouts[p]), 1);
                // The rule itself: a placing after each matching word.
                for (const NewLabel::AlignWord& w : NewLabel::s_LABEL_ALIGN_LOOKUP) {
                    // The order is the table's, not the layout's: a vertical word that stands
                    // earlier in the table is placed before the horizontal one. When both axes
                    // name the same word, the horizontal one goes first, still with the old
                    // vertical value.
                    if (std::string_view(pairs[p].first->word) == w.word)
                        placed->setAlignment(w.value, placed->getVerAlign());
                    if (std::string_view(pairs[p].second->word) == w.word)
                        placed->setAlignment(placed->getHorAlign(), w.value);
                }
                const bool same =
                    (tested->getOverlay()->flags & kAlignBits) == (placed->getOverlay()->flags & kAlignBits) &&
                    tested->getFontObject().getPosition() == placed->getFontObject().getPosition();
                // The counter rises only for a mismatch, and the first five are described; the
                // rest show in the total checked at the end.
                if (!same && ++differing <= 5)
                    ADD_FAILURE() << (inParent ? "in a parent" : "without a parent") << ", held " << int(hor0) << ","
                                  << int(ver0) << ", words \"" << pairs[p].first->word << "\", \""
                                  << pairs[p].second->word << "\": bits 0x" << std::hex
                                  << int(tested->getOverlay()->flags & kAlignBits) << " where placing gives 0x"
                                  << int(placed->getOverlay()->flags & kAlignBits);
            }
        }
        if (inParent) {
            parent.remove(tested.get());
            parent.remove(placed.get());
        }
    }
    EXPECT_EQ(differing, 0) << "cases that differ from placing after every word";
}

TEST_F(LabelTest, ABackgroundGivesTheLayoutBoxUntilAutoSizeTakesTheParents)
{
    testsupport::SpriteFrameSpec f;
    f.width = 30;
    f.height = 14;
    library.add("plate", {f});
    NewLabel l("fonts/test", L"X", NewLabel::CENTER, NewLabel::CENTER, "plate", 2000, false);
    EXPECT_EQ(l.getOverlay()->boxWidth, 30);
    EXPECT_EQ(l.getOverlay()->boxHeight, 14);
    EXPECT_EQ(l.getBackground()->getOpacity(), 2000);
    EXPECT_FALSE(l.hasFlag(Object::FLAG_TOUCHABLE)) << "labels take no touches";
    parent.add(&l);
    const Json::JsonValue v = testsupport::parseJson(R"({"autoSize": true})");
    l.assignFromJsonData(&v);
    EXPECT_EQ(l.getOverlay()->boxWidth, 100);
    EXPECT_EQ(l.getOverlay()->boxHeight, 50);
    parent.remove(&l);
}

TEST_F(LabelTest, TextFromStringTablesAndMissingFonts)
{
    using writer::St2String;
    dir.write("strings/menu.st2",
              writer::buildSt2(writer::St2Table{{writer::St2Language{"english", {St2String{"PLAY", u"Play"}}}}}));
    dir.write("strings/gamestrings.st2",
              writer::buildSt2(writer::St2Table{{writer::St2Language{"english", {St2String{"HI", u"Hello"}}}}}));
    // The tables must be on disk before they are cached, and cached before the labels ask for
    // text.
    cacheEnglish();
    struct Case {
        const char* json;
        const wchar_t* shown;
    };
    // A table can be named by a prefix or by "stringTable"; with neither, "HI" is found in
    // gamestrings. An id its table lacks shows as "Missing:" and the id.
    const Case cases[] = {
        {R"({"text": "MENU:PLAY"})", L"Play"},
        {R"({"text": "PLAY", "stringTable": "MENU"})", L"Play"},
        {R"({"text": "HI"})", L"Hello"},
        {R"({"text": "MENU:NONE"})", L"Missing:NONE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto l = label("", NewLabel::LEFT_OR_TOP, NewLabel::LEFT_OR_TOP);
        const Json::JsonValue v = testsupport::parseJson(c.json);
        l->assignFromJsonData(&v);
        // The overlay keeps the text as its font shows it (the test font has no colon).
        EXPECT_EQ(l->getOverlay()->text, l->getOverlay()->prepareText(c.shown));
    }
    // A font that does not resolve: nothing shown, nothing fails.
    NewLabel none("fonts/none", L"text", NewLabel::PARENT_CENTER, NewLabel::CENTER, "", 4096, false);
    parent.add(&none);
    const Json::JsonValue v = testsupport::parseJson(R"({"text": "HI", "size": [10, 10], "font": "fonts/none"})");
    EXPECT_EQ(none.assignFromJsonData(&v), 1);
    // Without an overlay the new text has nowhere to go: the box stays empty and toString()
    // reports an empty text.
    none.setText("again");
    EXPECT_EQ(none.getFontBoundingBox(), Box());
    EXPECT_NE(none.toString().find("[text='']"), std::string::npos);
    parent.remove(&none);
}

} // namespace label_test
