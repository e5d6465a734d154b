/*
 * Builds rays and tests them against planes and spheres in fixed point. Differences and products
 * are widened to 64 bits and rounded back before they are compared or divided. The sphere test
 * counts on a unit direction, which the constructor ensures only when it is given two points.
 */
#include "dslib/core/Ray.h"

namespace dslib {

namespace {
int64_t dot(int64_t ax, int64_t ay, int64_t az, const basic_Vector<int>& b)
{
    return fx::product64(ax, b.x.raw()) + fx::product64(ay, b.y.raw()) + fx::product64(az, b.z.raw());
}
} // namespace

Ray::Ray(const basic_sVector<int>& a, const basic_sVector<int>& b, bool isDirection) : origin(a), direction(b)
{
    if (!isDirection) {
        direction = basic_uVector<int>::fromRaw(b.x.raw() - a.x.raw(), b.y.raw() - a.y.raw(), b.z.raw() - a.z.raw());
        direction.normalize();
    }
}

X<int, 12u> Ray::getDistanceBetween(const basic_uVector<int>& point, const Plane& plane) const
{
    const basic_Vector<int> n(plane.x, plane.y, plane.z);
    const int64_t numerator =
        plane.offset.raw() - fx::roundProduct64(dot(point.x.raw(), point.y.raw(), point.z.raw(), n));
    const int64_t denominator = fx::roundProduct64(dot(direction.x.raw(), direction.y.raw(), direction.z.raw(), n));
    if (denominator == 0) return X<int, 12u>();
    // The shift by 32 needs more than 64 bits for large numerators. Raw 12288 over 4096 gives 3 <<
    // 32, and >> 20 leaves 12288, which is 3.0.
    const __int128 q = (__int128(numerator) << 32) / denominator;
    return X<int, 12u>::fromRaw(static_cast<int>(static_cast<int64_t>(q) >> 20));
}

bool Ray::intersects(const basic_uVector<int>& centre, X<int, 12u> radius) const
{
    const int64_t dx = int64_t(origin.x.raw()) - centre.x.raw();
    const int64_t dy = int64_t(origin.y.raw()) - centre.y.raw();
    const int64_t dz = int64_t(origin.z.raw()) - centre.z.raw();
    const int64_t a = fx::roundProduct64(fx::product64(dx, dx) + fx::product64(dy, dy) + fx::product64(dz, dz)) -
                      fx::roundProduct64(fx::product64(radius.raw(), radius.raw()));
    // The origin is inside or on the sphere.
    if (a < 1) return true;
    const int64_t b = fx::roundProduct64(dot(dx, dy, dz, direction));
    // With b not positive the centre is not behind; b * b - a is the discriminant.
    return b < 1 && fx::roundProduct64(fx::product64(b, b)) - a >= 0;
}

} // namespace dslib
