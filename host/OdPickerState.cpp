/*
 * Passes platform touch records from a listener queue to the engine's touch stack and repeats the
 * last sample while the pen stays down. That sample lives in one array shared by the whole file,
 * which Enter and Suspend mark as released so that an old touch is not repeated. Enter and Resume
 * register the touch and button queues, Suspend and Exit empty and unregister them, and
 * m_registered tells the destructor whether that is still to be done. A choice in the sample menu
 * only leaves a request with OdApp, which carries out the switch.
 */
#include "OdPickerState.h"

#include "OdApp.h"
#include "app/CAppManager.h"
#include "app/CDrawManager.h"
#include "devices/CAudioKSV.h"
#include "devices/CButtonKSV.h"
#include "devices/CEventKSV.h"
#include "port/Display.h"
#include "port/TouchStack.h"
#include "samples/OdAudioListener.h"
#include "samples/OdBadgeState.h"
#include "samples/OdDpadState.h"
#include "samples/OdGameState.h"
#include "samples/OdMicroModState.h"
#include "samples/SampleFrame.h"

namespace {

enum { TOUCH_X = 0, TOUCH_Y = 1, TOUCH_PHASE = 2 };
// There is no separate phase for movement: a pen that moves while down is sent as phase 0 again
// with its new position.
const int32_t PHASE_DOWN = 0;
const int32_t PHASE_UP = 3;

// The sample handed to the touch stack: x, y, phase.
int32_t s_touchPoints[3] = {0, 0, PHASE_UP};

} // namespace

OdPickerState* OdPickerState::mState = nullptr;

const int32_t* OdPickerState::touchPoints()
{
    // The array is static and rewritten in place, so a pointer kept by the caller shows later
    // samples as well.
    return s_touchPoints;
}

OdPickerState::OdPickerState() : m_debug(1024)
{}

OdPickerState::~OdPickerState()
{
    delete m_listener;
    // The queues are members and die with this object, so the platform must not be left holding
    // their addresses.
    if (m_registered) {
        Corvane::Halvex::CEventKSV().UnregisterEventListener(&m_touchQueue);
        Corvane::Halvex::CButtonKSV().UnregisterEventListener(&m_buttonQueue);
    }
}

void OdPickerState::Enter(void*)
{
    // No stale touch may be sent again after (re-)entering: the picker
    // outlives a title that exits, and what its queues caught before this
    // start belongs to the title before.
    s_touchPoints[TOUCH_PHASE] = PHASE_UP;
    // Fetching the records and ignoring the answer is how this class drops them.
    m_touchQueue.GetQueue();
    m_buttonQueue.GetQueue();
    m_debug.SetDebugLevel(4);
    m_debug.DebugOut(4, "[OdPickerState] PICKER STARTED\n\n");
    buildSampleMenu();
    // Frees a listener left by an earlier entry; after Exit the pointer is null and this does
    // nothing.
    delete m_listener;
    m_listener = new OdAudioListener(this);
    m_audioId = Corvane::Halvex::kNoAudioID;
    Corvane::Halvex::CEventKSV().RegisterEventListener(&m_touchQueue, 0);
    Corvane::Halvex::CButtonKSV().RegisterEventListener(&m_buttonQueue);
    m_registered = true;
}

void OdPickerState::buildSampleMenu()
{
    static const char* const CAPTIONS[SAMPLE_BUTTONS] = {"Sample Game", "View MicroMods", "View Badges", "DPAD Demo",
                                                         "HOME"};
    static const std::uint16_t BOTTOMS[SAMPLE_BUTTONS] = {195, 170, 145, 120, 95};
    const Glib::ustring font = samples::prepareInput();
    samples::TitleBar bar = samples::makeTitleBar("Ondrix Sample Project", font);
    m_titleBar = bar.bar;
    m_caption = bar.title;
    m_version = bar.version;
    const Glib::ustring normal = samples::titleFile("images/button.png");
    const Glib::ustring high = samples::titleFile("images/buttonHigh.png");
    // The captions stand in the order of the cases in buttonSelected: index 2 is "View Badges",
    // placed at 145, and case 2 opens the badge screen. Keep both orders in step when adding an
    // entry.
    for (int i = 0; i < SAMPLE_BUTTONS; ++i) {
        m_captions[i] = CAPTIONS[i];
        // The menu has no disabled look: every entry is always enabled.
        m_buttons[i].createButton(normal, high, normal, m_captions[i], 0, BOTTOMS[i], 320, 20, 1);
    }
    m_background = samples::addPicture("images/bg.png", 0, 0, 0);
}

