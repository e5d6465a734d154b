#include "game/flow/DedaveState.h"

namespace game {

const dslib::GameStateID DedaveState::ID = dslib::GameState::initAndGetId<DedaveState>(true, "DedaveState");

DedaveState::DedaveState() = default;

} // namespace game
