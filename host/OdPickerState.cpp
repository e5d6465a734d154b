#include "OdPickerState.h"

#include "devices/CButtonKSV.h"
#include "devices/CEventKSV.h"
#include "port/Display.h"
#include "port/TouchStack.h"

namespace {

enum { TOUCH_X = 0, TOUCH_Y = 1, TOUCH_PHASE = 2 };
const int32_t PHASE_DOWN = 0;
const int32_t PHASE_UP = 3;

// The sample handed to the touch stack: x, y, phase.
int32_t s_touchPoints[3] = {0, 0, PHASE_UP};

} // namespace

OdPickerState* OdPickerState::mState = nullptr;

const int32_t* OdPickerState::touchPoints()
{
    return s_touchPoints;
}

OdPickerState::OdPickerState() : m_debug(1024) {}

OdPickerState::~OdPickerState()
{
    if (m_registered) {
        Corvane::Halvex::CEventKSV().UnregisterEventListener(&m_touchQueue);
        Corvane::Halvex::CButtonKSV().UnregisterEventListener(&m_buttonQueue);
    }
}

void OdPickerState::Enter(void*)
{
    // No stale touch may be sent again after (re-)entering.
    s_touchPoints[TOUCH_PHASE] = PHASE_UP;
    m_debug.SetDebugLevel(4);
    m_debug.DebugOut(4, "[OdPickerState] PICKER STARTED\n\n");
    Corvane::Halvex::CEventKSV().RegisterEventListener(&m_touchQueue, 0);
    Corvane::Halvex::CButtonKSV().RegisterEventListener(&m_buttonQueue);
    m_registered = true;
}

int OdPickerState::DoTouchEventLoop()
{
    int handled = 0;
    for (const Corvane::Halvex::tTouchData& record : m_touchQueue.GetQueue()) {
        s_touchPoints[TOUCH_X] = record.x < 0 ? 0 : record.x;
        s_touchPoints[TOUCH_Y] = record.y < 0 ? 0 : record.y;
        const bool down = record.touchState != 0;
        s_touchPoints[TOUCH_PHASE] = down ? PHASE_DOWN : PHASE_UP;
        // A full touch stack drops a sample unless it is forced: a release is
        // forced so that it is never lost.
        DSLIBI_RegisterTouches(1, s_touchPoints, down ? 0 : 1);
        ++handled;
    }
    return handled;
}

int OdPickerState::DoKeyEventLoop()
{
    m_buttonQueue.GetQueue();
    return 0;
}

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
    m_registered = false;
}

void OdPickerState::Suspend()
{
    m_debug.DebugOut(4, "[OdPickerState] Suspend\n");
    dropPendingEvents();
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
    dropPendingEvents();
}
