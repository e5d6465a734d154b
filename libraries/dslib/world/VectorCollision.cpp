/*
 * Moves boxes against a level's line segments and answers overlap, line and ground queries, in
 * 20.12 fixed point with wide intermediates. Loading sorts the level's vectors into 128-pixel
 * buckets that point into the level's own array, so that array must outlive them; per-frame
 * vectors stay in a separate list. Moves, line checks and ground searches read the buckets, while
 * box overlap checks scan the vectors directly. A move finds the nearest segment, corrects itself
 * and retries until nothing new is hit. The const queries share the current-bucket and hit-list
 * members, so a returned hit list lasts only until the next move, endFrame or unloadLevel.
 */
#include "dslib/world/VectorCollision.h"

#include <algorithm>
#include <climits>

#include "dslib/world/LevelData.h"
#include "dslib/world/WorldMath.h"

namespace dslib {

namespace {

using Wide = __int128;

// A 64-bit value from a wider one, saturated.
constexpr std::int64_t narrow(Wide v)
{
    return v > INT64_MAX ? INT64_MAX : (v < INT64_MIN ? INT64_MIN : static_cast<std::int64_t>(v));
}

// The rounded product for operands beyond 32 bits, formed in 128 bits and
// saturated (degenerate segments from a file can carry any direction values).
constexpr std::int64_t mulRoundedSaturated(std::int64_t a, std::int64_t b)
{
    // Adding half before the shift rounds to nearest, with exact halves going up: a raw product of
    // 2048 gives 1, and -2048 gives 0. For 1.5 * 0.5, 6144 * 2048 comes out as 3072, which is
    // 0.75.
    return narrow((Wide(a) * b + fx::HALF) >> fx::SHIFT);
}

// a1 * b1 - a2 * b2, rounded back to 20.12: the rounded cross and dot forms.
constexpr std::int64_t mulDiffRounded(std::int64_t a1, std::int64_t b1, std::int64_t a2, std::int64_t b2)
{
    // The products are subtracted at full width and rounded once, so equal products cancel to
    // exactly 0. Callers get a dot product from the same form by negating one factor of the second
    // pair.
    return narrow((Wide(a1) * b1 - Wide(a2) * b2 + fx::HALF) >> fx::SHIFT);
}

bool isWall(std::uint8_t type)
{
    return type == CollisionVector::TYPE_WALL_FACING_RIGHT || type == CollisionVector::TYPE_WALL_FACING_LEFT;
}

bool isFloorOrCeiling(std::uint8_t type)
{
    return type == CollisionVector::TYPE_FLOOR || type == CollisionVector::TYPE_CEILING;
}

// The length of a motion: the integer square root of the sum of squares,
// saturated so that the largest vectors give the largest length, not a
// wrapped one.
std::int32_t motionLength(std::int32_t x, std::int32_t y, std::int32_t z)
{
    // A motion along z alone counts as length 0, so the sweep makes no probes for it.
    if (x == 0 && y == 0) return 0;
    const unsigned __int128 sum = static_cast<unsigned __int128>(std::int64_t(x) * x) +
                                  static_cast<unsigned __int128>(std::int64_t(y) * y) +
                                  static_cast<unsigned __int128>(std::int64_t(z) * z);
    const std::uint64_t clipped = sum > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(sum);
    const std::uint32_t root = fixedmath::isqrt64(clipped);
    // Three squares of 32-bit values can reach 3 * 2^62, whose root is about 1.73 * 2^31: it fits
    // 32 unsigned bits but not the signed result.
    return root > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(root);
}

std::int32_t unitComponent(std::int32_t c, std::int32_t length)
{
    return fixedmath::normalizedComponent(c, static_cast<std::uint32_t>(length));
}

// v moved into [lo, lo + range) by whole ranges; an empty range leaves it.
std::int64_t wrapInto(std::int64_t v, std::int64_t lo, std::int64_t range)
{
    if (range <= 0) return v;
    std::int64_t m = (v - lo) % range;
    // The remainder takes the sign of the dividend, so a value below lo needs one more range. With
    // lo 0 and range 100, v = -10 gives m = -10, then 90.
    if (m < 0) m += range;
    return lo + m;
}

// Centre and half size are both rounded down, so an odd extent loses its last unit: 0 to 5 becomes
// centre 2, half 2, covering 0 to 4. Sums and differences are formed in 64 bits because two 32-bit
// corners can overflow.
CollisionAABB2d toAABB(const basic_sBox<int>& box)
{
    CollisionAABB2d a;
    a.centreX = static_cast<std::int32_t>((std::int64_t(worldfx::rx(box.min)) + worldfx::rx(box.max)) >> 1);
    a.centreY = static_cast<std::int32_t>((std::int64_t(worldfx::ry(box.min)) + worldfx::ry(box.max)) >> 1);
    a.centreZ = static_cast<std::int32_t>((std::int64_t(worldfx::rz(box.min)) + worldfx::rz(box.max)) >> 1);
    a.halfX = worldfx::clamp32((std::int64_t(worldfx::rx(box.max)) - worldfx::rx(box.min)) >> 1);
    a.halfY = worldfx::clamp32((std::int64_t(worldfx::ry(box.max)) - worldfx::ry(box.min)) >> 1);
    return a;
}

CollisionAABB2d moved(const CollisionAABB2d& box, std::int32_t dx, std::int32_t dy, std::int32_t dz)
{
    CollisionAABB2d m = box;
    m.centreX = worldfx::add(m.centreX, dx);
    m.centreY = worldfx::add(m.centreY, dy);
    m.centreZ = worldfx::add(m.centreZ, dz);
    return m;
}

std::int64_t abs64(std::int64_t v)
{
    // INT64_MIN has no positive counterpart, and negating it would overflow, so it maps to the
    // largest value.
    return v >= 0 ? v : (v == INT64_MIN ? INT64_MAX : -v);
}

bool hasZeroDirection(const CollisionSegment2d& s)
{
    return s.directionX == 0 && s.directionY == 0;
}

// Whether point p (offset d from the segment's centre) lies on segment s.
bool pointOnSegment(std::int64_t dx, std::int64_t dy, const CollisionSegment2d& s)
{
    if (hasZeroDirection(s)) return dx == 0 && dy == 0;
    // The cross product is the distance from the segment's line and the dot product the position
    // along it. Since the distance is rounded, a point less than half a unit off the line still
    // counts as on it.
    const std::int64_t across = mulDiffRounded(dx, s.directionY, dy, s.directionX);
    const std::int64_t along = mulDiffRounded(dx, s.directionX, -dy, s.directionY);
    return across == 0 && abs64(along) <= abs64(s.halfLength);
}

} // namespace

// Without collision data the call returns before it changes anything, so whatever was loaded
// earlier stays in use. Otherwise it resets the wrap range to the level's size, drops the
// per-frame vectors and rebuilds the buckets.
void VectorCollision::loadLevel(const LevelData* data, bool wrap)
{
    if (!data || !data->collision) return;
    m_pVectors = data->collision->vectors;
    m_vectorCount = m_pVectors ? data->collision->count : 0;
    m_dynamicVectors.clear();
    m_wrap = wrap;
    m_wrapMin = VECTOR_ZERO;
    m_wrapMax = worldfx::vec(fx::fromPixels(data->width), fx::fromPixels(data->height), 0);
    // Rounded up so a partial bucket at the edge still gets a column: a width of 300 pixels gives
    // (300 + 127) >> 7 = 3.
    m_bucketColumns = (std::uint32_t(data->width) + 127) >> 7;
    m_bucketRows = (std::uint32_t(data->height) + 127) >> 7;
    m_buckets.clear();
    m_buckets.resize(std::size_t(m_bucketColumns) * m_bucketRows);
    // These point into m_buckets, which has just been rebuilt, so the old addresses must not
    // survive.
    for (auto& slot : m_currentBuckets)
        slot = nullptr;
    if (m_buckets.empty()) return;

    // Clamping keeps the loops below inside the grid for vectors that reach past the level. One
    // that lies wholly outside is still tried against a border bucket, and the overlap test then
    // decides.
    auto bucketIndex = [](std::int64_t v, std::uint32_t count) {
        const std::int64_t i = v >> BUCKET_SHIFT;
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(i, 0, std::int64_t(count) - 1));
    };
    for (std::uint32_t i = 0; i < m_vectorCount; ++i) {
        const CollisionVector& v = m_pVectors[i];
        // The ends: centre -/+ direction * half length, rounded products.
        const std::int64_t ex = mulRoundedSaturated(v.directionX, v.halfLength);
        const std::int64_t ey = mulRoundedSaturated(v.directionY, v.halfLength);
        const std::int64_t ax = std::int64_t(v.centreX) - ex, bx = std::int64_t(v.centreX) + ex;
        const std::int64_t ay = std::int64_t(v.centreY) - ey, by = std::int64_t(v.centreY) + ey;
        // The direction may be negative on either axis, so the two ends are ordered before they
        // become a bucket range.
        const std::uint32_t c1 = bucketIndex(std::min(ax, bx), m_bucketColumns);
        const std::uint32_t c2 = bucketIndex(std::max(ax, bx), m_bucketColumns);
        const std::uint32_t r1 = bucketIndex(std::min(ay, by), m_bucketRows);
        const std::uint32_t r2 = bucketIndex(std::max(ay, by), m_bucketRows);
        for (std::uint32_t row = r1; row <= r2; ++row) {
            for (std::uint32_t col = c1; col <= c2; ++col) {
                CollisionAABB2d cell;
                cell.centreX = fx::fromPixels(std::int32_t(128 * col + 64));
                cell.centreY = fx::fromPixels(std::int32_t(128 * row + 64));
                cell.halfX = cell.halfY = fx::fromPixels(64);
                basic_sVector<int> push;
                // The range is the vector's bounding rectangle; a diagonal misses many buckets in
                // it, and this test leaves those out. Vectors are added in array order, which
                // later settles ties between equally near hits. The push is discarded.
                if (testAABBVsSegment(cell, v, push, true, true))
                    m_buckets[std::size_t(row) * m_bucketColumns + col].push_back(&v);
            }
        }
    }
}

