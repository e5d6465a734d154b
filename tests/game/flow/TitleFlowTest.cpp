// The title's states on the engine: the registry in its fixed order, the
// start-up state's two countdowns, the splash cutscene's timing and its end,
// the base state's teardown, and a golden picture of the splash.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TitleLoop.h"
#include "dslib/core/BrontSound.h"
#include "dslib/render/FLCPlayerState.h"
#include "game/flow/CreditsState.h"
#include "game/flow/CutsceneState.h"
#include "game/flow/DedaveState.h"
#include "game/flow/JsonMenuState.h"
#include "game/flow/MainGameState.h"
#include "game/flow/ResultsScreenState.h"
#include "game/flow/StartupState.h"
#include "game/flow/TitleStates.h"
#include "game/foundation/GlyphmillState.h"
#include "game/foundation/MinigameState.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/minigames/thumpwick/ThumpwickState.h"
#include "game/minigames/vaultrix/VaultrixState.h"
#include "port/Display.h"

namespace title_flow_test {

namespace {

using flowtest::TitleLoop;
using game::the;

struct Row {
    const char* name;
    const dslib::GameStateID* id;
    bool expectsQueued;
    bool recorded;
};

// The title's states, by id.
const Row kTable[] = {
    {"FLCPlayerState", &dslib::FLCPlayerState::ID, true, false},
    {"AlphabetBookState", &game::AlphabetBookState::ID, true, true},
    {"MinigameState", &game::MinigameState::ID, true, true},
    {"ResultsScreenState", &game::ResultsScreenState::ID, true, false},
    {"CreditsState", &game::CreditsState::ID, true, false},
    {"CutsceneState", &game::CutsceneState::ID, true, false},
    {"JsonMenuState", &game::JsonMenuState::ID, true, true},
    {"MainGameState", &game::MainGameState::ID, false, true},
    {"StartupState", &game::StartupState::ID, true, true},
    {"DedaveState", &game::DedaveState::ID, true, true},
    {"VaultrixState", &game::VaultrixState::ID, false, true},
    {"ThumpwickState", &game::ThumpwickState::ID, false, true},
    {"PinwhirlState", &game::PinwhirlState::ID, false, true},
    {"StrokebyState", &game::StrokebyState::ID, false, true},
    {"DebugMenuState", &game::DebugMenuState::ID, false, false},
    {"MicromodsMenuState", &game::MicromodsMenuState::ID, false, false},
    {"IntroCutsceneState", &game::IntroCutsceneState::ID, false, false},
    {"BadgesMenuState", &game::BadgesMenuState::ID, false, false},
};

// Frames from the splash's first to the one in which the fade from white has
// ended and segment 1 runs.
constexpr std::uint32_t FADE_IN_FRAMES = 16;

dslib::GameStateID current(dslib::BaseGame& game)
{
    return game.getCurrentGameState() ? game.getCurrentGameState()->getId() : dslib::GameState::INVALID_GAMESTATE_ID;
}

TEST_F(TitleLoop, EveryTitleStateIsRegisteredInTheTablesOrderWithItsFlags)
{
    ASSERT_EQ(dslib::GameState::getNameVector().size(), std::size(kTable));
    for (int id = 0; id < int(std::size(kTable)); ++id) {
        const Row& row = kTable[id];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(*row.id, id);
        EXPECT_STREQ(dslib::GameState::getName(id), row.name);
        EXPECT_EQ(dslib::GameState::expectsQueuedGameStates(id), row.expectsQueued);
        // The registry's factory makes a state that answers the id and the
        // history flag.
        std::unique_ptr<dslib::GameState> state((*dslib::GameState::getCreatorRef(id))());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->getId(), id);
        EXPECT_EQ(state->shouldBeRecorded(), row.recorded);
        EXPECT_EQ(dslib::GameState::getCreatorRef(id)->getID(), id);
    }
    // Registering again adds nothing.
    game::registerTitleStates();
    EXPECT_EQ(dslib::GameState::getNameVector().size(), std::size(kTable));
}

TEST_F(TitleLoop, OnlyAStateThatExpectsQueuedStatesKeepsTheQueue)
{
    if (!useBuiltData()) GTEST_SKIP() << "the demo data is not built"; // a screen without its layout goes back
    ASSERT_TRUE(runUntilState(game::CutsceneState::ID, 40));
    struct Case {
        dslib::GameStateID target;
        bool queueKept;
    };
    const Case cases[] = {
        {game::ResultsScreenState::ID, true}, {game::AlphabetBookState::ID, true}, {game::DedaveState::ID, true},
        {game::MainGameState::ID, false},     {game::VaultrixState::ID, false},    {game::PinwhirlState::ID, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dslib::GameState::getName(c.target));
        game().enqueueGameState(game::StrokebyState::ID, {}, true);
        game().setGameState(c.target, {}, false);
        EXPECT_EQ(game().isGameStateQueueEmpty(), !c.queueKept);
        ASSERT_TRUE(runUntilState(c.target, 5));
        game().clearGameStateQueue();
    }
}

TEST_F(TitleLoop, StartUpLoadsOnTheTenthUpdateAndAsksForTheSplashOnTheTwentieth)
{
    platformtest::writeFile(m_dir / "data/profile.txt", "grade = 2\ngrade_range = -1 5\n");
    configure();
    // After the load the record holds no grade, which the check replaces by
    // the profile's.
    std::uint8_t gradeAfterLoad = 0;
    for (int update = 1; update <= 20; ++update) {
        SCOPED_TRACE(update);
        ASSERT_EQ(current(game()), game::StartupState::ID);
        frame();
        EXPECT_EQ(m_save->loads.size(), update < 10 ? 0u : 1u);
        if (update == 10) {
            m_save->getCurrentSlot()->grade = save::Save::GRADE_UNKNOWN;
            gradeAfterLoad = save::Save::GRADE_UNKNOWN;
        }
        if (update < 20) {
            EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE);
            if (update > 10) {
                EXPECT_EQ(m_save->getCurrentSlot()->grade, gradeAfterLoad);
            }
        }
    }
    EXPECT_EQ(m_save->getCurrentSlot()->grade, 2) << "the grade check ran on the 20th update";
    // The splash, without a wipe (the switch is made at once), with the
    // splash's record.
    EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_SWITCH_NOW);
    const dslib::BaseGame::GameStateInfo& pending = game().getPendingGameStateInfo();
    EXPECT_EQ(pending.id, game::CutsceneState::ID);
    auto record = boost::dynamic_pointer_cast<game::CutsceneStateParameters>(pending.parameters);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(*record == game::CutsceneStateParameters(0, 0, false));

    frame();
    EXPECT_EQ(current(game()), game::CutsceneState::ID) << "switched at the start of the next frame";
    EXPECT_EQ(m_save->loads.size(), 1u) << "the save file is read once";
    ASSERT_FALSE(game().getGameStateHistory().empty());
    EXPECT_EQ(game().getGameStateHistory().front().id, game::StartupState::ID);
}

