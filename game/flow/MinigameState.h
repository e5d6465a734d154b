#pragma once
// The base of the machine minigames' states.
// Its screen is not built yet: the registry shows a stand-in under this id
// (see TitleStates.cpp).

#include "dslib/core/GameState.h"
#include "game/flow/GlyphmillState.h"
#include "game/flow/StateParameters.h"

namespace game {

class MinigameState : public GlyphmillState {
public:
    dslib::GameStateID getId() const override { return ID; }

    static inline dslib::GameStateID ID = dslib::GameState::INVALID_GAMESTATE_ID;
};

} // namespace game