void VectorCollision::unloadLevel()
{
    m_pVectors = nullptr;
    m_vectorCount = 0;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<Bucket>().swap(m_buckets);
    m_bucketColumns = m_bucketRows = 0;
    for (auto& slot : m_currentBuckets)
        slot = nullptr;
    std::vector<CollisionVector>().swap(m_dynamicVectors);
    HitList().swap(m_hitVectors);
}

// The hit list can hold pointers to per-frame vectors, so both are cleared together; a list kept
// from handleCollision is empty after this.
void VectorCollision::endFrame()
{
    m_dynamicVectors.clear();
    m_hitVectors.clear();
}

// The owner's vectors stay in the list and keep colliding until the end of the frame; only their
// link to the object is cut, so a hit can report a null owner.
void VectorCollision::forgetOwner(const GameObject* owner)
{
    if (!owner) return;
    for (CollisionVector& v : m_dynamicVectors)
        if (v.owner == owner) v.owner = nullptr;
}

const VectorCollision::Bucket* VectorCollision::getBucket(std::uint32_t column, std::uint32_t row) const
{
    if (column >= m_bucketColumns || row >= m_bucketRows) return nullptr;
    return &m_buckets[std::size_t(row) * m_bucketColumns + column];
}

// Fills the shared m_currentBuckets with up to four buckets; unused slots are null, so readers
// must test each one. Every call replaces the previous selection.
void VectorCollision::setupCurrentBuckets(const basic_sBox<int>& box) const
{
    for (auto& slot : m_currentBuckets)
        slot = nullptr;
    if (m_buckets.empty()) return;
    // The buckets of the box's corners, (x1, y1), (x1, y2), (x2, y1), (x2, y2)
    // in that order, each once; the far corner is rounded up to a whole pixel.
    const std::int64_t col1 = std::int64_t(worldfx::rx(box.min)) >> BUCKET_SHIFT;
    const std::int64_t row1 = std::int64_t(worldfx::ry(box.min)) >> BUCKET_SHIFT;
    // A far edge at exactly 127 pixels stays in column 0, while 127.5 pixels passes 128 after
    // rounding up and lands in column 1.
    const std::int64_t col2 = (std::int64_t(worldfx::rx(box.max)) + fx::ONE - 1) >> BUCKET_SHIFT;
    const std::int64_t row2 = (std::int64_t(worldfx::ry(box.max)) + fx::ONE - 1) >> BUCKET_SHIFT;
    auto inside = [](std::int64_t i, std::uint32_t count) { return i >= 0 && i < std::int64_t(count); };
    // The far column or row is dropped when it equals the near one, which keeps a small box from
    // listing a bucket twice. Indices outside the grid are dropped rather than clamped.
    const bool col1In = inside(col1, m_bucketColumns), col2In = inside(col2, m_bucketColumns) && col2 != col1;
    const bool row1In = inside(row1, m_bucketRows), row2In = inside(row2, m_bucketRows) && row2 != row1;
    int n = 0;
    auto take = [&](std::int64_t col, std::int64_t row) {
        m_currentBuckets[n++] = &m_buckets[std::size_t(row) * m_bucketColumns + std::size_t(col)];
    };
    if (col1In && row1In) take(col1, row1);
    if (col1In && row2In) take(col1, row2);
    if (col2In && row1In) take(col2, row1);
    if (col2In && row2In) take(col2, row2);
}

