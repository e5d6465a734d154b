#pragma once
// The engine's small level objects, each built from a spawn record and its
// parameter block (layouts in LevelSchema.h): art in front of and behind the
// play field, an object that drifts across the world and wraps round, a door
// that opens for the player, a switch that reacts to hits, and background
// items that sparkle and react to a new touch, with the state handlers that
// drive the doors, switches and items. The title's levels place none of them
// (no record of its hub has their types); they complete the object factory.
//
// A record without parameters builds the object from empty names.

#include <cstdint>
#include <string>

#include "dslib/core/BroadcastMember.h"
#include "game/foundation/GameActor2D.h"
#include "game/foundation/GenericStateHandler.h"
#include "game/foundation/ProximityDetector.h"

namespace dslib::particle {
class ParticleObject;
}

namespace game {

// The message of a hit switch: its value. Nothing in the title listens.
struct SwitchTriggeredEvent {
    std::uint32_t value = 0;
};

// The native parameter records of the factory's types (LevelSchema.h).
struct ForegroundParams { // type 50
    std::int32_t unused;
    const char* name;
};
struct SwitchParams { // type 135
    std::int32_t value;
};
struct DoorParams { // type 136
    std::int32_t value;
    const char* folder;
};
struct ItemParams { // type 24
    const char* folder;
};
struct PersistentParams { // type 27
    const char* name;     // folder, or the numbered pictures' base name
    std::uint8_t numbered;
};

class DoorBasic;
class SwitchBasic;
class InteractiveBGItem;
class PersistentBGItem;

// ---- state handlers --------------------------------------------------------

class DoorBasicStateHandler : public GenericStateHandler {
public:
    enum State : unsigned { CLOSED_IDLE = 0, OPEN_IDLE = 1, CLOSING = 2, OPENING = 3 };
    using StateOperation = void (DoorBasicStateHandler::*)();
    static const StateOperation DoorBasicHandlerTable[4];

    DoorBasicStateHandler();
    ~DoorBasicStateHandler() override;
    void stateUpdate() override;
    using GenericStateHandler::setDefaultState;
    virtual void setDefaultState() { setNewState(CLOSED_IDLE); }

    void stateClosedIdle();
    void stateOpenIdle() {}
    void stateClosing();
    void stateOpening();
    bool shouldOpenDoor() const;
    bool isDoorBlocked() const { return false; }

private:
    DoorBasic* door() const;
};

class SwitchBasicStateHandler : public GenericStateHandler {
public:
    enum State : unsigned { SWITCH_ON = 0, SWITCH_OFF = 1 };
    using StateOperation = void (SwitchBasicStateHandler::*)();
    static const StateOperation SwitchBasicHandlerTable[2];
    // The class a hitter must be for a hit to count; no class of the title is.
    static constexpr unsigned HITTER_CLASS = 1030;

    void stateUpdate() override;
    using GenericStateHandler::setDefaultState;
    virtual void setDefaultState() {}
    // One hit per attack id, from a hitter of the hitting class: the switch's
    // value is broadcast and the switch rests in state 0.
    virtual void processHit(const GameActor* hitter, const unsigned* attackId);

    void stateSwitchOn() {}
    void stateSwitchOff() {}
    std::uint32_t getLastAttackId() const { return m_lastAttackId; }

private:
    std::uint32_t m_lastAttackId = 0;
};

class InteractiveBGItemStateHandler : public GenericStateHandler {
public:
    enum State : unsigned { IDLE = 0, IDLE_TIMEOUT = 1, TOUCHED = 2 };
    using StateOperation = void (InteractiveBGItemStateHandler::*)();
    static const StateOperation BGItemHandlerTable[3];
    static constexpr std::uint32_t IDLE_UPDATES = 120;
    static constexpr int TOUCH_SOUND = 40;

    InteractiveBGItemStateHandler();
    ~InteractiveBGItemStateHandler() override;
    void stateUpdate() override;
    using GenericStateHandler::setDefaultState;
    virtual void setDefaultState() { setNewState(IDLE); }
    virtual void stateIdle();
    virtual void stateIdleTimeOut();
    virtual void stateTouched();
    // A new touch on the item, which is on screen.
    virtual bool ownerIsTouched() const;

    // The item's sparkles, made once.
    void createParticleFX();
    // Spawns through the hub state's level; null elsewhere or when nothing is built.
    GameActor* createCollectible(unsigned type, void* params, const dslib::basic_sVector<int>& position);
    GameActor* createCollectibleOnObject(unsigned type, void* params);
    void createCollectibleOnPlayer(unsigned, void*) {}

    std::uint32_t getIdleTimer() const { return m_idleTimer; }
    bool isDone() const { return m_done != 0; }
    dslib::particle::ParticleObject* getParticleObject() const { return m_particleObject; }

protected:
    // The item's idle count and the touch that moves it to state 2.
    bool idleTouch();

