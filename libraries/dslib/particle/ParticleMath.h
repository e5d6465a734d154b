#pragma once
// The fixed-point arithmetic every particle class shares. Values are raw
// 20.12 numbers; every product is formed in 64 bits first. Lengths are exact
// integer square roots, and nothing here divides by zero: a zero length gives
// a zero reciprocal, a zero divisor a zero quotient.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Vector.h"

#include <cstdint>

namespace dslib::particle {

using Vec3 = basic_uVector<int>;

namespace particlemath {

// Sum of the three 64-bit products, rounded back to 20.12 like fx::mulRounded.
inline std::int32_t rdot(const Vec3& a, const Vec3& b)
{
    const std::int64_t sum =
        std::int64_t(a.x.raw()) * b.x.raw() + std::int64_t(a.y.raw()) * b.y.raw() + std::int64_t(a.z.raw()) * b.z.raw();
    return fx::roundProduct(sum);
}

inline Vec3 vec(std::int32_t x, std::int32_t y, std::int32_t z)
{
    return Vec3::fromRaw(x, y, z);
}

// Per-component sums and differences, wrapping in 32 bits.
inline Vec3 add(const Vec3& a, const Vec3& b)
{
    return vec(std::int32_t(std::uint32_t(a.x.raw()) + std::uint32_t(b.x.raw())),
               std::int32_t(std::uint32_t(a.y.raw()) + std::uint32_t(b.y.raw())),
               std::int32_t(std::uint32_t(a.z.raw()) + std::uint32_t(b.z.raw())));
}

inline Vec3 sub(const Vec3& a, const Vec3& b)
{
    return vec(std::int32_t(std::uint32_t(a.x.raw()) - std::uint32_t(b.x.raw())),
               std::int32_t(std::uint32_t(a.y.raw()) - std::uint32_t(b.y.raw())),
               std::int32_t(std::uint32_t(a.z.raw()) - std::uint32_t(b.z.raw())));
}

// Each component rounded-multiplied by s.
inline Vec3 rscale(const Vec3& v, std::int32_t s)
{
    return vec(fx::mulRounded(v.x.raw(), s), fx::mulRounded(v.y.raw(), s), fx::mulRounded(v.z.raw(), s));
}

inline std::uint64_t squaredLength(const Vec3& v)
{
    const std::int64_t x = v.x.raw(), y = v.y.raw(), z = v.z.raw();
    return std::uint64_t(x * x) + std::uint64_t(y * y) + std::uint64_t(z * z);
}

// Length in 20.12: the integer square root of the sum of the raw squares
// (the vector's own getLen).
inline std::int32_t length(const Vec3& v)
{
    return v.getLen().raw();
}

// 1 / length in 20.12: (2^44 / length) >> 20; 0 for a zero length.
inline std::int32_t reciprocal(std::int64_t length)
{
    return length == 0 ? 0 : std::int32_t(((std::int64_t(1) << 44) / length) >> 20);
}

// a / b in 20.12: ((a << 32) / b) >> 20; 0 when b is 0.
inline std::int32_t quotient(std::int64_t a, std::int64_t b)
{
    return b == 0 ? 0 : std::int32_t((a * (std::int64_t(1) << 32) / b) >> 20);
}

// d scaled to length 1.0 through the reciprocal of its length. A zero
// vector has no direction and stays zero.
inline Vec3 normalise(const Vec3& d)
{
    return rscale(d, reciprocal(length(d)));
}

} // namespace particlemath
} // namespace dslib::particle
