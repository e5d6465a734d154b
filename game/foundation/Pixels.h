#pragma once
// Screen positions in whole pixels, for the title's sprites and buttons: the
// engine keeps them as 20.12 raws (see fx in FixedPoint.h).
#include <cstdint>

#include "dslib/core/Box.h"
#include "dslib/core/FixedPoint.h"
#include "dslib/core/Vector.h"

namespace game {

// The point at whole pixels x, y (z 0).
constexpr dslib::basic_sVector<int> pixelPoint(std::int32_t x, std::int32_t y)
{
    return dslib::basic_sVector<int>::fromRaw(fx::fromPixels(x), fx::fromPixels(y), 0);
}

// The coordinate at a whole pixel.
constexpr X<int, 12u> pixelCoord(std::int32_t whole)
{
    return X<int, 12u>::fromRaw(fx::fromPixels(whole));
}

// A coordinate's whole pixels, rounded towards minus infinity.
constexpr std::int32_t wholePixels(X<int, 12u> value)
{
    return fx::toPixels(value.raw());
}

// Whether a point lies in a box, both cut to whole pixels first (as a touch
// is tested against a sprite).
constexpr bool insideInWholePixels(const dslib::basic_sBox<int>& box, const dslib::basic_sVector<int>& point)
{
    return wholePixels(box.min.x) <= wholePixels(point.x) && wholePixels(point.x) <= wholePixels(box.max.x) &&
           wholePixels(box.min.y) <= wholePixels(point.y) && wholePixels(point.y) <= wholePixels(box.max.y) &&
           wholePixels(box.min.z) <= wholePixels(point.z) && wholePixels(point.z) <= wholePixels(box.max.z);
}

} // namespace game