void OdPickerState::buttonSelected(unsigned short index)
{
    CGameStateBase* next = nullptr;
    switch (index) {
    case 0:
        if (!OdGameState::mState) OdGameState::mState = new OdGameState;
        next = OdGameState::mState;
        break;
    case 1:
        if (!OdMicroModState::mState) OdMicroModState::mState = new OdMicroModState;
        next = OdMicroModState::mState;
        break;
    case 2:
        if (!OdBadgeState::mState) OdBadgeState::mState = new OdBadgeState;
        next = OdBadgeState::mState;
        break;
    case 3:
        if (!OdDpadState::mState) OdDpadState::mState = new OdDpadState;
        next = OdDpadState::mState;
        break;
    case 4: CAppManager::Instance()->PopApp(); return;
    default: return;
    }
    // Reached only by cases 0 to 3, so next is not null here. The state is stored, not entered,
    // and OdApp::Update hands it to the handler.
    OdApp::RequestNewState(next);
}

int OdPickerState::DoTouchEventLoop()
{
    int handled = 0;
    // Records are sent one at a time in queue order, so a press and a release caught in the same
    // frame both go to the stack. The last one stays in s_touchPoints for Update to repeat.
    for (const Corvane::Halvex::tTouchData& record : m_touchQueue.GetQueue()) {
        // Negative positions are moved to the edge: a record at (-3, 40) with the pen down becomes
        // the sample 0, 40, 0.
        s_touchPoints[TOUCH_X] = record.x < 0 ? 0 : record.x;
        s_touchPoints[TOUCH_Y] = record.y < 0 ? 0 : record.y;
        const bool down = record.touchState != 0;
        s_touchPoints[TOUCH_PHASE] = down ? PHASE_DOWN : PHASE_UP;
        // A full touch stack drops a sample unless it is forced: a release is
        // forced so that it is never lost.
        DSLIBI_RegisterTouches(1, s_touchPoints, down ? 0 : 1);
        // Releases count too, so Update repeats nothing on a frame that brought any record.
        ++handled;
    }
    return handled;
}

int OdPickerState::DoKeyEventLoop()
{
    m_buttonQueue.GetQueue();
    return 0;
}

// The touch loop has to be called first in the condition below, because it rewrites the phase that
// the second half tests.
void OdPickerState::Update(CGameStateHandler*)
{
    // A pen held still sends no new records; the engine still sees it down on
    // every frame.
    if (DoTouchEventLoop() == 0 && s_touchPoints[TOUCH_PHASE] == PHASE_DOWN)
        DSLIBI_RegisterTouches(1, s_touchPoints, 0);
    DoKeyEventLoop();
}

void OdPickerState::dropPendingEvents()
{
    m_touchQueue.GetQueue();
    m_touchQueue.GetQueue();
    Corvane::Halvex::CEventKSV().UnregisterEventListener(&m_touchQueue);
    m_buttonQueue.GetQueue();
    m_buttonQueue.GetQueue();
    Corvane::Halvex::CButtonKSV().UnregisterEventListener(&m_buttonQueue);
    // Keeps the destructor from unregistering the queues again.
    m_registered = false;
}

void OdPickerState::Suspend()
{
    m_debug.DebugOut(4, "[OdPickerState] Suspend\n");
    dropPendingEvents();
    // A pen that was down would otherwise be repeated after Resume, although its release may have
    // come while the queue was not listening.
    s_touchPoints[TOUCH_PHASE] = PHASE_UP;
    DSLIBI_SetInputActivityStatus(0);
}

void OdPickerState::Resume()
{
    m_debug.DebugOut(4, "[OdPickerState] Resume\n");
    Corvane::Halvex::CEventKSV().RegisterEventListener(&m_touchQueue, 0);
    Corvane::Halvex::CButtonKSV().RegisterEventListener(&m_buttonQueue);
    m_registered = true;
    DSLIBI_SetInputActivityStatus(1);
}

void OdPickerState::Exit()
{
    m_debug.DebugOut(4, "[OdPickerState] Exiting\n");
    // Stops a sample clip that is still playing before its listener is deleted, and clears the id
    // so that it no longer names a stopped clip.
    if (m_audioId != Corvane::Halvex::kNoAudioID) {
        Corvane::Halvex::CAudioKSV().StopAudio(m_audioId, true);
        m_audioId = Corvane::Halvex::kNoAudioID;
    }
    delete m_listener;
    // The next Enter and the destructor both delete this pointer, so it must not keep the old
    // address.
    m_listener = nullptr;
    CDrawManager* manager = CDrawManager::Instance();
    for (OdButton& button : m_buttons)
        button.removePictures();
    manager->remove(m_titleBar);
    manager->remove(m_background);
    manager->deleteAll();
    dropPendingEvents();
}
