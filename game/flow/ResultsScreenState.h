#pragma once
// The results screen after a machine.

#include "dslib/core/GameState.h"
#include "dslib/core/GameStateParameters.h"

namespace game {

class ResultsScreenState : public dslib::GameState {
public:
    ResultsScreenState();
    dslib::GameStateID getId() const override { return ID; }

    static const dslib::GameStateID ID;
};

} // namespace game
