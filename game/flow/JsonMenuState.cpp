#include "game/flow/JsonMenuState.h"

namespace game {

const dslib::GameStateID JsonMenuState::ID = dslib::GameState::initAndGetId<JsonMenuState>(true, "JsonMenuState");

JsonMenuState::JsonMenuState() = default;

} // namespace game
