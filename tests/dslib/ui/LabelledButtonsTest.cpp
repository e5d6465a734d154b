#include "UiTestBase.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/ui/ButtonFactory.h"
#include "dslib/ui/LabelledButtons.h"
#include "support/TextFixtures.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace labelled_buttons_test {

using namespace dslib;
using namespace uitest;

namespace {

constexpr std::uint16_t GREY = 0x5294;
constexpr std::uint16_t INK = 0x001F;

class LabelledButtonsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        library.addFont("fonts/test", testsupport::makeTestFont());
        art("bubble", {{"_up", 0x00FF00FF}, {"_down", 0xFF0000FF}}, 32);
    }
    // Scale x of the button's sprite after each of n frames of a tree walk.
    static std::vector<int> scalesOver(Object& root, const NewButton& b, int n)
    {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            root.updateTree();
            out.push_back(b.getScale().x.raw());
        }
        return out;
    }
};

} // namespace

TEST_F(LabelledButtonsTest, TextColourFollowsTheButtonState)
{
    // The colour the text shows in the state the button ends in.
    const std::uint16_t expected[State::COUNT] = {INK, INK, INK, INK, GREY, GREY, 0, 0};
    MenuButton menu(L"Go", 1, "bubble", false, INK, "fonts/test");
    TextButton text(2, "bubble", "fonts/test", false, false, L"Go", Label::CENTER, Label::TOP, INK);
    TextButton bare(3, "fonts/test", L"Go", Label::LEFT, Label::TOP, INK);
    struct Subject {
        const char* name;
        NewButton& button;
        std::function<std::uint16_t()> colour;
    };
    Subject subjects[] = {
        {"menu button", menu, [&] { return menu.getLabel().getOverlay()->colour; }},
        {"text button", text, [&] { return text.getLabel().getOverlay()->colour; }},
        {"bare text button", bare, [&] { return bare.getLabel().getOverlay()->colour; }},
    };
    for (Subject& s : subjects) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.colour(), INK);
        for (int state = 0; state < State::COUNT; ++state) {
            SCOPED_TRACE(state);
            s.button.setState(State::Type(state), false);
            EXPECT_EQ(s.colour(), expected[s.button.getState()]);
        }
        s.button.setState(State::UP, false);
    }
    // A colour for another state waits until that state is entered.
    menu.setStateColor(State::TARGET, 0x7C00);
    EXPECT_EQ(menu.getLabel().getOverlay()->colour, INK);
    menu.setStateColor(State::UP, 0x03E0);
    EXPECT_EQ(menu.getLabel().getOverlay()->colour, 0x03E0);
    menu.setState(State::TARGET, false);
    EXPECT_EQ(menu.getLabel().getOverlay()->colour, 0x7C00);
    EXPECT_TRUE(menu.instanceOf(MenuButton::CLASS_ID));
    EXPECT_TRUE(menu.instanceOf(NewButton::CLASS_ID));
    EXPECT_FALSE(text.instanceOf(MenuButton::CLASS_ID));
}

TEST_F(LabelledButtonsTest, MenuButtonPulsesWhileNothingElseAnimatesIt)
{
    Object root;
    auto* b = new MenuButton(L"Go", 1, "bubble", false, INK, "fonts/test");
    b->setFlag(Object::FLAG_OWNED, true);
    root.add(b);
    const std::vector<int> s = scalesOver(root, *b, 2 * 317);
    // The first update queues the pair; they step from the next frame on
    // (index 1): rest 300 frames, grow for 8, shrink for 8.
    constexpr int first = 1;
    for (int i = 0; i <= first + 300; ++i)
        ASSERT_EQ(s[i], 4096) << "frame " << i;
    EXPECT_GT(s[first + 304], 4096);
    EXPECT_EQ(s[first + 308], MenuButton::PULSE_SCALE);
    EXPECT_LT(s[first + 312], MenuButton::PULSE_SCALE);
    EXPECT_EQ(s[first + 316], 4096);
    // Once both have left the list a new pair starts: the next peak follows
    // after the 316 frames of a pair plus the list's turn-around.
    const auto peak = std::find(s.begin() + first + 317, s.end(), MenuButton::PULSE_SCALE);
    ASSERT_NE(peak, s.end());
    EXPECT_EQ(peak - s.begin(), first + 308 + 320);
    EXPECT_EQ(b->getLabel().getScale(), Vec::fromRaw(4096, 4096, 0)) << "the text keeps its size";

    // Another effect on the button postpones the next beat until it is gone.
    auto* other = new MenuButton(L"Go", 2, "bubble", false, INK, "fonts/test");
    other->setFlag(Object::FLAG_OWNED, true);
    root.add(other);
    other->pushEffect(new DelayEffect(400));
    const std::vector<int> t = scalesOver(root, *other, 700);
    const long firstGrowth = std::find_if(t.begin(), t.end(), [](int v) { return v != 4096; }) - t.begin();
    EXPECT_GT(firstGrowth, 700 - 10);
}

