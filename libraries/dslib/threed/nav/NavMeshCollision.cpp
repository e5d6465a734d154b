// Collision circles: pairs, walls, avoidance and bending paths around them.

#include "dslib/threed/nav/NavMesh.h"

#include "dslib/core/SinCosTable.h"
#include "dslib/threed/nav/NavMath.h"

#include <algorithm>
#include <limits>

namespace dslib {

using namespace navmath;

void NavMeshCollisionCircle::setDirection(unsigned short angle)
{
    const unsigned index = angle / 16u;
    direction = vec(SinCosTable16[index * 2], 0, SinCosTable16[index * 2 + 1]);
}

NavMeshCollisionCircle* NavMesh::createCollisionCircle(NavMeshCollidable* owner, const basic_uVector<int>& position,
                                                       X<int, 12u> radius, const int& velocity)
{
    m_circles.push_back(new NavMeshCollisionCircle(owner, position, radius, velocity));
    return m_circles.back();
}

void NavMesh::deleteCollisionCircle(NavMeshCollisionCircle* circle)
{
    const auto found = std::find(m_circles.begin(), m_circles.end(), circle);
    if (found == m_circles.end()) return;
    m_circles.erase(found);
    delete circle;
}

basic_uBox<int> NavMesh::collisionCircleToAABB(const NavMeshCollisionCircle* c) const
{
    const std::int64_t r = c->radius.raw();
    std::int64_t x0 = rx(c->position), z0 = rz(c->position), x1 = x0, z1 = z0;
    if (c->velocity != 0) {
        x1 = x0 + mulRound(c->velocity, rx(c->direction));
        z1 = z0 + mulRound(c->velocity, rz(c->direction));
    }
    return basic_uBox<int>(vec(std::min(x0, x1) - r, 0, std::min(z0, z1) - r),
                           vec(std::max(x0, x1) + r, 0, std::max(z0, z1) + r));
}

const std::vector<basic_uVector<int>>*
NavMesh::intersectSegmentCircle(std::uint8_t& count, const basic_uVector<int>& p0, const basic_uVector<int>& p1,
                                const basic_uVector<int>& centre, X<int, 12u> radius, bool asLine)
{
    m_intersectionPoints.clear();
    count = 0;
    const std::int64_t dx = rx(p1) - rx(p0), dz = rz(p1) - rz(p0);
    const std::uint32_t len = isqrt(squared(dx, 0, dz));
    // A segment without length has no direction to meet the circle along.
    if (len == 0) return &m_intersectionPoints;
    const std::int64_t ux = normalComponent(dx, len), uz = normalComponent(dz, len);
    const std::int64_t wx = rx(p0) - rx(centre), wz = rz(p0) - rz(centre);
    // Ends and centre may lie a whole int range apart: the squares of these
    // distances need 128 bits.
    const __int128 a = isqrt(squared(wx, 0, wz));
    const __int128 b = (wx * ux + wz * uz + 2048) >> 12;
    const __int128 r = radius.raw();
    const __int128 c = ((a * a) >> 12) - ((r * r) >> 12);
    const __int128 disc = ((b * b) >> 12) - c;
    std::int64_t roots[2];
    if (disc < 0) return &m_intersectionPoints;
    if (disc == 0) {
        count = 1;
        roots[0] = static_cast<std::int64_t>(-b);
    } else {
        count = 2;
        const __int128 s = isqrt128(static_cast<unsigned __int128>(disc) * 4096);
        roots[0] = static_cast<std::int64_t>(-b - s);
        roots[1] = static_cast<std::int64_t>(-b + s);
    }
    for (int i = 0; i < count; ++i)
        if (asLine || (roots[i] >= 0 && roots[i] <= len))
            m_intersectionPoints.push_back(
                vec(rx(p0) + mulRound(ux, roots[i]), ry(p0), rz(p0) + mulRound(uz, roots[i])));
    return &m_intersectionPoints;
}

void NavMesh::massagePath(NavPath* path, X<int, 12u> clearance)
{
    if (!path || path->size() < 2) return;
    const Vec first = path->front();
    const Vec second = *std::next(path->begin());
    for (const NavMeshCollisionCircle* circle : m_circles) {
        std::uint8_t count = 0;
        const std::vector<Vec> points =
            *intersectSegmentCircle(count, first, second, circle->position, circle->radius, true);
        Vec added;
        if (count == 1 && points.size() == 1) {
            added = points[0] + scaled(normalised(points[0] - circle->position), clearance.raw());
        } else if (count == 2 && points.size() == 2) {
            const Vec m = vec((rx(points[0]) + rx(points[1])) >> 1, (ry(points[0]) + ry(points[1])) >> 1,
                              (rz(points[0]) + rz(points[1])) >> 1);
            const std::int64_t dist = distance(m, circle->position);
            added = m + scaled(normalised(m - circle->position), circle->radius.raw() + clearance.raw() - dist);
        } else {
            continue;
        }
        path->insert(std::next(path->begin()), added);
        return;
    }
}

void NavMesh::checkCollisions()
{
    for (auto a = m_circles.begin(); a != m_circles.end(); ++a) {
        NavMeshCollisionCircle* A = *a;
        for (auto b = std::next(a); b != m_circles.end(); ++b) {
            NavMeshCollisionCircle* B = *b;
            if (B->owner == A->owner) continue;
            const Vec d = A->position - B->position;
            if (rx(d) == 0 && ry(d) == 0 && rz(d) == 0) continue;
            const std::int64_t dist = length(d);
            const std::int64_t sum = std::int64_t(A->radius.raw()) + B->radius.raw();
            if (dist >= sum) continue;
            const Vec n = vec(normalComponent(rx(d), static_cast<std::uint32_t>(dist)),
                              normalComponent(ry(d), static_cast<std::uint32_t>(dist)),
                              normalComponent(rz(d), static_cast<std::uint32_t>(dist)));
            const X<int, 12u> half = X<int, 12u>::fromRaw(static_cast<int>((sum - dist) >> 1));
            A->owner->onCollision(n, half, B->owner->getCollisionType());
            B->owner->onCollision(-n, half, A->owner->getCollisionType());
        }

        const std::set<NavMeshEdge*>* walls = m_quadTree->query(collisionCircleToAABB(A));
        if (walls->empty()) continue;
        if (A->velocity > A->radius.raw()) {
            const Vec end = vec(rx(A->position) + mulRound(rx(A->direction), A->velocity),
                                ry(A->position) + mulRound(ry(A->direction), A->velocity),
                                rz(A->position) + mulRound(rz(A->direction), A->velocity));
            std::int64_t best = 0x7FFFFFFF;
            bool hit = false;
            Vec normal;
            for (const NavMeshEdge* e : *walls) {
                const Vec& e0 = vertexOf(e->firstVertex);
                const Vec& e1 = vertexOf(e->secondVertex);
                const Vec x = intersectSegments(A->position, end, e0, e1);
                if (x == NO_INTERSECTION) continue;
                hit = true;
                const std::int64_t g = std::int64_t(distance(x, A->position)) - A->radius.raw();
                if (g < best) {
                    best = g;
                    normal = perpXZ(e1 - e0);
                }
            }
            if (hit) A->owner->onCollision(normalised(normal), X<int, 12u>::fromRaw(static_cast<int>(best)), 0);
        } else {
            std::int64_t px = 0, py = 0, pz = 0;
            bool pushed = false;
            for (const NavMeshEdge* e : *walls) {
                const Vec& e0 = vertexOf(e->firstVertex);
                const Vec& e1 = vertexOf(e->secondVertex);
                const Vec u = normalisedXZ(e1 - e0);
                const Vec inner = vec(rz(u), 0, -rx(u));
                const Vec wu = normalisedXZ(A->position - e0);
                if (((rx(wu) * rz(u) + rz(wu) * -rx(u) + 2048) >> 12) <= 0) continue;
                std::uint8_t count = 0;
                const std::vector<Vec>& points = *intersectSegmentCircle(count, e0, e1, A->position, A->radius, true);
                if (points.size() != 2) continue;
                const Vec m = vec((rx(points[0]) + rx(points[1])) >> 1, (ry(points[0]) + ry(points[1])) >> 1,
                                  (rz(points[0]) + rz(points[1])) >> 1);
                const std::int64_t depth = A->radius.raw() - std::int64_t(distance(A->position, m));
                px += mulRound(rx(inner), depth);
                py += mulRound(ry(inner), depth);
                pz += mulRound(rz(inner), depth);
                pushed = true;
            }
            if (pushed) {
                const Vec push = vec(px, py, pz);
                A->owner->onCollision(normalised(push), X<int, 12u>::fromRaw(static_cast<int>(length(push))), 0);
            }
        }
    }
}

void NavMesh::checkAvoidance()
{
    for (NavMeshCollisionCircle* A : m_circles)
        for (NavMeshCollisionCircle* B : m_circles) {
            if (B == A || B->owner == A->owner) continue;
            const Vec ahead = vec(rx(A->position) + mulRound(rx(A->direction), 16384),
                                  ry(A->position) + mulRound(ry(A->direction), 16384),
                                  rz(A->position) + mulRound(rz(A->direction), 16384));
            std::uint8_t count = 0;
            const std::vector<Vec> points =
                *intersectSegmentCircle(count, A->position, ahead, B->position, B->radius, false);
            // The side to steer to: perpendicular to the travel, in the XZ plane.
            const Vec travel = ahead - A->position;
            const Vec side = normalisedXZ(vec(-rz(travel), 0, rx(travel)));
            if (count == 1 && points.size() == 1) {
                const Vec q = points[0] + scaled(side, A->radius.raw());
                A->owner->onAvoidance(normalised(q - A->position));
            } else if (count == 2 && points.size() == 2) {
                const Vec m = vec(((rx(points[0]) + rx(points[1])) * 2048 + 2048) >> 12,
                                  ((ry(points[0]) + ry(points[1])) * 2048 + 2048) >> 12,
                                  ((rz(points[0]) + rz(points[1])) * 2048 + 2048) >> 12);
                const Vec d = m - A->position;
                const std::int64_t k = std::int64_t(A->radius.raw()) + B->radius.raw() - length(d);
                A->owner->onAvoidance(normalised(d + scaled(side, k)));
            }
        }
}

} // namespace dslib
