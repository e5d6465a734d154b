#pragma once
// The ball machine's game state: it carries the switch's record (free play
// or the assembly line, and the line's stars so far) into the machine, which
// it owns by value, and forwards every frame to it after the common update.

#include "dslib/core/GameState.h"
#include "game/foundation/MinigameState.h"
#include "game/foundation/StateIds.h"
#include "game/minigames/pinwhirl/Pinwhirl.h"

namespace game {

class PinwhirlState : public MinigameState {
public:
    PinwhirlState();
    ~PinwhirlState() override;

    dslib::GameStateID getId() const override { return ID; }
    void update() override;

    Pinwhirl& getMachine() { return machine; }

    static inline dslib::GameStateID& ID = stateid::Pinwhirl;

private:
    Pinwhirl machine;
};

} // namespace game
