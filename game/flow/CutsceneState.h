#pragma once
// A scripted cutscene (the splash among them).

#include "dslib/core/GameState.h"
#include "dslib/core/GameStateParameters.h"

namespace game {

class CutsceneStateParameters : public dslib::GameStateParameters {
};

class CutsceneState : public dslib::GameState {
public:
    CutsceneState();
    dslib::GameStateID getId() const override { return ID; }

    static const dslib::GameStateID ID;
};

} // namespace game
