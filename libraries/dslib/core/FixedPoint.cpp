#include "dslib/core/FixedPoint.h"

#include "port/Divider.h"

void X_Warning(const char*)
{}

template <typename T, unsigned F>
T X<T, F>::divRaw(T a, T b)
{
    // A zero divisor gives 0 (the divider's answer), never a trap.
    CP_SetDiv64_32(int64_t(a) * (int64_t(1) << F), static_cast<int32_t>(b));
    return static_cast<T>(CP_GetDivResult64());
}

template class X<int, 12u>;
