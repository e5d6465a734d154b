#pragma once
// The letter reveal.

#include "dslib/core/GameState.h"
#include "dslib/core/GameStateParameters.h"

namespace game {

class DedaveStateParameters : public dslib::GameStateParameters {
};

class DedaveState : public dslib::GameState {
public:
    DedaveState();
    dslib::GameStateID getId() const override { return ID; }

    static const dslib::GameStateID ID;
};

} // namespace game
