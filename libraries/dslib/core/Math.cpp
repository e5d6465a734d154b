/*
 * Evaluates Bezier curves and a cubic easing curve in 20.12 arithmetic, and also wraps the C
 * random generator and fills a CRC-32 table. The table is shared static storage that stays zero
 * until initCRC32Table has run, so that call must come before any use of it.
 */
#include "dslib/core/Math.h"

#include <algorithm>
#include <cstdlib>

#include "port/Crc32.h"

namespace dslib {

uint32_t Math::g_crc32Table[256];

// The test for 0 avoids a modulo by zero; otherwise the result lies between 0 and n - 1.
unsigned int Math::rand(unsigned int n)
{
    unsigned int r = static_cast<unsigned int>(std::rand());
    return n == 0 ? r : r % n;
}

BezierPoint Math::bezier(const BezierPoint& p0, const BezierPoint& p1, const BezierPoint& p2, int t)
{
    const int64_t h = fx::ONE - int64_t(t);
    // The weights are rounded one by one, so their sum can miss 4096 by a unit: t = 2048 gives
    // 1024, 2048 and 1024, but t = 45 gives 4006, 89 and 0.
    const int64_t w0 = fx::mulRounded64(h, h), w1 = fx::mulRounded64(2 * int64_t(t), h), w2 = fx::mulRounded64(t, t);
    BezierPoint out;
    out.x = static_cast<int>(fx::mulRounded64(p0.x, w0) + fx::mulRounded64(p1.x, w1) + fx::mulRounded64(p2.x, w2));
    out.y = static_cast<int>(fx::mulRounded64(p0.y, w0) + fx::mulRounded64(p1.y, w1) + fx::mulRounded64(p2.y, w2));
    return out;
}

BezierPoint Math::bezier(const BezierPoint& p0, const BezierPoint& p1, const BezierPoint& p2, const BezierPoint& p3,
                         int t)
{
    // At t = 2048 the four weights are 512, 1536, 1536 and 512.
    const int64_t h = fx::ONE - int64_t(t);
    const int64_t w0 = fx::mulRounded64(fx::mulRounded64(h, h), h);
    const int64_t w1 = fx::mulRounded64(fx::mulRounded64(3 * int64_t(t), h), h);
    const int64_t w2 = fx::mulRounded64(h, fx::mulRounded64(3 * int64_t(t), t));
    const int64_t w3 = fx::mulRounded64(t, fx::mulRounded64(t, t));
    BezierPoint out;
    out.x = static_cast<int>(fx::mulRounded64(p0.x, w0) + fx::mulRounded64(p1.x, w1) + fx::mulRounded64(p2.x, w2) +
                             fx::mulRounded64(p3.x, w3));
    out.y = static_cast<int>(fx::mulRounded64(p0.y, w0) + fx::mulRounded64(p1.y, w1) + fx::mulRounded64(p2.y, w2) +
                             fx::mulRounded64(p3.y, w3));
    return out;
}

X<int, 12u> Math::bezierPercentageDecrease(X<int, 12u> w1, X<int, 12u> w2, X<int, 12u> t)
{
    // Holds t inside the curve, so times before the start or past the end give exactly 4096 or 0.
    const int64_t tt = std::clamp(t.raw(), 0, fx::ONE);
    const int64_t h = fx::ONE - tt;
    // The last control value is 0, so its term is left out. With both weights 0 and t = 2048 only
    // this cube remains: 512.
    int64_t result = fx::mul64(h, fx::mul64(h, h));
    if (w1.raw() != 0) result += fx::mul64(w1.raw(), fx::mul64(tt, fx::mul64(h, 3 * h)));
    if (w2.raw() != 0) result += fx::mul64(w2.raw(), fx::mul64(tt, fx::mul64(3 * h, tt)));
    return X<int, 12u>::fromRaw(static_cast<int>(result));
}

// One minus the falling curve with the same weights, so the two add up to exactly 4096 at any t.
X<int, 12u> Math::bezierPercentageIncrease(X<int, 12u> w1, X<int, 12u> w2, X<int, 12u> t)
{
    return X<int, 12u>::fromRaw(fx::ONE - bezierPercentageDecrease(w1, w2, t).raw());
}

void Math::initCRC32Table()
{
    MATH_CRC32InitTable(g_crc32Table);
}

} // namespace dslib
