// How the cutscene state ends by its record: the home control, test mode, a
// switch without a record or with a record of another type, and the edition's
// logo.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "TitleLoop.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/Wiper.h"
#include "game/flow/CutsceneState.h"
#include "game/flow/DedaveState.h"
#include "game/flow/StartupState.h"
#include "game/flow/TitleStates.h"
#include "game/foundation/HostLink.h"
#include "port/Display.h"

namespace splash_end_test {

namespace {

using game::CutsceneStateParameters;

// Puts the cutscene state on screen with a chosen record and checks what it asks the engine for
// when it ends. The tests go through enter, which makes the switch and hands back the live state.
// They then either send the home control with pressHome or run frames until the scene ends by
// itself. The outcome is read from the engine: the transition step, the pending state and the
// queue. These show the request as soon as it is made, before the switch itself.
class SplashEnd : public flowtest::TitleLoop {
protected:
    // Leaves the start-up state for the cutscene state with the record.
    game::CutsceneState* enter(boost::shared_ptr<dslib::GameStateParameters> record)
    {
        game().setGameState(game::CutsceneState::ID, std::move(record), false);
        // The request above only sets the pending state. The switch comes at the start of this
        // frame, whose update already runs the new scene, so a splash has its segment 0 behind it
        // when enter returns.
        frame();
        // Null when another state, or none, is current, so callers assert the result before they
        // use it.
        return dynamic_cast<game::CutsceneState*>(game().getCurrentGameState());
    }
    void pressHome(game::CutsceneState& state)
    {
        // The event points at this local input, so it is valid only until pressHome returns. It
        // goes straight to the scene's receive, past the engine's own input, so the effect can be
        // checked without running a frame.
        dslib::InputEvent input;
        input.keys = game::GameCutsceneImpl::HOME_KEY;
        dslib::Event<dslib::InputEvent> event{nullptr, &input, nullptr, 0};
        state.getScene()->receive(event);
    }
};

// The default record means cutscene 0 outside test mode. A press that ended it would show as a
// transition step other than idle, or as an entry in the queue.
TEST_F(SplashEnd, TheHomeControlCannotSkipTheSplash)
{
    game::CutsceneState* state = enter(boost::shared_ptr<CutsceneStateParameters>(new CutsceneStateParameters()));
    ASSERT_NE(state, nullptr);
    pressHome(*state);
    EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE);
    EXPECT_TRUE(game().isGameStateQueueEmpty());
}

TEST_F(SplashEnd, InTestModeTheFirstHomePressOnlyLeavesTestMode)
{
    // The record's arguments are the cutscene id, its data and the test mode flag.
    game::CutsceneState* state =
        enter(boost::shared_ptr<CutsceneStateParameters>(new CutsceneStateParameters(5, 0xBEEF, true)));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getScene()->id(), 5);
    EXPECT_EQ(state->getData(), 0xBEEFu);
    pressHome(*state);
    EXPECT_FALSE(state->getInTestMode());
    EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE);

    // Test mode is off now and nothing is queued, so the same press ends scene 5 and falls back to
    // the intro.
    pressHome(*state);
    EXPECT_EQ(game().getPendingGameStateInfo().id, game::IntroCutsceneState::ID);
    EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_START_WIPE_OUT) << "with a wipe";
    // A further request while the engine switches is ignored.
    pressHome(*state);
    EXPECT_TRUE(game().isGameStateQueueEmpty());
}

TEST_F(SplashEnd, AnotherSceneTakesTheNextQueuedStateWhenThereIsOne)
{
    game::CutsceneState* state =
        enter(boost::shared_ptr<CutsceneStateParameters>(new CutsceneStateParameters(2, 0, false)));
    ASSERT_NE(state, nullptr);
    // This has to be queued before the press, because the press is what takes the entry. It then
    // becomes the pending state in place of the intro, and the queue is empty again.
    game().enqueueGameState(game::DedaveState::ID, {}, false);
    pressHome(*state);
    EXPECT_EQ(game().getPendingGameStateInfo().id, game::DedaveState::ID);
    EXPECT_TRUE(game().isGameStateQueueEmpty());
}

