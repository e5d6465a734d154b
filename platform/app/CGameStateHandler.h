#pragma once
// The host-state stack of an application. Request makes a state the top one;
// the state is entered (with the request's user pointer) before its first
// update. Run updates the top state. The handler owns none of its states.

#include <vector>

#include "app/CGameStateBase.h"

class CGameStateHandler {
public:
    CGameStateHandler();
    ~CGameStateHandler();
    CGameStateHandler(const CGameStateHandler&) = delete;
    CGameStateHandler& operator=(const CGameStateHandler&) = delete;

    // Makes state the top state; the previous top state is exited. A request
    // for the state already on top does nothing. A null state is ignored.
    void Request(CGameStateBase* state, void* userData);
    // Enters a freshly requested top state, then updates it.
    void Run();

    CGameStateBase* GetCurrentState() const { return m_current; }
    void SuspendCurrent();
    void ResumeCurrent();

private:
    CGameStateBase* m_current = nullptr;
    void* m_userData = nullptr;
    bool m_entered = false;
};