void VectorCollision::wrapAABB(CollisionAABB2d& box) const
{
    box.centreX = static_cast<std::int32_t>(
        wrapInto(box.centreX, worldfx::rx(m_wrapMin), std::int64_t(worldfx::rx(m_wrapMax)) - worldfx::rx(m_wrapMin)));
    box.centreY = static_cast<std::int32_t>(
        wrapInto(box.centreY, worldfx::ry(m_wrapMin), std::int64_t(worldfx::ry(m_wrapMax)) - worldfx::ry(m_wrapMin)));
}

// Both corners shift by the same amount, chosen from the centre, so the box keeps its size and may
// hang over an edge. In a level 1000 wide, 990 to 1030 has centre 1010 and becomes -10 to 30. The
// centre is rounded as in toAABB, so this box and the one from wrapAABB land in the same place.
void VectorCollision::wrapBox(basic_sBox<int>& box) const
{
    auto shiftFor = [](std::int64_t lo, std::int64_t hi, std::int64_t min, std::int64_t max) {
        const std::int64_t c = (lo + hi) >> 1;
        return wrapInto(c, min, max - min) - c;
    };
    const std::int64_t sx =
        shiftFor(worldfx::rx(box.min), worldfx::rx(box.max), worldfx::rx(m_wrapMin), worldfx::rx(m_wrapMax));
    const std::int64_t sy =
        shiftFor(worldfx::ry(box.min), worldfx::ry(box.max), worldfx::ry(m_wrapMin), worldfx::ry(m_wrapMax));
    box.min = worldfx::vec(worldfx::clamp32(worldfx::rx(box.min) + sx), worldfx::clamp32(worldfx::ry(box.min) + sy),
                           worldfx::rz(box.min));
    box.max = worldfx::vec(worldfx::clamp32(worldfx::rx(box.max) + sx), worldfx::clamp32(worldfx::ry(box.max) + sy),
                           worldfx::rz(box.max));
}

