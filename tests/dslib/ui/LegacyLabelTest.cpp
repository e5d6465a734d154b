#include "UiTestBase.h"

#include "dslib/ui/Label.h"
#include "dslib/ui/Panel.h"
#include "support/TextFixtures.h"

namespace legacy_label_test {

using namespace dslib;
using namespace uitest;

namespace {

constexpr std::uint8_t H_LEFT = 0x00, H_CENTRE = 0x10, H_RIGHT = 0x20;

class LegacyLabelTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        library.addFont("fonts/test", testsupport::makeTestFont());
        parent.setBoundingBox(pxBox(10, 20, 110, 70));
    }
    // Text "AB" of the test font is 10 pixels high; the layout box is 40 wide.
    static std::unique_ptr<Label> label(Label::HorAlign hor, Label::VerAlign ver, const char* text = "AB")
    {
        auto l = std::make_unique<Label>("fonts/test", std::string(text), hor, ver, nullptr);
        l->getOverlay()->boxWidth = 40;
        return l;
    }
    static std::uint8_t hAlign(const Label& l) { return l.getOverlay()->flags & FontOverlay::FLAG_HALIGN_MASK; }
    Panel parent{0, nullptr, 0};
};

} // namespace

TEST_F(LegacyLabelTest, PlacesTheTextBesideInsideOrCentredOnTheParent)
{
    // Parent box (10,20)-(110,70): 100 x 50 pixels.
    struct Case {
        unsigned value;
        int x;
        std::uint8_t h;
        int y;
    };
    const Case cases[] = {
        {0, 0, H_LEFT, 0},
        {1, 0, H_RIGHT, -10},         // vertical: above the parent's origin
        {2, 0, H_CENTRE, 50},         // vertical: below the parent
        {3, 10 - 40 - 2, H_RIGHT, 0}, // horizontal: beside on the left
        {4, 112, H_LEFT, 50 - 10},    // beside on the right; inside at the bottom
        {5, 0, H_LEFT, 20 + 20},      // vertical: centred on the parent
        {6, 110 - 40, H_RIGHT, 0},    // inside at the right edge
        {7, 10 + 30, H_CENTRE, 0},    // centred on the parent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto l = label(Label::HorAlign(c.value), Label::VerAlign(c.value));
        parent.add(l.get());
        EXPECT_EQ(l->getFontObject().getPosition(), px(c.x, c.y));
        EXPECT_EQ(hAlign(*l), c.h);
        EXPECT_EQ(l->getOverlay()->flags & FontOverlay::FLAG_VALIGN_MASK, 0) << "vertical overlay alignment is kept";
        parent.remove(l.get());
    }
}

TEST_F(LegacyLabelTest, ParentFormsWaitForAParent)
{
    auto l = label(Label::PARENT_CENTER, Label::INNER_PARENT_BOTTOM);
    l->getOverlay()->flags |= H_RIGHT;
    l->reposition();
    EXPECT_EQ(l->getFontObject().getPosition(), px(0, 0));
    EXPECT_EQ(hAlign(*l), H_RIGHT) << "the overlay keeps its previous alignment";
    parent.add(l.get());
    EXPECT_EQ(l->getFontObject().getPosition(), px(40, 40));
    EXPECT_EQ(hAlign(*l), H_CENTRE);
    // New text is re-placed at once: two lines stand 20 pixels high.
    l->setTextF("%s\n%s", "AB", "CD");
    EXPECT_EQ(l->getFontObject().getPosition(), px(40, 30));
    parent.remove(l.get());
}

TEST_F(LegacyLabelTest, LookReachesTheTextAndTouchesNever)
{
    auto l = label(Label::LEFT, Label::TOP);
    EXPECT_FALSE(l->hasFlag(Object::FLAG_TOUCHABLE));
    EXPECT_TRUE(l->instanceOf(Label::CLASS_ID));
    EXPECT_TRUE(l->instanceOf(Panel::CLASS_ID));
    l->setColor(0xFC1F);
    EXPECT_EQ(l->getOverlay()->colour, 0x7C1F);
    EXPECT_EQ(l->getFontObject().getColor(), 0xFC1F);
    l->getOverlay()->flags &= ~FontOverlay::FLAG_CHANGED;
    l->setOpacity(1000);
    EXPECT_EQ(l->getOverlay()->opacity, 1000);
    EXPECT_TRUE(l->getOverlay()->flags & FontOverlay::FLAG_CHANGED);
    l->setScale(Vec::fromRaw(8192, 2048, 4096));
    EXPECT_EQ(l->getScale(), Vec::fromRaw(8192, 2048, 0));
    // The box is the laid-out text's: "AB" at double width.
    const Box b = l->getBoundingBox();
    EXPECT_EQ(b.max.y.toInt() - b.min.y.toInt(), 5);
    EXPECT_EQ(b, l->getFontObject().getBoundingBox());
    EXPECT_NE(l->toString().find("::<Label:"), std::string::npos);
}

TEST_F(LegacyLabelTest, AFontThatDoesNotResolveShowsNothing)
{
    Label l("fonts/none", std::wstring(L"AB"), Label::PARENT_CENTER, Label::PARENT_MIDDLE, nullptr);
    EXPECT_EQ(l.getOverlay(), nullptr);
    parent.add(&l);
    l.setTextF("x");
    l.setColor(1);
    l.setScale(Vec::fromRaw(2, 2, 2));
    EXPECT_EQ(l.getBoundingBox(), Box());
    parent.remove(&l);
}

} // namespace legacy_label_test
