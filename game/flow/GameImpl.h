#pragma once
// The title's hooks into the engine's base game: the start state, a history
// of five states, the numbered sound layer and its sound-name lookup, the hub
// state's post-frame step, silence at every state change, and the tear-down
// of the title's service table.

#include <string>

#include "dslib/core/BaseGame.h"

namespace game {

// The sound number of a name in the title's sound-name table (exact,
// case-sensitive, first match), or -1.
int SFXTableLookup(const std::string& name);

class GameImpl : public dslib::BaseGameImpl {
public:
    // Registers the title's states (once per process), so the start state
    // and every id the title switches to exist before the base game starts.
    GameImpl();

    void init() override {}
    void reinit() override {}
    // Starts the numbered sound layer and installs the sound-name lookup.
    void initGameData() override;
    void postInit3D() override {}
    dslib::GameStateID getStartupStateID() override;
    unsigned getGameStateHistorySize() override { return 5; }
    void postPreFrame() override {}
    // The hub state's post-frame step, while the hub state is current.
    void prePostFrame() override;
    // Every sound stops before the old state goes.
    void preTransition() override;
    void duringReceive(const dslib::Event<dslib::InputEvent>&) override {}
    void updateTreeAlways() override {}
    void updateTreeDuringState() override {}
    // Destroys the title's service table (and with it the running base game
    // and this object).
    void destroyGlobals() override;
};

} // namespace game
