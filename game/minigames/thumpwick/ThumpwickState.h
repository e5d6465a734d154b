#pragma once
// The word machine's game state: a thin wrapper that builds the machine when
// the state is entered and hands it each frame after the state's own update
// (which pumps the cutscene queue). The machine is played in free play only,
// so the switch record's stars and flags reach it not at all.

#include "dslib/core/GameState.h"
#include "game/foundation/MinigameState.h"
#include "game/foundation/StateIds.h"
#include "game/minigames/thumpwick/Thumpwick.h"

namespace game {

class ThumpwickState : public MinigameState {
public:
    ThumpwickState() = default;
    ~ThumpwickState() override = default;

    dslib::GameStateID getId() const override { return ID; }
    void update() override;

    Thumpwick& getMachine() { return machine; }

    static inline dslib::GameStateID& ID = stateid::Thumpwick;

private:
    Thumpwick machine;
};

} // namespace game
