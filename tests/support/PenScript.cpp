#include "support/PenScript.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Ref.h"

namespace testsupport {

namespace {

std::int64_t s_nanos = 0;
dslib::RootObject::ClockReading scriptClock()
{
    return {s_nanos / 1'000'000'000, s_nanos % 1'000'000'000};
}

} // namespace

const dslib::InputEvent* ScriptedPen::doGetInput()
{
    m_event.touchingLastFrame = m_event.touching;
    m_event.lastX = m_event.x;
    m_event.lastY = m_event.y;
    m_event.touching = next.first >= 0;
    if (m_event.touching) {
        m_event.x = std::uint16_t(next.first);
        m_event.y = std::uint16_t(next.second);
    }
    m_event.framesTouched = m_event.touching ? std::uint16_t(m_event.framesTouched + 1) : 0;
    m_event.framesUntouched = m_event.touching ? 0 : m_event.framesUntouched + 1;
    return &m_event;
}

PenHarness::PenHarness()
{
    s_nanos = 10'000'000'000;
    dslib::RootObject::ms_clock = &scriptClock;
    m_savedInput = theDSLib->input;
    pen = new ScriptedPen();
    m_hub.registerInputSource(Ref<dslib::InputSource>(pen));
    theDSLib->input = &m_hub;
}

PenHarness::~PenHarness()
{
    theDSLib->input = m_savedInput;
    dslib::RootObject::ms_clock = &dslib::RootObject::monotonicClock;
}

void PenHarness::frame(dslib::RootObject& root, int x, int y)
{
    pen->next = {x, y};
    s_nanos += 16'666'667;
    root.run();
}

} // namespace testsupport
