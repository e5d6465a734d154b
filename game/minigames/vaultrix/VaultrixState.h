#pragma once
// The game state of the catching machine: a thin wrapper that builds the
// machine with the free-play flag and the assembly line's stars handed over
// by the previous state, and runs it once a frame. Entering it empties the
// base game's queue of states; the machine itself queues what follows it.

#include "dslib/core/GameState.h"
#include "game/foundation/MinigameState.h"
#include "game/foundation/StateIds.h"
#include "game/minigames/vaultrix/Vaultrix.h"

namespace game {

class VaultrixState : public MinigameState {
public:
    VaultrixState();
    ~VaultrixState() override;

    dslib::GameStateID getId() const override { return ID; }
    void update() override;

    Vaultrix& getMachine() { return m_machine; }

    static inline dslib::GameStateID& ID = stateid::Vaultrix;

private:
    Vaultrix m_machine;
};

} // namespace game
