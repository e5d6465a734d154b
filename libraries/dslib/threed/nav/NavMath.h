#pragma once
// The 20.12 integer arithmetic of the navigation code, on raw values (rounded
// products are the core fx::mulRounded64): 64-bit dot products, integer square roots and normalisation. Every
// operation is defined for every input: a zero vector normalises to zero, and
// squared lengths saturate instead of wrapping.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Vector.h"

#include <cstdint>

namespace dslib {
namespace navmath {

using Vec = basic_uVector<int>;

inline Vec vec(std::int64_t x, std::int64_t y, std::int64_t z)
{
    return Vec::fromRaw(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z));
}
inline std::int64_t rx(const Vec& v)
{
    return v.x.raw();
}
inline std::int64_t ry(const Vec& v)
{
    return v.y.raw();
}
inline std::int64_t rz(const Vec& v)
{
    return v.z.raw();
}

// The floor of the square root of a 64-bit value.
inline std::uint32_t isqrt(std::uint64_t value)
{
    return fixedmath::isqrt64(value);
}

// The floor of the square root of a 128-bit value.
std::uint64_t isqrt128(unsigned __int128 value);

// Squared lengths saturate at the top of the 64-bit range.
std::uint64_t squared(std::int64_t x, std::int64_t y, std::int64_t z);
inline std::uint32_t length(const Vec& v)
{
    return isqrt(squared(rx(v), ry(v), rz(v)));
}
inline std::uint32_t lengthXZ(const Vec& v)
{
    return isqrt(squared(rx(v), 0, rz(v)));
}
inline std::uint32_t distance(const Vec& a, const Vec& b)
{
    return length(vec(rx(a) - rx(b), ry(a) - ry(b), rz(a) - rz(b)));
}

// c * 2^32 / len truncated, shifted right by 20; 0 for a zero length. A
// difference of two coordinates may lie outside the int range: the quotient
// is taken in 128 bits.
inline int normalComponent(std::int64_t c, std::uint32_t len)
{
    if (len == 0) return 0;
    return static_cast<int>(((static_cast<__int128>(c) << 32) / len) >> 20);
}
// v scaled to 1.0 by its own 3D length (zero stays zero).
Vec normalised(const Vec& v);
// x and z scaled to 1.0 by their own length, y 0 (zero stays zero).
Vec normalisedXZ(const Vec& v);
// The 64-bit sum of the three products, rounded back to 20.12.
inline std::int64_t dot(const Vec& a, const Vec& b)
{
    return fx::roundProduct64(rx(a) * rx(b) + ry(a) * ry(b) + rz(a) * rz(b));
}
// Each component of v times s, rounded.
inline Vec scaled(const Vec& v, std::int64_t s)
{
    return vec(fx::mulRounded64(rx(v), s), fx::mulRounded64(ry(v), s), fx::mulRounded64(rz(v), s));
}
inline Vec flatY(const Vec& v)
{
    return vec(rx(v), 0, rz(v));
}
// floor(d / w) for w > 0.
inline std::int64_t floorDiv(std::int64_t d, std::int64_t w)
{
    return d >= 0 ? d / w : -((-d + w - 1) / w);
}

} // namespace navmath
} // namespace dslib