// Separating-axis test on x, y and the segment's normal: a positive gap on one of them means no
// contact, and push is then left unwritten. A gap of 0 is a touch and counts as a hit. On a hit,
// push is the shallowest way out, where xAxis and yAxis say whether those axes may supply it; they
// still reject when disabled.
bool VectorCollision::testAABBVsSegment(const CollisionAABB2d& box, const CollisionSegment2d& seg,
                                        basic_sVector<int>& push, bool xAxis, bool yAxis) const
{
    const std::int64_t dx = std::int64_t(seg.centreX) - box.centreX;
    const std::int64_t dy = std::int64_t(seg.centreY) - box.centreY;
    const std::int64_t segHalf = seg.halfLength;
    std::int64_t pushX = 0, pushY = 0;
    std::int64_t bestDepth = INT64_MAX;

    std::int64_t gap = abs64(dx) - box.halfX - mulRoundedSaturated(segHalf, abs64(seg.directionX));
    if (gap > 0) return false;
    if (xAxis) {
        bestDepth = -gap;
        // The push points away from the segment. With a half width of 8 and a vertical wall 6 to
        // the right, the gap is 6 - 8 = -2 and the box is pushed 2 to the left.
        pushX = dx < 0 ? -gap : gap;
    }
    gap = abs64(dy) - box.halfY - mulRoundedSaturated(segHalf, abs64(seg.directionY));
    if (gap > 0) return false;
    if (yAxis && -gap < bestDepth) {
        pushX = 0;
        pushY = dy < 0 ? -gap : gap;
        bestDepth = -gap;
    }
    // The normal (direction y, -direction x) points to the free side.
    const std::int64_t nx = seg.directionY, ny = -std::int64_t(seg.directionX);
    // This is the offset to the segment measured along its normal. The segment has no extent in
    // that direction, so the box's half sizes alone are subtracted, each weighted by the matching
    // part of the normal.
    const std::int64_t k = mulDiffRounded(dx, nx, -dy, ny);
    gap = abs64(k) - mulRoundedSaturated(box.halfY, abs64(seg.directionX)) -
          mulRoundedSaturated(box.halfX, abs64(seg.directionY));
    if (gap > 0) return false;
    // Strictly less, so on a tie the axis push stays. With both axes disabled bestDepth is still
    // INT64_MAX and the normal supplies the push.
    if (-gap < bestDepth) {
        const std::int64_t depth = k < 0 ? -gap : gap;
        pushX = mulRoundedSaturated(nx, depth);
        pushY = mulRoundedSaturated(ny, depth);
    }
    push = worldfx::vec(worldfx::clamp32(pushX), worldfx::clamp32(pushY), 0);
    return true;
}

