#pragma once
// The fixed-point arithmetic every frame-stepped effect shares, in raw 20.12
// numbers: the tween fraction of a frame range, lengths, quotients and the
// sine table. Rounded products are the core fx::mulRounded.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/SinCosTable.h"
#include "dslib/core/Vector.h"

#include <cstdint>

namespace dslib {
namespace effectmath {

using Vec = basic_sVector<int>;

// floor(4096 * (counter - start) / (end - start)). A range that is empty or
// endless has no meaningful fraction: it answers 4096, so tweens land on their
// end value instead of dividing by zero or by a meaningless length.
int tweenFraction(unsigned counter, unsigned start, unsigned end);

// True when the frame range gives no fraction to interpolate with.
bool degenerateRange(unsigned start, unsigned end);

// a + b wrapping in 32 bits, as the device's adds do.
inline int add(std::int64_t a, std::int64_t b)
{
    return static_cast<int>(a + b);
}

// floor(a * 4096 / b) as a signed 64-bit quotient; 0 for b == 0.
std::int64_t quotient(std::int64_t a, std::int64_t b);

// The sine entry of the table for a 16-bit angle (4096 = 1.0).
inline int sine(unsigned angle)
{
    return SinCosTable16[2 * ((angle & 0xFFFFu) >> 4)];
}

inline Vec vec(int x, int y, int z)
{
    return Vec::fromRaw(x, y, z);
}
inline bool isZero(const Vec& v)
{
    return v.x.raw() == 0 && v.y.raw() == 0 && v.z.raw() == 0;
}

// Integer square root of the 64-bit sum of the squared components (the
// vector's own getLen).
int length(const Vec& v);
// Each component scaled by a 20.12 factor, rounded.
Vec scaled(const Vec& v, std::int64_t factor);
// a + rounded(f * (b - a)) per axis.
Vec lerp(const Vec& a, const Vec& b, int f);

} // namespace effectmath
} // namespace dslib
