/*
 * Drives wipe, palette and fade effects by hand, one frame at a time, and checks how they advance
 * and how they leave. In the wipe and palette tests frame() runs the effects first, then the
 * wiper, then the vertical blank handlers, so the wiper's turn comes after the effects have made
 * their requests. The wiper and the handler slots are global state, so the fixture resets them
 * around each test.
 */
#include "SceneTestBase.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Interrupts.h"
#include "dslib/render/Background.h"
#include "dslib/scene/effects/BackgroundEffects.h"

#include <cstdlib>
#include <vector>

namespace background_effects_test {

using namespace dslib;
using namespace scenetest;

namespace {

class BgFinishLog : public Listener<TemplateEffectFinishEvent<Background>> {
public:
    void receive(const Event<TemplateEffectFinishEvent<Background>>&) override { ++finished; }
    int finished = 0;
};

class BackgroundEffectsTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        Interrupts::removeAllVBlankHandlers();
        theDSLib->wiper = new Wiper();
    }
    void TearDown() override
    {
        // Effects go first, while the wiper and the log they may refer to still exist. The log is
        // declared after the background, so it is also destroyed before it.
        background.clearEffects(nullptr);
        delete theDSLib->wiper;
        theDSLib->wiper = nullptr;
        Interrupts::removeAllVBlankHandlers();
        SceneTest::TearDown();
    }
    // One frame: the background's effects, then the wiper's start and steps.
    void frame()
    {
        background.runEffects();
        theDSLib->wiper->postFrame();
        Interrupts::vblankHandler();
    }
    Background background;
    BgFinishLog log;
};

} // namespace

TEST_F(BackgroundEffectsTest, WipeOutHoldsThenWipesInAndFinishes)
{
    struct Case {
        unsigned hold;
        int speed;
    };
    for (const Case c : {Case{0, 0}, Case{3, 4}}) {
        SCOPED_TRACE(c.hold);
        auto* wipe = new BGWipeEffect(c.speed, c.hold, true, Wiper::FADE_BLACK);
        wipe->subscribe(&log);
        background.pushEffect(wipe);
        // The log is shared by both cases, so the count must go back to 0 or the second loop would
        // not run at all.
        log.finished = 0;
        std::vector<int> states;
        int outStartedWith = -1;
        for (int f = 0; f < 2000 && log.finished == 0; ++f) {
            frame();
            if (log.finished == 0) {
                states.push_back(wipe->getState());
                // Sampled at the first frame that ends in state 1, after postFrame has run. The
                // step is signed, so only its size is compared with the speed.
                if (outStartedWith < 0 && wipe->getState() == 1)
                    for (unsigned i = 0; i < Wiper::STATE_COUNT; ++i)
                        if (theDSLib->wiper->state(i).effect == Wiper::FADE_BLACK)
                            outStartedWith = std::abs(theDSLib->wiper->state(i).step);
            }
        }
        ASSERT_EQ(log.finished, 1) << "the wipe effect never finished";
        // Speed 0 would never move the wipe: it becomes 1.
        EXPECT_EQ(outStartedWith, c.speed == 0 ? 1 : c.speed);
        // States only move forward, through 1, 2 and 3.
        for (std::size_t i = 1; i < states.size(); ++i)
            EXPECT_LE(states[i - 1], states[i]);
        // Gives the index of the first frame that ended in state s or later, or states.size() if
        // none did, which the two ASSERT_LT lines rule out. With a hold of 3, three frames end in
        // state 2 and the difference is 3; with a hold of 0 both searches stop at the same frame
        // and it is 0.
        const auto first = [&](int s) {
            return std::find_if(states.begin(), states.end(), [s](int v) { return v >= s; }) - states.begin();
        };
        ASSERT_LT(first(2), long(states.size()));
        ASSERT_LT(first(3), long(states.size()));
        // The screen stays hidden for the hold ticks between wipe-out and wipe-in.
        EXPECT_EQ(first(3) - first(2), long(c.hold));
        EXPECT_TRUE(theDSLib->wiper->isReady(true));
        // Hearing the finish event does not mean the effect has left the running list; this extra
        // run gives it the pass to do so.
        background.runEffects();
        EXPECT_TRUE(background.getRunningEffects().empty());
    }
}

TEST_F(BackgroundEffectsTest, PaletteEffectsWithNothingToDoDropThemselves)
{
    // Three ways to have no work: a range whose first index, 9, lies past its last, 4; null colour
    // arrays; and valid arrays with a count of 0.
    background.pushEffect(new BGPalRotateEffect(0x05000000, 9, 4, 5, 0, 100, false));
    background.pushEffect(new BGPalSwapEffect(0x05000000, nullptr, nullptr, 4, 0, 100));
    const std::uint16_t colours[2] = {1, 2};
    background.pushEffect(new BGPalSwapEffect(0x05000000, colours, colours, 0, 0, 100));
    frame();
    frame();
    EXPECT_TRUE(background.getRunningEffects().empty());
    for (int i = 0; i < Interrupts::VBLANK_SLOTS; ++i)
        EXPECT_EQ(Interrupts::vblankSlots()[i].function, nullptr);
}

TEST_F(BackgroundEffectsTest, PaletteRotationHoldsItsHandlerWhileItRuns)
{
    // Both ends of the range count, so 2 to 5 gives 5 - 2 + 1 = 4 colours.
    auto* rotate = new BGPalRotateEffect(0x05000000, 2, 5, 5, 0, 3, false);
    background.pushEffect(rotate);
    frame();
    EXPECT_TRUE(rotate->isInstalled());
    EXPECT_EQ(rotate->getColourCount(), 4);
    // SetUp emptied the slots, so the handler lands in slot 0. The slot keeps a raw pointer to the
    // effect and therefore has to be cleared by the time the effect is gone.
    EXPECT_EQ(Interrupts::vblankSlots()[0].data, rotate);
    for (int i = 0; i < 8; ++i)
        frame();
    EXPECT_TRUE(background.getRunningEffects().empty());
    EXPECT_EQ(Interrupts::vblankSlots()[0].function, nullptr);
}

TEST_F(BackgroundEffectsTest, BackgroundFadeWithoutNameOnlyFades)
{
    Probe cover;
    cover.setOpacity(0);
    auto* fade = new BGFadeEffect(4, 4096, 0, -1);
    fade->setScreenChoice(SCREEN_CHOICE_0);
    // This effect sits on a Probe instead of the fixture's background, so pass() drives it, not
    // frame().
    cover.pushEffect(fade);
    for (int i = 0; i < 6; ++i)
        pass(cover);
    EXPECT_EQ(cover.getOpacity(), 4096);
}

} // namespace background_effects_test
