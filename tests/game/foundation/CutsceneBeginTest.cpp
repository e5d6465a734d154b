// A major cutscene queued while the game is switching states: its Begin step
// holds the queue until the switch is over, and only then takes input away.

#include <gtest/gtest.h>

#include <memory>

#include "CutsceneFixture.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/GameState.h"
#include "game/foundation/ics/Cutscene.h"

namespace cutscene_begin_test {

namespace {

using game::ics::Cutscene;

// Catches the cutscene engine in the middle of a game state switch by giving the service table a
// real BaseGame whose switch was requested but never run. A second game that was never asked to
// switch then takes its place, so the wait ends without driving a transition to its finish. Both
// games share the same minimal hooks and one empty state. The engine acts on whichever game the
// table points to when it is updated, so the table entry must be cleared before the games are
// destroyed.
class QuietState : public dslib::GameState {
public:
    static const dslib::GameStateID ID;
    dslib::GameStateID getId() const override { return ID; }
};
const dslib::GameStateID QuietState::ID = dslib::GameState::initAndGetId<QuietState>(false, "CutsceneBeginQuietState");

struct QuietGame : dslib::BaseGameImpl {
    dslib::GameStateID getStartupStateID() override { return QuietState::ID; }
    void destroyGlobals() override {}
};

class CutsceneBegin : public cutscenetest::CutsceneTest {
protected:
    void TearDown() override
    {
        // The queue is dropped while the actor and the services its steps use still exist; the
        // base teardown deletes the services, so it comes last.
        engine.terminate();
        talker.reset();
        table.baseGame = nullptr;
        switching.reset();
        idle.reset();
        CutsceneTest::TearDown();
    }
    Cutscene engine;
    std::unique_ptr<cutscenetest::Talker> talker;
    std::unique_ptr<dslib::BaseGame> switching, idle;
};

TEST_F(CutsceneBegin, TheBeginStepWaitsForTheStateSwitchBeforeTakingInput)
{
    talker = std::make_unique<cutscenetest::Talker>(sprite("talker", {4, 4}));
    switching = std::make_unique<dslib::BaseGame>(new QuietGame());
    switching->setGameState(QuietState::ID, {}, true);
    // Guards the premise: with the switch already over, the thirty updates below would prove
    // nothing.
    ASSERT_NE(switching->getTransitionStep(), dslib::BaseGame::STEP_IDLE);
    table.baseGame = switching.get();

    engine.begin();
    engine.dialog(talker.get(), cutscenetest::Said("A"), Cutscene::TALK_STATE, game::ics::WAIT, 0, false);
    // Only the engine is updated here. The game is not run, so its switch cannot advance.
    for (int i = 0; i < 30; ++i)
        engine.update();
    EXPECT_TRUE(inputOn()) << "the switch is still under way";
    EXPECT_FALSE(Cutscene::ms_callEndMajorCutsceneOnQueueEmpty);
    ASSERT_NE(engine.getFrontSegment(), nullptr);
    EXPECT_EQ(engine.getFrontSegment()->type, Cutscene::SEGMENT_BEGIN);
    EXPECT_FALSE(table.brontSound->isVOPlaying("A")) << "the line waits behind the Begin step";

    // The new state has faded in.
    idle = std::make_unique<dslib::BaseGame>(new QuietGame());
    table.baseGame = idle.get();
    // One update ends the Begin step and also starts the line behind it, so the lock and the voice
    // are both visible right after it.
    engine.update();
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(Cutscene::ms_callEndMajorCutsceneOnQueueEmpty);
    EXPECT_TRUE(table.brontSound->isVOPlaying("A"));
    finishVoice();
    engine.update();
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_TRUE(inputOn());
}

} // namespace

} // namespace cutscene_begin_test
