#pragma once
// The application manager's interface towards a running title: its usage log,
// the launch of another application on top of it, and leaving for the home
// screen. On the desktop a launch is only recorded (the usage log gets a
// "PushApp" line); the title goes on when the call returns.

#include <vector>

#include <glibmm/ustring.h>

class CLogFile;

class CAppManager {
public:
    static CAppManager* Instance();

    // Starts the application at path on top of the title. argument, when not
    // null, points at a Glib::ustring holding the launch's query text.
    void PushApp(const Glib::ustring& path, void* argument);
    // Takes the title off the application stack; the host then exits it.
    void PopApp();

    // The usage log file records are appended to.
    CLogFile* GetLogFile();

    // Host side: what the title asked for.
    struct Launch {
        Glib::ustring path;
        Glib::ustring query;
    };
    bool IsPopRequested() const { return m_popRequested; }
    const std::vector<Launch>& GetLaunches() const { return m_launches; }
    void Reset();

private:
    CAppManager() = default;
    bool m_popRequested = false;
    std::vector<Launch> m_launches;
};
