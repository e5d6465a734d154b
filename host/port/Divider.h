#pragma once
// The console's hardware divider, computed at once. Quotients truncate towards
// zero and remainders take the sign of the dividend.
//
// Division by zero stores quotient 0 and the dividend as the remainder, and
// the one overflowing case (the most negative dividend by -1) stores the
// wrapped quotient (the dividend itself) with remainder 0; neither traps.

#include <cstdint>

extern "C" {
void CP_SetDiv32_32(int32_t numerator, int32_t denominator);
void CP_SetDiv64_32(int64_t numerator, int32_t denominator);
void CP_SetDiv64_64(int64_t numerator, int64_t denominator);
int CP_IsDivBusy(void);
void CP_WaitDiv(void);
int64_t CP_GetDivResult64(void);
int32_t CP_GetDivResult32(void);
int32_t CP_GetDivResultImm32(void);
int16_t CP_GetDivResultImm16(void);
int8_t CP_GetDivResultImm8(void);
int64_t CP_GetDivRemainder64(void);
int32_t CP_GetDivRemainder32(void);
int32_t CP_GetDivRemainderImm32(void);
}