TEST_F(TitleLoop, TheSplashFadesInFromWhiteHoldsTheLogoAndGoesOnToTheIntro)
{
    provideSplashArt(false);
    ASSERT_TRUE(runUntilState(game::CutsceneState::ID, 40));
    // The switch happened at the start of the last frame, whose update ran
    // segment 0.
    const std::uint32_t first = frames();
    auto* state = dynamic_cast<game::CutsceneState*>(game().getCurrentGameState());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getScene()->id(), 0);
    EXPECT_EQ(state->getScene()->segment(), 1u) << "segment 0 ran in the switch's frame";
    EXPECT_EQ(state->getScene()->getPromptPosition(), dslib::basic_sVector<int>::fromRaw(294 * 4096, 228 * 4096));

    std::uint32_t segmentOneAt = 0, segmentTwoAt = 0, introAt = 0;
    std::vector<int> brightness = {g_screenBrightness}; // after each frame from first on
    for (std::uint32_t f = first + 1; f < first + 400 && !introAt; ++f) {
        frame();
        brightness.push_back(g_screenBrightness);
        if (auto* splash = dynamic_cast<game::CutsceneState*>(game().getCurrentGameState())) {
            if (!segmentOneAt && splash->getScene()->segment() == 2) segmentOneAt = f;
            if (!segmentTwoAt && game().getTransitionStep() != dslib::BaseGame::STEP_IDLE) segmentTwoAt = f;
            if (f == first + 60) {
                EXPECT_TRUE(testsupport::matchesGolden(m_gl->readPixels(),
                                                       testsupport::sourcePath("game/flow/golden/splash.png"), 6, 20));
            }
        } else if (current(game()) == game::IntroCutsceneState::ID) {
            introAt = f;
        }
    }
    ASSERT_NE(segmentOneAt, 0u);
    ASSERT_NE(segmentTwoAt, 0u);
    ASSERT_NE(introAt, 0u) << "the intro follows the splash";
    EXPECT_EQ(segmentOneAt - first, FADE_IN_FRAMES) << "segment 1 runs once the fade from white is done";
    EXPECT_EQ(segmentTwoAt - segmentOneAt, 121u) << "the logo stays 120 frames";
    // White at the start, down one way to the logo, which is then held.
    EXPECT_EQ(brightness.front(), 16);
    for (std::uint32_t f = first + 1; f <= segmentTwoAt; ++f) {
        SCOPED_TRACE(f);
        EXPECT_LE(brightness[f - first], brightness[f - first - 1]);
        if (f >= segmentOneAt) {
            EXPECT_EQ(brightness[f - first], 0);
        }
    }
    // The intro came from the queue with a wipe; the splash is in no history.
    EXPECT_TRUE(game().isGameStateQueueEmpty());
    ASSERT_FALSE(game().getGameStateHistory().empty());
    EXPECT_EQ(game().getGameStateHistory().front().id, game::StartupState::ID);
}

} // namespace

} // namespace title_flow_test
