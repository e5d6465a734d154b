// The older button, label and panel over real animset art: one animation per
// button state, the passing states that wait for their animation, the
// fall-backs when a state has none, the keypad highlight fade, and panel and
// label boxes taken from the art.

#include "LegacyArt.h"
#include "UiTestBase.h"

#include "dslib/render/Sprite.h"
#include "dslib/render/SpriteObject.h"
#include "dslib/ui/Button.h"
#include "dslib/ui/Label.h"
#include "dslib/ui/Panel.h"
#include "support/TextFixtures.h"

namespace legacy_widgets_with_art_test {

using namespace dslib;
using namespace uitest;

namespace {

// Hears each event together with the animation the button shows at that moment.
class AnimAtEvent : public Listener<ButtonEvent> {
public:
    explicit AnimAtEvent(const Button& b) : button(b) {}
    void receive(const Event<ButtonEvent>& e) override
    {
        seen.emplace_back(e.getData().state, button.getMainSprite()->getSprite()->getAnimation());
    }
    const Button& button;
    std::vector<std::pair<int, unsigned>> seen; // (state, animation shown)
};

class LegacyWidgetsWithArtTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        library.addFont("fonts/test", testsupport::makeTestFont());
        // UP, DOWN, GO_UP, GO_DOWN, DISABLED_UP, DISABLED_DOWN (absent), TARGET.
        full = legacyAnimset(library, "art/full",
                             {{true, false, 0, 0, 40, 12, {1}},
                              {true, false, 0, 2, 40, 14, {1}},
                              {false, false, 0, 0, 40, 12, {2, 2}},
                              {false, false, 0, 0, 40, 12, {2, 2}},
                              {true, false, 0, 0, 40, 12, {1}},
                              {true, true, 0, 0, 1, 1, {1}},
                              {true, false, -2, -2, 42, 14, {1, 1}}});
        // Only UP and DOWN.
        plain =
            legacyAnimset(library, "art/plain", {{true, false, 0, 0, 20, 10, {1}}, {true, false, 0, 0, 20, 10, {1}}});
    }
    static unsigned anim(const Button& b) { return b.getMainSprite()->getSprite()->getAnimation(); }
    // One frame of the tree update: the button, then its sprites.
    static void frame(Button& b)
    {
        b.update();
        b.updateTree();
    }
    // Frames until the button leaves `state` (at most `limit`).
    static int framesIn(Button& b, ButtonState::Type state, int limit = 20)
    {
        int frames = 0;
        while (b.getState() == state && frames < limit) {
            frame(b);
            ++frames;
        }
        return frames;
    }
    SpriteAnimset full, plain;
};

} // namespace

