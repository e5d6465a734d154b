#include "game/flow/MainGameState.h"

namespace game {

const dslib::GameStateID MainGameState::ID = dslib::GameState::initAndGetId<MainGameState>(false, "MainGameState");

MainGameState::MainGameState() = default;

void MainGameState::postFrame() {}

} // namespace game
