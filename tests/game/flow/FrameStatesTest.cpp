// The states the title's screens live in: the machines' base state, the hub
// state and the menu state, each entered through a real switch on the engine.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "TitleLoop.h"
#include "dslib/core/Input.h"
#include "dslib/world/Accelerator.h"
#include "game/flow/JsonMenuState.h"
#include "game/flow/MainGameState.h"
#include "game/foundation/MinigameState.h"
#include "game/foundation/StateParameters.h"

namespace frame_states_test {

namespace {

using game::the;

// Each test enters its state through the engine's own switch, so the record passes the same way as
// in the game, and then reads back what the state made of it.
class FrameStates : public flowtest::TitleLoop {
protected:
    // Switches from the running state to the id with the record (no wipe)
    // and answers the new state as a State.
    template <class State>
    State* enter(dslib::GameStateID id, boost::shared_ptr<dslib::GameStateParameters> record)
    {
        // Only this function's own pointer is moved away. The caller's copy still shares the
        // record, which lets a test change the record after the switch.
        game().setGameState(id, std::move(record), false);
        frame();
        // Null when the switch did not lead to the wanted type, so callers assert on it first.
        return dynamic_cast<State*>(game().getCurrentGameState());
    }
};

TEST_F(FrameStates, AMachineTakesFreePlayAndStarsFromItsRecordOnce)
{
    using M = game::MinigameStateParameters;
    struct Case {
        const char* name;
        boost::shared_ptr<dslib::GameStateParameters> record;
        bool freePlay;
        bool stars[3];
    };
    // Without a usable record the machine falls back to free play with no stars. The record of
    // another type says false for free play and the state still answers true, so nothing is read
    // from it. In the longer records the last three arguments are the stars.
    const Case cases[] = {
        {"no record", {}, true, {false, false, false}},
        {"another type of record",
         boost::shared_ptr<game::DedaveStateParameters>(new game::DedaveStateParameters(false, 4)),
         true,
         {false, false, false}},
        {"a machine door", boost::shared_ptr<M>(new M(true, false)), true, {false, false, false}},
        {"the line after two machines",
         boost::shared_ptr<M>(new M(false, false, true, false, true)),
         false,
         {true, false, true}},
        {"the line's results screen with its intro",
         boost::shared_ptr<M>(new M(false, true, false, true, false)),
         false,
         {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From the second case on the machine state is already running, so this also checks that
        // switching to the same id takes up the new record.
        auto* state = enter<game::MinigameState>(game::MinigameState::ID, c.record);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->getIsFreePlay(), c.freePlay);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(state->getStars()[i], c.stars[i]) << "star " << i;
        // Changing the record afterwards reaches no state.
        if (auto* record = dynamic_cast<M*>(c.record.get())) {
            // The test still shares the record, so had the state kept the pointer instead of
            // copying the values, these flips would show in it. The cases with no record or a
            // foreign one do not get here.
            record->isFreePlay = !record->isFreePlay;
            record->stars[0] = !record->stars[0];
            EXPECT_EQ(state->getIsFreePlay(), c.freePlay);
            EXPECT_EQ(state->getStars()[0], c.stars[0]);
        }
        EXPECT_TRUE(state->shouldBeRecorded());
    }
}

TEST_F(FrameStates, TheHubSetsTheWorldsFallBuildsItsLevelFromTheCodeAndTidiesAfterEachFrame)
{
    using H = game::MainGameStateParameters;
    struct Case {
        const char* name;
        boost::shared_ptr<dslib::GameStateParameters> record;
        H::LastStateInfo code;
    };
    // A missing record counts as coming from the main menu.
    const Case cases[] = {
        {"no record: the title menu", {}, H::FROM_MAIN_MENU},
        {"back from the ball machine", boost::shared_ptr<H>(new H(H::FROM_PINWHIRL)), H::FROM_PINWHIRL},
        {"the letter reveal finished", boost::shared_ptr<H>(new H(H::FROM_DEDAVE)), H::FROM_DEDAVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Odd values are put in before every pass, so the ones expected below can only have been
        // set by this entry and not left over from the last.
        dslib::Accelerator::setGravity(dslib::basic_sVector<int>::fromRaw(1, 2, 3));
        dslib::Accelerator::setTerminal(dslib::basic_sVector<int>::fromRaw(4, 5, 6));
        auto* hub = enter<game::MainGameState>(game::MainGameState::ID, c.record);
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(hub->getLastStateInfo(), c.code);
        ASSERT_NE(hub->getLevel(), nullptr);
        // The code must reach the level as well as the state, since the level is built from it.
        EXPECT_EQ(hub->getLevel()->getLastStateInfo(), c.code);
        // Raw values have 12 fractional bits: 0x666 is 1638 / 4096, about 0.4 downwards, and the
        // terminal 0x8000 is 32768 / 4096, which is 8.
        EXPECT_EQ(dslib::Accelerator::getGravity(), dslib::basic_sVector<int>::fromRaw(0, 0x666, 0));
        EXPECT_EQ(dslib::Accelerator::getTerminal(), dslib::basic_sVector<int>::fromRaw(0, 0x8000, 0));
        EXPECT_TRUE(hub->canPause());
        // Each frame runs the level once and then, after drawing, its spawn list.
        const unsigned updates = hub->getLevelUpdates();
        // Entering has already run a frame, so the counts are compared by difference and not from
        // zero.
        const unsigned checks = hub->getSpawnChecks();
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_EQ(hub->getLevelUpdates() - updates, 3u);
        EXPECT_EQ(hub->getSpawnChecks() - checks, 3u);
    }
    // The fall stays in force after the hub is left.
    ASSERT_NE(enter<game::MinigameState>(game::MinigameState::ID, {}), nullptr);
    // Gravity is shared by the whole program, and leaving the hub does not put the earlier value
    // back.
    EXPECT_EQ(dslib::Accelerator::getGravity(), dslib::basic_sVector<int>::fromRaw(0, 0x666, 0));
}

TEST_F(FrameStates, TheMenuStateListensToInputFirstAndBuildsTheTitleMenuHubForTheDefaultRecordOnly)
{
    if (!useBuiltData()) GTEST_SKIP() << "the demo data is not built"; // a screen without its layout goes back
    struct Case {
        const char* name;
        boost::shared_ptr<dslib::GameStateParameters> record;
        bool hub;
    };
    // Only a record built with no arguments brings the hub. A missing record does not stand for
    // the default one here, unlike in the hub state's own test.
    const Case cases[] = {
        {"the default record", boost::shared_ptr<game::JSONMenuStateParameters>(new game::JSONMenuStateParameters()),
         true},
        {"no record", {}, false},
        {"another menu type",
         boost::shared_ptr<game::JSONMenuStateParameters>(new game::JSONMenuStateParameters(3, 0, 0)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* state = enter<game::JsonMenuState>(game::JsonMenuState::ID, c.record);
        ASSERT_NE(state, nullptr);
        // The menu state itself is entered in all three cases; what differs is whether it holds a
        // hub or null.
        EXPECT_EQ(state->getMenuHub() != nullptr, c.hub);
        ASSERT_NE(the.input, nullptr);
        EXPECT_TRUE(the.input->isSubscribed(state));
        frame();
        EXPECT_TRUE(state->shouldBeRecorded());
        // Leaving unsubscribes it.
        const dslib::Listener<dslib::InputEvent>* listener = state;
        // The listener pointer was converted while the state was still running. After this switch
        // the state may be gone, so nothing below goes through it.
        ASSERT_NE(enter<game::MinigameState>(game::MinigameState::ID, {}), nullptr);
        EXPECT_FALSE(the.input->isSubscribed(listener));
    }
}

} // namespace

} // namespace frame_states_test