bool VectorCollision::collideAABBWithCV(const CollisionAABB2d& start, const CollisionVector& cv,
                                        const basic_sVector<int>& move, CollisionInfo& info, bool oneWay,
                                        bool twoSided) const
{
    const bool isOneWay = (cv.flags & CollisionVector::FLAG_ONE_WAY) != 0;
    if (isOneWay && !oneWay) return false;
    const std::int32_t mx = worldfx::rx(move), my = worldfx::ry(move), mz = worldfx::rz(move);
    // Moving away from the solid side never collides.
    if (!twoSided && mulDiffRounded(mx, cv.directionY, my, cv.directionX) > 0) return false;
    const bool xAxis = isWall(cv.type);
    const bool yAxis = isFloorOrCeiling(cv.type);
    basic_sVector<int> push;
    // The end position is tested first, so the probes below run only for a move that ends in
    // contact. Its push is the fallback when no earlier probe touches.
    if (!testAABBVsSegment(moved(start, mx, my, mz), cv, push, xAxis, yAxis)) return false;

    info.displacement = move;
    const std::int32_t length = motionLength(mx, my, mz);
    std::int32_t dirX = 0, dirY = 0, dirZ = 0;
    if (length > 0) {
        dirX = unitComponent(mx, length);
        dirY = unitComponent(my, length);
        dirZ = unitComponent(mz, length);
    }
    info.distance = length;
    std::int32_t remaining = 0;
    // Probe the sweep a quarter pixel at a time for the first contact.
    for (std::int64_t t = 0; t < length; t += 1024) {
        const std::int32_t t32 = static_cast<std::int32_t>(t);
        const std::int32_t ox = fx::mulRounded(dirX, t32), oy = fx::mulRounded(dirY, t32),
                           oz = fx::mulRounded(dirZ, t32);
        basic_sVector<int> probePush;
        if (testAABBVsSegment(moved(start, ox, oy, oz), cv, probePush, xAxis, yAxis)) {
            info.displacement = worldfx::vec(ox, oy, oz);
            push = probePush;
            info.distance = t32;
            remaining = length - t32;
            break;
        }
    }
    // A one-way segment only catches a box it pushes back by 0 to 1 pixel.
    if (isOneWay && !twoSided) {
        // The push measured along the free-side normal. A negative value would send the box
        // through to the solid side, and more than one pixel means it was already deep inside, as
        // when it passes up through a platform.
        const std::int64_t along = mulDiffRounded(worldfx::rx(push), cv.directionY, worldfx::ry(push), cv.directionX);
        if (along < 0 || along > fx::ONE) return false;
    }
    info.displacement += push;
    if (remaining <= 0) return true;

    // Slide what is left of the motion along the segment.
    std::int32_t slideX = worldfx::rx(info.slide), slideY = worldfx::ry(info.slide);
    // A wall ends sideways motion and a floor or ceiling ends vertical motion. The zeroed factors
    // go back to the caller and carry into its later passes, so after one of each nothing is left
    // to slide.
    if (xAxis) slideX = 0;
    if (yAxis) slideY = 0;
    info.slide = worldfx::vec(slideX, slideY, worldfx::rz(info.slide));
    const std::int64_t sx = fx::mulRounded(slideX, dirX), sy = fx::mulRounded(slideY, dirY);
    const std::int64_t rX = mulRoundedSaturated(remaining, sx), rY = mulRoundedSaturated(remaining, sy);
    // The remainder is projected onto the segment's direction. For a move of (3, 4) pixels that
    // meets a flat floor after 2, 3 remain; with factors (1, 0) that is about (1.8, 0), so the box
    // goes on 1.8 pixels sideways.
    const std::int64_t p = mulDiffRounded(rX, cv.directionX, -rY, cv.directionY);
    info.displacement = worldfx::vec(
        worldfx::add(worldfx::rx(info.displacement), worldfx::clamp32(mulRoundedSaturated(p, cv.directionX))),
        worldfx::add(worldfx::ry(info.displacement), worldfx::clamp32(mulRoundedSaturated(p, cv.directionY))),
        worldfx::rz(info.displacement));
    return true;
}

