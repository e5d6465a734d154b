#include "game/flow/ResultsScreenState.h"

namespace game {

const dslib::GameStateID ResultsScreenState::ID = dslib::GameState::initAndGetId<ResultsScreenState>(true, "ResultsScreenState");

ResultsScreenState::ResultsScreenState() = default;

} // namespace game
