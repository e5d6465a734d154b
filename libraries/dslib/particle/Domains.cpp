/*
 * Implements the geometry behind particle domains: membership tests, nearest points, random
 * points, sizes and debug drawing, in fixed point where 4096 is 1.0. The three box domains build a
 * BoxShape for each query, and both disc domains pass their centre to a Disc::Shape, so a fixed
 * and a bound version share their arithmetic. The size a domain reports is also its weight when a
 * Union picks a member to generate from. The order and number of random() calls shape the sequence
 * that later calls see, so keep draws in place even where their result is unused.
 */
#include "dslib/particle/Domains.h"

#include "dslib/core/Object.h"
#include "dslib/core/SinCosTable.h"
#include "dslib/particle/ParticleMath.h"
#include "dslib/particle/Random.h"
#include "dslib/render/ImmediateDraw.h"

#include <algorithm>
#include <cstdlib>

namespace dslib::particle {

namespace {

constexpr std::uint16_t kDebugGreen = 0x3E0;

std::int32_t raw(const Vec3& v, int axis)
{
    return axis == 0 ? v.x.raw() : axis == 1 ? v.y.raw() : v.z.raw();
}

// Box arithmetic shared by the box, the bound box and the bound object:
// everything follows from a centre and half extents.
struct BoxShape {
    std::int64_t c[3];
    std::int64_t h[3];

    BoxShape(const Vec3& center, const Vec3& half)
    {
        for (int i = 0; i < 3; ++i) {
            c[i] = raw(center, i);
            h[i] = raw(half, i);
        }
    }
    explicit BoxShape(const Box3& box)
    {
        for (int i = 0; i < 3; ++i) {
            const std::int64_t lo = raw(box.min, i), hi = raw(box.max, i);
            // The sum is taken in 64 bits because two large corners can exceed 32. Both shifts
            // round down, so an odd width loses one raw unit at the upper side: corners 0 and 5
            // give centre 2 and half extent 2, which covers 0 to 4.
            c[i] = std::int32_t((lo + hi) >> 1);
            h[i] = std::int32_t((hi - lo) >> 1);
        }
    }

    bool contains(const Vec3& p) const
    {
        for (int i = 0; i < 3; ++i) {
            const std::int64_t d = raw(p, i) - c[i];
            // Faces count as inside. A negative half extent, from an inverted box, contains
            // nothing.
            if ((d < 0 ? -d : d) > h[i]) return false;
        }
        return true;
    }

    Vec3 pointNearest(const Vec3& p) const
    {
        std::int32_t out[3];
        for (int i = 0; i < 3; ++i) {
            // An inverted box has a negative half extent; keep the bounds ordered.
            const std::int64_t lo = std::min(-h[i], h[i]), hi = std::max(-h[i], h[i]);
            out[i] = std::int32_t(c[i] + std::clamp(raw(p, i) - c[i], lo, hi));
        }
        return particlemath::vec(out[0], out[1], out[2]);
    }

    // Draws x, y and z in that order, also for an axis with no extent. The modulus 4097 gives
    // fractions from 0 to 4096, so both faces can come up. With centre 10000, half extent 4096 and
    // fraction 1024, the result is 10000 - 4096 + 2048 = 7952.
    Vec3 generate() const
    {
        std::int64_t f[3];
        for (int i = 0; i < 3; ++i)
            f[i] = random() % 4097u;
        std::int32_t out[3];
        for (int i = 0; i < 3; ++i)
            out[i] = std::int32_t(c[i] - h[i] + fx::roundProduct64(f[i] * 2 * h[i]));
        return particlemath::vec(out[0], out[1], out[2]);
    }

    // Multiplies the half extents, not the full widths, and leaves out flat axes so that a flat
    // box still has a size. Half extents 8192, 4096 and 0 give 8192; a box with no extent at all
    // gives 0.
    int size() const
    {
        std::int32_t s = fx::ONE;
        bool any = false;
        for (int i = 2; i >= 0; --i)
            if (h[i] != 0) {
                s = fx::mulRounded(s, h[i]);
                any = true;
            }
        return any ? s : 0;
    }

