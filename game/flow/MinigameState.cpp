/*
 * Obtains the minigame state's id during static initialisation; construction is plain default.
 */
#include "game/flow/MinigameState.h"

namespace game {

const dslib::GameStateID MinigameState::ID = dslib::GameState::initAndGetId<MinigameState>(true, "MinigameState");

MinigameState::MinigameState() = default;

} // namespace game
