#pragma once
// The hub level.

#include "dslib/core/GameState.h"
#include "dslib/core/GameStateParameters.h"

namespace game {

class MainGameStateParameters : public dslib::GameStateParameters {
};

class MainGameState : public dslib::GameState {
public:
    MainGameState();
    dslib::GameStateID getId() const override { return ID; }

    // The hub's work after the frame has been drawn.
    void postFrame();

    static const dslib::GameStateID ID;
};

} // namespace game
