#include "FramePacer.h"

#include "app/PlatformHost.h"

namespace {

// The device's monotonic clock, which the platform keeps.
void monotonicClock(timespec* now)
{
    const int64_t ns = platform::NowNs();
    now->tv_sec = time_t(ns / 1000000000);
    now->tv_nsec = long(ns % 1000000000);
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
