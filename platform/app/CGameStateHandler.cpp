/*
 * Switches between states at once in Request but delays Enter until the next Run, with m_entered
 * marking whether the current state has started.
 */
#include "app/CGameStateHandler.h"

CGameStateHandler::CGameStateHandler() = default;

CGameStateHandler::~CGameStateHandler() = default;

void CGameStateHandler::Request(CGameStateBase* state, void* userData)
{
    if (!state || state == m_current) return;
    // A state replaced before its first Run was never entered, so it gets no Exit.
    if (m_current && m_entered) m_current->Exit();
    m_current = state;
    m_userData = userData;
    m_entered = false;
}

void CGameStateHandler::Run()
{
    if (!m_current) return;
    if (!m_entered) {
        m_entered = true;
        m_current->Enter(m_userData);
    }
    m_current->Update(this);
}

void CGameStateHandler::SuspendCurrent()
{
    if (m_current && m_entered) m_current->Suspend();
}

void CGameStateHandler::ResumeCurrent()
{
    if (m_current && m_entered) m_current->Resume();
}
