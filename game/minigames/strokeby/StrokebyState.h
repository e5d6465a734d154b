#pragma once
// The tracing machine's game state: it builds the machine with the free-play
// flag and the assembly line's stars it was entered with, and runs it once a
// frame after the title's common state update.

#include "dslib/core/GameState.h"
#include "game/foundation/MinigameState.h"
#include "game/foundation/StateIds.h"
#include "game/minigames/strokeby/Strokeby.h"

namespace game {

class StrokebyState : public MinigameState {
public:
    StrokebyState();
    ~StrokebyState() override;

    dslib::GameStateID getId() const override { return ID; }
    void update() override;

    Strokeby& getMachine() { return machine; }

    static inline dslib::GameStateID& ID = stateid::Strokeby;

private:
    Strokeby machine;
};

} // namespace game
