/*
 * Keeps a trail of two-edged samples in a ring buffer, oldest first, and draws it as a ladder of
 * lines. Each update asks the sample source for a new edge pair, stores it relative to the
 * object's position, and then ages, moves, clamps and expires what the ring holds. Insertion fills
 * long gaps with points on a cubic curve whose tangents are at first predicted, because the
 * following sample is not known yet. With FLAG_REFINE the newest gap is rebuilt with final
 * tangents when the next sample arrives. Ring, difference tables and last subdivision count must
 * therefore stay in step.
 */
#include "dslib/scene/Ribbon.h"

#include "dslib/core/Vector.h"
#include "dslib/render/ImmediateDraw.h"
#include "port/Display.h"

#include <algorithm>

namespace dslib {
namespace ribbon {

namespace {

using Fx = Ribbon::Fx;
using Vec = Ribbon::Vec;
// Truncated and rounded 20.12 products (the fixed-point type's own rules).
Fx mulT(Fx a, Fx b)
{
    return a * b;
}
Fx mulR(Fx a, Fx b)
{
    return Fx::fromRaw(Fx::mulRawRounded(a.raw(), b.raw()));
}
Vec mulR(const Vec& v, Fx k)
{
    return Vec(mulR(v.x, k), mulR(v.y, k), mulR(v.z, k));
}

// (a << 12) / b, signed and truncated; callers keep b away from 0.
Fx quotient(Fx a, Fx b)
{
    return a / b;
}

// The root of the summed raw squares is already a raw length, so no rescaling is needed: raw 12288
// and 16384 (3 and 4) give 20480 (5). One square can reach 2^62, so three of them would overflow a
// signed 64-bit sum.
Fx lengthOf(const Vec& v)
{
    unsigned __int128 sum = 0;
    for (std::int64_t c : {std::int64_t(v.x.raw()), std::int64_t(v.y.raw()), std::int64_t(v.z.raw())})
        sum += static_cast<unsigned __int128>(c * c);
    const std::uint64_t clamped = sum > ~std::uint64_t(0) ? ~std::uint64_t(0) : static_cast<std::uint64_t>(sum);
    return Fx::fromRaw(static_cast<std::int32_t>(fixedmath::isqrt64(clamped)));
}

Ribbon::RibbonSample zeroSample()
{
    return Ribbon::RibbonSample{};
}

} // namespace

// m_ring takes its size from m_maxSegments, so that member has to be initialised before it.
Ribbon::Ribbon(SampleSource source, ColourSource colour)
    : m_source(source), m_colourSource(colour), m_ring(m_maxSegments, zeroSample())
{
    // getSubdivisions caps its result at MAX_SUBDIVISIONS, so refilling this buffer in
    // insertSample needs no reallocation.
    m_rebuild.reserve(MAX_SUBDIVISIONS);
}

// ---- ring ----

void Ribbon::pushBack(const RibbonSample& sample)
{
    // A full ring gives up its oldest sample. With 4 slots and both indices at 1, popFront moves
    // m_read to 2, the sample lands in slot 1 and m_write follows to 2.
    if (m_count == m_ring.size()) popFront();
    m_ring[m_write] = sample;
    m_write = (m_write + 1) % m_ring.size();
    ++m_count;
}

void Ribbon::popFront()
{
    if (m_count == 0) return;
    --m_count;
    m_read = (m_read + 1) % m_ring.size();
}

void Ribbon::popBack()
{
    if (m_count == 0) return;
    --m_count;
    // m_write names the next free slot, so stepping it back frees the newest one; from 0 it wraps
    // to the last slot.
    m_write = m_write == 0 ? static_cast<unsigned>(m_ring.size()) - 1 : m_write - 1;
}

Ribbon::RibbonSample& Ribbon::front()
{
    return m_ring[m_read];
}

// Precondition for this and front(): the ring is not empty. Otherwise they return a leftover slot,
// so callers test m_count first.
Ribbon::RibbonSample& Ribbon::back()
{
    return m_ring[m_write == 0 ? m_ring.size() - 1 : m_write - 1];
}

const Ribbon::RibbonSample& Ribbon::at(unsigned index) const
{
    return m_ring[(m_read + index) % m_ring.size()];
}

// Copies in age order through at(), which still needs the old ring, m_read and m_count, so these
// change only afterwards. Shrinking keeps the oldest samples: 5 samples put into 3 slots keep
// indices 0 to 2.
void Ribbon::liveResize(unsigned capacity)
{
    std::vector<RibbonSample> ring(capacity, zeroSample());
    const unsigned kept = std::min(m_count, capacity);
    for (unsigned i = 0; i < kept; ++i)
        ring[i] = at(i);
    m_ring.swap(ring);
    m_read = 0;
    // A completely filled ring has its next write position back at slot 0.
    m_write = kept == capacity ? 0 : kept;
    m_count = kept;
}

void Ribbon::setMaxSegmentCount(unsigned count)
{
    // A ring without a slot could take no sample at all.
    if (count == 0) return;
    m_maxSegments = count;
    if (count != m_ring.size()) liveResize(count);
}

// ---- geometry ----

Vec Ribbon::getSampleCenter(const RibbonSample& s)
{
    auto mid = [](Fx a, Fx b) {
        // The sum is taken in 64 bits so that two large coordinates cannot overflow, and halves
        // round up: raw 3 and 4 give 4.
        return Fx::fromRaw(static_cast<std::int32_t>((static_cast<std::int64_t>(a.raw()) + b.raw() + 1) >> 1));
    };
    return Vec(mid(s.a.x, s.b.x), mid(s.a.y, s.b.y), mid(s.a.z, s.b.z));
}

Fx Ribbon::getDistance(const RibbonSample& a, const RibbonSample& b)
{
    return lengthOf(getSampleCenter(b) - getSampleCenter(a));
}

bool Ribbon::insideThreshold(const RibbonSample& a, const RibbonSample& b) const
{
    // The limit is inclusive, so a threshold of 0 still rejects a sample whose centre has not
    // moved.
    return m_insertionThreshold >= getDistance(a, b);
}

// Returns the number of points to put between the two samples, not the number of spans: distance 3
// with maximum length 1 gives 3 points and so 4 spans. A maximum of zero or less turns subdivision
// off and keeps the division away from 0.
unsigned Ribbon::getSubdivisions(const RibbonSample& a, const RibbonSample& b) const
{
    const Fx d = getDistance(a, b);
    if (m_maxSegmentLength >= d || m_maxSegmentLength.raw() <= 0) return 0;
    const std::int64_t parts = quotient(d, m_maxSegmentLength).toInt();
    return static_cast<unsigned>(std::min<std::int64_t>(parts, MAX_SUBDIVISIONS));
}

// Pulls each edge separately along its own line towards the reference. With a maximum of 2 and a
// distance of 8, k is 0.25 and the edge ends 2 away. Velocity is left alone.
void Ribbon::clampLength(RibbonSample& sample, const RibbonSample& reference) const
{
    for (auto side : {&RibbonSample::a, &RibbonSample::b}) {
        const Vec d = sample.*side - reference.*side;
        const Fx len = lengthOf(d);
        if (len > m_maxSegmentLength) {
            const Fx k = quotient(m_maxSegmentLength, len);
            sample.*side = reference.*side + mulR(d, k);
        }
    }
}

void Ribbon::applyPhysics(RibbonSample& sample, Fx gravity) const
{
    sample.velocity.y = sample.velocity.y - mulT(gravity, m_timeStep);
}

void Ribbon::applyVelocity(RibbonSample& sample) const
{
    // Both edges take the same step, which preserves the ribbon's width until the floor stops one
    // of them.
    const Vec step = mulR(sample.velocity, m_timeStep);
    sample.a += step;
    sample.b += step;
    if (!m_floorClamp) return;
    // Samples are relative to the object, so the floor height has to be converted to the same
    // frame before comparing.
    const Fx floor = m_floorHeight - getPosition().y;
    sample.a.y = std::max(sample.a.y, floor);
    sample.b.y = std::max(sample.b.y, floor);
}

// Extrapolates by differences. The table holds the last value and its first to third differences;
// the new ones are computed from the old and summed. Table 4, 3, 2, 0 with value 9 becomes 9, 5,
// 2, 0 and predicts 16. Each call advances the table, so call it once per table and inserted
// sample. Fewer than three stored samples limit the order used.
Vec Ribbon::predictNext(const Vec& value, Vec* table) const
{
    const unsigned k = std::min(m_count, 3u);
    Vec old[4];
    std::copy(table, table + 4, old);
    Vec result;
    for (int j = static_cast<int>(k); j >= 0; --j) {
        Vec entry = value;
        for (int i = 0; i < j; ++i)
            entry -= old[i];
        table[j] = entry;
        result += entry;
    }
    return result;
}

// Each tangent is a weighted sum of the steps into and out of the current sample. With tension,
// continuity and bias at 0 all four weights equal m_tangentScale: at 0.5, positions 0, 2, 6 give 1
// + 2 = 3. Tension 1 makes every tangent zero.
void Ribbon::setFinalTans(const RibbonSample& previous, RibbonSample& current, const RibbonSample& next) const
{
    const Fx one = Fx::fromRaw(fx::ONE);
    const Fx t1 = one - m_tension;
    const Fx k1 = mulT(m_tangentScale, mulT(mulT(t1, one + m_continuity), one + m_bias));
    const Fx k2 = mulT(m_tangentScale, mulT(mulT(t1, one - m_continuity), one - m_bias));
    const Fx k3 = mulT(m_tangentScale, mulT(mulT(t1, one - m_continuity), one + m_bias));
    const Fx k4 = mulT(m_tangentScale, mulT(mulT(t1, one + m_continuity), one - m_bias));
    const Vec la = current.a - previous.a, ra = next.a - current.a;
    const Vec lb = current.b - previous.b, rb = next.b - current.b;
    current.aEndTangent = mulR(la, k1) + mulR(ra, k2);
    current.aStartTangent = mulR(la, k3) + mulR(ra, k4);
    current.bEndTangent = mulR(lb, k1) + mulR(rb, k2);
    current.bStartTangent = mulR(lb, k3) + mulR(rb, k4);
}

void Ribbon::setPredictiveTans(const RibbonSample& previous, RibbonSample& current)
{
    // In this mode the tables track the four tangents, continuing from those of the previous
    // sample. Otherwise tables 0 and 2 track edge positions, and the predicted position serves as
    // the missing next sample.
    if (m_flags & FLAG_REFINE) {
        current.aEndTangent = predictNext(previous.aEndTangent, m_tables[0]);
        current.aStartTangent = predictNext(previous.aStartTangent, m_tables[1]);
        current.bEndTangent = predictNext(previous.bEndTangent, m_tables[2]);
        current.bStartTangent = predictNext(previous.bStartTangent, m_tables[3]);
        return;
    }
    RibbonSample predicted{};
    predicted.a = predictNext(current.a, m_tables[0]);
    predicted.b = predictNext(current.b, m_tables[2]);
    setFinalTans(previous, current, predicted);
}

// Cubic Hermite blend, leaving by the start tangents of one sample and arriving by the end
// tangents of the other. At u = 0.5 the weights are 0.5, 0.5, 0.125 and -0.125. Only the edges are
// filled in; callers set velocity and age.
Ribbon::RibbonSample Ribbon::interpolate(const RibbonSample& from, const RibbonSample& to, Fx u) const
{
    const Fx u2 = mulT(u, u);
    const Fx u3 = mulT(u, u2);
    auto times = [](int k, Fx v) {
        return Fx::fromRaw(static_cast<std::int32_t>(static_cast<std::int64_t>(k) * v.raw()));
    };
    const Fx h1 = times(2, u3) - times(3, u2) + Fx::fromRaw(fx::ONE);
    const Fx h2 = times(3, u2) - times(2, u3);
    const Fx h3 = u3 - times(2, u2) + u;
    const Fx h4 = u3 - u2;
    RibbonSample s{};
    s.a = mulR(from.a, h1) + mulR(to.a, h2) + mulR(from.aStartTangent, h3) + mulR(to.aEndTangent, h4);
    s.b = mulR(from.b, h1) + mulR(to.b, h2) + mulR(from.bStartTangent, h3) + mulR(to.bEndTangent, h4);
    return s;
}

void Ribbon::pushPredictedPoints(const RibbonSample& from, unsigned count, const RibbonSample& to)
{
    for (unsigned i = 1; i <= count; ++i) {
        // Dividing by count + 1 leaves out both end points: a count of 3 gives 0.25, 0.5 and 0.75.
        const Fx u = Fx::fromRaw(fx::div(fx::fromPixels64(i), fx::fromPixels64(count + 1)));
        RibbonSample s = interpolate(from, to, u);
        const Fx rest = Fx::fromRaw(fx::ONE) - u;
        s.velocity = Vec(Fx(), mulT(rest, -m_gravity), Fx());
        // Points nearer the older sample start older; halfway along, the age is half a time step.
        s.age = mulT(rest, m_timeStep);
        pushBack(s);
    }
}

void Ribbon::pushFinalPoints(const RibbonSample& from, unsigned count, const RibbonSample& to,
                             std::vector<RibbonSampleStorage>& storage)
{
    for (unsigned i = 1; i <= count && !storage.empty(); ++i) {
        const Fx u = Fx::fromRaw(fx::div(fx::fromPixels64(i), fx::fromPixels64(count + 1)));
        RibbonSample s = interpolate(from, to, u);
        // insertSample saved the points newest first, so taking them from the end returns them
        // oldest first, matching the rising u. Position is recomputed, while velocity and age
        // carry on.
        const RibbonSampleStorage kept = storage.back();
        storage.pop_back();
        s.velocity = Vec(kept.vx, kept.vy, kept.vz);
        s.age = kept.age;
        pushBack(s);
    }
}

void Ribbon::insertSample(const RibbonSample& sample)
{
    // The first two samples go in as they are, with no tangents or points between them.
    if (m_count <= 1) {
        pushBack(sample);
        return;
    }
    // These are copies because the pushes below reuse the slots that the pops release.
    RibbonSample last = back();
    popBack();
    RibbonSample next = sample;
    if (m_flags & FLAG_REFINE) {
        m_rebuild.clear();
        // Expiry or a full ring may have removed some of these points already, so the stored count
        // bounds the number taken back.
        const unsigned interpolated = std::min(m_count, m_lastSubdivisions);
        for (unsigned i = 0; i < interpolated; ++i) {
            const RibbonSample& s = back();
            m_rebuild.push_back(RibbonSampleStorage{s.velocity.x, s.velocity.y, s.velocity.z, s.age});
            popBack();
        }
        if (m_count > 0) {
            const RibbonSample previous = back();
            setFinalTans(previous, last, next);
            pushFinalPoints(previous, static_cast<unsigned>(m_rebuild.size()), last, m_rebuild);
        }
    }
    // Must come before setPredictiveTans, because predictNext reads m_count.
    pushBack(last);
    setPredictiveTans(last, next);
    m_lastSubdivisions = getSubdivisions(last, next);
    pushPredictedPoints(last, m_lastSubdivisions, next);
    pushBack(next);
}

void Ribbon::reCenterRibbon(const basic_sVector<int>& centre)
{
    // Taken before the position changes, so the trail stays where it is in the world: moving the
    // object from 10 to 14 turns a sample at 3 into -1, still at 13.
    const Vec shift = Vec(centre) - Vec(getPosition());
    for (RibbonSample& s : m_ring) {
        s.a -= shift;
        s.b -= shift;
    }
    Object::setPosition(centre);
}

void Ribbon::setTexture(const ResourceRef<SpriteResourceData, 0>& texture, unsigned value1, unsigned value2)
{
    m_texture = texture;
    m_textureValues[0] = value1;
    m_textureValues[1] = value2;
    setupTexture();
}

void Ribbon::setTextureMapped(const ResourceRef<SpriteResourceData, 0>& texture, TexCoordSource coords,
                              TexMappingNotification notification, unsigned value1, unsigned value2)
{
    // The mapping settings are stored first because setTexture ends by running setupTexture.
    m_flags |= FLAG_TEXTURE_MAPPED;
    m_texCoordSource = coords;
    m_texMappingNotification = notification;
    setTexture(texture, value1, value2);
}

// ---- frame ----

void Ribbon::update()
{
    if (!m_source) {
        setActive(false);
        setVisible(false);
        return;
    }
    RibbonSample sample{};
    // When the source supplies nothing, no sample is added but the existing trail keeps moving and
    // ageing.
    if (m_source(sample.a, sample.b)) {
        const Vec at(getPosition());
        sample.a -= at;
        sample.b -= at;
        if (m_count == 0 || m_insertionThreshold.raw() < 0 || !insideThreshold(sample, back())) insertSample(sample);
    }
    for (unsigned i = 0; i < m_count; ++i) {
        RibbonSample& s = m_ring[(m_read + i) % m_ring.size()];
        s.age = s.age + m_timeStep;
        applyPhysics(s, m_gravity);
        // The newest sample gathers velocity but stays where the source put it; it starts to move
        // once a newer one follows.
        if (i + 1 < m_count) applyVelocity(s);
    }
    if ((m_flags & FLAG_CLAMP_LENGTH) && m_count >= 2) {
        // Runs from the second newest to the oldest, so each sample is clamped against a neighbour
        // already in its final place. With 4 samples i takes 2, 1, 0.
        for (unsigned i = m_count - 1; i-- > 0;)
            clampLength(m_ring[(m_read + i) % m_ring.size()], m_ring[(m_read + i + 1) % m_ring.size()]);
    }
    // A lifetime of 0 means no expiry by age; samples then leave only when the ring needs room.
    if (m_lifetime.raw() != 0)
        while (m_count > 0 && front().age > m_lifetime)
            popFront();
}

void Ribbon::render()
{
    // The trail lives in 3D units with y up; the view puts the units' origin
    // at the screen's bottom-left corner.
    const Vec origin(getAbsPosition());
    auto pixel = [&origin](const Vec& p, int& x, int& y) {
        // 64-bit sums leave room for the multiplication by the pixel scale. Depth is not used.
        const std::int64_t ux = static_cast<std::int64_t>(origin.x.raw()) + p.x.raw();
        const std::int64_t uy = static_cast<std::int64_t>(origin.y.raw()) + p.y.raw();
        x = static_cast<int>(fx::toPixels64(ux * RENDER_PIXELS_PER_UNIT));
        y = LCD_HEIGHT - static_cast<int>(fx::toPixels64(uy * RENDER_PIXELS_PER_UNIT));
    };
    for (unsigned i = 0; i < m_count; ++i) {
        // Index 0 is the oldest sample, and the lines leading to the next sample use the older
        // one's colour.
        const unsigned short colour = m_colourSource ? m_colourSource(i, m_count) : getColor();
        const RibbonSample& s = at(i);
        int ax, ay, bx, by;
        pixel(s.a, ax, ay);
        pixel(s.b, bx, by);
        drawLine(ax, ay, bx, by, 0, colour, 31, 1);
        // The newest sample has only its cross line, so 3 samples draw 3 cross lines and 4 edge
        // lines.
        if (i + 1 == m_count) continue;
        const RibbonSample& n = at(i + 1);
        int nax, nay, nbx, nby;
        pixel(n.a, nax, nay);
        pixel(n.b, nbx, nby);
        drawLine(ax, ay, nax, nay, 0, colour, 31, 1);
        drawLine(bx, by, nbx, nby, 0, colour, 31, 1);
    }
}

} // namespace ribbon
} // namespace dslib