TEST_F(LabelledButtonsTest, TextButtonBoxFollowsItsTextWhenAsked)
{
    // The test font: 6 pixels a character, lines of 10.
    TextButton bare(1, "fonts/test", L"ABCD", Label::LEFT, Label::TOP, INK);
    const FontOverlay& o = *bare.getLabel().getOverlay();
    EXPECT_EQ(bare.getBoundingBox(), Box(Vec(0, 0, 0), Vec(o.getTextWidth(), o.getTextHeight(0, nullptr), 0)));
    EXPECT_EQ(o.getTextHeight(0, nullptr), 10);
    EXPECT_GE(o.getTextWidth(), 23);

    TextButton fixed(2, "bubble", "fonts/test", false, true, L"AB", Label::LEFT, Label::TOP, INK);
    const Box art = fixed.getBoundingBox();
    EXPECT_EQ(art.max.x.toInt() - art.min.x.toInt(), 32);
    EXPECT_EQ(fixed.getLabel().getOverlay()->boxWidth, 32);
    fixed.setText(L"A much longer text");
    EXPECT_EQ(fixed.getBoundingBox(), art);

    TextButton sized(3, "bubble", "fonts/test", true, true, L"AB", Label::LEFT, Label::TOP, INK);
    EXPECT_EQ(sized.getBoundingBox(), sized.getLabel().getBoundingBox());
    sized.setText(L"AB\nCD\nEF");
    const Box grown = sized.getBoundingBox();
    EXPECT_EQ(grown, sized.getLabel().getBoundingBox());
    EXPECT_EQ(grown.max.y.toInt() - grown.min.y.toInt(), 30);
}

TEST_F(LabelledButtonsTest, FactoryOwnsReplacesAndReleasesItsButtons)
{
    EventLog log;
    Object menu;
    {
        ButtonFactory factory;
        NewButton* first = factory.createButton(5, "bubble", px(10, 20), &log, 3);
        EXPECT_EQ(first->getId(), 5u);
        EXPECT_EQ(first->getPosition(), px(10, 20));
        EXPECT_EQ(first->getPriority(), 3);
        EXPECT_EQ(log.getSenders().size(), 1u);
        penDown(*first);
        EXPECT_EQ(log.take(), (std::vector<Pair>{{State::GO_DOWN, State::UP}, {State::DOWN, State::GO_DOWN}}));

        // A second button under the key: the first, in no tree, goes at once.
        NewButton* second = factory.createButton(5, 9, "bubble", px(0, 0), &log, 0);
        EXPECT_EQ(factory.size(), 1u);
        EXPECT_EQ(factory.getFactoryButton(5), second);
        EXPECT_EQ(log.getSenders().size(), 1u) << "the replaced button was deleted";

        // One that hangs in a menu is left to the menu to delete.
        menu.add(second);
        NewButton* third = factory.createButton(5, "bubble", px(0, 0), nullptr, 0);
        EXPECT_TRUE(second->hasFlag(Object::FLAG_REMOVE_PENDING));
        EXPECT_TRUE(second->hasFlag(Object::FLAG_OWNED));
        menu.updateTree();
        EXPECT_TRUE(menu.getChildren().empty());
        EXPECT_TRUE(log.getSenders().empty());

        menu.add(third);
        factory.createButton(6, "bubble", px(0, 0), nullptr, 0);
        factory.removeButton(6);
        factory.removeButton(77);
        EXPECT_EQ(factory.getFactoryButton(6), nullptr);
        EXPECT_EQ(factory.size(), 1u);
    }
    // The factory is gone; its button in the menu waits for the menu's update.
    ASSERT_EQ(menu.getChildren().size(), 1u);
    EXPECT_TRUE(menu.getChildren().front()->hasFlag(Object::FLAG_REMOVE_PENDING));
    menu.updateTree();
    EXPECT_TRUE(menu.getChildren().empty());
}

TEST_F(LabelledButtonsTest, FactoryLabelsAreBlackAndOwnedByTheirButton)
{
    ButtonFactory factory;
    NewButton* b = factory.createButton(1, "bubble", px(0, 0), nullptr, 0);
    ASSERT_TRUE(
        factory.addLabelToButton(1, L"Hi", px(4, 5), "fonts/test", NewLabel::LEFT_OR_TOP, NewLabel::LEFT_OR_TOP));
    const NewLabel* label = nullptr;
    for (const Object* child : b->getChildren())
        if (const auto* l = dynamic_cast<const NewLabel*>(child)) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->hasFlag(Object::FLAG_OWNED));
    EXPECT_EQ(label->getPosition(), px(4, 5));
    EXPECT_EQ(label->getColor(), 0);
    const std::size_t children = b->getChildren().size();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(
        factory.addLabelToButton(2, L"Hi", px(0, 0), "fonts/test", NewLabel::LEFT_OR_TOP, NewLabel::LEFT_OR_TOP));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ButtonFactory: no button under key 2 for a label\n")
        << "one whole line";
    EXPECT_EQ(b->getChildren().size(), children);
    // A string id without a string service shows an empty text; the label is still made.
    EXPECT_TRUE(factory.addLabelToButton(1, "NO_SUCH_ID", px(0, 0), "fonts/none", NewLabel::LEFT_OR_TOP,
                                         NewLabel::LEFT_OR_TOP));
}

} // namespace labelled_buttons_test
