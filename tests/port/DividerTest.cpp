/*
 * Checks the emulated divider, where a CP_SetDiv call starts a division and the getters then read
 * its quotient and remainder at several widths. Each new division replaces the last result, so
 * reads must follow their own set call. The cases cover signs, narrowing, a zero divisor and
 * overflow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "port/Divider.h"

namespace divider_test {

TEST(Divider, TruncatesTowardsZeroWithDividendSignedRemainder)
{
    const struct {
        // Every row keeps n = q * d + r: for -7 / 2, -3 * 2 + -1 = -7.
        int32_t n, d, q, r;
    } cases32[] = {
        {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1}, {0, 5, 0, 0}, {6, 3, 2, 0},
    };
    for (const auto& c : cases32) {
        CP_SetDiv32_32(c.n, c.d);
        EXPECT_EQ(CP_IsDivBusy(), 0);
        CP_WaitDiv();
        EXPECT_EQ(CP_GetDivResult32(), c.q) << c.n << "/" << c.d;
        EXPECT_EQ(CP_GetDivResultImm32(), c.q);
        EXPECT_EQ(CP_GetDivResult64(), c.q);
        EXPECT_EQ(CP_GetDivRemainder32(), c.r) << c.n << "%" << c.d;
        EXPECT_EQ(CP_GetDivRemainderImm32(), c.r);
        EXPECT_EQ(CP_GetDivRemainder64(), c.r);
    }
}

TEST(Divider, WideDividendsAndNarrowReads)
{
    CP_SetDiv64_32(10000000000LL, 7);
    EXPECT_EQ(CP_GetDivResult64(), 1428571428LL);
    EXPECT_EQ(CP_GetDivResult32(), 1428571428);
    EXPECT_EQ(CP_GetDivRemainder32(), 4);

    // Only the low bits of a large quotient are kept by the 32-bit reads.
    CP_SetDiv64_64(0x123456F89ALL, 1);
    EXPECT_EQ(CP_GetDivResult32(), int32_t(0x3456F89A));
    // 0xF89A has its top bit set and reads as -1894; the low byte 0x9A reads as -102.
    EXPECT_EQ(CP_GetDivResultImm16(), int16_t(0xF89A)); // sign-extended
    EXPECT_EQ(CP_GetDivResultImm8(), int8_t(0x9A));
    EXPECT_LT(CP_GetDivResultImm16(), 0);

    CP_SetDiv64_64(-(int64_t(1) << 40), int64_t(1) << 20);
    EXPECT_EQ(CP_GetDivResult64(), -(int64_t(1) << 20));
}

TEST(Divider, ZeroDivisorAndOverflowAreDefined)
{
    CP_SetDiv32_32(42, 0);
    // A zero divisor gives quotient 0 and hands the dividend back as the remainder.
    EXPECT_EQ(CP_GetDivResult32(), 0);
    EXPECT_EQ(CP_GetDivRemainder32(), 42);
    CP_SetDiv64_64(-5, 0);
    EXPECT_EQ(CP_GetDivResult64(), 0);
    EXPECT_EQ(CP_GetDivRemainder64(), -5);
    const int64_t min = std::numeric_limits<int64_t>::min();
    // The true quotient, 2^63, does not fit in 64 signed bits, so it wraps back to min.
    CP_SetDiv64_64(min, -1);
    EXPECT_EQ(CP_GetDivResult64(), min);
    EXPECT_EQ(CP_GetDivRemainder64(), 0);
}

} // namespace divider_test
