#pragma once
// The one platform host state the title keeps running: it hands the
// platform's touch events to the engine's touch stack once per frame. (The
// platform's sample picker menu it descends from is never shown on this
// device, so none of it is built.)

#include <cstdint>

#include "app/CGameStateBase.h"
#include "devices/CDebugKSV.h"
#include "devices/CEventQueues.h"

class OdPickerState : public CGameStateBase {
public:
    OdPickerState();
    ~OdPickerState() override;

    void Suspend() override;
    void Resume() override;
    void Enter(void* userData) override;
    void Update(CGameStateHandler* handler) override;
    void Exit() override;

    // Feeds this frame's touch records to the touch stack; answers how many
    // records were handled.
    int DoTouchEventLoop();
    // Buttons reach the engine through its own device input source, so the
    // platform's button records are fetched and dropped.
    int DoKeyEventLoop();

    // The one instance, created by the first OdApp::Enter and kept.
    static OdPickerState* mState;

    // The last touch handed over: x, y, phase (0 pen down, 3 pen up).
    static const int32_t* touchPoints();

private:
    void dropPendingEvents();

    Corvane::Halvex::CDebugKSV m_debug;
    Corvane::Halvex::CTouchEventQueue m_touchQueue;
    Corvane::Halvex::CButtonEventQueue m_buttonQueue;
    bool m_registered = false;
};