TEST_F(LegacyWidgetsWithArtTest, EachStatePlaysItsAnimationAndThePassingStatesWaitForTheirs)
{
    Button button(3, &full, false);
    EventLog log;
    AnimAtEvent at(button);
    button.Sender<ButtonEvent>::subscribe(&log);
    button.Sender<ButtonEvent>::subscribe(&at);
    ASSERT_NE(button.getMainSprite(), nullptr);
    ASSERT_NE(button.getMainSprite()->getSprite(), nullptr);
    EXPECT_EQ(anim(button), unsigned(State::UP));
    EXPECT_EQ(button.getBoundingBox(), pxBox(0, 0, 40, 12)) << "the main sprite's box";

    // The way down waits for GO_DOWN's two frames of two updates each: the
    // sprite stops on its fifth update, the button sees it on the next frame.
    penDown(button);
    EXPECT_EQ(log.take(), (std::vector<Pair>{{State::GO_DOWN, State::UP}}));
    EXPECT_EQ(anim(button), unsigned(State::GO_DOWN));
    EXPECT_EQ(framesIn(button, State::GO_DOWN), 6);
    EXPECT_EQ(log.take(), (std::vector<Pair>{{State::DOWN, State::GO_DOWN}}));
    EXPECT_EQ(anim(button), unsigned(State::DOWN));
    EXPECT_EQ(button.getBoundingBox(), pxBox(0, 2, 40, 14)) << "the box follows the animation";

    // And the way up for GO_UP's.
    penUp(button);
    EXPECT_EQ(anim(button), unsigned(State::GO_UP));
    EXPECT_EQ(framesIn(button, State::GO_UP), 6);
    EXPECT_EQ(log.take(), (std::vector<Pair>{{State::GO_UP, State::DOWN}, {State::UP, State::GO_UP}}));
    EXPECT_EQ(anim(button), unsigned(State::UP));

    // Listeners hear each state while the previous state's animation still shows.
    EXPECT_EQ(at.seen, (std::vector<std::pair<int, unsigned>>{{State::GO_DOWN, State::UP},
                                                              {State::DOWN, State::GO_DOWN},
                                                              {State::GO_UP, State::DOWN},
                                                              {State::UP, State::GO_UP}}));

    // Disabling plays its own animation and keeps the colour; DISABLED_DOWN,
    // which has none, shows the first of DISABLED_UP, DOWN and UP.
    button.setEnabled(false);
    EXPECT_EQ(anim(button), unsigned(State::DISABLED_UP));
    EXPECT_EQ(button.getMainSprite()->getColor(), 0x7FFF);
    button.setState(State::DISABLED_DOWN, false);
    EXPECT_EQ(anim(button), unsigned(State::DISABLED_UP));

    // A state mapped to another animation switches at once when current.
    button.setEnabled(true);
    button.mapStateToAnimAndUpdate(State::UP, State::TARGET);
    EXPECT_EQ(anim(button), unsigned(State::TARGET));
    button.mapStateToAnimAndUpdate(State::DOWN, 5); // absent: pressing falls back
    penDown(button);
    framesIn(button, State::GO_DOWN);
    EXPECT_EQ(button.getState(), State::DOWN);
    EXPECT_EQ(anim(button), unsigned(State::TARGET)) << "DOWN without its animation shows UP's";
}

TEST_F(LegacyWidgetsWithArtTest, StatesWithoutAnimationFallBack)
{
    Button button(4, &plain, false);
    EventLog log;
    button.Sender<ButtonEvent>::subscribe(&log);
    EXPECT_EQ(button.getHighlight(), nullptr) << "no TARGET animation, no highlight";

    penDown(button);
    EXPECT_EQ(log.take(), (std::vector<Pair>{{State::GO_DOWN, State::UP}, {State::DOWN, State::GO_DOWN}}));
    EXPECT_EQ(anim(button), unsigned(State::DOWN));
    penUp(button);
    EXPECT_EQ(log.take(), (std::vector<Pair>{{State::GO_UP, State::DOWN}, {State::UP, State::GO_UP}}));
    EXPECT_EQ(anim(button), unsigned(State::UP));

    // Disabled without its animation: UP's animation, greyed; enabled: white.
    button.setEnabled(false);
    EXPECT_EQ(anim(button), unsigned(State::UP));
    EXPECT_EQ(button.getMainSprite()->getColor(), 0x4210);
    button.setState(State::DISABLED_DOWN, false);
    EXPECT_EQ(anim(button), unsigned(State::DOWN)) << "DOWN is the first fall-back it has";
    button.setEnabled(true);
    EXPECT_EQ(button.getMainSprite()->getColor(), 0x7FFF);

    button.target();
    EXPECT_TRUE(button.isTarget());
    button.untarget();
    EXPECT_FALSE(button.isTarget());
}

