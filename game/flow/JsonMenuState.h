#pragma once
// A menu built from a layout file.

#include "dslib/core/GameState.h"
#include "dslib/core/GameStateParameters.h"

namespace game {

class JSONMenuStateParameters : public dslib::GameStateParameters {
};

class JsonMenuState : public dslib::GameState {
public:
    JsonMenuState();
    dslib::GameStateID getId() const override { return ID; }

    static const dslib::GameStateID ID;
};

} // namespace game