// Resolves a move by repeated correction. Each pass tests the current move from the same start
// box, takes the nearest vector not hit before and replaces the move with the corrected one. A
// vector can be hit once per call, so the loop ends. position changes only on the last pass; the
// returned list holds the hits in the order they were found.
const VectorCollision::HitList& VectorCollision::handleCollision(basic_sVector<int>& position,
                                                                 const basic_sBox<int>& box,
                                                                 const basic_sVector<int>& velocity, bool oneWay,
                                                                 bool twoSided, std::uint8_t types) const
{
    m_hitVectors.clear();
    CollisionAABB2d start = toAABB(box);
    // The start box drives the overlap tests and this one picks the buckets, so both must be
    // wrapped alike.
    basic_sBox<int> unmoved = box;
    if (m_wrap) {
        wrapAABB(start);
        wrapBox(unmoved);
    }
    basic_sVector<int> move = velocity;
    basic_sVector<int> factors = worldfx::vec(fx::ONE, fx::ONE, 0);

    for (;;) {
        // The swept box, truncated to whole pixels.
        auto sweep = [](std::int32_t lo, std::int32_t hi, std::int32_t m, std::int32_t& outLo, std::int32_t& outHi) {
            // Only the edge that leads the motion is extended: 100.5 with a motion of +3.25 gives
            // a far edge of 103.75, cut to 103, while the near edge stays where it was. This is
            // redone each pass because a correction can send the move into other buckets.
            const std::int64_t a = std::min<std::int64_t>(lo, std::int64_t(lo) + m);
            const std::int64_t b = std::max<std::int64_t>(hi, std::int64_t(hi) + m);
            outLo = worldfx::clamp32(fx::fromPixels64(fx::toPixels64(a)));
            outHi = worldfx::clamp32(fx::fromPixels64(fx::toPixels64(b)));
        };
        // The buckets are a grid in x and y: the box's z plays no part.
        std::int32_t x1, x2, y1, y2;
        sweep(worldfx::rx(unmoved.min), worldfx::rx(unmoved.max), worldfx::rx(move), x1, x2);
        sweep(worldfx::ry(unmoved.min), worldfx::ry(unmoved.max), worldfx::ry(move), y1, y2);
        setupCurrentBuckets(basic_sBox<int>(worldfx::vec(x1, y1, 0), worldfx::vec(x2, y2, 0)));

        const CollisionVector* best = nullptr;
        std::int32_t bestDistance = INT32_MAX;
        CollisionInfo bestInfo;
        auto consider = [&](const CollisionVector* v) {
            if (!(v->type & types)) return;
            // Without this the vector just corrected for, which the box now touches, could be
            // chosen again and again.
            if (std::find(m_hitVectors.begin(), m_hitVectors.end(), v) != m_hitVectors.end()) return;
            CollisionInfo info;
            info.slide = factors;
            // Strictly nearer, so the first candidate wins a tie: bucket vectors come before
            // per-frame ones. A vector listed in two buckets is tested twice with no effect on the
            // result.
            if (collideAABBWithCV(start, *v, move, info, oneWay, twoSided) && info.distance < bestDistance) {
                best = v;
                bestDistance = info.distance;
                bestInfo = info;
            }
        };
        for (const Bucket* bucket : m_currentBuckets) {
            if (!bucket) continue;
            for (const CollisionVector* v : *bucket)
                consider(v);
        }
        for (const CollisionVector& v : m_dynamicVectors)
            consider(&v);

        if (!best) {
            position += move;
            return m_hitVectors;
        }
        m_hitVectors.push_back(best);
        // The corrected displacement is the full move from start, so it replaces the old move
        // instead of adding to it.
        move = bestInfo.displacement;
        factors = bestInfo.slide;
    }
}

