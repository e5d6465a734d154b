/*
 * Simulates a rope or cloth in 20.12 fixed point and draws its constraints as lines. A builder
 * (createLine, createRibbon or loadModel) fills the points and constraints; update then moves the
 * points and pulls them back towards their rest lengths, and render draws one line per constraint.
 * Constraints name points by index, so existing points must keep their places. A point's speed is
 * not stored: it is the gap between its current and previous position.
 */
#include "dslib/threed/ClothSim.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/ImmediateDraw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace dslib {

const basic_sVector<int> ClothSim::ms_defaultPosVector;

namespace {

using Fx = X<int, 12u>;

// Wrapping 32-bit arithmetic, as the device's registers do it.
int wrap(std::int64_t v)
{
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Integer square root of the 64-bit sum of squared differences (20.12 length).
Fx distance(const basic_uVector<int>& a, const basic_uVector<int>& b)
{
    // Raw values are widened before subtracting, so a difference can reach 2^32 - 1 and its square
    // nearly 2^64; three of those overflow 64 bits, hence the 128-bit sum.
    unsigned __int128 sum = 0;
    for (std::int64_t d : {std::int64_t(b.x.raw()) - a.x.raw(), std::int64_t(b.y.raw()) - a.y.raw(),
                           std::int64_t(b.z.raw()) - a.z.raw()})
        sum += static_cast<unsigned __int128>(static_cast<__int128>(d) * d);
    const std::uint64_t clamped = sum > std::numeric_limits<std::uint64_t>::max()
                                      ? std::numeric_limits<std::uint64_t>::max()
                                      : static_cast<std::uint64_t>(sum);
    // The root of the summed raw squares is already in 20.12, so no shift follows: differences of
    // 3.0 and 4.0 are 12288 and 16384 raw and give 20480, which is 5.0.
    return Fx::fromRaw(static_cast<int>(fixedmath::isqrt64(clamped)));
}

// A number as the model text stores it, in 20.12, rounded half away from zero
// and kept inside the 32-bit range.
int toFixed(double v)
{
    double scaled = v > 0 ? v * double(fx::ONE) + 0.5 : v * double(fx::ONE) - 0.5;
    // Not-a-number is the one value unequal to itself; atof can return it, and converting it to
    // int is undefined.
    if (!(scaled == scaled)) return 0;
    scaled = std::clamp(scaled, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    return static_cast<int>(scaled);
}

// The 20.12 step from start to end in count - 1 equal parts, through the
// 20.12 reciprocal of count - 1.
basic_uVector<int> lineStep(const basic_sVector<int>& start, const basic_sVector<int>& end, unsigned count)
{
    const std::int64_t parts = static_cast<std::int64_t>(count - 1) * fx::ONE;
    // Needs count >= 2, or this divides by zero. Five points make 4 parts and give 1024, which is
    // 0.25. Three parts give 1365, slightly under a third, so summed steps can stop just short of
    // the end.
    const std::int64_t r = ((std::int64_t(1) << 44) / parts) >> 20;
    auto component = [r](Fx from, Fx to) {
        return Fx::fromRaw(wrap(fx::mulRounded64(std::int64_t(to.raw()) - from.raw(), r)));
    };
    return basic_uVector<int>(component(start.x, end.x), component(start.y, end.y), component(start.z, end.z));
}

} // namespace

ClothSim::ClothSim(unsigned iterations, const basic_uVector<int>& force) : m_force(force), m_iterations(iterations)
{
    setCameraIndex(0);
    setSwappedCameraIndex(0);
}

ClothSim::~ClothSim() = default;

// The joined set has to be emptied with the list, or addConstraint would refuse pairs left from
// the previous shape. Force and iteration count stay.
void ClothSim::clearAll()
{
    m_points.clear();
    m_constraints.clear();
    m_joined.clear();
    m_pinned = 0;
}

void ClothSim::initialize(ClothType)
{
    clearAll();
}

void ClothSim::addPoint(const basic_uVector<int>& position, const basic_uVector<int>& acceleration)
{
    // Equal current and previous positions mean the point starts at rest.
    m_points.push_back(ClothVertex{position, position, acceleration});
}

bool ClothSim::hasConstraint(int a, int b) const
{
    return m_joined.count({std::min(a, b), std::max(a, b)}) != 0;
}

void ClothSim::addConstraint(int a, int b, Fx rest)
{
    const int count = static_cast<int>(m_points.size());
    if (a < 0 || b < 0 || a >= count || b >= count || a == b || hasConstraint(a, b)) return;
    // Call order is kept, and it matters: satisfyConstraints works through the list in sequence,
    // each correction seeing the ones before it.
    m_constraints.push_back(Constraint{a, b, rest});
    m_joined.insert({std::min(a, b), std::max(a, b)});
}

void ClothSim::addEdge(int a, int b)
{
    const int count = static_cast<int>(m_points.size());
    if (a < 0 || b < 0 || a >= count || b >= count) return;
    addConstraint(a, b, distance(m_points[a].position, m_points[b].position));
}

void ClothSim::createLine(const basic_sVector<int>& start, const basic_sVector<int>& end, unsigned count, Fx rest)
{
    clearAll();
    if (count < 2) {
        DSLIB_DATA_LOG("ClothSim: a line needs at least 2 points, got %u\n", count);
        return;
    }
    const basic_uVector<int> step = lineStep(start, end, count);
    m_points.reserve(count + 2);
    basic_uVector<int> at = start;
    addPoint(at, m_force);
    // The steps give count points including the start, and the exact end is added after them:
    // count 5 makes 6 points and 5 constraints.
    for (unsigned k = 1; k < count; ++k) {
        at += step;
        addPoint(at, m_force);
    }
    addPoint(end, m_force);
    for (int i = 0; i + 1 < static_cast<int>(m_points.size()); ++i)
        addConstraint(i + 1, i, rest);
}

void ClothSim::createRibbon(const basic_sVector<int>& start, const basic_sVector<int>& end, unsigned count, Fx width)
{
    clearAll();
    if (count < 2) {
        DSLIB_DATA_LOG("ClothSim: a ribbon needs at least 2 points, got %u\n", count);
        return;
    }
    const basic_uVector<int> step = lineStep(start, end, count);
    m_points.reserve(2 * (count + 1));
    basic_uVector<int> a = start;
    addPoint(a, m_force);
    const basic_uVector<int> across(width, Fx(), Fx());
    // Pair k sits at indices 2k - 1 and 2k, the second shifted by width along x. With the single
    // points at both ends that makes 2 * count points.
    for (unsigned k = 1; k < count; ++k) {
        a += step;
        addPoint(a, m_force);
        addPoint(a + across, m_force);
    }
    addPoint(end, m_force);

    const int n = static_cast<int>(m_points.size());
    // 5792 / 4096 is about the square root of 2: a width of 10.0 gives a diagonal of about 14.14.
    const Fx diagonal = Fx::fromRaw(wrap(fx::mulRounded64(width.raw(), 5792)));
    if (n >= 2) addConstraint(0, 1, width);
    if (n >= 3) addConstraint(0, 2, width);
    // Each turn adds one pair's rung, two sides and two diagonals to the next pair. For count 3 it
    // runs once, joining 1,2 to 3,4; the last rung and the tip 5 follow after the loop. The sides
    // rest at width too, whatever the spacing of the points.
    for (int i = 1; i < n - 3; i += 2) {
        addConstraint(i, i + 1, width);
        addConstraint(i, i + 2, width);
        addConstraint(i, i + 3, diagonal);
        addConstraint(i + 1, i + 2, diagonal);
        addConstraint(i + 1, i + 3, width);
    }
    addConstraint(n - 3, n - 2, width);
    addConstraint(n - 1, n - 2, width);
    addConstraint(n - 1, n - 3, width);
}

void ClothSim::loadModel(const std::string& name)
{
    if (!theDSLib || !theDSLib->resourceManager) return;
    ResourceRef<ResourceData, 0> found = theDSLib->resourceManager->getNonSafe(name + ".obj");
    if (!found) return;
    ResourceRef<BinaryResourceData, 1> file(found);
    const ResourceData* data = file.getLoader()->getData();
    if (!data || data->getType() != ResourceData::kBinary || !file->getPayload()) return;
    loadModelText(reinterpret_cast<const char*>(file->getPayload()), file->getPayloadSize());
}

void ClothSim::loadModelText(const char* text, std::size_t size)
{
    if (!text) return;
    size = strnlen(text, size);
    std::string line;
    std::size_t at = 0;
    while (at < size) {
        const char* lineEnd = static_cast<const char*>(std::memchr(text + at, '\n', size - at));
        const std::size_t length = lineEnd ? static_cast<std::size_t>(lineEnd - (text + at)) : size - at;
        line.assign(text + at, length); // a terminated copy, so the C readers stop inside it
        at += length + 1;
        if (line.empty()) continue;
        if (line[0] == 'v') {
            // The numbers start at the fourth character, then follow single spaces.
            double v[3] = {0, 0, 0};
            std::size_t field = 3;
            for (int i = 0; i < 3 && field < line.size(); ++i) {
                v[i] = std::atof(line.c_str() + field);
                const std::size_t space = line.find(' ', field);
                if (space == std::string::npos) break;
                field = space + 1;
            }
            // The zero acceleration is replaced by accumulateForces before update integrates.
            addPoint(basic_uVector<int>::fromRaw(toFixed(v[0]), toFixed(v[1]), toFixed(v[2])), basic_uVector<int>());
        } else if (line[0] == 'f') {
            std::vector<int> indices;
            std::size_t field = 1;
            while (field < line.size() && line[field] == ' ') {
                indices.push_back(std::atoi(line.c_str() + field + 1) - 1);
                field = line.find(' ', field + 1);
                if (field == std::string::npos) break;
            }
            if (indices.empty()) continue;
            for (std::size_t i = 0; i + 1 < indices.size(); ++i)
                addEdge(indices[i], indices[i + 1]);
            // Closes the outline: four numbers give four edges. With one or two points
            // addConstraint refuses the self-join or the repeat.
            addEdge(indices.back(), indices.front());
        }
    }
}

void ClothSim::initToPosition(const basic_sVector<int>& position)
{
    // The shift is measured from the object's current position, so call this before moving the
    // object. Shifting current and previous alike leaves each point's speed unchanged.
    const basic_uVector<int> shift = basic_uVector<int>(position) - basic_uVector<int>(getPosition());
    for (ClothVertex& p : m_points) {
        p.position += shift;
        p.previous += shift;
    }
}

void ClothSim::update()
{
    // The order matters: verlet uses the accelerations just set, and the constraints correct the
    // positions it produced.
    accumulateForces();
    verlet();
    satisfyConstraints();
}

void ClothSim::accumulateForces()
{
    for (ClothVertex& p : m_points)
        p.acceleration = m_force;
}

void ClothSim::verlet()
{
    for (ClothVertex& p : m_points) {
        const basic_uVector<int> old = p.position;
        // Twice the position minus the previous one plus the acceleration, with one update as the
        // time unit: previous 10, position 12 and acceleration 1 give 15.
        p.position = p.position + p.position - p.previous + p.acceleration;
        p.previous = old;
    }
}

void ClothSim::satisfyConstraints()
{
    const int count = static_cast<int>(m_points.size());
    for (unsigned pass = 0; pass < m_iterations; ++pass) {
        for (const Constraint& c : m_constraints) {
            basic_uVector<int>& a = m_points[c.a].position;
            basic_uVector<int>& b = m_points[c.b].position;
            const std::int64_t length = distance(a, b).raw();
            // Two points on top of each other give no direction to push along.
            if (length == 0) continue;
            // The share of the current length to take out, negative when the pair is too close.
            // Length 6.0 with rest 4.0 gives 8192 * 4096 / 24576 = 1365, about a third; each end
            // then moves that share of half the gap, about 1.0.
            const std::int64_t ratio = ((length - c.rest.raw()) * fx::ONE) / length;
            auto correct = [ratio](Fx& pa, Fx& pb) {
                const std::int64_t d = std::int64_t(pb.raw()) - pa.raw();
                const std::int64_t half = fx::mulRounded64(d, fx::HALF);
                // Wide enough for any stretch; the result wraps to 32 bits like the device's.
                const __int128 correction = (static_cast<__int128>(half) * ratio + fx::HALF) >> fx::SHIFT;
                pa = Fx::fromRaw(wrap(static_cast<std::int64_t>(pa.raw() + correction)));
                pb = Fx::fromRaw(wrap(static_cast<std::int64_t>(pb.raw() - correction)));
            };
            correct(a.x, b.x);
            correct(a.y, b.y);
            correct(a.z, b.z);
        }
        // Done in each pass so that the next one pulls the neighbours towards the held point, and
        // the point ends exactly on the object's position. With 0 iterations it is not held.
        if (m_pinned >= 0 && m_pinned < count) m_points[m_pinned].position = getPosition();
    }
}

void ClothSim::render()
{
    for (const Constraint& c : m_constraints)
        drawLine(c.a, c.b);
}

void ClothSim::drawLine(int a, int b) const
{
    const int count = static_cast<int>(m_points.size());
    if (a < 0 || b < 0 || a >= count || b >= count) return;
    const basic_uVector<int>& pa = m_points[a].position;
    const basic_uVector<int>& pb = m_points[b].position;
    // The dslib:: prefix is needed because the member of the same name hides the free function.
    // The z coordinates are not used.
    dslib::drawLine(pa.x.toInt(), pa.y.toInt(), pb.x.toInt(), pb.y.toInt(), -fx::ONE, getColor(), 31, 2);
}

} // namespace dslib
