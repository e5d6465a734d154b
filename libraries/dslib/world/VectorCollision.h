#pragma once
// The level's solid geometry: straight collision segments with a type (floor,
// ceiling, two kinds of wall) and a few flag bits, filed into 128-pixel
// buckets when a level is loaded, plus a per-frame list of segments that
// moving world objects publish (their solid edges). Answers where a box that
// moves by a velocity ends up and what it hit (handleCollision), whether a box
// overlaps a segment of some types (checkForCollision), and where the ground
// below a point is (findGround).
//
// Coordinates are 20.12 pixels, y downwards. Every product of two 20.12
// values here is rounded (fx::mulRounded); intermediate sums that could
// leave 32 bits are taken in 64. Degenerate input is answered, never trapped
// on: zero-length segments collide as points, an empty wrap range does not
// wrap, and queries outside the bucket grid find nothing there.
//
// The segment record matches the level file's 28-byte record field for field,
// except that the owner is a native pointer here; the level loader converts.

#include <cstdint>
#include <vector>

#include "dslib/core/Box.h"
#include "dslib/core/Delegate.h"
#include "dslib/core/Vector.h"

namespace dslib {

class GameObject;
struct LevelData;

// The five fields the overlap tests take: the segment runs from
// centre - direction * halfLength to centre + direction * halfLength.
struct CollisionSegment2d {
    std::int32_t centreX = 0;
    std::int32_t centreY = 0;
    std::int32_t directionX = 0; // unit vector, 4096 = 1.0
    std::int32_t directionY = 0;
    std::int32_t halfLength = 0;
};

struct CollisionVector : CollisionSegment2d {
    // One per segment; callers pass a mask of them.
    enum CollisionType : std::uint8_t {
        TYPE_FLOOR = 0x01,
        TYPE_CEILING = 0x02,
        TYPE_WALL_FACING_RIGHT = 0x04,
        TYPE_WALL_FACING_LEFT = 0x08,
        TYPES_ALL = 0xff,
    };
    enum CollisionFlags : std::uint8_t {
        FLAG_ONE_WAY = 0x01,
        FLAG_RECORD_SPAN = 0x02,
        FLAG_SURFACE_A = 0x04,
        FLAG_SURFACE_B = 0x08,
        FLAG_SURFACE_C = 0x10,
        FLAG_SURFACE_D = 0x20,
    };
    // The world object whose solid edge this per-frame segment is; null for
    // level segments and after the owner was destroyed.
    GameObject* owner = nullptr;
    std::uint8_t type = 0;
    std::uint8_t flags = 0;
};

struct CollisionAABB2d {
    std::int32_t centreX = 0, centreY = 0, centreZ = 0; // z is carried, never tested
    std::int32_t halfX = 0, halfY = 0;
};

class VectorCollision {
public:
    // What one segment did to a motion (collideAABBWithCV).
    struct CollisionInfo {
        std::int32_t distance = 0;       // travelled before first contact
        basic_sVector<int> displacement; // corrected motion from the start
        basic_sVector<int> slide;        // per axis: 1.0 slides, 0 blocks
    };
    using Bucket = std::vector<const CollisionVector*>;
    using HitList = std::vector<const CollisionVector*>;
    using RenderConverter = Delegate<basic_sVector<int>(const basic_sVector<int>&)>;

    static constexpr unsigned BUCKET_SHIFT = 19; // 128 pixels in 20.12

    VectorCollision() = default;
    VectorCollision(const VectorCollision&) = delete;
    VectorCollision& operator=(const VectorCollision&) = delete;

    // Takes the level's segments (not owned; they must outlive the level) and
    // files them into buckets. A null level or one without a collision table
    // changes nothing.
    void loadLevel(const LevelData* data, bool wrap);
    void unloadLevel();

    // Moves `position` by the motion corrected against every segment of the
    // types the box meets on its way; answers the segments hit, in order
    // (valid until the next call or the end of the frame).
    const HitList& handleCollision(basic_sVector<int>& position, const basic_sBox<int>& box,
                                   const basic_sVector<int>& velocity, bool oneWay, bool twoSided,
                                   std::uint8_t types) const;
    bool collideAABBWithCV(const CollisionAABB2d& start, const CollisionVector& cv, const basic_sVector<int>& move,
                           CollisionInfo& info, bool oneWay, bool twoSided) const;
    // Separating-axis test on x, y and the segment's normal; a gap of 0
    // counts as overlap. `push` is the smallest push-out of the axes asked.
    bool testAABBVsSegment(const CollisionAABB2d& box, const CollisionSegment2d& seg, basic_sVector<int>& push,
                           bool xAxis, bool yAxis) const;
    bool testSegmentVsSegment(const CollisionSegment2d& a, const CollisionSegment2d& b) const;

    bool checkForCollision(const basic_sBox<int>& box, std::uint8_t types) const;
    bool checkForCollisionAgainstFlags(const basic_sBox<int>& box, std::uint8_t types, std::uint8_t flags) const;
    bool checkForCollision(const basic_sVector<int>& from, const basic_sVector<int>& to, std::uint8_t types) const;
    // The y of the nearest floor strictly below (x, y), or INT32_MIN.
    std::int32_t findGround(std::int32_t x, std::int32_t y, bool includeOneWay, bool includePerFrame) const;

    void setupCurrentBuckets(const basic_sBox<int>& box) const;
    void wrapAABB(CollisionAABB2d& box) const;
    void wrapBox(basic_sBox<int>& box) const;

    // The per-frame list: solid edges published during the frame.
    void addDynamicVector(const CollisionVector& v) { m_dynamicVectors.push_back(v); }
    const std::vector<CollisionVector>& getDynamicVectors() const { return m_dynamicVectors; }
    // Empties the per-frame list and the last result (storage kept).
    void endFrame();
    // A destroyed owner is forgotten by the segments it published, so riders
    // that hit them this frame are neither carried by it nor call it.
    void forgetOwner(const GameObject* owner);

    void setRenderCoordinateConverter(const RenderConverter& converter) { m_renderConverter = converter; }
    void render() const {}

    std::uint32_t getBucketColumns() const { return m_bucketColumns; }
    std::uint32_t getBucketRows() const { return m_bucketRows; }
    // The bucket at (column, row), or null outside the grid.
    const Bucket* getBucket(std::uint32_t column, std::uint32_t row) const;
    const Bucket* const* getCurrentBuckets() const { return m_currentBuckets; }
    const HitList& getHitVectors() const { return m_hitVectors; }
    std::uint32_t getVectorCount() const { return m_vectorCount; }
    bool wraps() const { return m_wrap; }

private:
    bool overlapsAny(const CollisionAABB2d& box, std::uint8_t types, std::uint8_t flags, bool anyFlags) const;

    const CollisionVector* m_pVectors = nullptr;
    std::uint32_t m_vectorCount = 0;
    std::vector<Bucket> m_buckets;
    std::uint32_t m_bucketColumns = 0;
    std::uint32_t m_bucketRows = 0;
    mutable const Bucket* m_currentBuckets[4] = {};
    std::vector<CollisionVector> m_dynamicVectors;
    mutable HitList m_hitVectors;
    RenderConverter m_renderConverter;
    basic_sVector<int> m_wrapMin;
    basic_sVector<int> m_wrapMax;
    bool m_wrap = false;
};

} // namespace dslib
