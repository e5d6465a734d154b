/*
 * Checks arithmetic on integers with 12 fractional bits, plus the vectors, boxes, clamped ranges
 * and integer square root that go with it. Many of the tests are tables of raw integers, where
 * 4096 means 1.0, compared exactly, so a change of rounding direction shows up as an off-by-one
 * failure. Products and whole parts floor, quotients truncate, and the rounded helpers send halves
 * up. The square root test has no table of answers and checks the inequalities that define a
 * floored root instead.
 */
#include <gtest/gtest.h>

#include "dslib/core/Box.h"
#include "dslib/core/FixedPoint.h"
#include "dslib/core/Ranged.h"
#include "dslib/core/Vector.h"

#include <cstdint>
#include <vector>

namespace fixed_point_test {

using namespace dslib;
// Twelve fractional bits make one raw step 1/4096, so fromRaw(6144) is 1.5.
typedef X<int, 12u> Fx;

TEST(FixedPoint, ProductsShiftTowardsMinusInfinity)
{
    // The product column is a * b shifted down by 12 bits; the rounded column adds 2048 before
    // that shift. For -3 and 4095 the full product is -12285: the plain shift floors -2.9993 to
    // -3, and -10237 floors -2.4993 to -3 as well.
    const struct {
        int a, b, product, rounded;
    } cases[] = {
        {4096, 4096, 4096, 4096},
        {6144, 6144, 9216, 9216}, // 1.5 * 1.5
        {1, 2048, 0, 1},          // half a unit: floor 0, rounded 1
        {-1, 2048, -1, 0},        // negative half: floor -1, rounded 0
        {-1, 1, -1, 0},           // tiny negative product floors to -1
        {-6144, 6144, -9216, -9216},
        {3, 4095, 2, 3},
        {-3, 4095, -3, -3}, // -2.9993 rounds to -3
        {-2, 3072, -2, -1}, // -1.5 rounds up to -1
        {0x7FFFFFFF, 4096, 0x7FFFFFFF, 0x7FFFFFFF},
        {1 << 20, 1 << 20, 1 << 28, 1 << 28},
        {1 << 24, 1 << 24, 0, 0}, // 2^36 wraps to 0 in 32 bits
    };
    // One row feeds the operator, the 32-bit helpers and the 64-bit helpers, so they cannot drift
    // apart in rounding or wrapping.
    for (const auto& c : cases) {
        EXPECT_EQ((Fx::fromRaw(c.a) * Fx::fromRaw(c.b)).raw(), c.product) << c.a << "*" << c.b;
        EXPECT_EQ(Fx::mulRawRounded(c.a, c.b), c.rounded) << c.a << "*" << c.b;
        EXPECT_EQ(fx::mul(c.a, c.b), c.product) << c.a << "*" << c.b;
        EXPECT_EQ(fx::mulRounded(c.a, c.b), c.rounded) << c.a << "*" << c.b;
        // The cast widens a before the multiplication; 0x7FFFFFFF * 4096 would overflow an int.
        EXPECT_EQ(fx::roundProduct(std::int64_t(c.a) * c.b), c.rounded) << c.a << "*" << c.b;
        // The 64-bit helper keeps the high bits, so 2^24 squared gives 2^36 here; narrowing to 32
        // bits brings it back to the 0 in the product column.
        EXPECT_EQ(std::int32_t(fx::floorProduct64(std::int64_t(c.a) * c.b)), c.product) << c.a << "*" << c.b;
    }
}

TEST(FixedPoint, WidePixelsAndProducts)
{
    // Spans past the 32-bit range keep their pixels, and shifts floor.
    EXPECT_EQ(fx::fromPixels64(std::int64_t(1) << 24), std::int64_t(1) << 36);
    EXPECT_EQ(fx::toPixels64(std::int64_t(1) << 36), std::int64_t(1) << 24);
    // Raw -1 is a tiny negative amount, and flooring puts it in pixel -1, not pixel 0.
    EXPECT_EQ(fx::toPixels64(-1), -1);
    EXPECT_EQ(fx::fromPixels(-3), -3 * 4096);
    EXPECT_EQ(fx::toPixelsRounded(-2048), 0); // halves round up
    // The full product wraps in 64 bits instead of trapping.
    EXPECT_EQ(fx::product64(std::int64_t(1) << 40, std::int64_t(1) << 40), 0);
    // The true result, 2^63, is one more than the largest signed 64-bit value, so it wraps back to
    // INT64_MIN.
    EXPECT_EQ(fx::product64(INT64_MIN, -1), INT64_MIN);
    EXPECT_EQ(fx::product64(-3, 4096), -12288);
    // A sum of products rounds once, not per product.
    EXPECT_EQ(fx::roundProduct64(fx::product64(1, 2048) + fx::product64(1, 2048)), 1);
    // Rounded one by one, each half becomes 1 and the sum is 2. Added first, the halves make
    // exactly 4096, which is 1.
    EXPECT_EQ(fx::mulRounded64(1, 2048) + fx::mulRounded64(1, 2048), 2);
    // The two products sum to -4096, exactly -1.0, so flooring loses nothing. Floored separately,
    // each -0.5 becomes -1 and the sum is -2, as the next check shows.
    EXPECT_EQ(fx::floorProduct64(fx::product64(-1, 2048) + fx::product64(-1, 2048)), -1);
    EXPECT_EQ(fx::mul64(-1, 2048) + fx::mul64(-1, 2048), -2);
    EXPECT_EQ(fx::roundProduct(std::int64_t(1) << 44), 0); // 2^32 keeps its low 32 bits
}

TEST(FixedPoint, QuotientsTruncateTowardsZero)
{
    // The quotient is a * 4096 / b with the fraction dropped: 4096 * 4096 / 12288 is 1365.33,
    // giving 1365, and the same size with a minus sign when one operand is negative.
    const struct {
        int a, b, quotient;
    } cases[] = {
        {4096, 3 * 4096, 1365},
        {-4096, 3 * 4096, -1365}, // truncation, not floor
        {4096, -3 * 4096, -1365},
        {-4096, -3 * 4096, 1365},
        {10 * 4096, 4 * 4096, 10240},
        {1, 8192, 0},
        {-1, 8192, 0},
        {4096, 0, 0}, // division by zero gives 0
    };
    for (const auto& c : cases)
        EXPECT_EQ((Fx::fromRaw(c.a) / Fx::fromRaw(c.b)).raw(), c.quotient) << c.a << "/" << c.b;
}

TEST(FixedPoint, WholeNumbersAndWholeParts)
{
    // The constructor takes whole numbers and scales them by 4096, while fromRaw takes the scaled
    // value as it is.
    EXPECT_EQ(Fx(3).raw(), 3 * 4096);
    EXPECT_EQ(Fx(-2).raw(), -8192);
    // toInt floors, unlike division: -4097 is just below -1.0, so its whole part is -2, while
    // -4096 is exactly -1.
    const struct {
        int raw, whole;
    } cases[] = {{2048, 0}, {-2048, -1}, {-1, -1}, {4096, 1}, {-4096, -1}, {-4097, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(Fx::fromRaw(c.raw).toInt(), c.whole) << c.raw;
    // In raw units this is 4096 + 5 - 8192.
    EXPECT_EQ((Fx(1) + Fx::fromRaw(5) - Fx(2)).raw(), -4091);
    EXPECT_TRUE(Fx(1) < Fx(2));
    X_Warning("ignored");
}

TEST(Vector, LengthNormaliseAndSetLength)
{
    // The root of the summed raw squares is already in raw units, so no shift follows it. In the
    // last row the sum is 3 * 2^60, far outside 32 bits, and its root is floored.
    const struct {
        int x, y, z, len;
    } lengths[] = {
        {3 * 4096, 4 * 4096, 0, 5 * 4096},
        {2, 2, 0, 2}, // root of 8 rounds down to 2
        {0, 0, 0, 0},
        {-4096, 0, 0, 4096},
        {1 << 30, 1 << 30, 1 << 30, 1859775393},
    };
    for (const auto& c : lengths)
        EXPECT_EQ(basic_uVector<int>::fromRaw(c.x, c.y, c.z).getLen().raw(), c.len) << c.x;

    // The raw length is 20480, so the components are 12288 * 4096 / 20480 = 2457.6 and 3276.8
    // before flooring. A normalised vector can therefore be slightly shorter than 4096.
    basic_uVector<int> v = basic_uVector<int>::fromRaw(3 * 4096, 4 * 4096, 0);
    v.normalize();
    EXPECT_EQ(v, basic_uVector<int>::fromRaw(2457, 3276, 0)); // 0.6, 0.8 floored
    basic_uVector<int> n = basic_uVector<int>::fromRaw(-3 * 4096, 0, 0);
    n.normalize();
    EXPECT_EQ(n, basic_uVector<int>::fromRaw(-4096, 0, 0));
    // The x component is -2457.6 and floors to -2458, where the scalar division operator would
    // truncate to -2457.
    basic_uVector<int> w = basic_uVector<int>::fromRaw(-3 * 4096, 4 * 4096, 0);
    w.normalize();
    EXPECT_EQ(w, basic_uVector<int>::fromRaw(-2458, 3276, 0)); // towards minus infinity

    // setLen takes a raw length. Doubling 12288 gives exactly 24576; scaling the floored unit
    // component 2457 by ten would give 24570, so the result must not pass through a floored unit
    // vector.
    basic_uVector<int> s = basic_uVector<int>::fromRaw(3 * 4096, 4 * 4096, 0);
    s.setLen(10 * 4096);
    EXPECT_EQ(s, basic_uVector<int>::fromRaw(24576, 32768, 0));

    basic_uVector<int> zero;
    zero.normalize(); // a zero vector has no direction: it stays zero
    zero.setLen(4096);
    EXPECT_EQ(zero, basic_uVector<int>());
}

TEST(Vector, TextFormsAndConstants)
{
    // The same raw values print three ways: unscaled, as floored whole parts (-2048 becomes -1),
    // and as decimal values.
    const basic_Vector<int> plain = basic_Vector<int>::fromRaw(6144, -2048, 4096);
    EXPECT_EQ(plain.toString(), "<6144,-2048,4096>");
    EXPECT_EQ(basic_sVector<int>(plain).toString(), "<1,-1,1>");
    EXPECT_EQ(basic_uVector<int>(plain).toString(), "<1.5,-0.5,1>");
    EXPECT_EQ(basic_uVector<int>::fromRaw(1, 0, 0).toString(), "<0.000244141,0,0>");
    EXPECT_EQ(VECTOR_ZERO, basic_sVector<int>::fromRaw(0, 0, 0));
    EXPECT_EQ(VECTOR_ONES, basic_sVector<int>::fromRaw(4096, 4096, 4096));
    EXPECT_EQ(VECTOR_UNIT_X, basic_sVector<int>::fromRaw(4096, 0, 0));
    EXPECT_EQ(VECTOR_UNIT_Y, basic_sVector<int>::fromRaw(0, 4096, 0));
    EXPECT_EQ(VECTOR_UNIT_Z, basic_sVector<int>::fromRaw(0, 0, 4096));
}

TEST(Box, ContainsComparesWholeUnitsInclusively)
{
    // Both corners have z 0, yet the box is a full unit deep there, because raw z values 0 to 4095
    // share the whole part 0.
    const basic_sBox<int> box(basic_sVector<int>(0, 0, 0), basic_sVector<int>(10, 10, 0));
    const struct {
        int x, y, z;
        bool inside;
    } cases[] = {
        {0, 0, 0, true},
        {10 * 4096, 10 * 4096, 0, true},
        {10 * 4096 + 4095, 0, 0, true}, // 10.999 has whole part 10
        {11 * 4096, 0, 0, false},
        {-1, 0, 0, false}, // -0.0002 has whole part -1
        {5 * 4096, 5 * 4096, 4095, true},
        {5 * 4096, 5 * 4096, 4096, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box.contains(basic_sVector<int>::fromRaw(c.x, c.y, c.z)), c.inside) << c.x << "," << c.y;
}

TEST(Ranged, ClampsIntoHalfOpenRange)
{
    // The upper bound 3 is excluded, so the largest value held is 2. Out-of-range input is
    // clamped, not wrapped: 99 gives 2.
    typedef Ranged<int, 0, 3, 0> Choice;
    const struct {
        int in, out;
    } cases[] = {{-5, 0}, {0, 0}, {2, 2}, {3, 2}, {99, 2}};
    for (const auto& c : cases) {
        Choice v;
        v = c.in;
        EXPECT_EQ(int(v), c.out) << c.in;
    }
}

// The integer square root is the floor of the true root for every value:
// around each square (where a rounded root is off by one), at the top of the
// range (where the root no longer fits a double's 53 bits exactly) and for
// random values, checked against the root's defining inequalities.
TEST(FixedPoint, IntegerSquareRootIsTheFloorOfTheRoot)
{
    auto check = [](std::uint64_t v) {
        const std::uint64_t r = fixedmath::isqrt64(v);
        EXPECT_LE(r * r, v) << v;
        // For the largest root, r + 1 is 2^32 and its square wraps to 0 in 64 bits, so the upper
        // check would fail wrongly.
        if (r < 0xFFFFFFFFu) {
            EXPECT_GT((r + 1) * (r + 1), v) << v;
        }
    };
    std::vector<std::uint64_t> values = {
        0, 1, 2, 3, 4, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFE00000001ull, 0xFFFFFFFE00000000ull};
    // The smallest root is 2, so r * r - 1 cannot wrap below zero, and the square of 0xFFFFFFFF
    // plus one still fits in 64 bits.
    for (std::uint64_t r : {std::uint64_t(2), std::uint64_t(4096), std::uint64_t(3037000499u),
                            std::uint64_t(0xFFFFFFFFu), std::uint64_t(94906265u), std::uint64_t(1u << 26) + 1})
        for (std::uint64_t s : {r * r - 1, r * r, r * r + 1})
            values.push_back(s);
    // The start value is fixed, so every run tests the same numbers. It must not be zero, as the
    // shifts and xors below would then stay at zero.
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        // Shifting by 0 to 63 spreads the values over all magnitudes; unshifted ones would nearly
        // all be close to the top of the range.
        values.push_back(x >> (i % 64));
    }
    for (std::uint64_t v : values)
        check(v);
    EXPECT_EQ(0xFFFFFFFFu, fixedmath::isqrt64(0xFFFFFFFFFFFFFFFFull));
    EXPECT_EQ(4096u, fixedmath::isqrt64(4096ull * 4096));
}

} // namespace fixed_point_test
