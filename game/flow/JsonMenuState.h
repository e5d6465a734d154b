#pragma once
// The state that hosts the title menu hub built from layout files.
// Its screen is not built yet: the registry shows a stand-in under this id
// (see TitleStates.cpp).

#include "dslib/core/GameState.h"
#include "game/flow/GlyphmillState.h"
#include "game/flow/StateParameters.h"

namespace game {

class JsonMenuState : public GlyphmillState {
public:
    dslib::GameStateID getId() const override { return ID; }

    static inline dslib::GameStateID ID = dslib::GameState::INVALID_GAMESTATE_ID;
};

} // namespace game
