/*
 * Each setter widens its operands to 64 bits, divides before it returns and leaves quotient and
 * remainder in two variables shared by all callers; the getters read them whole or cut to a
 * narrower width. The next division overwrites both, so results must be read before another setter
 * runs.
 */
#include "port/Divider.h"

#include <limits>

namespace {
int64_t s_divQuotient = 0;
int64_t s_divRemainder = 0;

void startDivision(int64_t n, int64_t d)
{
    if (d == 0) {
        s_divQuotient = 0;
        s_divRemainder = n;
    } else if (d == -1 && n == std::numeric_limits<int64_t>::min()) {
        // The true quotient, 2^63, does not fit in int64_t and the plain division would be
        // undefined, so this case must be caught first.
        s_divQuotient = n;
        s_divRemainder = 0;
    } else {
        s_divQuotient = n / d;
        s_divRemainder = n % d;
    }
}
} // namespace

extern "C" {
void CP_SetDiv32_32(int32_t numerator, int32_t denominator)
{
    startDivision(numerator, denominator);
}
void CP_SetDiv64_32(int64_t numerator, int32_t denominator)
{
    startDivision(numerator, denominator);
}
void CP_SetDiv64_64(int64_t numerator, int64_t denominator)
{
    startDivision(numerator, denominator);
}
int CP_IsDivBusy(void)
{
    return 0;
}
void CP_WaitDiv(void)
{}
int64_t CP_GetDivResult64(void)
{
    return s_divQuotient;
}
int32_t CP_GetDivResult32(void)
{
    // Keeps the low 32 bits: INT32_MIN by -1 is held as 2147483648 and comes back here as
    // -2147483648.
    return static_cast<int32_t>(s_divQuotient);
}
int32_t CP_GetDivResultImm32(void)
{
    return static_cast<int32_t>(s_divQuotient);
}
int16_t CP_GetDivResultImm16(void)
{
    return static_cast<int16_t>(s_divQuotient);
}
int8_t CP_GetDivResultImm8(void)
{
    return static_cast<int8_t>(s_divQuotient);
}
int64_t CP_GetDivRemainder64(void)
{
    return s_divRemainder;
}
int32_t CP_GetDivRemainder32(void)
{
    return static_cast<int32_t>(s_divRemainder);
}
int32_t CP_GetDivRemainderImm32(void)
{
    return static_cast<int32_t>(s_divRemainder);
}
}
