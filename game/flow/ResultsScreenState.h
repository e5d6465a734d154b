#pragma once
// The results conveyor between the machines of the assembly line.
// Its screen is not built yet: the registry shows a stand-in under this id
// (see TitleStates.cpp).

#include "dslib/core/GameState.h"
#include "game/flow/GlyphmillState.h"
#include "game/flow/StateParameters.h"

namespace game {

class ResultsScreenState : public GlyphmillState {
public:
    dslib::GameStateID getId() const override { return ID; }

    static inline dslib::GameStateID ID = dslib::GameState::INVALID_GAMESTATE_ID;
};

} // namespace game
