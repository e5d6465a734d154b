#pragma once
// A script of timed input for a headless run: touches, buttons, suspend,
// resume and quit, each at a display refresh number (format in
// platform/README.md).

#include <string>
#include <vector>

#include "app/PlatformTypes.h"

namespace platform {

class InputScript {
public:
    enum class Kind { Down, Move, Up, Buttons, Suspend, Resume, Quit };
    struct Event {
        U64 frame = 0;
        Kind kind = Kind::Down;
        int x = 0;
        int y = 0;
        U32 buttons = 0;
        int line = 0;
    };

    // On failure error holds "<name>:<line>: <why>" and the script is empty.
    bool Parse(const std::string& text, const std::string& name, std::string& error);
    bool Load(const std::string& path, std::string& error);

    // The events of refresh frame, in script order. Touches and buttons are
    // fed to the platform's listeners at once; suspend, resume and quit are
    // returned for the host to act on.
    std::vector<Event> Apply(U64 frame);

    const std::vector<Event>& GetEvents() const { return m_events; }
    bool Done() const { return m_next >= m_events.size(); }

private:
    std::vector<Event> m_events;
    std::size_t m_next = 0;
    int m_lastX = 0;
    int m_lastY = 0;
};

} // namespace platform
