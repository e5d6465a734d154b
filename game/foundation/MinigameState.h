#pragma once
// The base of the machine minigames' states and of the results screen's. It
// takes from the switch's minigame record whether the child plays freely or
// on the assembly line and the stars earned so far on the line, and keeps
// both for the derived state, which hands them to its menu. Without a record
// it is free play with no stars. It adds nothing to the base state's frame.

#include "dslib/core/GameState.h"
#include "game/foundation/GlyphmillState.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"

namespace game {

class MinigameState : public GlyphmillState {
public:
    MinigameState();
    ~MinigameState() override;

    dslib::GameStateID getId() const override { return ID; }

    bool getIsFreePlay() const { return isFreePlay; }
    // The line's stars, one per machine: catching, ball, tracing.
    const bool* getStars() const { return stars; }

    static inline dslib::GameStateID& ID = stateid::Minigame;

protected:
    // Written only by the constructor: a record changed after the switch
    // reaches no state.
    bool isFreePlay = true;
    bool stars[MinigameStateParameters::STAR_COUNT] = {false, false, false};
};

} // namespace game