    int halfExtentDimensions() const { return (h[0] != 0) + (h[1] != 0) + (h[2] != 0); }
};

// Compares the corners themselves rather than half extents. A width of one raw unit counts as an
// axis here, while its half extent rounds to 0 and BoxShape::halfExtentDimensions leaves it out.
int spannedAxes(const Box3& box)
{
    return (box.min.x != box.max.x) + (box.min.y != box.max.y) + (box.min.z != box.max.z);
}

void drawBoundBox(const Box3& box)
{
    const BoxShape s(box);
    const std::int64_t w = std::int64_t(box.max.x.raw()) - box.min.x.raw();
    const std::int64_t h = std::int64_t(box.max.y.raw()) - box.min.y.raw();
    // The shift by 13 drops the 12 fraction bits and halves, which turns the centre into the
    // quad's first corner: a width of 40960 is 10 pixels and moves it by 5.
    drawSolidQuad(int(fx::toPixels64(s.c[0]) - (w >> 13)), int(fx::toPixels64(s.c[1]) - (h >> 13)),
                  int(fx::toPixels64(w)), int(fx::toPixels64(h)), int(s.c[2]), kDebugGreen, 0, -1);
}

// Only x and y of the point are used; a fixed -ONE is passed instead of its z.
void drawPointAt(const Vec3& p)
{
    drawPoint(p.x.toInt(), p.y.toInt(), -fx::ONE, kDebugGreen, 31, 1);
}

void drawSegment(const Vec3& a, const Vec3& b)
{
    drawLine(a.x.toInt(), a.y.toInt(), b.x.toInt(), b.y.toInt(), -fx::ONE, kDebugGreen, 31, 16);
}

} // namespace

// --- points ---

Ref<Domain> Point::Zero()
{
    return Ref<Domain>(new Point(0, 0, 0));
}
Ref<Domain> Point::False()
{
    return Ref<Domain>(new Point(0, 0, 0));
}
Ref<Domain> Point::One()
{
    return Ref<Domain>(new Point(fx::ONE, 0, 0));
}
Ref<Domain> Point::True()
{
    return Ref<Domain>(new Point(fx::ONE, 0, 0));
}

void Point::draw() const
{
    drawPointAt(m_point);
}
void BoundPoint::draw() const
{
    drawPointAt(m_point);
}

// --- segment ---

LineSegment::LineSegment(int a, int b)
{
    set(particlemath::vec(a, 0, 0), particlemath::vec(b, 0, 0));
}
LineSegment::LineSegment(int x0, int y0, int x1, int y1)
{
    set(particlemath::vec(x0, y0, 0), particlemath::vec(x1, y1, 0));
}
LineSegment::LineSegment(int x0, int y0, int z0, int x1, int y1, int z1)
{
    set(particlemath::vec(x0, y0, z0), particlemath::vec(x1, y1, z1));
}
LineSegment::LineSegment(const Vec3& from, const Vec3& to)
{
    set(from, to);
}

void LineSegment::setPosition(int x0, int y0, int x1, int y1)
{
    set(particlemath::vec(x0, y0, 0), particlemath::vec(x1, y1, 0));
}
void LineSegment::setPosition(basic_sVector<int> from, basic_sVector<int> to)
{
    set(particlemath::vec(from.x.raw(), from.y.raw(), 0), particlemath::vec(to.x.raw(), to.y.raw(), 0));
}
void LineSegment::setPosition(int x0, int y0, int z0, int x1, int y1, int z1)
{
    set(particlemath::vec(x0, y0, z0), particlemath::vec(x1, y1, z1));
}

// The constructors and setPosition all end here, which keeps start, length and direction
// consistent. From (0, 0, 0) to (8192, 0, 0) the length is 8192 and the direction (4096, 0, 0).
void LineSegment::set(const Vec3& from, const Vec3& to)
{
    const Vec3 d = particlemath::sub(to, from);
    m_start = from;
    m_length = particlemath::length(d);
    m_direction = particlemath::normalise(d);
}

// Tests against the ray from the start: the projection on the direction equals the distance only
// for a point straight ahead, and 4 raw units absorb rounding. A point 100 behind the start
// projects to -100, differs by 200 and fails. With a zero direction, only points within 4 units of
// the start pass.
bool LineSegment::contains(const Vec3& p) const
{
    const Vec3 d = particlemath::sub(p, m_start);
    const std::int64_t t = particlemath::rdot(d, m_direction);
    const std::int64_t dist = particlemath::length(d);
    const std::int64_t diff = t - dist;
    return (diff < 0 ? -diff : diff) <= 4;
}

Vec3 LineSegment::pointNearest(const Vec3& p) const
{
    std::int32_t t = particlemath::rdot(particlemath::sub(p, m_start), m_direction);
    if (t < 0) return m_start;
    // Past the far end the projection is cut to the length: 10000 on a segment of 8192 becomes
    // 8192, the end point.
    t = std::min(t, m_length);
    return particlemath::add(m_start, particlemath::rscale(m_direction, t));
}

Vec3 LineSegment::generate() const
{
    std::uint32_t r = random();
    // Guards the modulo against a zero length. The draw has been made by then, and its unreduced
    // value is harmless because the direction is zero too. With length 4096, a draw of 5000
    // becomes 904.
    if (m_length != 0) r %= std::uint32_t(m_length);
    return particlemath::add(m_start, particlemath::rscale(m_direction, std::int32_t(r)));
}

void LineSegment::draw() const
{
    drawSegment(m_start, particlemath::add(m_start, particlemath::rscale(m_direction, m_length)));
}

// --- boxes ---

AABox::AABox(const Box3& box)
{
    // The corners are read once here, so later changes to the box have no effect, unlike in
    // BoundAABox.
    const BoxShape s(box);
    m_center = particlemath::vec(std::int32_t(s.c[0]), std::int32_t(s.c[1]), std::int32_t(s.c[2]));
    m_halfExtents = particlemath::vec(std::int32_t(s.h[0]), std::int32_t(s.h[1]), std::int32_t(s.h[2]));
}

bool AABox::contains(const Vec3& p) const
{
    return BoxShape(m_center, m_halfExtents).contains(p);
}
Vec3 AABox::pointNearest(const Vec3& p) const
{
    return BoxShape(m_center, m_halfExtents).pointNearest(p);
}
Vec3 AABox::generate() const
{
    return BoxShape(m_center, m_halfExtents).generate();
}
int AABox::size() const
{
    return BoxShape(m_center, m_halfExtents).size();
}
int AABox::dimensions() const
{
    return BoxShape(m_center, m_halfExtents).halfExtentDimensions();
}

void AABox::draw() const
{
    const int hx = m_halfExtents.x.raw(), hy = m_halfExtents.y.raw();
    // The shift by 11 doubles the half extent and drops the fraction: 20480 is 5 pixels, so the
    // quad is 10 wide.
    drawSolidQuad(m_center.x.toInt() - fx::toPixels(hx), m_center.y.toInt() - fx::toPixels(hy), hx >> 11, hy >> 11,
                  m_center.z.raw(), kDebugGreen, 0, -1);
}

bool BoundAABox::contains(const Vec3& p) const
{
    return BoxShape(m_box).contains(p);
}
Vec3 BoundAABox::pointNearest(const Vec3& p) const
{
    return BoxShape(m_box).pointNearest(p);
}
Vec3 BoundAABox::generate() const
{
    return BoxShape(m_box).generate();
}
int BoundAABox::size() const
{
    return BoxShape(m_box).size();
}
int BoundAABox::dimensions() const
{
    return spannedAxes(m_box);
}
void BoundAABox::draw() const
{
    drawBoundBox(m_box);
}

// Asks the object for its box again at each call, so the queries follow it as it moves.
Box3 BoundObject::box() const
{
    const basic_sBox<int> b = m_object.getAbsBoundingBox();
    return Box3(Vec3(b.min), Vec3(b.max));
}

bool BoundObject::contains(const Vec3& p) const
{
    return BoxShape(box()).contains(p);
}
Vec3 BoundObject::pointNearest(const Vec3& p) const
{
    return BoxShape(box()).pointNearest(p);
}
Vec3 BoundObject::generate() const
{
    return BoxShape(box()).generate();
}
int BoundObject::size() const
{
    return BoxShape(box()).size();
}
int BoundObject::dimensions() const
{
    return spannedAxes(box());
}
void BoundObject::draw() const
{
    drawBoundBox(box());
}

// --- discs ---

Disc::Shape::Shape(const Vec3& n, int outerRadius, int innerRadius)
    : normal(particlemath::normalise(n)), outer(0), outerSquared(0), inner(0), innerSquared(0)
{
    setOuter(outerRadius);
    setInner(innerRadius);
    // A reference axis not along the normal, less its part along the normal, spans the plane.
    const bool alongX = std::abs(normal.x.raw()) > 4091;
    // Close to the x axis, removing the normal's part from x would leave almost nothing to
    // normalise, so y serves as reference instead.
    const Vec3 reference = alongX ? particlemath::vec(0, fx::ONE, 0) : particlemath::vec(fx::ONE, 0, 0);
    // The reference is a unit axis, so its dot product with the normal is just one component of
    // the normal.
    const std::int32_t k = fx::mulRounded(alongX ? normal.y.raw() : normal.x.raw(), fx::ONE);
    u = particlemath::normalise(particlemath::sub(reference, particlemath::rscale(normal, k)));
    const std::int64_t nx = normal.x.raw(), ny = normal.y.raw(), nz = normal.z.raw();
    const std::int64_t ux = u.x.raw(), uy = u.y.raw(), uz = u.z.raw();
    // The cross product of normal and u. For normal (0, 0, 4096), u is (4096, 0, 0) and v is (0,
    // 4096, 0).
    v = particlemath::vec(fx::roundProduct(ny * uz - nz * uy), fx::roundProduct(nz * ux - nx * uz),
                          fx::roundProduct(nx * uy - ny * ux));
}

// Radius and square must change together: contains and pointNearest read the radius, while
// generate, size and dimensions read the square. A radius of 8192 (2.0) has the square 16384
// (4.0).
void Disc::Shape::setOuter(int r)
{
    outer = r;
    outerSquared = fx::mulRounded(r, r);
}

void Disc::Shape::setInner(int r)
{
    inner = r;
    innerSquared = fx::mulRounded(r, r);
}

bool Disc::Shape::contains(const Vec3& center, const Vec3& p) const
{
    const Vec3 d = particlemath::sub(p, center);
    const std::int64_t off = particlemath::rdot(d, normal);
    // The point may lie up to 4 raw units off the plane, which allows for rounding.
    if ((off < 0 ? -off : off) > 4) return false;
    const std::int32_t dist = particlemath::length(d);
    return dist >= inner && dist <= outer;
}

Vec3 Disc::Shape::pointNearest(const Vec3& center, const Vec3& p) const
{
    const Vec3 d = particlemath::sub(p, center);
    const std::int64_t dist = particlemath::length(d);
    std::int64_t radius;
    if (dist > outer)
        radius = outer;
    else if (dist < inner)
        radius = inner;
    else
        return p;
    if (dist == 0) // the exact centre of a ring has no ray of its own: take u's
        return particlemath::add(center, particlemath::rscale(u, std::int32_t(radius)));
    // The factor radius / dist in units of 4096, rounded down: radius 4096 at distance 16384 gives
    // 1024, a quarter.
    const std::int32_t ratio = std::int32_t(((radius << 32) / dist) >> 20);
    return particlemath::add(center, particlemath::rscale(d, ratio));
}

Vec3 Disc::Shape::generate(const Vec3& center) const
{
    const std::uint32_t angle = (random() >> 4) & 0xFFF;
    const std::int32_t s = SinCosTable16[2 * angle], c = SinCosTable16[2 * angle + 1];
    // Drawing the squared radius evenly, not the radius, spreads points evenly over the area
    // instead of crowding them at the centre. The added 1 lets the outer rim come up. If the
    // unsigned range wraps to 0, the draw is used as it is, which avoids a modulo by zero.
    const std::uint32_t range = std::uint32_t(outerSquared) + 1u - std::uint32_t(innerSquared);
    const std::uint32_t r0 = random();
    const std::uint32_t w = range ? r0 % range : r0;
    const std::uint64_t q = std::uint64_t(std::uint32_t(w + std::uint32_t(innerSquared)));
    if (q == 0) return center;
    // Multiplying by ONE before the root keeps the result in raw units: 16384 (4.0) gives 8192
    // (2.0).
    const std::int64_t r = fixedmath::isqrt64(q * fx::ONE);
    const std::int32_t a = fx::mulRounded(r, c), b = fx::mulRounded(r, s);
    return particlemath::vec(
        std::int32_t(center.x.raw() + fx::mulRounded(a, u.x.raw()) + fx::mulRounded(b, v.x.raw())),
        std::int32_t(center.y.raw() + fx::mulRounded(a, u.y.raw()) + fx::mulRounded(b, v.y.raw())),
        std::int32_t(center.z.raw() + fx::mulRounded(a, u.z.raw()) + fx::mulRounded(b, v.z.raw())));
}

int Disc::Shape::size() const
{
    // x * pi with pi as the 32.32 constant 3 + 0x243F6A89 / 2^32, rounded.
    constexpr __int128 kPi = (__int128(3) << 32) + 0x243F6A89;
    auto areaOf = [](std::int32_t x) { return std::int32_t((__int128(x) * kPi + (__int128(1) << 31)) >> 32); };
    // Outer area less inner area. Radii 4096 and 0 give 12868, about pi; equal radii give exactly
    // 0.
    return areaOf(outerSquared) - areaOf(innerSquared);
}

Disc::Disc(const Vec3& center, const Vec3& normal, int outer, int inner)
    : m_center(center), m_shape(normal, outer, inner)
{}

void Disc::resizeOuterRadius(int r)
{
    m_shape.setOuter(r);
}
void Disc::resizeInnerRadius(int r)
{
    m_shape.setInner(r);
}
bool Disc::contains(const Vec3& p) const
{
    return m_shape.contains(m_center, p);
}
Vec3 Disc::pointNearest(const Vec3& p) const
{
    return m_shape.pointNearest(m_center, p);
}
Vec3 Disc::generate() const
{
    return m_shape.generate(m_center);
}
void Disc::draw() const
{
    drawPointAt(m_center);
}
int Disc::size() const
{
    return m_shape.size();
}
int Disc::dimensions() const
{
    return m_shape.dimensions();
}

void BoundDisc::draw() const
{
    drawPointAt(m_center);
}

// --- half space ---

HalfSpace::HalfSpace(const Vec3& point, const Vec3& normal)
    : m_point(point), m_normal(particlemath::normalise(normal)), m_offset(particlemath::rdot(point, m_normal))
{}

// Compares projections on the normal; m_offset is that of the plane's point. It is computed from
// the normalised m_normal, so m_normal must stay declared before it. With a zero normal both sides
// are 0 and every point is inside.
bool HalfSpace::contains(const Vec3& p) const
{
    return particlemath::rdot(p, m_normal) >= m_offset;
}

Vec3 HalfSpace::pointNearest(const Vec3& p) const
{
    // Negative outside, so subtracting the scaled normal moves the point forward onto the plane.
    // With normal (0, 4096, 0), offset 8192 and y 4096, s is -4096 and y becomes 8192.
    const std::int32_t s = particlemath::rdot(p, m_normal) - m_offset;
    return s >= 0 ? p : particlemath::sub(p, particlemath::rscale(m_normal, s));
}

void HalfSpace::draw() const
{
    drawSegment(m_point, particlemath::add(m_point, m_normal));
}

// --- union ---

bool Union::contains(const Vec3& p) const
{
    for (const Ref<Domain>& m : m_members)
        if (m && m->contains(p)) return true;
    return false;
}

// Without members, or with null ones only, p itself comes back. On equal distances the earlier
// member wins.
Vec3 Union::pointNearest(const Vec3& p) const
{
    Vec3 best = p;
    std::uint64_t bestDistance = 0;
    bool found = false;
    for (const Ref<Domain>& m : m_members) {
        if (!m) continue;
        const Vec3 q = m->pointNearest(p);
        const std::uint64_t d = fixedmath::isqrt64(particlemath::squaredLength(particlemath::sub(q, p)));
        if (!found || d < bestDistance) {
            best = q;
            bestDistance = d;
            found = true;
        }
    }
    return best;
}

Vec3 Union::generate() const
{
    auto weightOf = [](const Ref<Domain>& m) -> std::int64_t {
        if (!m) return 0;
        const int s = m->size();
        // Points and circles report size 0 and could otherwise never be picked.
        return s == 0 ? fx::ONE : s;
    };
    std::int64_t total = 0;
    for (const Ref<Domain>& m : m_members)
        total += weightOf(m);
    const std::uint32_t r0 = random();
    // The added 1 puts r in 1 to total, so each member gets exactly its weight. With weights 4096
    // and 8192, r up to 4096 picks the first, and 4097 leaves 1 and picks the second. The chosen
    // member then makes its own draws.
    std::int64_t r = (total > 0 ? std::int64_t(r0 % std::uint64_t(total)) : std::int64_t(r0)) + 1;
    for (const Ref<Domain>& m : m_members) {
        r -= weightOf(m);
        if (r <= 0 && m) return m->generate();
    }
    // Reached when there is no member to pick; one random value has still been consumed.
    return Vec3();
}

// Adds the reported sizes, so a member of size 0 adds nothing here although generate gives it a
// weight.
int Union::size() const
{
    std::int64_t sum = 0;
    for (const Ref<Domain>& m : m_members)
        if (m) sum += m->size();
    return int(sum);
}

int Union::dimensions() const
{
    int most = 0;
    for (const Ref<Domain>& m : m_members)
        if (m) most = std::max(most, m->dimensions());
    return most;
}

} // namespace dslib::particle
