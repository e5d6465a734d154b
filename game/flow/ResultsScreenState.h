#pragma once
// The results conveyor between the machines of the assembly line. The hub and
// the machines queue it with a minigame record (the stars earned so far, the
// intro flag) in front of the state that follows; it leaves only for that
// state, and it never enters the state history, so that it can tell from the
// history's front which machine was just played.

#include "dslib/core/GameState.h"
#include "game/flow/ResultsScreen.h"
#include "game/foundation/MinigameState.h"
#include "game/foundation/StateIds.h"

namespace game {

class ResultsScreenState : public MinigameState {
public:
    ResultsScreenState();
    ~ResultsScreenState() override;

    dslib::GameStateID getId() const override { return ID; }
    bool shouldBeRecorded() const override { return false; }
    void update() override;

    ResultsScreen& getMenu() { return m_menu; }

    static inline dslib::GameStateID& ID = stateid::ResultsScreen;

private:
    ResultsScreen m_menu;
};

} // namespace game
