#pragma once
// The shape-shifting companion. In the hub it is the child's avatar: it walks
// where the stylus or the d-pad is held (from the 8th held frame, 2.5 pixels
// a frame), turns into a vehicle on the 150th (4 pixels a frame), wraps
// around the world's horizontal edges, turns to face the touch, and plays a
// flying-saucer timeout when left alone. Elsewhere it is a talking host that
// stands still. Micromod 3 changes its first timeout and its puff art,
// micromods 4 and 6 add vehicles.
//
// The puff (a sprite on the top screen, hidden when idle) plays over the
// companion whenever it enters or leaves a timeout or a vehicle.

#include <cstdint>

#include "dslib/scene/NewSpriteObject.h"
#include "game/foundation/CVActor.h"
#include <vo/Lines.h>

namespace game {

constexpr std::int32_t KLOMPER_WALK_SPEED = 10240;
constexpr std::int32_t KLOMPER_RUN_SPEED = 16384;
extern const char* const KLOMPER_POOF_EFFECT;
extern const char* const KLOMPER_POOF_EFFECT_SPECIAL;
extern const vo::Effect KLOMPER_RUN_SFX[6];

constexpr unsigned KLOMPER_STATE_COUNT = 29;
extern const GameActor2D::AnimationMapData KlomperAnimationData[KLOMPER_STATE_COUNT];

class KlomperStateHandler : public CVActorStateHandler {
public:
    enum State : unsigned {
        STATE_WALK = 12,
        STATE_WALK2 = 13,
        STATE_RUN_FIRST = 14,
        STATE_RUN_LAST = 19,
        STATE_TIMEOUT_SPECIAL = 28,
    };
    enum Movement : int { MOVE_WALK = 0, MOVE_RUN = 1, MOVE_STAND = 2 };
    static constexpr std::int32_t WALK_HOLD = 32768; // 8 frames
    static constexpr std::int32_t RUN_HOLD = 614400; // 150 frames

    using StateOperation = void (KlomperStateHandler::*)();
    static const StateOperation ms_KlomperStateTable[KLOMPER_STATE_COUNT];

    KlomperStateHandler(std::uint16_t worldWidth, bool timeoutsAllowed);
    ~KlomperStateHandler() override;

    void stateUpdate() override;
    void setNewState(unsigned state) override;
    std::uint32_t getDefaultState() const override { return CVActorStateHandler::getDefaultState(); }
    void stateIdle() override;
    void stateTimeOut() override;
    void updateTimeOutTimer() override;
    bool shouldUpdateTimeoutTimer() const override;
    void switchToTimeOutState() override;
    bool canSwitchToTimeOutState() const override;

    using CVActorStateHandler::setDefaultState;
    // Enters the default state.
    virtual void setDefaultState() { setNewState(getDefaultState()); }
    virtual void stateWalk();
    virtual void stateRun();

    void moveKlomperAlongXAxis(std::int32_t speed);
    std::int32_t getXDirectionToMoveKlomper() const { return m_facingRight ? fx::ONE : -fx::ONE; }
    void getNextWalkState();
    void getNextRunState();
    void checkKlomperXAxisBounds();
    int updateKlomperMovementType();
    void updateKlomperFacingDirection();

    static bool isKlomperRunState(unsigned s) { return s >= STATE_RUN_FIRST && s <= STATE_RUN_LAST; }
    static bool isKlomperTimeoutState(unsigned s)
    {
        return s == CVActor::STATE_TIMEOUT1 || s == CVActor::STATE_TIMEOUT2 || s == STATE_TIMEOUT_SPECIAL;
    }

    dslib::NewSpriteObject& getPuff() { return *m_puff; }
    std::int32_t getWorldWidth() const { return m_worldWidth; }
    std::int32_t getHoldCounter() const { return m_holdCounter; }
    bool isFacingRight() const { return m_facingRight != 0; }
    std::uint32_t getNextVehicle() const { return m_nextVehicle; }
    std::uint32_t getCurrentVehicle() const { return m_currentVehicle; }
    std::int32_t getTimeoutCounter() const { return m_timeoutCounter; }

private:
    // The direction keys as the player reads them for this edition (none
    // without a player).
    static bool dpadLeft();
    static bool dpadRight();
    static bool dpadHeld() { return dpadLeft() || dpadRight(); }
    bool movementDisabled() const;
    void turn(bool right);

    // Shown on the top screen beside the companion. It lives on the heap so
    // that the screen can delete it after its own walk when the companion
    // goes away in the middle of that walk.
    dslib::NewSpriteObject* m_puff;
    std::int32_t m_worldWidth = 0;
    std::int32_t m_holdCounter = 0;
    std::uint32_t m_facingRight = 0;
    std::uint32_t m_nextVehicle = STATE_RUN_FIRST;
    std::uint32_t m_currentVehicle = STATE_RUN_FIRST;
    std::uint32_t m_nextWalk = STATE_WALK;
    std::int32_t m_movementSound = -1;
    std::int32_t m_timeoutSound = -1;
    std::uint8_t m_transformSoundPlayed = 0;
    std::uint8_t m_timeoutsAllowed = 0;
    std::int32_t m_timeoutCounter = 0;
    std::uint8_t m_klomperAlternation = 0;
    std::int32_t m_puffSound = -1;
};

class Klomper : public CVActor, public Speaks<Klomper, vo::voice::Klom> {
public:
    static constexpr unsigned CLASS_ID = 1035;

    // The hub's avatar (avatar true: falls, collides, times out, moves) or a
    // host standing still, wrapping in the given world width (pixels).
    Klomper(bool avatar, const dslib::SpawnObject* spawn, const char* folder, std::uint16_t worldWidth);
    Klomper(const dslib::basic_sVector<int>& position, bool timeoutsAllowed, const char* folder);
    Klomper(const dslib::basic_sVector<int>& position, const char* folder);

    bool instanceOf(unsigned id) const override { return id == CLASS_ID || CVActor::instanceOf(id); }
    // Talk state 7 becomes one of the three talk animations at random.
    unsigned talkStateFor(unsigned talkState) override;

    KlomperStateHandler* klomperHandler() const { return static_cast<KlomperStateHandler*>(getStateHandler()); }
};

} // namespace game