// Scans the level's vectors and the per-frame ones without using buckets, so it leaves
// m_currentBuckets alone. One shared bit is enough for types and for flags; with anyFlags false,
// flags of 0 match nothing.
bool VectorCollision::overlapsAny(const CollisionAABB2d& box, std::uint8_t types, std::uint8_t flags,
                                  bool anyFlags) const
{
    auto hits = [&](const CollisionVector& v) {
        if (!(v.type & types) || (!anyFlags && !(v.flags & flags))) return false;
        basic_sVector<int> push;
        return testAABBVsSegment(box, v, push, true, true);
    };
    for (std::uint32_t i = 0; i < m_vectorCount; ++i)
        if (hits(m_pVectors[i])) return true;
    for (const CollisionVector& v : m_dynamicVectors)
        if (hits(v)) return true;
    return false;
}

bool VectorCollision::checkForCollision(const basic_sBox<int>& box, std::uint8_t types) const
{
    CollisionAABB2d a = toAABB(box);
    if (m_wrap) wrapAABB(a);
    return overlapsAny(a, types, 0, true);
}

bool VectorCollision::checkForCollisionAgainstFlags(const basic_sBox<int>& box, std::uint8_t types,
                                                    std::uint8_t flags) const
{
    CollisionAABB2d a = toAABB(box);
    if (m_wrap) wrapAABB(a);
    return overlapsAny(a, types, flags, false);
}

// Solves for the crossing point as a distance from each centre and accepts it when both lie within
// the half lengths; touching ends count. Segments without a direction are handled first, since
// their cross product would pass for parallel lines.
bool VectorCollision::testSegmentVsSegment(const CollisionSegment2d& a, const CollisionSegment2d& b) const
{
    const std::int64_t dx = std::int64_t(b.centreX) - a.centreX;
    const std::int64_t dy = std::int64_t(b.centreY) - a.centreY;
    // A segment without a direction is a point.
    if (hasZeroDirection(a)) return pointOnSegment(-dx, -dy, b);
    if (hasZeroDirection(b)) return pointOnSegment(dx, dy, a);
    const std::int64_t cross = mulDiffRounded(a.directionY, b.directionX, a.directionX, b.directionY);
    if (cross != 0) {
        // Distances of the crossing point from each centre along its own
        // direction: 24 fraction bits over 12 leave 20.12.
        const Wide numA = Wide(dx) * b.directionY - Wide(dy) * b.directionX;
        const Wide numB = Wide(dx) * a.directionY - Wide(dy) * a.directionX;
        // Both results have their sign reversed, which does not matter because only magnitudes are
        // compared. With a at (0, 0), direction (1, 0), half 5, and b at (3, 1), direction (0, 1),
        // half 2, cross is -1 and the distances are 3 and 1, so they meet.
        const std::int64_t tA = narrow(numA / cross), tB = narrow(numB / cross);
        return abs64(tA) <= abs64(a.halfLength) && abs64(tB) <= abs64(b.halfLength);
    }
    // Parallel: they meet only on one line, and only where their extents overlap.
    if (mulDiffRounded(dx, a.directionY, dy, a.directionX) != 0) return false;
    const std::int64_t along = mulDiffRounded(dx, a.directionX, -dy, a.directionY);
    // On a shared line, half lengths of 5 and 3 meet up to a centre distance of 8.
    return abs64(along) <= abs64(a.halfLength) + abs64(b.halfLength);
}

