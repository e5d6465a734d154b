#include "game/flow/CutsceneState.h"

namespace game {

const dslib::GameStateID CutsceneState::ID = dslib::GameState::initAndGetId<CutsceneState>(true, "CutsceneState");

CutsceneState::CutsceneState() = default;

} // namespace game