TEST_F(SplashEnd, WithoutARecordOrWithAnotherTypeOfRecordTheSceneIsMinusOne)
{
    if (!useBuiltData()) GTEST_SKIP() << "the demo data is not built"; // a screen without its layout goes back
    struct Case {
        const char* name;
        boost::shared_ptr<dslib::GameStateParameters> record;
    };
    // Both records must give the same result, as the state cannot read a minigame record as its
    // own. The scene is then NO_CUTSCENE and not 0, so unlike the splash it does end on the home
    // control.
    const Case cases[] = {
        {"no record", {}},
        {"a minigame record", boost::shared_ptr<dslib::GameStateParameters>(new game::MinigameStateParameters())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::CutsceneState* state = enter(c.record);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->getScene()->id(), CutsceneStateParameters::NO_CUTSCENE);
        EXPECT_EQ(state->getData(), 0u);
        EXPECT_FALSE(state->getInTestMode());
        // The home control ends it: with nothing queued the intro follows.
        pressHome(*state);
        EXPECT_EQ(game().getPendingGameStateInfo().id, game::IntroCutsceneState::ID);
        // The switch must be finished before the next case calls enter, since a request made while
        // the engine switches is ignored. The second case therefore starts from the intro.
        ASSERT_TRUE(runUntilState(game::IntroCutsceneState::ID, 200));
    }
}

TEST_F(SplashEnd, ASplashInTestModeEndsAtTheStartStateAgain)
{
    provideSplashArt(false);
    game::CutsceneState* state =
        enter(boost::shared_ptr<CutsceneStateParameters>(new CutsceneStateParameters(0, 0, true)));
    ASSERT_NE(state, nullptr);
    // Stops at the first frame that asks for a switch. An undisturbed splash needs 16 frames of
    // fade and 121 more, 137 in all, so 300 leaves ample room.
    for (int i = 0; i < 300 && game().getTransitionStep() == dslib::BaseGame::STEP_IDLE; ++i)
        frame();
    // The end only left test mode and queued nothing, so the closing segment
    // found an empty queue: the start state follows, with a wipe.
    EXPECT_FALSE(state->getInTestMode());
    EXPECT_EQ(game().getPendingGameStateInfo().id, game::StartupState::ID);
    EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_START_WIPE_OUT) << "with a wipe";
}

TEST_F(SplashEnd, TheLogoStays121FramesFromTheEndOfItsOwnFadeEvenBehindAnotherWipe)
{
    // A fade from black still runs on the main screen when the splash starts:
    // the splash's fade from white waits behind it.
    DSLIBI_SetScreenBrightness(-16);
    // Started before the splash so that the splash's own fade has to queue behind it. Brightness
    // -16 is full black, the point this fade starts from.
    ASSERT_TRUE(game::the.wiper->wipeIn(dslib::Wiper::FADE_BLACK, true, nullptr, 1, 0));
    game::CutsceneState* state = enter(boost::shared_ptr<CutsceneStateParameters>(new CutsceneStateParameters()));
    ASSERT_NE(state, nullptr);
    const dslib::Wiper& wiper = *game::the.wiper;
    // Zero stands for "not seen yet", which works because the count starts at 1. The frame run
    // inside enter is frame 0.
    std::uint32_t fadesDoneAt = 0, segmentOneAt = 0, segmentTwoAt = 0;
    for (std::uint32_t f = 1; f < 300 && !segmentTwoAt; ++f) {
        frame();
        // The queue is checked as well, so that the moment between the two fades, with the white
        // one still waiting, does not count as done.
        const bool done = wiper.isReady(true) && wiper.queued(true) == 0;
        if (!fadesDoneAt && done) fadesDoneAt = f;
        // segment() gives the segment to run next, so 2 means that segment 1 has just run.
        if (!segmentOneAt && state->getScene()->segment() == 2) segmentOneAt = f;
        if (game().getTransitionStep() != dslib::BaseGame::STEP_IDLE) segmentTwoAt = f;
    }
    ASSERT_NE(fadesDoneAt, 0u);
    EXPECT_EQ(fadesDoneAt, 32u) << "16 frames from black, then 16 from white";
    EXPECT_EQ(segmentOneAt, fadesDoneAt) << "segment 1 runs once the logo's fade is done";
    // With the fades done at frame 32 the request comes at frame 153: segment 1 runs at 32, the
    // logo stands for 120 frames, and the next one ends it.
    EXPECT_EQ(segmentTwoAt, fadesDoneAt + 121) << "the logo stays 120 frames";
}

TEST_F(SplashEnd, TheTabletShowsItsOwnLogo)
{
    for (bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "handheld");
        provideSplashArt(tablet);
        // The art and the device flag must both be set before the frame below, because that frame
        // enters the state and loads the logo.
        g_isKvadra = tablet;
        game().setGameState(game::CutsceneState::ID,
                            boost::shared_ptr<CutsceneStateParameters>(new CutsceneStateParameters()), false);
        frame();
        // On the second pass the state before the switch is a cutscene state too, so this cast
        // alone does not prove a fresh one. The image width below does: 320 for the handheld, 480
        // for the tablet.
        ASSERT_NE(dynamic_cast<game::CutsceneState*>(game().getCurrentGameState()), nullptr);
        const dslib::BGLayer* layer = game::the.bgManager->getLayer(0);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getImageWidth(), tablet ? 480u : 320u);
    }
}

} // namespace

} // namespace splash_end_test
