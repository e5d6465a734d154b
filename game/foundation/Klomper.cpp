/*
 * Runs the companion character as a table-driven state machine: stateUpdate calls the function
 * listed for the current state, then turns the companion and counts idle time. One hold counter
 * turns held touch or D-pad input into standing, walking or running as a vehicle, and that answer
 * drives the changes of state and speed. A long stretch in the default state without a fresh touch
 * leads to a timeout act. setNewState covers changes into or out of vehicles and timeouts with a
 * puff sprite, which the handler creates and the top screen draws.
 */
#include "game/foundation/Klomper.h"

#include <cstdlib>

#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/Screens.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/WorldMath.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Micromod.h"
#include "game/foundation/Player.h"
#include "game/foundation/TitleSound.h"
#include <vo/Lines.h>

namespace game {

using dslib::worldfx::rx;
using dslib::worldfx::ry;
using dslib::worldfx::rz;
using dslib::worldfx::vec;

const char* const KLOMPER_POOF_EFFECT = "vfx/klomper_transform";
const char* const KLOMPER_POOF_EFFECT_SPECIAL = "vfx/micromod_transform";
// Indexed by vehicle state minus STATE_RUN_FIRST, so the order must follow the run states; the
// last entry reuses the truck sound.
const vo::Effect KLOMPER_RUN_SFX[6] = {
    vo::fx::Global_SFX_Klom_Move_Truck, vo::fx::Global_SFX_Klom_Move_Ball,   vo::fx::Global_SFX_Klom_Move_Wheel,
    vo::fx::Global_SFX_Klom_Move_Kite,  vo::fx::Global_SFX_Klom_Move_Spring, vo::fx::Global_SFX_Klom_Move_Truck,
};

namespace {

constexpr vo::Effect TRANSFORM_SFX = vo::fx::Global_SFX_Klom_Transform;
constexpr vo::Effect MOVE_SFX = vo::fx::Global_SFX_Klom_Move;
constexpr vo::Effect UFO_SFX = vo::fx::Global_SFX_Klom_Timeout_UFO;

// Micromods that change the companion.
constexpr std::uint32_t MICROMOD_SPECIAL_TIMEOUT = 3;
constexpr std::uint32_t MICROMOD_EXTRA_VEHICLE = 4;
constexpr std::uint32_t MICROMOD_FIFTH_VEHICLE = 6;

constexpr std::uint16_t HOST_WORLD_WIDTH = 0xFFFF;

dslib::ResourceRef<dslib::ResourceData, 0> resource(const char* name)
{
    if (!theDSLib || !theDSLib->resourceManager) return dslib::ResourceRef<dslib::ResourceData, 0>();
    return theDSLib->resourceManager->get(name);
}

bool isTalkAnimState(std::uint32_t s)
{
    return s == CVActor::STATE_FRONT_TALK || s == CVActor::STATE_TALK || s == 26 || s == 27;
}

} // namespace

// Row n describes state n, and entry n of ms_KlomperStateTable is the function that runs it, so
// the two tables must grow together. States may share an animation: 17 and 20 both play
// walkTransform4, yet 17 runs stateRun and 20 runs stateIdle.
const GameActor2D::AnimationMapData KlomperAnimationData[KLOMPER_STATE_COUNT] = {
    {0, "idle", nullptr, true},
    {1, "idle2", nullptr, false},
    {2, "timeout1", nullptr, true},
    {3, "timeout2", nullptr, true},
    {4, "inactive1", nullptr, true},
    {5, "front_idle", nullptr, false},
    {6, "front_talk", nullptr, false},
    {7, "talk1", nullptr, true},
    {8, "ca1", nullptr, false},
    {9, "ca2", nullptr, false},
    {10, "ca1", nullptr, false},
    {11, "wa1", nullptr, false},
    {12, "walk", nullptr, true},
    {13, "walk2", nullptr, true},
    {14, "walkTransform1", nullptr, false},
    {15, "walkTransform2", nullptr, false},
    {16, "walkTransform3", nullptr, false},
    {17, "walkTransform4", nullptr, false},
    {18, "walkTransform5", nullptr, false},
    {19, "walkTransform6", nullptr, false},
    {20, "walkTransform4", nullptr, false},
    {21, "kite_talk", nullptr, false},
    {22, "kite_proud", nullptr, false},
    {23, "ca2", nullptr, false},
    {24, "walkTransform1", nullptr, false},
    {25, "truck_talk", nullptr, false},
    {26, "talk2", nullptr, false},
    {27, "talk3", nullptr, false},
    {28, "ca3", nullptr, false},
};

using K = KlomperStateHandler;
const K::StateOperation K::ms_KlomperStateTable[KLOMPER_STATE_COUNT] = {
    &K::stateIdle,          &K::stateIdle,        &K::stateTimeOut, &K::stateTimeOut,       &K::stateInactivityPrompt,
    &K::stateIdle,          &K::stateTalk,        &K::stateTalk,    &K::stateCorrectAnswer, &K::stateCorrectAnswer,
    &K::stateCorrectAnswer, &K::stateWrongAnswer, &K::stateWalk,    &K::stateWalk,          &K::stateRun,
    &K::stateRun,           &K::stateRun,         &K::stateRun,     &K::stateRun,           &K::stateRun,
    &K::stateIdle,          &K::stateTalk,        &K::stateIdle,    &K::stateIdle,          &K::stateIdle,
    &K::stateTalk,          &K::stateTalk,        &K::stateTalk,    &K::stateTimeOut,
};

KlomperStateHandler::KlomperStateHandler(std::uint16_t worldWidth, bool timeoutsAllowed)
    : m_puff(new dslib::NewSpriteObject(resource(KLOMPER_POOF_EFFECT), dslib::NewSpriteObject::TYPE_BILLBOARD, true)),
      m_worldWidth(fx::fromPixels(worldWidth)), m_timeoutsAllowed(timeoutsAllowed ? 1 : 0)
{
    if (Micromod::isActivated(MICROMOD_EXTRA_VEHICLE)) m_nextVehicle = m_currentVehicle = STATE_RUN_LAST;
    if (Micromod::isActivated(MICROMOD_SPECIAL_TIMEOUT))
        m_puff->setResource(resource(KLOMPER_POOF_EFFECT_SPECIAL), true);
    // The handler deletes the puff, not the screen holding it.
    m_puff->setFlag(dslib::Object::FLAG_OWNED, false);
    m_puff->setCameraIndex(1);
    m_puff->setSwappedCameraIndex(1);
    m_puff->setVisible(false);
    m_puff->setPriority(103);
    if (theDSLib && theDSLib->screens && theDSLib->screens->getTopRoot()) theDSLib->screens->getTopRoot()->add(m_puff);
}

KlomperStateHandler::~KlomperStateHandler()
{
    if (theDSLib && theDSLib->input) theDSLib->input->unsubscribe(this);
    // The companion may be deleted by the screen's own walk, which holds the
    // puff too: the screen removes and deletes it when it reaches it.
    if (m_puff->getParent())
        m_puff->setFlag(dslib::Object::FLAG_REMOVE_PENDING | dslib::Object::FLAG_OWNED, true);
    else
        delete m_puff;
}

bool KlomperStateHandler::dpadLeft()
{
    return the.player && the.player->isDPadLeftTouched();
}

bool KlomperStateHandler::dpadRight()
{
    return the.player && the.player->isDPadRightTouched();
}

// A handler without an owner counts as disabled, which is why updateKlomperFacingDirection can use
// m_owner untested after asking.
bool KlomperStateHandler::movementDisabled() const
{
    return !m_owner || m_owner->isMovementDisabled();
}

// The order matters: the state function may change m_currentState, and the idle timer must judge
// the state it left behind. The first test keeps a state from outside the table from being run,
// and the puff is hidden once its single playthrough is over.
void KlomperStateHandler::stateUpdate()
{
    if (m_currentState >= KLOMPER_STATE_COUNT) return;
    if (!m_puff->isAnimPlaying()) m_puff->setVisible(false);
    runStateTable(this, ms_KlomperStateTable, KLOMPER_STATE_COUNT);
    updateKlomperFacingDirection();
    if (shouldUpdateTimeoutTimer()) updateTimeOutTimer();
}

void KlomperStateHandler::setNewState(unsigned state)
{
    // Both the old and the new state are tested, so the puff covers a change into a vehicle as
    // well as the change back, while idle to walk has none. This reads m_currentState and so has
    // to come before the base call that changes it. A puff still playing is left to finish.
    const bool puffed = isKlomperTimeoutState(state) || isKlomperRunState(state) ||
                        isKlomperTimeoutState(m_currentState) || isKlomperRunState(m_currentState);
    if (puffed && !m_puff->isAnimPlaying()) {
        if (effectPlaying(engineSound(), m_puffSound)) stopEffect(engineSound(), m_puffSound);
        m_puffSound = playEffect(engineSound(), TRANSFORM_SFX);
        if (m_owner) m_puff->setPosition(m_owner->getAbsPosition());
        m_puff->setVisible(true);
        m_puff->playAnim(false, false);
    }
    CVActorStateHandler::setNewState(state);
}

void KlomperStateHandler::moveKlomperAlongXAxis(std::int32_t speed)
{
    if (!m_owner) return;
    const dslib::basic_sVector<int>& v = m_owner->getVelocity();
    m_owner->setVelocity(vec(speed, ry(v), rz(v)));
}

void KlomperStateHandler::getNextWalkState()
{
    if (++m_nextWalk > STATE_WALK2) m_nextWalk = STATE_WALK;
}

// Picks the vehicle for the run after this one. Normally the cycle goes from STATE_RUN_FIRST up to
// 17 and back; the fifth-vehicle micromod extends it to 18. With the extra-vehicle micromod
// STATE_RUN_LAST takes the first one's place, and stepping on from it leads to STATE_RUN_FIRST +
// 1.
void KlomperStateHandler::getNextRunState()
{
    if (m_nextVehicle == STATE_RUN_LAST) m_nextVehicle = STATE_RUN_FIRST;
    ++m_nextVehicle;
    const std::uint32_t last = Micromod::isActivated(MICROMOD_FIFTH_VEHICLE) ? 18 : 17;
    if (m_nextVehicle > last) {
        m_nextVehicle = STATE_RUN_FIRST;
        if (Micromod::isActivated(MICROMOD_EXTRA_VEHICLE)) m_nextVehicle = STATE_RUN_LAST;
    }
}

// Makes the world a loop by moving the companion one world width at an edge. In a world 1600
// pixels wide, x = 1605 becomes 5 and x = -3 becomes 1597. Inside the world it returns without
// writing, so the position keeps its fraction of a pixel.
void KlomperStateHandler::checkKlomperXAxisBounds()
{
    if (!m_owner) return;
    std::int32_t x = fx::fromPixels(fx::toPixels(rx(m_owner->getAbsPosition())));
    if (x < 0)
        x += m_worldWidth;
    else if (x >= m_worldWidth)
        x -= m_worldWidth;
    else
        return;
    x = fx::fromPixels(fx::toPixels(x));
    const dslib::basic_sVector<int>& p = m_owner->getPosition();
    m_owner->setPosition(vec(x, ry(p), rz(p)));
}

// Adds one fixed-point unit per call while input is held, so a state function must call it just
// once a frame or the hold would count double. The count also grows while movement is disabled, so
// a long hold takes effect as soon as movement is allowed again.
int KlomperStateHandler::updateKlomperMovementType()
{
    if (!m_lastInput.touching && !dpadHeld()) {
        m_holdCounter = 0;
        return MOVE_STAND;
    }
    // A talk animation freezes the hold without resetting it.
    if (!m_owner || !isTalkAnimState(m_owner->getCurrentAnimState())) m_holdCounter += fx::ONE;
    const bool disabled = movementDisabled();
    if (m_holdCounter >= RUN_HOLD && !disabled) return MOVE_RUN;
    if (m_holdCounter >= WALK_HOLD) return disabled ? MOVE_STAND : MOVE_WALK;
    return MOVE_STAND;
}

void KlomperStateHandler::turn(bool right)
{
    m_facingRight = right ? 1 : 0;
    if (m_owner) m_owner->setFlipX(right);
}

void KlomperStateHandler::updateKlomperFacingDirection()
{
    const bool touching = m_lastInput.touching != 0;
    if ((!touching && !dpadHeld()) || movementDisabled()) return;
    if (touching) {
        // Touch x is a screen position, so the camera's left edge is added before it is compared
        // with the companion's world position.
        std::int32_t left = 0;
        if (theDSLib && theDSLib->camera2D) left = fx::toPixels(rx(theDSLib->camera2D->getScreenBox().min));
        const std::int32_t t = left + m_lastInput.x;
        const std::int32_t a = fx::toPixels(rx(m_owner->getAbsPosition()));
        std::int32_t h = 0;
        // A new touch turns the companion towards whichever side it lands on. For a held one, half
        // the body width is a dead zone, so the companion does not flip back and forth on reaching
        // the finger: at x = 200 with a 40-pixel box, a held touch at 215 changes nothing and one
        // at 221 turns it right.
        if (!m_lastInput.touchingLastFrame) {
            h = 0;
        } else {
            const dslib::basic_sBox<int> box = m_owner->getAbsBoundingBox();
            h = (fx::toPixels(rx(box.max)) - fx::toPixels(rx(box.min))) >> 1;
        }
        if (t > a + h && !m_facingRight)
            turn(true);
        else if (t < a - h && m_facingRight)
            turn(false);
        return;
    }
    if (dpadRight() && !m_facingRight)
        turn(true);
    else if (dpadLeft() && m_facingRight)
        turn(false);
}

bool KlomperStateHandler::shouldUpdateTimeoutTimer() const
{
    return m_currentState == getDefaultState() && ownerVisible();
}

// stateUpdate calls this only in the default state with the owner visible; in other states the
// count stands still instead of starting over.
void KlomperStateHandler::updateTimeOutTimer()
{
    if (freshTouch())
        m_timeoutCounter = 0;
    else
        ++m_timeoutCounter;
}

bool KlomperStateHandler::canSwitchToTimeOutState() const
{
    return m_timeoutCounter >= TIMEOUT_FRAMES && !cutscenePlaying();
}

void KlomperStateHandler::switchToTimeOutState()
{
    m_timeoutCounter = 0;
    // The two timeout acts take turns, and the special micromod replaces just the first of them.
    // The casts give the two enumerators one type for the conditional.
    if (m_klomperAlternation)
        setNewState(CVActor::STATE_TIMEOUT2);
    else
        setNewState(Micromod::isActivated(MICROMOD_SPECIAL_TIMEOUT) ? unsigned(STATE_TIMEOUT_SPECIAL)
                                                                    : unsigned(CVActor::STATE_TIMEOUT1));
    m_klomperAlternation = m_klomperAlternation ? 0 : 1;
}

void KlomperStateHandler::stateIdle()
{
    moveKlomperAlongXAxis(0);
    const int m = updateKlomperMovementType();
    if (effectPlaying(engineSound(), m_timeoutSound)) stopEffect(engineSound(), m_timeoutSound);
    if (m == MOVE_WALK) {
        setNewState(m_nextWalk);
        getNextWalkState();
    } else if (m == MOVE_RUN) {
        m_currentVehicle = m_nextVehicle;
        setNewState(m_nextVehicle);
        getNextRunState();
    }
    if (m_timeoutsAllowed && canSwitchToTimeOutState()) switchToTimeOutState();
}

// Holding on turns the walk into a vehicle without a stop; letting go returns to the default
// state. The movement sound is started again whenever it has run out and the speed is not zero,
// and it is stopped at zero speed.
void KlomperStateHandler::stateWalk()
{
    checkKlomperXAxisBounds();
    const int m = updateKlomperMovementType();
    const std::int32_t direction = getXDirectionToMoveKlomper();
    std::int32_t speed = 0;
    if (m == MOVE_WALK) {
        speed = fx::mul(direction, KLOMPER_WALK_SPEED);
    } else if (m == MOVE_RUN) {
        speed = fx::mul(direction, KLOMPER_RUN_SPEED);
        playEffect(engineSound(), TRANSFORM_SFX);
        setNewState(m_nextVehicle);
        m_currentVehicle = m_nextVehicle;
        getNextRunState();
    } else {
        if (m_previousState > 18) playEffect(engineSound(), TRANSFORM_SFX);
        setNewState(getDefaultState());
    }
    moveKlomperAlongXAxis(speed);
    if (speed != 0) {
        if (!effectPlaying(engineSound(), m_movementSound)) m_movementSound = playEffect(engineSound(), MOVE_SFX);
    } else if (effectPlaying(engineSound(), m_movementSound)) {
        stopEffect(engineSound(), m_movementSound);
    }
}

void KlomperStateHandler::stateRun()
{
    checkKlomperXAxisBounds();
    const int m = updateKlomperMovementType();
    std::int32_t speed = 0;
    if (m == MOVE_RUN) {
        speed = fx::mul(getXDirectionToMoveKlomper(), KLOMPER_RUN_SPEED);
    } else {
        // A vehicle never turns back into a walk.
        playEffect(engineSound(), TRANSFORM_SFX);
        setNewState(getDefaultState());
    }
    moveKlomperAlongXAxis(speed);
    // isKlomperRunState keeps the index inside KLOMPER_RUN_SFX. After a change to the default
    // state the speed is 0, so no new sound starts.
    if (speed != 0 && !effectPlaying(engineSound(), m_movementSound) && isKlomperRunState(m_currentVehicle))
        m_movementSound = playEffect(engineSound(), KLOMPER_RUN_SFX[m_currentVehicle - STATE_RUN_FIRST]);
}

void KlomperStateHandler::stateTimeOut()
{
    // The flag limits this sound to once per timeout, as the function runs again on every update
    // of the state; it is cleared when input ends the timeout.
    if (!m_transformSoundPlayed) {
        playEffect(engineSound(), TRANSFORM_SFX);
        m_transformSoundPlayed = 1;
    }
    if (m_currentState == CVActor::STATE_TIMEOUT2 && !effectPlaying(engineSound(), m_timeoutSound))
        m_timeoutSound = playEffect(engineSound(), UFO_SFX);
    CVActorStateHandler::stateTimeOut();
    if (m_lastInput.touching || dpadHeld()) {
        setNewState(CVActor::STATE_IDLE);
        if (effectPlaying(engineSound(), m_timeoutSound)) stopEffect(engineSound(), m_timeoutSound);
        playEffect(engineSound(), TRANSFORM_SFX);
        m_transformSoundPlayed = 0;
    }
}

Klomper::Klomper(bool avatar, const dslib::SpawnObject* spawn, const char* folder, std::uint16_t worldWidth)
    : CVActor(spawn, folder, KlomperAnimationData, new KlomperStateHandler(worldWidth, avatar), KLOMPER_STATE_COUNT,
              KLOMPER_STATE_COUNT, true)
{
    // An avatar gets gravity, object collision and, through the handler, timeouts. A companion
    // that is not one has its movement disabled, so updateKlomperMovementType answers MOVE_STAND
    // however long input is held.
    if (avatar) {
        setWorldFlag(WF_GRAVITY, true);
        setCheckObjectCollision(true, false, false);
        setFixedDamage(false);
        setPriority(100);
    } else {
        disableMovement();
    }
}

Klomper::Klomper(const dslib::basic_sVector<int>& position, bool timeoutsAllowed, const char* folder)
    : CVActor(position, folder, KlomperAnimationData, new KlomperStateHandler(HOST_WORLD_WIDTH, timeoutsAllowed),
              KLOMPER_STATE_COUNT, KLOMPER_STATE_COUNT)
{
    disableMovement();
}

Klomper::Klomper(const dslib::basic_sVector<int>& position, const char* folder) : Klomper(position, false, folder)
{}

unsigned Klomper::talkStateFor(unsigned talkState)
{
    // Only the plain talk state is varied; a remainder of 1, for example, gives 26. Both 26 and 27
    // run stateTalk and count as talking in isTalkAnimState, so the hold counter freezes for them
    // too. Other states come back unchanged.
    if (talkState == STATE_TALK) {
        static const unsigned talks[3] = {STATE_TALK, 26, 27};
        talkState = talks[std::rand() % 3];
    }
    return talkState;
}

} // namespace game
