/*
 * Supplies the default behaviour of a game state, and a registry made of three parallel vectors
 * indexed by state id. Registration appends one entry to each vector and returns the counter's
 * value, so an id is the index of its own entries. Lookups share one range check against the name
 * vector, which can stand for all three because registration grows them together.
 */
#include "dslib/core/GameState.h"

namespace dslib {

// Registration runs from static initialisers in other files, so the counter is
// constant-initialised and the sequences are created on first use.
constinit GameStateID GameState::s_nextUnusedGameStateID = 0;

GameState::BaseCreator::~BaseCreator() = default;

GameState::~GameState() = default;

bool GameState::shouldBeRecorded() const
{
    return true;
}

bool GameState::canPause()
{
    return false;
}

void GameState::onUnpause()
{}
void GameState::onPause()
{}
void GameState::pauseUpdate()
{}
void GameState::onQuit()
{}
void GameState::update()
{}

const char* GameState::getName() const
{
    return getName(getId());
}

std::vector<const char*>& GameState::getNameVector()
{
    static std::vector<const char*> names;
    return names;
}

std::vector<bool>& GameState::getExpectsQueuedGameStatesVector()
{
    static std::vector<bool> flags;
    return flags;
}

std::vector<Ref<GameState::BaseCreator>>& GameState::getCreatorRefByIdVector()
{
    static std::vector<Ref<BaseCreator>> creators;
    return creators;
}

// The three pushes and the increment belong together: after two registrations each vector holds 2
// entries and the counter is 2, so the next state gets id 2 and its entries land at index 2.
GameStateID GameState::initAndGetId(Ref<BaseCreator> creator, bool expectsQueuedGameStates, const char* name)
{
    getCreatorRefByIdVector().push_back(creator);
    getExpectsQueuedGameStatesVector().push_back(expectsQueuedGameStates);
    getNameVector().push_back(name);
    return s_nextUnusedGameStateID++;
}

bool GameState::inRange(GameStateID id)
{
    return static_cast<std::uint32_t>(id) < getNameVector().size();
}

const char* GameState::getName(GameStateID id)
{
    return inRange(id) ? getNameVector()[id] : OUT_OF_RANGE_NAME;
}

bool GameState::expectsQueuedGameStates(GameStateID id)
{
    return inRange(id) && getExpectsQueuedGameStatesVector()[id];
}

Ref<GameState::BaseCreator> GameState::getCreatorRef(GameStateID id)
{
    return inRange(id) ? getCreatorRefByIdVector()[id] : Ref<BaseCreator>();
}

} // namespace dslib
