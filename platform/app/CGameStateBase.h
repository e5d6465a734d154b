#pragma once
// A host state: one screen of an application, run by CGameStateHandler.

class CGameStateHandler;

class CGameStateBase {
public:
    CGameStateBase() = default;
    virtual ~CGameStateBase() = default;

    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual void Enter(void* userData) = 0;
    virtual void Update(CGameStateHandler* handler) = 0;
    virtual void Exit() = 0;
};
