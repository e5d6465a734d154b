#pragma once
// A 3D ray: origin and direction, 20.12.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Vector.h"

namespace dslib {

class Ray {
public:
    basic_uVector<int> origin;
    basic_uVector<int> direction;

    Ray() = default;
    // Direction b when isDirection is set, else the unit vector from a to b
    // (zero when the points are equal).
    Ray(const basic_sVector<int>& a, const basic_sVector<int>& b, bool isDirection);

    // Signed distance along the direction from point to the plane; 0 when the
    // plane is parallel to the ray. The origin is not used.
    X<int, 12u> getDistanceBetween(const basic_uVector<int>& point, const Plane& plane) const;
    // True when the ray meets the sphere (always when the origin is inside).
    bool intersects(const basic_uVector<int>& centre, X<int, 12u> radius) const;
};

} // namespace dslib
