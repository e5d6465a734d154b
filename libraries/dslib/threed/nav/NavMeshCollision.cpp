// Collision circles: pairs, walls, avoidance and bending paths around them.

#include "dslib/threed/nav/NavMesh.h"

#include "dslib/core/SinCosTable.h"
#include "dslib/threed/nav/NavMath.h"

#include <algorithm>
#include <limits>

namespace dslib {

// Turns a 16-bit angle into a direction by table lookup, with no trigonometry at run time. The
// first entry of a pair becomes x and the second z, while y stays 0, so a circle heads only within
// the horizontal plane.
void NavMeshCollisionCircle::setDirection(unsigned short angle)
{
    // The division drops the low four bits, so angles less than 16 apart can share a direction,
    // and the index stays within 0 to 4095. Angle 16384 gives index 1024, which reads entries 2048
    // and 2049.
    const unsigned index = angle / 16u;
    direction = navmath::vec(SinCosTable16[index * 2], 0, SinCosTable16[index * 2 + 1]);
}

// Allocates the circle and appends it, so the list keeps creation order; massagePath depends on
// that order when several circles lie across a leg. The pointer returned is also the handle that
// deleteCollisionCircle looks up.
NavMeshCollisionCircle* NavMesh::createCollisionCircle(NavMeshCollidable* owner, const basic_uVector<int>& position,
                                                       X<int, 12u> radius, const int& velocity)
{
    m_circles.push_back(new NavMeshCollisionCircle(owner, position, radius, velocity));
    return m_circles.back();
}

void NavMesh::deleteCollisionCircle(NavMeshCollisionCircle* circle)
{
    // The search compares pointers without dereferencing them, so null or a circle this mesh does
    // not hold is ignored. It is linear in the number of circles.
    const auto found = std::find(m_circles.begin(), m_circles.end(), circle);
    if (found == m_circles.end()) return;
    m_circles.erase(found);
    delete circle;
}

// Bounds the circle over its whole coming step, not just where it stands, so that the wall query
// in checkCollisions also finds walls it would reach by moving. Both y values are 0.
basic_uBox<int> NavMesh::collisionCircleToAABB(const NavMeshCollisionCircle* c) const
{
    const std::int64_t r = c->radius.raw();
    std::int64_t x0 = navmath::rx(c->position), z0 = navmath::rz(c->position), x1 = x0, z1 = z0;
    // The far end is position plus direction times velocity. With x 0, direction x 4096, velocity
    // 8192 and radius 4096, x1 is 8192 and the box runs from -4096 to 12288. The min and max below
    // keep the corners ordered when the step goes toward negative x or z.
    if (c->velocity != 0) {
        x1 = x0 + fx::mulRounded64(c->velocity, navmath::rx(c->direction));
        z1 = z0 + fx::mulRounded64(c->velocity, navmath::rz(c->direction));
    }
    return basic_uBox<int>(navmath::vec(std::min(x0, x1) - r, 0, std::min(z0, z1) - r),
                           navmath::vec(std::max(x0, x1) + r, 0, std::max(z0, z1) + r));
}

// Solves the quadratic for distance along the unit direction from p0, in XZ only; the points take
// their y from p0. count tells how many roots the line has, but without asLine the buffer may hold
// fewer points, so callers test both.
const std::vector<basic_uVector<int>>*
NavMesh::intersectSegmentCircle(std::uint8_t& count, const basic_uVector<int>& p0, const basic_uVector<int>& p1,
                                const basic_uVector<int>& centre, X<int, 12u> radius, bool asLine)
{
    m_intersectionPoints.clear();
    count = 0;
    const std::int64_t dx = navmath::rx(p1) - navmath::rx(p0), dz = navmath::rz(p1) - navmath::rz(p0);
    const std::uint32_t len = navmath::isqrt(navmath::squared(dx, 0, dz));
    // A segment without length has no direction to meet the circle along.
    if (len == 0) return &m_intersectionPoints;
    const std::int64_t ux = navmath::normalComponent(dx, len), uz = navmath::normalComponent(dz, len);
    const std::int64_t wx = navmath::rx(p0) - navmath::rx(centre), wz = navmath::rz(p0) - navmath::rz(centre);
    // Ends and centre may lie a whole int range apart: the squares of these
    // distances need 128 bits.
    const __int128 a = navmath::isqrt(navmath::squared(wx, 0, wz));
    // The projection of the centre-to-p0 vector on the direction; it is negative when the centre
    // lies ahead of p0. For p0 at x -20480, heading +x, with the centre at the origin and radius
    // 12288, b is -20480, c is 65536 and disc is 36864.
    const __int128 b = (wx * ux + wz * uz + fx::HALF) >> fx::SHIFT;
    const __int128 r = radius.raw();
    const __int128 c = ((a * a) >> fx::SHIFT) - ((r * r) >> fx::SHIFT);
    const __int128 disc = ((b * b) >> fx::SHIFT) - c;
    std::int64_t roots[2];
    if (disc < 0) return &m_intersectionPoints;
    if (disc == 0) {
        count = 1;
        roots[0] = static_cast<std::int64_t>(-b);
    } else {
        count = 2;
        // disc is already scaled back to 20.12, so it is multiplied by ONE once more to make its
        // root 20.12 as well. In the example above s is 12288 and the roots are 8192 and 32768,
        // giving crossings at x -12288 and 12288.
        const __int128 s = navmath::isqrt128(static_cast<unsigned __int128>(disc) * fx::ONE);
        roots[0] = static_cast<std::int64_t>(-b - s);
        roots[1] = static_cast<std::int64_t>(-b + s);
    }
    // Roots are distances from p0, so 0 to len is exactly the segment, ends included. The smaller
    // root comes first, which makes the first point the one nearer p0 when both are kept.
    for (int i = 0; i < count; ++i)
        if (asLine || (roots[i] >= 0 && roots[i] <= len))
            m_intersectionPoints.push_back(navmath::vec(navmath::rx(p0) + fx::mulRounded64(ux, roots[i]),
                                                        navmath::ry(p0),
                                                        navmath::rz(p0) + fx::mulRounded64(uz, roots[i])));
    return &m_intersectionPoints;
}

void NavMesh::massagePath(NavPath* path, X<int, 12u> clearance)
{
    // A path with fewer than two waypoints has no leg to bend.
    if (!path || path->size() < 2) return;
    const navmath::Vec first = path->front();
    const navmath::Vec second = *std::next(path->begin());
    for (const NavMeshCollisionCircle* circle : m_circles) {
        std::uint8_t count = 0;
        const std::vector<navmath::Vec> points =
            *intersectSegmentCircle(count, first, second, circle->position, circle->radius, true);
        navmath::Vec added;
        if (count == 1 && points.size() == 1) {
            // The touching point already lies on the circle, so it only has to move outward by the
            // clearance.
            added = points[0] + navmath::scaled(navmath::normalised(points[0] - circle->position), clearance.raw());
        } else if (count == 2 && points.size() == 2) {
            const navmath::Vec m = navmath::vec((navmath::rx(points[0]) + navmath::rx(points[1])) >> 1,
                                                (navmath::ry(points[0]) + navmath::ry(points[1])) >> 1,
                                                (navmath::rz(points[0]) + navmath::rz(points[1])) >> 1);
            // The chord's midpoint is moved away from the centre until it is radius plus clearance
            // from it. With radius 8192, clearance 2048 and a midpoint 4096 from the centre, it
            // moves 6144 and ends 10240 away.
            const std::int64_t dist = navmath::distance(m, circle->position);
            added = m + navmath::scaled(navmath::normalised(m - circle->position),
                                        circle->radius.raw() + clearance.raw() - dist);
        } else {
            continue;
        }
        // The new waypoint goes between the first two; the others stay as they are. Returning here
        // means one call adds at most one waypoint, even if more circles are in the way.
        path->insert(std::next(path->begin()), added);
        return;
    }
}

// Reports overlaps to the owners and moves nothing itself. For each circle the later circles in
// the list come first, then the walls. The owners' callbacks run while the list is being iterated,
// so they must not delete circles from it.
void NavMesh::checkCollisions()
{
    for (auto a = m_circles.begin(); a != m_circles.end(); ++a) {
        NavMeshCollisionCircle* A = *a;
        // Starting after a visits each pair once; both owners are told in that one visit.
        for (auto b = std::next(a); b != m_circles.end(); ++b) {
            NavMeshCollisionCircle* B = *b;
            if (B->owner == A->owner) continue;
            const navmath::Vec d = A->position - B->position;
            // Coincident centres give no direction to separate along, and the division by distance
            // below needs a length above 0.
            if (navmath::rx(d) == 0 && navmath::ry(d) == 0 && navmath::rz(d) == 0) continue;
            const std::int64_t dist = navmath::length(d);
            const std::int64_t sum = std::int64_t(A->radius.raw()) + B->radius.raw();
            if (dist >= sum) continue;
            const navmath::Vec n =
                navmath::vec(navmath::normalComponent(navmath::rx(d), static_cast<std::uint32_t>(dist)),
                             navmath::normalComponent(navmath::ry(d), static_cast<std::uint32_t>(dist)),
                             navmath::normalComponent(navmath::rz(d), static_cast<std::uint32_t>(dist)));
            // Each side gets half the overlap, along opposite normals: A away from B, B away from
            // A. Two radii of 4096 at distance 6144 overlap by 2048, so each owner receives 1024.
            // Circles that just touch were skipped above.
            const X<int, 12u> half = X<int, 12u>::fromRaw(static_cast<int>((sum - dist) >> 1));
            A->owner->onCollision(n, half, B->owner->getCollisionType());
            B->owner->onCollision(-n, half, A->owner->getCollisionType());
        }

        // The box is built after the pair callbacks, so any change they made to A's position,
        // direction or velocity counts here.
        const std::set<NavMeshEdge*>* walls = m_quadTree->query(collisionCircleToAABB(A));
        if (walls->empty()) continue;
        // A step longer than the radius could carry the circle past a wall between two checks, so
        // the centre's path is tested for crossings. Slower circles are tested for overlap where
        // they stand.
        if (A->velocity > A->radius.raw()) {
            const navmath::Vec end =
                navmath::vec(navmath::rx(A->position) + fx::mulRounded64(navmath::rx(A->direction), A->velocity),
                             navmath::ry(A->position) + fx::mulRounded64(navmath::ry(A->direction), A->velocity),
                             navmath::rz(A->position) + fx::mulRounded64(navmath::rz(A->direction), A->velocity));
            std::int64_t best = 0x7FFFFFFF;
            bool hit = false;
            navmath::Vec normal;
            for (const NavMeshEdge* e : *walls) {
                const navmath::Vec& e0 = vertexOf(e->firstVertex);
                const navmath::Vec& e1 = vertexOf(e->secondVertex);
                const navmath::Vec x = intersectSegments(A->position, end, e0, e1);
                if (x == NO_INTERSECTION) continue;
                hit = true;
                // Unlike the overlaps reported elsewhere, this amount is the distance to the
                // crossing less the radius: 10240 away with radius 4096 gives 6144. It is negative
                // when the crossing is nearer than the radius. Only the wall with the smallest
                // value is reported.
                const std::int64_t g = std::int64_t(navmath::distance(x, A->position)) - A->radius.raw();
                if (g < best) {
                    best = g;
                    normal = perpXZ(e1 - e0);
                }
            }
            if (hit)
                A->owner->onCollision(navmath::normalised(normal), X<int, 12u>::fromRaw(static_cast<int>(best)), 0);
        } else {
            std::int64_t px = 0, py = 0, pz = 0;
            bool pushed = false;
            for (const NavMeshEdge* e : *walls) {
                const navmath::Vec& e0 = vertexOf(e->firstVertex);
                const navmath::Vec& e1 = vertexOf(e->secondVertex);
                const navmath::Vec u = navmath::normalisedXZ(e1 - e0);
                // The wall direction turned to its right, seen with x to the right and z upward,
                // which is the inside of a clockwise face. A wall running along +z has an inner
                // normal along +x.
                const navmath::Vec inner = navmath::vec(navmath::rz(u), 0, -navmath::rx(u));
                const navmath::Vec wu = navmath::normalisedXZ(A->position - e0);
                // The sign of this dot product tells the side: a centre on the wall's line or
                // behind it is not pushed by that wall.
                if (fx::roundProduct64(navmath::rx(wu) * navmath::rz(u) + navmath::rz(wu) * -navmath::rx(u)) <= 0)
                    continue;
                std::uint8_t count = 0;
                // The whole line is used because a wall that ends inside the circle would
                // otherwise lose a root and be skipped. The reference is to the mesh's shared
                // buffer, so it must be used up before the next call.
                const std::vector<navmath::Vec>& points =
                    *intersectSegmentCircle(count, e0, e1, A->position, A->radius, true);
                if (points.size() != 2) continue;
                const navmath::Vec m = navmath::vec((navmath::rx(points[0]) + navmath::rx(points[1])) >> 1,
                                                    (navmath::ry(points[0]) + navmath::ry(points[1])) >> 1,
                                                    (navmath::rz(points[0]) + navmath::rz(points[1])) >> 1);
                // The chord's midpoint is the point of the wall's line nearest the centre, so
                // radius less that distance is how deep the circle reaches in. Radius 4096 at
                // distance 3072 gives 1024.
                const std::int64_t depth = A->radius.raw() - std::int64_t(navmath::distance(A->position, m));
                px += fx::mulRounded64(navmath::rx(inner), depth);
                py += fx::mulRounded64(navmath::ry(inner), depth);
                pz += fx::mulRounded64(navmath::rz(inner), depth);
                pushed = true;
            }
            // Pushes from several walls are summed into one report. In a right-angled corner, 1024
            // along x and 1024 along z become one diagonal push of 1448.
            if (pushed) {
                const navmath::Vec push = navmath::vec(px, py, pz);
                A->owner->onCollision(navmath::normalised(push),
                                      X<int, 12u>::fromRaw(static_cast<int>(navmath::length(push))), 0);
            }
        }
    }
}

// Looks along the direction of each circle for others in its way and suggests a new heading to its
// owner. Pairs are visited both ways round, since each circle looks along its own direction. An
// owner may be called several times in one pass, once per obstructing circle.
void NavMesh::checkAvoidance()
{
    for (NavMeshCollisionCircle* A : m_circles)
        for (NavMeshCollisionCircle* B : m_circles) {
            if (B == A || B->owner == A->owner) continue;
            // The look-ahead is 16384, four units in 20.12, times the direction, whatever the
            // velocity.
            const navmath::Vec ahead =
                navmath::vec(navmath::rx(A->position) + fx::mulRounded64(navmath::rx(A->direction), 16384),
                             navmath::ry(A->position) + fx::mulRounded64(navmath::ry(A->direction), 16384),
                             navmath::rz(A->position) + fx::mulRounded64(navmath::rz(A->direction), 16384));
            std::uint8_t count = 0;
            const std::vector<navmath::Vec> points =
                *intersectSegmentCircle(count, A->position, ahead, B->position, B->radius, false);
            // The side to steer to: perpendicular to the travel, in the XZ plane.
            const navmath::Vec travel = ahead - A->position;
            // Travel along +z gives a side along -x, so the side is always to the left of travel,
            // seen with x to the right and z upward.
            const navmath::Vec side = navmath::normalisedXZ(navmath::vec(-navmath::rz(travel), 0, navmath::rx(travel)));
            if (count == 1 && points.size() == 1) {
                const navmath::Vec q = points[0] + navmath::scaled(side, A->radius.raw());
                A->owner->onAvoidance(navmath::normalised(q - A->position));
            } else if (count == 2 && points.size() == 2) {
                const navmath::Vec m =
                    navmath::vec(fx::mulRounded64(navmath::rx(points[0]) + navmath::rx(points[1]), fx::HALF),
                                 fx::mulRounded64(navmath::ry(points[0]) + navmath::ry(points[1]), fx::HALF),
                                 fx::mulRounded64(navmath::rz(points[0]) + navmath::rz(points[1]), fx::HALF));
                const navmath::Vec d = m - A->position;
                // The sideways share grows as the obstruction gets nearer. With both radii 4096
                // and the midpoint 6144 ahead, k is 2048, so the heading is 6144 forward and 2048
                // to the side before it is normalised.
                const std::int64_t k = std::int64_t(A->radius.raw()) + B->radius.raw() - navmath::length(d);
                A->owner->onAvoidance(navmath::normalised(d + navmath::scaled(side, k)));
            }
        }
}

} // namespace dslib
