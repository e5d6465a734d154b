/*
 * Runs a toy that hands out letters one after another, starting from L, while an eye looks on. Eye
 * steps a four-state machine, and the EyeLetter it owns steps its own four behaviours. They
 * advance by handshake: the machine starts a letter transition, then waits until the letter has
 * left that behaviour by itself. The touch count links the rounds: it chooses the next letter and
 * ends the toy when it reaches LETTERS.
 */
#include "game/hub/Eye.h"

#include <utility>

#include "dslib/core/GlobalTable.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/LevelData.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/hub/ToyArt.h"
#include <vo/Lines.h>

namespace game {

namespace {

using toyart::art;
using toyart::TOUCH_BITS;
constexpr int EYE_PRIORITY = 2;
const EyeSpawnParams* paramsOf(const dslib::SpawnObject* spawn)
{
    return spawn ? static_cast<const EyeSpawnParams*>(spawn->params) : nullptr;
}

std::string machineArt(const char* name)
{
    return std::string(RESOURCE_PATH_FOR_EYE_INTERACTABLE) + (name ? name : "");
}

// A finished effect can still be listed as running, so only live ones count there; a queued one
// counts outright because it has yet to play.
bool hasLiveEffects(const dslib::Object& o)
{
    if (!o.getQueuedEffects().empty()) return true;
    for (const auto* effect : o.getRunningEffects())
        if (effect->isAlive()) return true;
    return false;
}

// Queues the effect unless it already stands on the sprite.
void queue(dslib::Object& o, dslib::TemplateEffect<dslib::Object>* effect, bool blocking)
{
    effect->setBlocking(blocking);
    o.pushEffect(effect);
}

} // namespace

const std::uint32_t FIRST_LETTER_OF_SEQUENCE = convertAsciiToAlphaNumIdx('L');

// ---- the letter ------------------------------------------------------------

const EyeLetter::BehaviorHelper EyeLetter::ms_behaviorHelper = {
    {&EyeLetter::behaviorInactive, &EyeLetter::behaviorTransitionIn, &EyeLetter::behaviorWaitingToBeTouched,
     &EyeLetter::behaviorTransitionOut},
    {&EyeLetter::setBehaviorInactive, &EyeLetter::setBehaviorTransitionIn, &EyeLetter::setBehaviorWaitingToBeTouched,
     &EyeLetter::setBehaviorTransitionOut},
    {"_idle", "_idle", "_idle", "_idle"},
};

EyeLetter::EyeLetter(std::uint32_t letter, std::string resourceBase, dslib::basic_sVector<int> start,
                     dslib::basic_sVector<int> exit, dslib::basic_sVector<int> rest)
    : m_letter(letter), m_resourceBase(std::move(resourceBase)), m_start(start), m_exit(exit), m_rest(rest)
{
    m_sprite = new FactoryWrapSpriteObject({}, dslib::NewSpriteObject::TYPE_BILLBOARD, true);
    // The letter owns its sprite: the tree must never delete it.
    m_sprite->setFlag(dslib::Object::FLAG_OWNED, false);
    // Starting from BEHAVIOR_NONE makes the changeBehavior call below take effect. That call gives
    // the so far empty sprite its picture and hides it.
    m_behavior = BEHAVIOR_NONE;
    Interactable::addToScreen(*m_sprite);
    m_sprite->setPosition(m_start);
    m_sprite->setPriority(EYE_PRIORITY);
    changeBehavior(BEHAVIOR_INACTIVE);
}

EyeLetter::~EyeLetter()
{
    delete m_sprite;
    m_sprite = nullptr;
}

void EyeLetter::update()
{
    if (!m_sprite || m_behavior < 0 || m_behavior > BEHAVIOR_TRANSITION_OUT) return;
    void (EyeLetter::*const* handlers)() = ms_behaviorHelper.update;
    (this->*handlers[m_behavior])();
}

void EyeLetter::changeBehavior(EyeLetterBehaviors behavior)
{
    // Asking for the current behaviour does nothing, so a transition in progress is not restarted.
    // Otherwise the picture is set before the enter handler runs, which leaves the handler the
    // last word on visibility.
    if (behavior < 0 || behavior > BEHAVIOR_TRANSITION_OUT || behavior == m_behavior) return;
    m_behavior = behavior;
    if (m_sprite) {
        m_sprite->setResource(m_resourceBase + ms_behaviorHelper.suffix[behavior], true);
        m_sprite->playAnim(true, false);
    }
    void (EyeLetter::*const* handlers)() = ms_behaviorHelper.enter;
    (this->*handlers[behavior])();
}

void EyeLetter::behaviorTransitionIn()
{
    if (!hasLiveEffects(*m_sprite)) changeBehavior(BEHAVIOR_WAITING_TO_BE_TOUCHED);
}

void EyeLetter::behaviorTransitionOut()
{
    // Becoming inactive hides the sprite, and it is the change that Eye::transitioningOutState
    // waits for.
    if (!hasLiveEffects(*m_sprite)) changeBehavior(BEHAVIOR_INACTIVE);
}

void EyeLetter::setBehaviorInactive()
{
    if (m_sprite) m_sprite->setVisible(false);
}

// The letter fades in where it waits, swings back as far behind its start
// as half the way to its rest point and a little above it, then glides in.
void EyeLetter::setBehaviorTransitionIn()
{
    if (!m_sprite) return;
    m_sprite->setVisible(true);
    queue(*m_sprite, new dslib::FadeEffect(20, fx::ONE, 0, 0), true);
    // With a start x of 100 and a rest x of 160 the swing goes to 100 - 30 = 70; with the two
    // exchanged it goes to 160 + 30 = 190, away from the rest point either way. The height comes
    // from the rest point, not the start.
    const int sx = wholePixels(m_start.x);
    const int rx = wholePixels(m_rest.x);
    const int ry = wholePixels(m_rest.y);
    const dslib::basic_sVector<int> swing = pixelPoint(sx - (rx - sx) / 2, ry - 3);
    queue(*m_sprite, new dslib::MoveLinearEffect(swing, true, 0, 22), true);
    queue(*m_sprite, new dslib::MoveLinearEffect(m_rest, true, 0, 60), false);
    // The letter is touchable while still gliding in, but Eye reads its touches only in
    // waitingForPlayerToTouchState.
    m_sprite->setFlag(dslib::Object::FLAG_TOUCHABLE, true);
}

void EyeLetter::setBehaviorTransitionOut()
{
    if (!m_sprite) return;
    m_sprite->setFlag(TOUCH_BITS, false);
    m_sprite->setEffect(new dslib::MoveLinearEffect(m_exit, true, 0, 35));
}

// ---- the eye ---------------------------------------------------------------

const char* const Eye::ms_EyeAnimations[2] = {"objects/clickables/eye/eye_idle", "objects/interactables/eye/eye_look"};

void (Eye::*const Eye::ms_MachineStateTable[4])() = {&Eye::inactiveState, &Eye::transitioningInState,
                                                     &Eye::waitingForPlayerToTouchState, &Eye::transitioningOutState};

Eye::Eye(const dslib::SpawnObject* spawn)
    : m_startSprite(art(machineArt(paramsOf(spawn) ? paramsOf(spawn)->startSprite : nullptr)),
                    dslib::NewSpriteObject::TYPE_BILLBOARD, true),
      m_loopSprite(art(machineArt(paramsOf(spawn) ? paramsOf(spawn)->loopSprite : nullptr)),
                   dslib::NewSpriteObject::TYPE_BILLBOARD, true),
      m_eye(spawn)
{
    const EyeSpawnParams* p = paramsOf(spawn);
    // These positions must be filled in before the EyeLetter is built below, because it takes them
    // by value.
    if (p) {
        m_letterStart = pixelPoint(p->letterStartX, p->letterStartY);
        m_letterExit = pixelPoint(p->exitX, p->exitY);
        m_letterRest = pixelPoint(p->restX, p->restY);
    }
    // The toy owns its parts: the tree must never delete them.
    m_startSprite.setFlag(dslib::Object::FLAG_OWNED, false);
    m_loopSprite.setFlag(dslib::Object::FLAG_OWNED, false);
    m_eye.setFlag(dslib::Object::FLAG_OWNED, false);

    m_startSprite.setPosition(p ? pixelPoint(p->startX, p->startY) : pixelPoint(0, 0));
    addToScreen(m_startSprite);
    m_startSprite.setPriority(EYE_PRIORITY);
    m_startSprite.playAnim(true, false);

    m_loopSprite.setPosition(p ? pixelPoint(p->loopX, p->loopY) : pixelPoint(0, 0));
    addToScreen(m_loopSprite);
    m_loopSprite.setPriority(EYE_PRIORITY);
    m_loopSprite.playAnim(true, false);

    m_letter = new EyeLetter(FIRST_LETTER_OF_SEQUENCE, getFullGlyphResourcePath(FIRST_LETTER_OF_SEQUENCE, 0),
                             m_letterStart, m_letterExit, m_letterRest);
    addToScreen(m_eye);
    m_eye.setPriority(EYE_PRIORITY);
}

Eye::~Eye()
{
    delete m_letter;
    m_letter = nullptr;
}

void Eye::update()
{
    if (m_machineState >= MACHINE_STATE_COUNT) return;
    // The machine runs before the letter, so a transition it starts is stepped in the same frame,
    // while a change made by the letter is seen by the machine one frame later.
    void (Eye::*const* handlers)() = ms_MachineStateTable;
    (this->*handlers[m_machineState])();
    if (m_letter) m_letter->update();
}

void Eye::changeEyeState(EyeStates state, bool loop, bool reverse)
{
    // Ignoring repeats lets waitingForPlayerToTouchState ask for the idle eye on every frame
    // without restarting it.
    if (m_eyeState == state) return;
    m_eyeState = state;
    m_eye.setResource(art(ms_EyeAnimations[state]));
    m_eye.play(loop, reverse);
}

void Eye::changeLetterBehavior(EyeLetter::EyeLetterBehaviors behavior)
{
    if (m_letter && m_letter->getBehavior() != behavior) m_letter->changeBehavior(behavior);
}

void Eye::inactiveState()
{
    if (m_touchCount >= LETTERS) return;
    // Only the first letter needs a new press on the start sprite, tested in world coordinates.
    // Later letters come in by themselves.
    if (m_touchCount == 0) {
        const Player* player = the.player;
        if (!player || !player->m_input.touching || player->m_input.touchingLastFrame) return;
        const dslib::basic_sVector<int> point = player->getWorldTouchPos();
        const dslib::basic_sBox<int> box = m_startSprite.getAbsBoundingBox();
        const bool inside = insideInWholePixels(box, point);
        if (!inside) return;
    }
    changeMachineState(MACHINE_TRANSITIONING_IN);
    changeLetterBehavior(EyeLetter::BEHAVIOR_TRANSITION_IN);
}

void Eye::transitioningInState()
{
    // The letter leaves this behaviour when its effects are over, so the loop sprite keeps
    // animating until the letter has arrived.
    if (!m_letter || m_letter->getBehavior() == EyeLetter::BEHAVIOR_TRANSITION_IN) return;
    m_loopSprite.pauseAnim();
    // A click animation of the eye plays out first: the look starts from
    // the idle animation, the looping one.
    if (!(m_eye.getAnimFlags() & GameActor2D::ANIM_LOOPING)) return;
    // The eye takes no touches during the look; the next state makes it touchable again once the
    // look has ended.
    m_eye.setFlag(TOUCH_BITS, false);
    changeEyeState(EYE_LOOK, false, false);
    changeMachineState(MACHINE_WAITING_FOR_TOUCH);
}

void Eye::waitingForPlayerToTouchState()
{
    // Touches on the letter are not read until the look has played to its end.
    if (m_eyeState == EYE_LOOK && m_eye.isAnimPlaying()) return;
    changeEyeState(EYE_IDLE, false, false);
    m_eye.setFlag(dslib::Object::FLAG_TOUCHABLE, true);
    if (!m_letter || !m_letter->getSprite() || !isNewTouch(*m_letter->getSprite())) return;
    playToySound(vo::letterLine<vo::voice::QF>(m_letter->getLetter(), 0));
    // Counted before the stars are paid, so that the last letter compares equal to LETTERS.
    ++m_touchCount;
    dslib::basic_sVector<int> where = m_letterRest;
    // Turns the world position into a screen one: a rest x of 300 with the camera's left edge at
    // 120 gives 180. Without a camera the world position is sent as it is.
    if (theDSLib && theDSLib->camera2D) where -= theDSLib->camera2D->m_topLeft;
    broadcastStarEvent(where, LETTERS, m_touchCount == LETTERS);
    m_loopSprite.resumeAnim();
    changeMachineState(MACHINE_TRANSITIONING_OUT);
    changeLetterBehavior(EyeLetter::BEHAVIOR_TRANSITION_OUT);
}

void Eye::transitioningOutState()
{
    // Holds until the letter has slid away and hidden itself, so it is not replaced in mid-slide.
    if (m_letter && m_letter->getBehavior() == EyeLetter::BEHAVIOR_TRANSITION_OUT) return;
    if (!completed()) {
        // After the first touch the count is 1, which gives the index one past L's. The new letter
        // starts hidden, and inactiveState brings it in on the next frame. After the last touch
        // the old letter is kept, hidden, until the toy is destroyed.
        const std::uint32_t index = FIRST_LETTER_OF_SEQUENCE + m_touchCount;
        delete m_letter;
        m_letter = new EyeLetter(index, getFullGlyphResourcePath(index, 0), m_letterStart, m_letterExit, m_letterRest);
    }
    changeMachineState(MACHINE_INACTIVE);
}

} // namespace game
