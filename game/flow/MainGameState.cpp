#include "game/flow/MainGameState.h"

namespace game {

void MainGameState::postFrame() {}

} // namespace game
