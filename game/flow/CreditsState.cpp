#include "game/flow/CreditsState.h"

namespace game {

const dslib::GameStateID CreditsState::ID = dslib::GameState::initAndGetId<CreditsState>(true, "CreditsState");

CreditsState::CreditsState() = default;

} // namespace game
