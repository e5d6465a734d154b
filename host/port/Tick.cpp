/*
 * Reads the platform clock in microseconds, keeps the last reading in a global and converts ticks
 * to other units. Conversions to larger units round down, so 1999 ticks are 1 millisecond.
 */
#include "port/Tick.h"

#include "app/PlatformHost.h"

OSTick DSLIBI_TickCount = 0;

namespace {
// The platform's monotonic clock, so that a change of the wall clock never
// makes time run back.
OSTick readClock()
{
    // Nanoseconds to microseconds.
    return OSTick(platform::NowNs()) / 1000u;
}
} // namespace

extern "C" {
void OS_InitTick(void)
{
    (void)readClock();
}

OSTick OS_GetTick(void)
{
    DSLIBI_TickCount = readClock();
    return DSLIBI_TickCount;
}

uint32_t OS_GetTickLo(void)
{
    // Stays 0 until OS_GetTick has run, as OS_InitTick discards its reading. The low half wraps
    // after 2^32 microseconds, about 71.6 minutes.
    return static_cast<uint32_t>(DSLIBI_TickCount);
}
OSTick OS_MilliSecondsToTicks(uint64_t ms)
{
    return ms * 1000u;
}
uint64_t OS_TicksToSeconds(OSTick t)
{
    return t / 1000000u;
}
uint32_t OS_TicksToSeconds32(OSTick t)
{
    return static_cast<uint32_t>(t / 1000000u);
}
uint64_t OS_TicksToMilliSeconds(OSTick t)
{
    return t / 1000u;
}
uint32_t OS_TicksToMilliSeconds32(OSTick t)
{
    return static_cast<uint32_t>(t / 1000u);
}
uint64_t OS_TicksToMicroSeconds(OSTick t)
{
    return t;
}
uint32_t OS_TicksToMicroSeconds32(OSTick t)
{
    return static_cast<uint32_t>(t);
}
}
