/*
 * Fixed-point division done at once in 128 bits, with the asynchronous calls leaving their answer
 * in s_fxResult. Each start overwrites the last, so a result must be fetched before the next one
 * begins.
 */
#include "dslib/core/FX.h"

#include "dslib/core/FixedPoint.h"

namespace {
int64_t s_fxResult = 0;

// Truncating 64-bit division; 0 for a zero divisor, wrapping on overflow.
int64_t divide(__int128 n, int64_t d)
{
    if (d == 0) return 0;
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<unsigned __int128>(n / d)));
}
} // namespace

extern "C" {
int FX_Div(int a, int b)
{
    return static_cast<int>(divide(__int128(a) * fx::ONE, b));
}

int FX_DivS32(int a, int b)
{
    return static_cast<int>(divide(a, b));
}

int64_t FX_InvFx64c(int d)
{
    // For 2.0, d is 8192 and the result 2^31, which is 0.5 in 32.32.
    return divide(__int128(1) << 44, d);
}

void FX_InvAsync(int d)
{
    s_fxResult = FX_InvFx64c(d);
}

void FX_InvAsyncImm(int d)
{
    s_fxResult = FX_InvFx64c(d);
}

void FX_DivAsyncImm(int a, int b)
{
    s_fxResult = divide(__int128(a) << 32, b);
}

int64_t FX_GetInvResultFx64c(void)
{
    return s_fxResult;
}

int FX_GetInvResult(void)
{
    return static_cast<int>(s_fxResult >> 20);
}

int FX_GetDivResult(void)
{
    return static_cast<int>(s_fxResult >> 20);
}

int FX_Mul32x64c(int v, int64_t x)
{
    // Multiplying as unsigned makes an overflow wrap instead of being undefined.
    const uint64_t product = static_cast<uint64_t>(int64_t(v)) * static_cast<uint64_t>(x);
    return static_cast<int>(static_cast<int64_t>(product) >> 32);
}
}
