/*
 * Turns the scripted pen and keys into one input event per call, carrying the last call's state
 * over before writing the new one.
 */
#include "support/ScriptedPen.h"

namespace testsupport {

const dslib::InputEvent* ScriptedPen::doGetInput()
{
    m_event.touchingLastFrame = m_event.touching;
    m_event.lastX = m_event.x;
    m_event.lastY = m_event.y;
    m_event.lastKeys = m_event.keys;
    m_event.keys = keys;
    m_event.touching = next.first >= 0;
    // A lifted pen keeps its last position. Three touched frames count 1, 2, 3; the next untouched
    // one resets that to 0 and starts framesUntouched at 1.
    if (m_event.touching) {
        m_event.x = std::uint16_t(next.first);
        m_event.y = std::uint16_t(next.second);
    }
    m_event.framesTouched = m_event.touching ? std::uint16_t(m_event.framesTouched + 1) : 0;
    m_event.framesUntouched = m_event.touching ? 0 : m_event.framesUntouched + 1;
    return &m_event;
}

} // namespace testsupport
