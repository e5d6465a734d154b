/*
 * Builds a talking character from its spawn data and runs the behaviour its handler shares with
 * the others. The actor owns the handler and passes state requests to it, while lines and
 * animations go to the cutscene queue. The handler counts quiet frames in the default state,
 * starts a timeout animation when the count is high enough, and returns to the default state when
 * speech or an animation ends.
 */
#include "game/foundation/CVActor.h"

#include <cstdio>
#include <cstring>

#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/world/WorldMath.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/ics/Cutscene.h"

namespace game {

namespace {

// The position becomes pixel coordinates here, and initCVActor turns them back into a position, so
// both constructors place the actor the same way.
dslib::SpawnObject spawnAt(const dslib::basic_sVector<int>& position)
{
    dslib::SpawnObject spawn;
    spawn.type = CVActor::POSITION_SPAWN_TYPE;
    spawn.x = fx::toPixels(dslib::worldfx::rx(position));
    spawn.y = fx::toPixels(dslib::worldfx::ry(position));
    spawn.params = nullptr;
    return spawn;
}

bool nameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

std::string CVActor::readInstanceName(const dslib::SpawnObject* spawn)
{
    if (!spawn || !spawn->params) return std::string();
    const char* text = nullptr;
    // The parameters are untyped here; copying the bytes of the first field yields the text
    // pointer without assuming the block's type or alignment.
    std::memcpy(&text, spawn->params, sizeof(text));
    if (!text) return std::string();
    // Read one character past the limit at most: a longer text is refused.
    std::size_t length = 0;
    while (length <= MAX_INSTANCE_NAME && text[length] != '\0')
        ++length;
    if (length == 0) return std::string();
    // A text of 32 characters stops at its terminator with length 32 and passes; a longer one
    // leaves the loop at 33.
    if (length > MAX_INSTANCE_NAME) {
        std::fprintf(stderr, "CVActor: instance name longer than %zu characters ignored\n", MAX_INSTANCE_NAME);
        return std::string();
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (!nameChar(text[i])) {
            std::fprintf(stderr, "CVActor: instance name with a character outside [A-Za-z0-9_-] ignored\n");
            return std::string();
        }
    }
    return std::string(text, length);
}

CVActor::CVActor(const dslib::SpawnObject* spawn, const char* folder, const AnimationMapData* rows,
                 GenericStateHandler* handler, unsigned stateCount, unsigned rowCount, bool noName)
    : GameActor2D(spawn, folder ? folder : "", 0), m_stateCount(stateCount)
{
    if (!noName) m_instanceName = readInstanceName(spawn);
    initCVActor(rows, handler, stateCount, rowCount);
}

// The cast gives the temporary spawn record an address to pass on. The record lives only until the
// delegated constructor returns, and noName is true because it has no parameters to read a name
// from.
CVActor::CVActor(const dslib::basic_sVector<int>& position, const char* folder, const AnimationMapData* rows,
                 GenericStateHandler* handler, unsigned stateCount, unsigned rowCount)
    : CVActor(&static_cast<const dslib::SpawnObject&>(spawnAt(position)), folder, rows, handler, stateCount, rowCount,
              true)
{}

CVActor::~CVActor()
{
    GenericStateHandler* handler = getStateHandler();
    // Detached before deletion, so the base destructor does not find a pointer to a deleted
    // handler.
    setStateHandler(nullptr);
    delete handler;
}

void CVActor::initCVActor(const AnimationMapData* rows, GenericStateHandler* handler, unsigned stateCount,
                          unsigned rowCount)
{
    if (rows) mapAnimData(rows, rowCount, stateCount);
    setStateHandler(handler);
    if (handler) handler->setOwner(this);
    setWorldFlag(WF_GRAVITY, false);
    setCheckObjectCollision(true, false, false);
    setFlag(FLAG_TOUCHABLE, true);
    setFixedDamage(false);
    setPosition(pixelPoint(m_spawn.x, m_spawn.y));
}

bool CVActor::instanceOf(unsigned id) const
{
    return id == CLASS_ID || GameActor2D::instanceOf(id);
}

void CVActor::setActive(bool)
{
    dslib::GameObject::setActive(true);
}

// Switches directly, without the handler and the checks that setState makes.
void CVActor::setAnimation(unsigned state)
{
    switchState(state);
}

void CVActor::setDefaultState(unsigned state)
{
    if (GenericStateHandler* handler = getStateHandler()) handler->setDefaultState(state);
}

std::uint32_t CVActor::getDefaultState() const
{
    const GenericStateHandler* handler = getStateHandler();
    return handler ? handler->getDefaultState() : 0;
}

void CVActor::setState(unsigned state)
{
    GenericStateHandler* handler = getStateHandler();
    // The comparison uses the state asked for, before the handler's cycle replaces it: in state 9,
    // asking for 9 does nothing, while asking for 8 moves on to the next correct-answer animation.
    if (!handler || state >= m_stateCount || state == handler->getCurrentState()) return;
    handler->setNewState(state);
}

ics::Cutscene* CVActor::cutscene()
{
    return the.cutscene;
}

void CVActor::sayWithNext(unsigned state)
{
    if (the.cutscene) the.cutscene->simultaneousDialog(this, state);
}

void CVActor::act(unsigned state, ics::WaitOrNot wait)
{
    if (the.cutscene) the.cutscene->anim(this, state, wait);
}

CVActorStateHandler::CVActorStateHandler()
{
    dslib::Input* input = theDSLib ? theDSLib->input : nullptr;
    if (!input) return;
    // An input that is already among the senders is not subscribed to a second time.
    for (const dslib::Sender<dslib::InputEvent>* sender : getSenders())
        if (sender == input) return;
    input->subscribe(this);
}

CVActorStateHandler::~CVActorStateHandler()
{
    dslib::Input* input = theDSLib ? theDSLib->input : nullptr;
    // Ends the subscription so that the input does not keep a destroyed handler; the input itself
    // may already be gone.
    if (input) input->unsubscribe(this);
}

bool CVActorStateHandler::ownerVisible() const
{
    return m_owner && m_owner->isVisible();
}

bool CVActorStateHandler::cutscenePlaying()
{
    return the.cutscene && the.cutscene->isPlaying();
}

bool CVActorStateHandler::voicePlaying()
{
    return theDSLib && theDSLib->brontSound && theDSLib->brontSound->isVOPlaying();
}

void CVActorStateHandler::updateShared()
{
    if (shouldUpdateTimeoutTimer()) updateTimeOutTimer();
}

// Outside the default state, or while hidden, the counter is held and not cleared: 200 quiet
// frames before a line still count after it.
bool CVActorStateHandler::shouldUpdateTimeoutTimer() const
{
    return m_currentState == getDefaultState() && ownerVisible();
}

void CVActorStateHandler::updateTimeOutTimer()
{
    // Only the first frame of a touch clears the counter; a finger held down lets it grow again.
    if (freshTouch())
        m_inactivityCounter = 0;
    else
        ++m_inactivityCounter;
}

bool CVActorStateHandler::canSwitchToTimeOutState() const
{
    // The counter can pass 300 while a cutscene plays, so the test is "at least", and the timeout
    // can follow as soon as the cutscene stops.
    return m_inactivityCounter >= TIMEOUT_FRAMES && !cutscenePlaying();
}

void CVActorStateHandler::switchToTimeOutState()
{
    m_inactivityCounter = 0;
    setNewState(m_timeoutAlternation ? CVActor::STATE_TIMEOUT2 : CVActor::STATE_TIMEOUT1);
    m_timeoutAlternation = m_timeoutAlternation ? 0 : 1;
}

void CVActorStateHandler::stateIdle()
{
    if (canSwitchToTimeOutState()) switchToTimeOutState();
}

void CVActorStateHandler::stateTimeOut()
{
    idleOnComplete();
}

void CVActorStateHandler::stateCorrectAnswer()
{
    idleOnComplete();
}

void CVActorStateHandler::stateWrongAnswer()
{
    idleOnComplete();
}

void CVActorStateHandler::stateTalk()
{
    // Talk ends with the voice, not with the animation.
    if (voicePlaying()) return;
    setNewState(getDefaultState());
}

void CVActorStateHandler::idleOnComplete()
{
    // Without an owner the animation counts as ended.
    if (m_owner && m_owner->isAnimPlaying()) return;
    setNewState(getDefaultState());
}

void CVActorStateHandler::setNewState(unsigned state)
{
    if (isCorrectAnswerState(state)) {
        ++m_correctAnswerCycle;
        // After 10 the increment gives 11, which is STATE_WRONG, so the cycle must wrap to 8
        // before the value is used.
        if (m_correctAnswerCycle > CVActor::STATE_CORRECT3) m_correctAnswerCycle = CVActor::STATE_CORRECT1;
        state = m_correctAnswerCycle;
    }
    GenericStateHandler::setNewState(state);
}

} // namespace game
