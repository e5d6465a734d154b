/*
 * Records what the running title asks for: launches queue up and a request to leave stays set,
 * until Reset drops both.
 */
#include "app/CAppManager.h"

#include "app/CLogFile.h"
#include "app/JsonText.h"

CAppManager* CAppManager::Instance()
{
    static CAppManager s_instance;
    return &s_instance;
}

void CAppManager::PushApp(const Glib::ustring& path, void* argument)
{
    Launch launch;
    launch.path = path;
    // The pointer is untyped, so it must really point at a Glib::ustring; the text is copied.
    if (argument) launch.query = *static_cast<const Glib::ustring*>(argument);
    m_launches.push_back(launch);
    CLogFile::Instance()->AppendLine("PushApp", "\"path\":" + platform::JsonString(launch.path.raw()) +
                                                    ",\"query\":" + platform::JsonString(launch.query.raw()));
}

void CAppManager::PopApp()
{
    // Repeated requests before a Reset log one line.
    if (!m_popRequested) CLogFile::Instance()->AppendLine("PopApp", "");
    m_popRequested = true;
}

CLogFile* CAppManager::GetLogFile()
{
    return CLogFile::Instance();
}

void CAppManager::Reset()
{
    m_popRequested = false;
    m_launches.clear();
}
