/*
 * Checks the registry that hands out game state ids, names and factories. Two small states
 * register themselves during static initialisation, before any test runs, and the tests look them
 * up by the ids they received. They cover ids outside the registry, states built by a factory, and
 * the reference count shared between registry and caller.
 */
#include "dslib/core/GameState.h"
#include "dslib/core/GameStateParameters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace game_state_test {

namespace {

struct FirstState : dslib::GameState {
    static const dslib::GameStateID ID;
    dslib::GameStateID getId() const override { return ID; }
};
struct SecondState : dslib::GameState {
    static const dslib::GameStateID ID;
    dslib::GameStateID getId() const override { return ID; }
};

// Registered while the program loads, as the title's states are.
const dslib::GameStateID FirstState::ID = dslib::GameState::initAndGetId<FirstState>(true, "FirstState");
// Statics in one source file are initialised in the order they are defined, so this state
// registers second and gets the next id.
const dslib::GameStateID SecondState::ID = dslib::GameState::initAndGetId<SecondState>(false, "SecondState");

TEST(GameStateRegistry, LookupsByIdAndOutOfRangeAnswers)
{
    EXPECT_EQ(FirstState::ID + 1, SecondState::ID);
    EXPECT_STREQ("FirstState", dslib::GameState::getName(FirstState::ID));
    EXPECT_TRUE(dslib::GameState::expectsQueuedGameStates(FirstState::ID));
    EXPECT_FALSE(dslib::GameState::expectsQueuedGameStates(SecondState::ID));

    // Ids index the name vector from 0, so its size is the first id past the end.
    const auto count = static_cast<dslib::GameStateID>(dslib::GameState::getNameVector().size());
    for (dslib::GameStateID bad : {dslib::GameState::INVALID_GAMESTATE_ID, count, count + 100, INT32_MIN}) {
        SCOPED_TRACE(bad);
        EXPECT_STREQ("<! GameStateID OUT OF RANGE !>", dslib::GameState::getName(bad));
        EXPECT_FALSE(dslib::GameState::expectsQueuedGameStates(bad));
        EXPECT_FALSE(dslib::GameState::getCreatorRef(bad));
    }
}

TEST(GameStateRegistry, FactoriesCreateStatesAndShareTheRegistryCount)
{
    {
        Ref<dslib::GameState::BaseCreator> creator = dslib::GameState::getCreatorRef(SecondState::ID);
        ASSERT_TRUE(creator);
        EXPECT_EQ(SecondState::ID, creator->getID());
        // One reference belongs to the registry and one to the local variable.
        EXPECT_EQ(2, creator.useCount());
        creator->beforeTransition();
        // The factory returns a plain pointer that the caller must delete.
        dslib::GameState* state = (*creator)();
        EXPECT_EQ(SecondState::ID, state->getId());
        EXPECT_STREQ("SecondState", state->getName());
        EXPECT_TRUE(state->shouldBeRecorded());
        EXPECT_FALSE(state->canPause());
        delete state;
    }
    // The caller's release leaves the registry's factory alive.
    EXPECT_EQ(1, dslib::GameState::getCreatorRefByIdVector()[SecondState::ID].useCount());
    EXPECT_TRUE(dslib::GameState::getCreatorRef(SecondState::ID));
}

TEST(GameStateParameters, BaseNeverComparesEqual)
{
    dslib::GameStateParameters p;
    EXPECT_FALSE(p == p);
}

} // namespace

} // namespace game_state_test
