#pragma once
// The credits view.

#include "dslib/core/GameState.h"
#include "dslib/core/GameStateParameters.h"

namespace game {

class CreditsState : public dslib::GameState {
public:
    CreditsState();
    dslib::GameStateID getId() const override { return ID; }

    static const dslib::GameStateID ID;
};

} // namespace game
