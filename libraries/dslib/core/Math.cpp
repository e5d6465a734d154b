#include "dslib/core/Math.h"

#include <algorithm>
#include <cstdlib>

#include "port/Crc32.h"

namespace dslib {

uint32_t Math::g_crc32Table[256];

namespace {
// Rounded product: (a * b + 2048) >> 12 in 64 bits.
inline int64_t R(int64_t a, int64_t b)
{
    return (a * b + 2048) >> 12;
}
// Truncated product: (a * b) >> 12, towards minus infinity.
inline int64_t T(int64_t a, int64_t b)
{
    return (a * b) >> 12;
}
} // namespace

unsigned int Math::rand(unsigned int n)
{
    unsigned int r = static_cast<unsigned int>(std::rand());
    return n == 0 ? r : r % n;
}

BezierPoint Math::bezier(const BezierPoint& p0, const BezierPoint& p1, const BezierPoint& p2, int t)
{
    const int64_t h = 4096 - int64_t(t);
    const int64_t w0 = R(h, h), w1 = R(2 * int64_t(t), h), w2 = R(t, t);
    BezierPoint out;
    out.x = static_cast<int>(R(p0.x, w0) + R(p1.x, w1) + R(p2.x, w2));
    out.y = static_cast<int>(R(p0.y, w0) + R(p1.y, w1) + R(p2.y, w2));
    return out;
}

BezierPoint Math::bezier(const BezierPoint& p0, const BezierPoint& p1, const BezierPoint& p2, const BezierPoint& p3,
                         int t)
{
    const int64_t h = 4096 - int64_t(t);
    const int64_t w0 = R(R(h, h), h);
    const int64_t w1 = R(R(3 * int64_t(t), h), h);
    const int64_t w2 = R(h, R(3 * int64_t(t), t));
    const int64_t w3 = R(t, R(t, t));
    BezierPoint out;
    out.x = static_cast<int>(R(p0.x, w0) + R(p1.x, w1) + R(p2.x, w2) + R(p3.x, w3));
    out.y = static_cast<int>(R(p0.y, w0) + R(p1.y, w1) + R(p2.y, w2) + R(p3.y, w3));
    return out;
}

X<int, 12u> Math::bezierPercentageDecrease(X<int, 12u> w1, X<int, 12u> w2, X<int, 12u> t)
{
    const int64_t tt = std::clamp(t.raw(), 0, 4096);
    const int64_t h = 4096 - tt;
    int64_t result = T(h, T(h, h));
    if (w1.raw() != 0) result += T(w1.raw(), T(tt, T(h, 3 * h)));
    if (w2.raw() != 0) result += T(w2.raw(), T(tt, T(3 * h, tt)));
    return X<int, 12u>::fromRaw(static_cast<int>(result));
}

X<int, 12u> Math::bezierPercentageIncrease(X<int, 12u> w1, X<int, 12u> w2, X<int, 12u> t)
{
    return X<int, 12u>::fromRaw(4096 - bezierPercentageDecrease(w1, w2, t).raw());
}

void Math::initCRC32Table()
{
    MATH_CRC32InitTable(g_crc32Table);
}

} // namespace dslib
