/*
 * Drives the engine with scripted pen positions and a hand-advanced clock. The clock is one static
 * value, restarted at 10 seconds by each new harness.
 */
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
    // Position and time are set before the root runs, so that this frame already sees both.
    pen->next = {x, y};
    s_nanos += 16'666'667;
    root.run();
}

} // namespace testsupport
