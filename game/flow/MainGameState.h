#pragma once
// The hub level's state.
// Its screen is not built yet: the registry shows a stand-in under this id
// (see TitleStates.cpp).

#include "dslib/core/GameState.h"
#include "game/flow/GlyphmillState.h"
#include "game/flow/StateParameters.h"

namespace game {

class MainGameState : public GlyphmillState {
public:
    dslib::GameStateID getId() const override { return ID; }

    // The hub's work after the frame has been drawn.
    void postFrame();

    static inline dslib::GameStateID ID = dslib::GameState::INVALID_GAMESTATE_ID;
};

} // namespace game