// Turns the two points into a segment with a centre, unit direction and half length, then tests it
// against bucket and per-frame vectors. Unlike the box queries, it applies no wrapping, so the
// points must already be in level coordinates.
bool VectorCollision::checkForCollision(const basic_sVector<int>& from, const basic_sVector<int>& to,
                                        std::uint8_t types) const
{
    const std::int64_t fx = worldfx::rx(from), fy = worldfx::ry(from), tx = worldfx::rx(to), ty = worldfx::ry(to);
    const std::int64_t ddx = tx - fx, ddy = ty - fy;
    CollisionSegment2d query;
    query.centreX = worldfx::clamp32(std::min(fx, tx) + (abs64(ddx) >> 1));
    query.centreY = worldfx::clamp32(std::min(fy, ty) + (abs64(ddy) >> 1));
    const std::int32_t length = motionLength(worldfx::clamp32(ddx), worldfx::clamp32(ddy), 0);
    query.halfLength = length >> 1;
    if (length > 0) {
        query.directionX = unitComponent(worldfx::clamp32(ddx), length);
        query.directionY = unitComponent(worldfx::clamp32(ddy), length);
    }
    setupCurrentBuckets(
        basic_sBox<int>(worldfx::vec(worldfx::clamp32(std::min(fx, tx)), worldfx::clamp32(std::min(fy, ty)), 0),
                        worldfx::vec(worldfx::clamp32(std::max(fx, tx)), worldfx::clamp32(std::max(fy, ty)), 0)));
    for (const Bucket* bucket : m_currentBuckets) {
        if (!bucket) continue;
        for (const CollisionVector* v : *bucket)
            if ((v->type & types) && testSegmentVsSegment(query, *v)) return true;
    }
    for (const CollisionVector& v : m_dynamicVectors)
        if ((v.type & types) && testSegmentVsSegment(query, v)) return true;
    return false;
}

// Returns the y of the nearest floor surface at x that is strictly greater than y, or INT32_MIN
// when there is none. A floor exactly at y is not reported. x is used as given, without wrapping.
std::int32_t VectorCollision::findGround(std::int32_t x, std::int32_t y, bool includeOneWay, bool includePerFrame) const
{
    std::int32_t best = INT32_MAX;
    auto examine = [&](const CollisionVector& v) {
        // A vertical direction has no single height at x and would divide by zero in the slope.
        if (v.type != CollisionVector::TYPE_FLOOR || v.directionX == 0) return;
        if (!includeOneWay && (v.flags & CollisionVector::FLAG_ONE_WAY)) return;
        if (abs64(std::int64_t(v.centreX) - x) - mulRoundedSaturated(v.halfLength, abs64(v.directionX)) > 0) return;
        // Scaling by 2^32 before the division and shifting by 20 after it leaves 12 fraction bits:
        // a ratio of 1/2 gives 2^31 >> 20 = 2048. The surface follows from the centre: at centre
        // (100, 50) with slope 1/2, x = 120 gives 50 + 60 - 50 = 60.
        const std::int64_t slope = narrow((Wide(v.directionY) * (Wide(1) << 32) / v.directionX) >> 20);
        const std::int64_t surface =
            std::int64_t(v.centreY) + mulRoundedSaturated(slope, x) - mulRoundedSaturated(slope, v.centreX);
        if (surface > y && surface < best) best = static_cast<std::int32_t>(surface);
    };
    // Only the bucket column that holds x: one outside the grid has none.
    const std::int32_t column = x >> BUCKET_SHIFT;
    if (column >= 0 && std::uint32_t(column) < m_bucketColumns) {
        // Every row is read because the ground may lie at any depth. A vector filed in several
        // rows is examined more than once, which cannot change the minimum.
        for (std::uint32_t row = 0; row < m_bucketRows; ++row)
            for (const CollisionVector* v : m_buckets[std::size_t(row) * m_bucketColumns + std::uint32_t(column)])
                examine(*v);
    }
    if (includePerFrame)
        for (const CollisionVector& v : m_dynamicVectors)
            examine(v);
    // Inside the search INT32_MAX means nothing found, so that the first surface can win; callers
    // see INT32_MIN instead.
    return best == INT32_MAX ? INT32_MIN : best;
}

} // namespace dslib