    std::uint32_t m_idleTimer = 0;
    std::uint8_t m_done = 0;
    std::uint8_t m_particlesCreated = 0;
    dslib::particle::ParticleObject* m_particleObject = nullptr; // a child of the item
};

class PersistentBGItemStateHandler : public InteractiveBGItemStateHandler {
public:
    void stateUpdate() override;
    void setDefaultState() override;
    void stateIdle() override;
    void stateTouched() override;
    bool isTimeoutEnabled() const { return m_timeoutEnabled != 0; }

private:
    std::uint8_t m_timeoutEnabled = 1;
};

// ---- level objects ---------------------------------------------------------

class BackgroundObject : public GameActor2D {
public:
    explicit BackgroundObject(const dslib::SpawnObject* spawn);
};

class ForegroundObject : public GameActor2D {
public:
    static constexpr int DEPTH = -10 * fx::ONE;
    explicit ForegroundObject(const dslib::SpawnObject* spawn);
    // Drawn at its own place at the fixed depth, without the seam.
    void render() override;
};

class NonInteractiveObject : public GameActor2D {
public:
    explicit NonInteractiveObject(const dslib::SpawnObject* spawn);
};

class MovingObject : public GameActor2D {
public:
    explicit MovingObject(const dslib::SpawnObject* spawn);
    // Wraps round the 2D camera's world width in its direction of travel.
    void update() override;
    // Always switched on.
    void setActive(bool) override;
};

class DoorBasic : public GameActor2D, public PlayerProximityDetector {
public:
    static constexpr unsigned PROXIMITY = 100;
    explicit DoorBasic(const dslib::SpawnObject* spawn);
    ~DoorBasic() override;
    void setAnimation(unsigned state) override { switchState(state); }
    using GameActor2D::setAnimation;
    void setTapIndicatorVisible(bool) {}
    std::uint32_t getDoorValue() const { return m_doorValue; }
    DoorBasicStateHandler& handler() { return m_handler; }

private:
    std::uint32_t m_doorValue = 0;
    dslib::Object* m_tapIndicator = nullptr;
    DoorBasicStateHandler m_handler;
};

class SwitchBasic : public GameActor2D {
public:
    static constexpr unsigned CLASS_ID = 1031;
    explicit SwitchBasic(const dslib::SpawnObject* spawn);
    ~SwitchBasic() override;
    bool instanceOf(unsigned id) const override { return id == CLASS_ID || GameActor2D::instanceOf(id); }
    // The state's art, standing on the origin, centred horizontally.
    void setAnimation(unsigned state) override;
    using GameActor2D::setAnimation;
    std::uint32_t getSwitchValue() const { return m_switchValue; }
    SwitchBasicStateHandler& handler() { return m_handler; }

private:
    SwitchBasicStateHandler m_handler;
    std::uint32_t m_switchValue = 0;
};

class InteractiveBGItem : public GameActor2D {
public:
    explicit InteractiveBGItem(const dslib::SpawnObject* spawn);
    ~InteractiveBGItem() override;
    void setAnimation(unsigned state) override { switchState(state); }
    using GameActor2D::setAnimation;
    InteractiveBGItemStateHandler& itemHandler() { return m_handler; }

private:
    InteractiveBGItemStateHandler m_handler;
};

class PersistentBGItem : public InteractiveBGItem {
public:
    enum PersistentBGType : std::uint32_t { NUMBERED_PICTURES = 0, ANIMATED_STATES = 1 };

    explicit PersistentBGItem(const dslib::SpawnObject* spawn);
    ~PersistentBGItem() override;
    void setAnimation(unsigned state) override;
    using GameActor2D::setAnimation;
    // The first mapped state of the id with art; state 2 holds its first
    // frame, the others loop. False, changing nothing, without one.
    bool switchState(unsigned state) override;
    bool isPersistentType(PersistentBGType type) const { return m_persistentType == type; }
    // One touch's step: the next frame (animated), or the next numbered picture.
    void handleTouch();
    std::int32_t getPictureNumber() const { return m_pictureNumber; }
    const std::string& getBaseName() const { return m_baseName; }
    PersistentBGItemStateHandler& persistentHandler() { return m_persistentHandler; }

private:
    PersistentBGItemStateHandler m_persistentHandler;
    std::uint32_t m_persistentType = ANIMATED_STATES;
    std::int32_t m_pictureNumber = -1;
    std::string m_baseName;
};

// The object factory's makers: the object placed at the record's pixels.
GameActor* MakeBackgroundObject(const dslib::SpawnObject* spawn);
GameActor* MakeForegroundObject(const dslib::SpawnObject* spawn);
GameActor* MakeNonInteractiveObject(const dslib::SpawnObject* spawn);
GameActor* MakeMovingObject(const dslib::SpawnObject* spawn);
GameActor* MakeDoorBasic(const dslib::SpawnObject* spawn);
GameActor* MakeSwitchBasic(const dslib::SpawnObject* spawn);
GameActor* MakeInteractiveBGItem(const dslib::SpawnObject* spawn);
GameActor* MakePersistentBGItem(const dslib::SpawnObject* spawn);

} // namespace game
