#include "FramePacer.h"

namespace {

void monotonicClock(timespec* now)
{
    clock_gettime(CLOCK_MONOTONIC, now);
}

FramePacer::Clock s_clock = monotonicClock;

} // namespace

void FramePacer::setClock(Clock clock)
{
    s_clock = clock ? clock : monotonicClock;
}

void FramePacer::readClock(timespec* now)
{
    s_clock(now);
}

FramePacer::FramePacer()
{
    readClock(&m_lastTime);
}

FramePacer::Step FramePacer::next()
{
    m_frameCount = countAfter(m_frameCount);
    if (m_frameCount <= kWarmUpCalls) return WarmUp;

    timespec now;
    readClock(&now);
    // Only the nanoseconds are compared within one second; a new second always
    // runs, however little time has passed.
    if (now.tv_sec == m_lastTime.tv_sec && now.tv_nsec - m_lastTime.tv_nsec <= kSkipWithinNs) return Skip;
    m_lastTime = now;
    return Run;
}

void FramePacer::resume()
{
    readClock(&m_lastTime);
}
