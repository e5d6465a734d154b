#pragma once
// The credits roll.
// Its screen is not built yet: the registry shows a stand-in under this id
// (see TitleStates.cpp).

#include "dslib/core/GameState.h"
#include "game/flow/StateParameters.h"

namespace game {

class CreditsState : public dslib::GameState {
public:
    dslib::GameStateID getId() const override { return ID; }

    static inline dslib::GameStateID ID = dslib::GameState::INVALID_GAMESTATE_ID;
};

} // namespace game
