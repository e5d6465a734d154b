#pragma once
// The tick clock: one tick is one microsecond of the monotonic clock.

#include <cstdint>

typedef uint64_t OSTick;

extern "C" {
void OS_InitTick(void);
// Reads the clock and keeps the value as the last tick.
OSTick OS_GetTick(void);
// Low 32 bits of the last tick; no new clock read.
uint32_t OS_GetTickLo(void);
OSTick OS_MilliSecondsToTicks(uint64_t ms);
uint64_t OS_TicksToSeconds(OSTick t);
uint32_t OS_TicksToSeconds32(OSTick t);
uint64_t OS_TicksToMilliSeconds(OSTick t);
uint32_t OS_TicksToMilliSeconds32(OSTick t);
uint64_t OS_TicksToMicroSeconds(OSTick t);
uint32_t OS_TicksToMicroSeconds32(OSTick t);
}

extern OSTick DSLIBI_TickCount;