TEST_F(LegacyWidgetsWithArtTest, TheHighlightFadesInToHalfAndOutToHidden)
{
    Button button(5, &full, false);
    SpriteObject* highlight = button.getHighlight();
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->getSprite()->getAnimation(), unsigned(State::TARGET));
    EXPECT_EQ(highlight->getPriority(), 1);
    EXPECT_FALSE(highlight->isVisible());
    EXPECT_EQ(highlight->getOpacity(), 0);

    button.target();
    EXPECT_TRUE(highlight->isVisible());
    std::vector<int> opacities;
    for (int i = 0; i < 11; ++i) {
        frame(button);
        opacities.push_back(highlight->getOpacity());
    }
    EXPECT_EQ(opacities[0], 205);
    EXPECT_EQ(opacities[8], 9 * 205);
    EXPECT_EQ(opacities[9], 2048) << "205 x 10 is clamped to half";
    EXPECT_EQ(opacities[10], 2048);

    button.untarget();
    for (int i = 0; i < 9; ++i)
        frame(button);
    EXPECT_TRUE(highlight->isVisible()) << "still fading";
    EXPECT_GT(highlight->getOpacity(), 0);
    frame(button);
    EXPECT_FALSE(highlight->isVisible());
    EXPECT_EQ(highlight->getOpacity(), 0);

    // A hidden button's highlight stays hidden.
    button.setVisible(false);
    button.target();
    EXPECT_FALSE(highlight->isVisible());
    EXPECT_TRUE(button.isTarget());
    button.untarget();
}

TEST_F(LegacyWidgetsWithArtTest, PanelsTakeTheirBoxScaleAndLookFromTheArt)
{
    Panel panel(2, &full, State::DOWN);
    ASSERT_NE(panel.getBackground(), nullptr);
    EXPECT_EQ(panel.getBoundingBox(), pxBox(0, 2, 40, 14));
    panel.setScale(Vec::fromRaw(8192, 8192, 4096));
    EXPECT_EQ(panel.getScale(), Vec::fromRaw(8192, 8192, 4096));
    panel.setColor(0x001F);
    panel.setOpacity(1024);
    EXPECT_EQ(panel.getBackground()->getColor(), 0x001F);
    EXPECT_EQ(panel.getBackground()->getOpacity(), 1024);
    EXPECT_TRUE(panel.instanceOf(6) && panel.instanceOf(5));

    // An animset that is no billboard gives a background without a sprite:
    // the panel then keeps its own box and scale.
    SpriteAnimset other = full;
    other.kind = 0;
    Panel bare(2, &other, 0);
    bare.setBoundingBox(pxBox(1, 1, 5, 5));
    EXPECT_EQ(bare.getBoundingBox(), pxBox(1, 1, 5, 5));
    EXPECT_EQ(bare.getScale(), Vec::fromRaw(4096, 4096, 4096));

    // A label inside an art panel is centred on the art's box; its own box is
    // its text's, not its background's.
    Panel frame(0, &full, 0); // (0, 0)-(40, 12)
    Label label("fonts/test", std::string("A"), Label::HorAlign(7), Label::VerAlign(5), &plain);
    label.getOverlay()->boxWidth = 10;
    frame.add(&label);
    EXPECT_EQ(label.getFontObject().getPosition(), px(15, 1)); // (40 - 10) / 2, (12 - 10) / 2
    ASSERT_NE(label.getBackground(), nullptr);
    EXPECT_EQ(label.getBackground()->getSprite()->getAnimation(), 0u);
    const Box text = label.getFontObject().getBoundingBox();
    EXPECT_EQ(label.getBoundingBox(), text);
    frame.remove(&label);
}

TEST_F(LegacyWidgetsWithArtTest, AScaledLabelsAbsoluteBoxIsItsDrawnText)
{
    Label label("fonts/test", std::string("AB"), Label::HorAlign(0), Label::VerAlign(0), nullptr);
    const Box plainBox = label.getBoundingBox();
    label.setScale(Vec::fromRaw(8192, 8192, 4096));
    label.setPosition(px(3, 4));
    const Box scaled = label.getBoundingBox();
    EXPECT_EQ(scaled.max.x.raw() - scaled.min.x.raw(), 2 * (plainBox.max.x.raw() - plainBox.min.x.raw()));
    const Box abs = label.getAbsBoundingBox();
    EXPECT_EQ(abs.min, px(3, 4) + scaled.min);
    EXPECT_EQ(abs.max, px(3, 4) + scaled.max) << "the scale is counted once";
}

} // namespace legacy_widgets_with_art_test
