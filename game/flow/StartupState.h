#pragma once
// The title's first state, which the base game enters at once when it starts,
// without a record and without a wipe. It draws nothing: it lets the engine
// settle, loads the player's save record on its 10th update, brings the
// record's starting levels in line with the player's grade on its 20th and,
// in the same update, asks for the splash cutscene, again without a wipe.
// Failures of the load are the save record's own business; the state goes
// on in any case.

#include "dslib/core/GameState.h"
#include "game/foundation/StateIds.h"

namespace game {

class StartupState : public dslib::GameState {
public:
    StartupState();
    dslib::GameStateID getId() const override { return ID; }
    void update() override;

    // Updates before the load, and after it before the grade check.
    static constexpr int LOAD_FRAMES = 10;
    static constexpr int GRADE_CHECK_FRAMES = 10;

    static inline dslib::GameStateID& ID = stateid::Startup;

private:
    int m_loadCountdown = LOAD_FRAMES;
    int m_gradeCountdown = GRADE_CHECK_FRAMES;
};

} // namespace game
