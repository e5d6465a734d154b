#pragma once
// The arithmetic rules of the side-view world, kept in one place so every
// call says which one it uses:
//  - fx::mulRounded (core/FixedPoint.h): a product of two 20.12 values
//    rounded to nearest. Positions, segment ends, slides and parallax use it.
//  - the port layer's matrix routines (MTX_*) truncate (>> 12); the world
//    calls none of them.
// Sums and differences wrap in 32 bits like the fixed-point type itself, so
// coordinates at the edge of the format never trap; callers that must not
// wrap (cell and bucket indices) work in 64 bits instead.

#include <cstdint>

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Vector.h"

namespace dslib::worldfx {

constexpr std::int32_t add(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t sub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t neg(std::int32_t a)
{
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
}
// |a|, with the most negative value answering the largest positive one.
constexpr std::int32_t abs(std::int32_t a)
{
    return a >= 0 ? a : (a == INT32_MIN ? INT32_MAX : -a);
}
// A 64-bit value brought back into 32 bits by saturation.
constexpr std::int32_t clamp32(std::int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v));
}
inline std::int32_t rx(const basic_Vector<int>& v)
{
    return v.x.raw();
}
inline std::int32_t ry(const basic_Vector<int>& v)
{
    return v.y.raw();
}
inline std::int32_t rz(const basic_Vector<int>& v)
{
    return v.z.raw();
}
inline basic_sVector<int> vec(std::int32_t x, std::int32_t y, std::int32_t z = 0)
{
    return basic_sVector<int>::fromRaw(x, y, z);
}
inline bool isZero(const basic_Vector<int>& v)
{
    return rx(v) == 0 && ry(v) == 0 && rz(v) == 0;
}

} // namespace dslib::worldfx
