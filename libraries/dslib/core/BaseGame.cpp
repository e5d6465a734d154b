/*
 * Runs a title's frame and moves it from one game state to the next. A request is stored as
 * pending together with its factory; the transition step, advanced in preFrame, decides when to
 * pass it to the state machine, and the machine's hook deletes the old state and creates the new
 * one. The title's own hooks are called around these points. The file-local helpers reach the
 * engine's services through theDSLib and tolerate missing ones, so a transition still runs to its
 * end without screens or a wiper.
 */
#include "dslib/core/BaseGame.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/Interrupts.h"
#include "dslib/core/PhysicalInput.h"
#include "dslib/core/Timers.h"
#include "dslib/data/Persistence.h"
#include "dslib/render/Screens.h"
#include "dslib/render/TextureVramManager.h"
#include "dslib/render/Wiper.h"
#include "port/Display.h"
#include "port/Print.h"

namespace dslib {

namespace {

constexpr uint32_t kTouchable = 0x10;
// Contains kTouchable (0x10), so disabling input takes that bit too; enabling it again sets
// kTouchable alone.
constexpr uint32_t kTouchAndDragFlags = 0x790;
constexpr int kFadeToBlack = 0;
constexpr int kFadeFromWhite = 1;

// The screens and the wiper belong to the drawing services. Without them the
// transition runs its frames with nothing to fade: the screens count as ready.
int screenBrightness()
{
    return g_screenBrightness;
}

Screen* topRoot()
{
    return theDSLib->screens ? theDSLib->screens->getTopRoot() : nullptr;
}

// In the one-screen configuration the bottom root is the top one.
bool oneScreen()
{
    return !theDSLib->screens || theDSLib->screens->getConfig() == SCREENS_ONE_FULL;
}

Screen* bottomRoot()
{
    if (!theDSLib->screens) return nullptr;
    Screen* b = theDSLib->screens->getBottomRoot();
    return oneScreen() || !b ? topRoot() : b;
}

bool screenOf(const Screen* root)
{
    return root->m_mainScreen != 0;
}

bool screensReady()
{
    Wiper* w = theDSLib->wiper;
    // Answering false here would leave the waiting steps stuck for good.
    if (!w) return true;
    if (oneScreen()) return w->isReady(true);
    Screen* a = topRoot();
    Screen* b = bottomRoot();
    return (!a || w->isReady(screenOf(a))) && (!b || w->isReady(screenOf(b)));
}

void startWipeOut(int effect)
{
    Wiper* w = theDSLib->wiper;
    Screen* a = topRoot();
    if (!w || !a) return;
    // Each root is asked separately, so one can start its wipe while the other is not ready and is
    // left alone.
    if (w->isWipeOutReady(screenOf(a))) a->wipeOut(effect, nullptr);
    Screen* b = bottomRoot();
    if (!oneScreen() && b && w->isWipeOutReady(screenOf(b))) b->wipeOut(effect, nullptr);
}

void startWipeIn(int effect)
{
    Wiper* w = theDSLib->wiper;
    Screen* a = topRoot();
    if (!w || !a) return;
    if (w->isWipeInReady(screenOf(a))) a->wipeIn(effect, nullptr);
    Screen* b = bottomRoot();
    if (!oneScreen() && b && w->isWipeInReady(screenOf(b))) b->wipeIn(effect, nullptr);
}

void setBottomRootFlags(uint32_t set, uint32_t clear)
{
    if (Screen* b = bottomRoot()) b->setFlags((b->getFlags() & ~clear) | set);
}

bool bottomRootTouchable()
{
    Screen* b = bottomRoot();
    return b && (b->getFlags() & kTouchable);
}

bool bottomRootTouchTree(const InputEvent& event, std::vector<Object*>& touched, bool allowed)
{
    Screen* b = bottomRoot();
    return b && b->touchTree(event, touched, allowed);
}

void setScreensTreeUpdates(bool on)
{
    if (theDSLib->screens) theDSLib->screens->m_treeUpdates = on ? 1 : 0;
}

bool persistenceSaving()
{
    return theDSLib->persistence && theDSLib->persistence->isSaving();
}

void persistencePreFrame()
{
    if (theDSLib->persistence) theDSLib->persistence->preFrame();
}

void textureVramPreFrame()
{
    if (TextureVramManager* t = theDSLib->textureVramManager; t && t->isInitialized()) t->preFrame();
}

void wiperPostFrame()
{
    if (theDSLib->wiper) theDSLib->wiper->postFrame();
}

void runVBlankSlots()
{
    Interrupts::vblankHandler();
}

void reinitInterrupts()
{
    Interrupts::init();
}

} // namespace

bool BaseGameImpl::touchTree(const InputEvent& event, std::vector<Object*>& touched, bool allowed)
{
    if (bottomRootTouchable()) bottomRootTouchTree(event, touched, allowed);
    return true;
}

void BaseGame::GameStateInfo::clear()
{
    id = GameState::INVALID_GAMESTATE_ID;
    parameters.reset();
    wipe = true;
}

// Parameters are compared by value when both sides have them; otherwise the pointers decide, so
// two nulls match and a single null does not. wipe takes no part: doGameStateChange uses this to
// spot a step back, with or without a fade.
bool BaseGame::GameStateInfo::operator==(const GameStateInfo& other) const
{
    if (id != other.id) return false;
    if (parameters && other.parameters) return *parameters == *other.parameters;
    return parameters == other.parameters;
}

BaseGame::BaseGame(BaseGameImpl* impl)
    : m_fsm("GameState", fsm::TransitionHook(this, &BaseGame::doGameStateChange)), m_impl(impl)
{
    if (m_impl) m_impl->setBaseGame(this);
}

BaseGame::~BaseGame()
{
    GameState* state = m_state;
    // Cleared before the delete, so code reached from the state's destructor finds no current
    // state; m_impl goes last and is still there for it.
    m_state = nullptr;
    delete state;
    delete m_impl;
    m_impl = nullptr;
}

void BaseGame::init()
{
    RootObject::init();
    if (Input* input = theDSLib->input) input->registerInputSource(Ref<InputSource>(new physicalInput()));
    init3D();
    initGameStateMachine();
    m_impl->initGameData();
    m_startState = m_impl->getStartupStateID();
    if (Input* input = theDSLib->input) input->enable(INPUT_SOURCE_ALL, INPUT_BOTH);
    runVBlankSlots();
    m_impl->init();
    // Input stays off until the first idle step turns it back on.
    disableInputIfNecessary();
    setGameState(m_startState, boost::shared_ptr<GameStateParameters>(), false);
}

void BaseGame::init3D()
{
    m_impl->postInit3D();
}

void BaseGame::initGameStateMachine()
{
    m_fsm.setCheckTransitions(false);
    m_fsm.setValidationRequired(false);
    for (const char* name : GameState::getNameVector()) {
        auto* state = new fsm::State(name);
        if (!m_fsm.addState(state)) delete state; // a second state of the same name
    }
}

// Builds the current state anew without a transition: m_current keeps its id and parameters, the
// history is not touched, and the factory's beforeTransition is not called. An id without a
// factory leaves the game with no state.
void BaseGame::reinit()
{
    GameState* state = m_state;
    m_state = nullptr;
    delete state;
    RootObject::init();
    init3D();
    reinitInterrupts();
    runVBlankSlots();
    Interrupts::addVBlankHandler(&RootObject::vblankHandler, this);
    m_impl->reinit();
    onTransition();
    Ref<GameState::BaseCreator> factory = GameState::getCreatorRef(m_current.id);
    if (factory) m_state = (*factory)();
    if (m_state) {
        runVBlankSlots();
        // Enters the transition at its last step, so stepTransition waits for the fade before it
        // goes idle.
        m_step = STEP_WIPE_IN;
        startWipeIn(kFadeToBlack);
    }
}

void BaseGame::setGameState(GameStateID id, boost::shared_ptr<GameStateParameters> params, bool wipe)
{
    // One request at a time: while one is pending, later ones are dropped and the queue is left as
    // it is.
    if (m_pending.id != GameState::INVALID_GAMESTATE_ID) return;
    if (!m_queue.empty() && !GameState::expectsQueuedGameStates(id)) m_queue.clear();
    setGameState(GameState::getCreatorRef(id), std::move(params), wipe);
}

void BaseGame::setGameState(Ref<GameState::BaseCreator> factory, boost::shared_ptr<GameStateParameters> params,
                            bool wipe)
{
    if (!factory) return;
    // Otherwise the timers and screen updates would stay frozen through the switch.
    if (m_paused) unpause();
    m_pending.id = factory->getID();
    m_pending.parameters = std::move(params);
    m_pendingFactory = factory;

    // While this is set, getGameStateParameters answers from m_pending, which is why the request
    // is filled in first.
    m_inBeforeTransition = true;
    factory->beforeTransition();
    m_inBeforeTransition = false;

    if (wipe) {
        // A transition past its switch and still fading in: the request waits
        // for the idle step.
        if (m_step != STEP_IDLE) return;
        if (m_state) {
            m_step = STEP_START_WIPE_OUT;
            return;
        }
    } else if (m_state) {
        // Without a wipe the switch is due at the next stepTransition, whatever step a running
        // fade had reached.
        m_step = STEP_SWITCH_NOW;
        return;
    }
    m_fsm.start(GameState::getName(m_pending.id));
    m_step = STEP_SWITCH_NOW;
    m_countdown = SETTLE_FRAMES;
}

void BaseGame::enqueueGameState(GameStateID id, boost::shared_ptr<GameStateParameters> params, bool wipe)
{
    m_queue.emplace_back(id, std::move(params), wipe);
}

void BaseGame::setGameStateFromQueue()
{
    if (m_pending.id != GameState::INVALID_GAMESTATE_ID) return;
    if (m_queue.empty()) {
        setGameState(m_startState, boost::shared_ptr<GameStateParameters>(), true);
        return;
    }
    // Copied and popped before the call, because setGameState empties the queue when the new state
    // does not expect one. With A and B queued, A is requested and B survives if A expects queued
    // states.
    GameStateInfo next = m_queue.front();
    m_queue.pop_front();
    setGameState(next.id, next.parameters, next.wipe);
}

void BaseGame::returnToLastGameState(bool wipe)
{
    if (m_history.empty()) return;
    const GameStateInfo last = m_history.front();
    // The record is not removed here; doGameStateChange pops it when the pending request equals
    // it.
    setGameState(last.id, last.parameters, wipe);
}

void BaseGame::returnToGameState(GameStateID id, bool wipe)
{
    if (wipe && m_step != STEP_IDLE) return;
    if (m_state && m_state->getId() == id) return;
    auto it = m_history.begin();
    while (it != m_history.end() && it->id != id)
        ++it;
    // Without a record of that state there is nowhere to go back to.
    if (it == m_history.end()) return;
    // Drops the records newer than the target. With C, B, A (newest first) and A wanted, A becomes
    // the front and is popped by the switch itself.
    m_history.erase(m_history.begin(), it);
    const boost::shared_ptr<GameStateParameters> params = m_history.front().parameters;
    setGameState(id, params, wipe);
}

void BaseGame::pause()
{
    if (m_paused || m_step != STEP_IDLE || !m_state || !m_state->canPause()) return;
    m_paused = true;
    if (theDSLib->timers) theDSLib->timers->freezeAll();
    setScreensTreeUpdates(false);
    m_impl->pause();
    m_state->onPause();
}

// Undoes pause in reverse order, so the hooks of the state and the title run while the timers are
// still frozen, as they did when pausing.
void BaseGame::unpause()
{
    if (!m_paused) return;
    if (m_state) m_state->onUnpause();
    m_impl->unpause();
    setScreensTreeUpdates(true);
    if (theDSLib->timers) theDSLib->timers->unfreezeAll();
    m_paused = false;
}

void BaseGame::quitGame()
{
    if (m_paused) unpause();
    if (m_state) m_state->onQuit();
    m_impl->quit();
}

void BaseGame::disableInputIfNecessary()
{
    if (m_inputDisabled) return;
    m_inputDisabled = true;
    setBottomRootFlags(0, kTouchAndDragFlags);
    if (Input* input = theDSLib->input) input->disable(INPUT_SOURCE_ALL, INPUT_BOTH);
}

void BaseGame::enableInputAfterTransition()
{
    // The idle step calls this each frame; the flag makes it act once, after a disable made by
    // this class.
    if (!m_inputDisabled) return;
    m_inputDisabled = false;
    setBottomRootFlags(kTouchable, 0);
    if (Input* input = theDSLib->input) input->enable(INPUT_SOURCE_ALL, INPUT_BOTH);
}

// Takes at most one step per call. A wiped switch runs from idle through start, wait, settle and
// wipe-in back to idle, and stays in a step as long as its condition fails.
void BaseGame::stepTransition()
{
    const int b = screenBrightness();
    switch (m_step) {
    case STEP_IDLE:
        enableInputAfterTransition();
        if (m_pending.id != GameState::INVALID_GAMESTATE_ID) m_step = STEP_START_WIPE_OUT;
        break;
    case STEP_SWITCH_NOW:
        // With the request already taken this names no registered state.
        m_fsm.setState(GameState::getName(m_pending.id), fsm::CHECK_TRANSITION);
        m_step = STEP_IDLE;
        break;
    case STEP_START_WIPE_OUT:
        // A save in progress holds the fade back, before input is turned off.
        if (persistenceSaving()) break;
        disableInputIfNecessary();
        if (b != 16 && b != -16) startWipeOut(kFadeToBlack);
        m_step = STEP_WAIT_AND_SWITCH;
        break;
    case STEP_WAIT_AND_SWITCH:
        // Ready screens may wait one more frame: ready at frame 120, the switch happens at 121.
        if (!screensReady() || (ms_frameCount & 1) == 0) break;
        m_fsm.setState(GameState::getName(m_pending.id), fsm::CHECK_TRANSITION);
        m_countdown = SETTLE_FRAMES;
        m_step = STEP_SETTLE;
        break;
    case STEP_SETTLE:
        // Counts 5 down to 0 over five frames; the sixth starts the wipe-in. A brightness of 0
        // starts none.
        if (m_countdown > 0) {
            --m_countdown;
            break;
        }
        if (b < 0)
            startWipeIn(kFadeToBlack);
        else if (b > 0)
            startWipeIn(kFadeFromWhite);
        m_step = STEP_WIPE_IN;
        break;
    case STEP_WIPE_IN:
        if (!screensReady()) break;
        enableInputAfterTransition();
        m_step = STEP_IDLE;
        break;
    default: break;
    }
}

void BaseGame::preFrame()
{
    m_impl->prePreFrame();
    RootObject::preFrame();
    textureVramPreFrame();
    persistencePreFrame();
    // A switch away from a running state happens here, so a state that asks for a change in its
    // own update is not deleted while that update runs.
    stepTransition();
    m_impl->postPreFrame();
}

void BaseGame::updateTree()
{
    runEffects();
    m_impl->updateTreeAlways();
    if (!m_state) return;
    m_impl->updateTreeDuringState();
    if (theDSLib->timers) theDSLib->timers->update();
    if (m_paused) {
        m_impl->pauseUpdate();
        m_state->pauseUpdate();
    } else {
        m_state->update();
    }
}

void BaseGame::postFrame()
{
    RootObject::postFrame();
    wiperPostFrame();
    m_impl->prePostFrame();
    m_frameReady = true;
    m_impl->postPostFrame();
}

void BaseGame::receive(const Event<InputEvent>& event)
{
    m_impl->duringReceive(event);
    RootObject::receive(event);
}

bool BaseGame::touchTree(const InputEvent& event, std::vector<Object*>& touched, bool allowed)
{
    return m_impl->touchTree(event, touched, allowed);
}

bool BaseGame::preSleep()
{
    // The title is asked first; if it refuses, the root object is not asked at all.
    if (!m_impl->preSleep()) return false;
    return RootObject::preSleep();
}

void BaseGame::postSleep()
{
    RootObject::postSleep();
    m_impl->postSleep();
}

void BaseGame::failedSleep()
{
    RootObject::failedSleep();
    m_impl->failedSleep();
}

void BaseGame::exitGame()
{
    preShutdown();
    // The hooks may delete this object; nothing of it is touched afterwards
    // (the post-shut-down hook does nothing on this device).
    m_impl->destroyGlobals();
}

void BaseGame::doGameStateChange(const std::string&, const std::string& to)
{
    const uint64_t start = Timers::monotonicTicks();
    if (m_state) {
        m_impl->preTransition();
        // The request equals the newest record: with B, A recorded and C running, going to B
        // leaves A alone in the history and C unrecorded.
        if (!m_history.empty() && m_pending == m_history.front()) {
            m_history.pop_front(); // going back
        } else if (m_state->shouldBeRecorded()) {
            // m_current still describes the state being left. With the default limit of 24, a 25th
            // record pushes out the oldest.
            m_history.push_front(m_current);
            if (m_history.size() > m_impl->getGameStateHistorySize()) m_history.pop_back();
        }
        GameState* old = m_state;
        m_state = nullptr;
        delete old;
        m_impl->postStateDestruction();
    }
    onTransition();
    if (m_step == STEP_WAIT_AND_SWITCH) m_step = STEP_SETTLE;
    if (!to.empty()) {
        // Set before the factory runs, so the new state's constructor can already read its
        // parameters.
        m_current = m_pending;
        m_state = m_pendingFactory ? (*m_pendingFactory)() : nullptr;
        if (!m_state) return; // the request stays pending
        m_pendingFactory = Ref<GameState::BaseCreator>();
    }
    // From here setGameState by id accepts requests again, so postTransition may ask for the next
    // state.
    m_pending.clear();
    m_impl->postTransition();
    OSi_Printf("Transition took %7d ms.\n", static_cast<int>((Timers::monotonicTicks() - start) / 1000));
}

} // namespace dslib
