#pragma once
// The hub's state. It sets the world's gravity and terminal speed, builds the
// hub level from where the child comes from (the switch's hub record, the
// title menu without one), runs the level once a frame, and after each frame
// has been drawn lets the level delete the actors it flagged for removal.
// A switch here discards any queued states.
//
// The hub level is not in the title yet: the state builds the standard level
// of the hub's data in a stand-in that keeps the code it was built with.

#include <memory>

#include "dslib/core/GameState.h"
#include "game/flow/GlyphmillState.h"
#include "game/flow/StateParameters.h"
#include "game/foundation/GameLevelStandard.h"

namespace game {

// A frame message for collision updates; no class of the title listens to it.
struct UpdateCollisionEvent {};

// Stands where the hub level will be: the standard level of the hub's level
// data, with the hub's own hooks that the state calls each doing nothing.
class HubLevelStandIn : public GameLevelStandard {
public:
    explicit HubLevelStandIn(MainGameStateParameters::LastStateInfo from) : m_from(from) {}

    void setKlomperEntryPosition() {}
    void playWelcomeBackCutscene() {}
    void checkForAndStartProgressCutscene() {}
    void update() override
    {
        ++m_updates;
        GameLevelStandard::update();
    }
    void checkSpawnListCounted()
    {
        ++m_spawnChecks;
        checkSpawnList();
    }

    MainGameStateParameters::LastStateInfo getLastStateInfo() const { return m_from; }
    unsigned getUpdates() const { return m_updates; }
    unsigned getSpawnChecks() const { return m_spawnChecks; }

private:
    MainGameStateParameters::LastStateInfo m_from;
    unsigned m_updates = 0;
    unsigned m_spawnChecks = 0;
};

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

    HubLevelStandIn* getLevel() const { return m_level.get(); }
    MainGameStateParameters::LastStateInfo getLastStateInfo() const { return lastStateInfo; }

    // World gravity (20.12 pixels per frame per frame, down the screen) and
    // terminal speed (20.12 pixels per frame) in the hub.
    static constexpr int GRAVITY_Y = 0x666;
    static constexpr int TERMINAL_Y = 0x8000;

    static inline dslib::GameStateID ID = dslib::GameState::INVALID_GAMESTATE_ID;

private:
    std::unique_ptr<HubLevelStandIn> m_level;
    MainGameStateParameters::LastStateInfo lastStateInfo = MainGameStateParameters::FROM_MAIN_MENU;
};

} // namespace game
