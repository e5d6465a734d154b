#pragma once
// The hub's state. It sets the world's gravity and terminal speed, builds the
// hub level from where the child comes from (the switch's hub record, the
// title menu without one), runs the level once a frame, and after each frame
// has been drawn lets the level delete the actors it flagged for removal.
// A switch here discards any queued states.

#include <memory>

#include "dslib/core/GameState.h"
#include "game/foundation/GlyphmillState.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"
#include "game/hub/FactoryLevel.h"

namespace game {

// A frame message for collision updates; no class of the title listens to it.
struct UpdateCollisionEvent {};

class MainGameState : public GlyphmillState {
public:
    MainGameState();
    ~MainGameState() override;

    dslib::GameStateID getId() const override { return ID; }
    bool canPause() override;
    void onUnpause() override;
    void onPause() override;
    void pauseUpdate() override;
    void update() override;

    // The hub's work after the frame has been drawn.
    void postFrame();

    FactoryLevel* getLevel() const { return m_level.get(); }
    // Frames the level was run and spawn lists checked while this state ran.
    unsigned getLevelUpdates() const { return m_levelUpdates; }
    unsigned getSpawnChecks() const { return m_spawnChecks; }
    MainGameStateParameters::LastStateInfo getLastStateInfo() const { return lastStateInfo; }

    // World gravity (20.12 pixels per frame per frame, down the screen) and
    // terminal speed (20.12 pixels per frame) in the hub.
    static constexpr int GRAVITY_Y = 0x666;
    static constexpr int TERMINAL_Y = 0x8000;

    static inline dslib::GameStateID& ID = stateid::MainGame;

private:
    std::unique_ptr<FactoryLevel> m_level;
    unsigned m_levelUpdates = 0;
    unsigned m_spawnChecks = 0;
    MainGameStateParameters::LastStateInfo lastStateInfo = MainGameStateParameters::FROM_MAIN_MENU;
};

} // namespace game
