#pragma once
// The base of the machine minigames' states.

#include "dslib/core/GameState.h"
#include "dslib/core/GameStateParameters.h"

namespace game {

class MinigameStateParameters : public dslib::GameStateParameters {
};

class MinigameState : public dslib::GameState {
public:
    MinigameState();
    dslib::GameStateID getId() const override { return ID; }

    static const dslib::GameStateID ID;
};

} // namespace game
