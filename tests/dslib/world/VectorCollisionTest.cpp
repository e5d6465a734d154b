// Boxes moving against the level's segments: landing, sliding, one-way
// platforms, buckets, ground finding, wrapping, and degenerate input.

#include "WorldFixture.h"

#include <climits>

namespace vector_collision_test {

using namespace dslib;
using namespace worldtest;

namespace {

using CV = CollisionVector;

class VectorCollisionTest : public WorldTest {
protected:
    // Moves a 16 x 16 box whose top-left is `at` by `move` pixels; answers
    // the new top-left and the number of segments hit.
    basic_sVector<int> sweep(const basic_sVector<int>& at, const basic_sVector<int>& move, bool oneWay = true,
                             bool twoSided = false, std::size_t* hitCount = nullptr)
    {
        basic_sVector<int> position = at;
        const basic_sBox<int> box(at, at + px(16, 16));
        const auto& hits = vc().handleCollision(position, box, move, oneWay, twoSided, CV::TYPES_ALL);
        if (hitCount) *hitCount = hits.size();
        return position;
    }
};

TEST_F(VectorCollisionTest, AFallingBoxLandsOnTheFloorLineOnceEvenWhenTheFloorIsInTwoBuckets)
{
    // The floor spans bucket columns 0 and 1, and so does the box.
    Level level(512, 256, {segment(64, 118, 192, 118, CV::TYPE_FLOOR)});
    vc().loadLevel(&level.data, false);
    ASSERT_EQ(vc().getBucket(0, 0)->size(), 1u);
    ASSERT_EQ(vc().getBucket(1, 0)->size(), 1u);
    std::size_t hits = 0;
    EXPECT_EQ(sweep(px(120, 100), px(0, 4), true, false, &hits), px(120, 102));
    EXPECT_EQ(hits, 1u);
}

TEST_F(VectorCollisionTest, ADiagonalMoveOntoTheFloorSlidesAlongIt)
{
    Level level(512, 256, {segment(0, 118, 256, 118, CV::TYPE_FLOOR)});
    vc().loadLevel(&level.data, false);
    // Contact after 2.5 of the 5 pixels; the rest, projected on the floor,
    // carries on in x (to within the unit direction's rounding).
    const basic_sVector<int> end = sweep(px(100, 100), px(3, 4));
    EXPECT_NEAR(end.x.raw(), 103 * PX, 16);
    EXPECT_EQ(end.y.raw(), 102 * PX);
}

TEST_F(VectorCollisionTest, OneWayFloorsByDirectionAndSwitches)
{
    Level level(512, 256, {segment(0, 118, 256, 118, CV::TYPE_FLOOR, CV::FLAG_ONE_WAY)});
    vc().loadLevel(&level.data, false);
    struct Case {
        const char* name;
        double startY; // top of the box
        double moveY;
        bool oneWay;
        bool twoSided;
        double endY;
    };
    const Case cases[] = {
        {"falling onto it stops", 100, 4, true, false, 102},
        {"rising through it passes", 120, -4, true, false, 116},
        {"without the one-way switch falling passes", 100, 4, false, false, 104},
        {"without the one-way switch rising passes", 120, -4, false, false, 116},
        {"two-sided falling stops", 100, 4, true, true, 102},
        {"two-sided rising stops at the line", 120, -4, true, true, 118},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sweep(px(100, c.startY), px(0, c.moveY), c.oneWay, c.twoSided), px(100, c.endY));
    }
}

TEST_F(VectorCollisionTest, ABoxMovingAwayFromAFloorItOverlapsIsNotPushed)
{
    Level level(512, 256, {segment(0, 118, 256, 118, CV::TYPE_FLOOR)});
    vc().loadLevel(&level.data, false);
    std::size_t hits = 1;
    EXPECT_EQ(sweep(px(100, 103), px(0, -1), true, false, &hits), px(100, 102));
    EXPECT_EQ(hits, 0u);
}

TEST_F(VectorCollisionTest, WallsStopSidewaysMotionAndBlockTheSlide)
{
    // The wall's free side faces left: it runs upwards.
    Level level(512, 256,
                {segment(0, 118, 256, 118, CV::TYPE_FLOOR), segment(130, 118, 130, 0, CV::TYPE_WALL_FACING_LEFT)});
    vc().loadLevel(&level.data, false);
    // Hits the wall after 10 of 12 pixels; the floor is not touched.
    std::size_t hits = 0;
    EXPECT_EQ(sweep(px(104, 90), px(12, 0), true, false, &hits), px(114, 90));
    EXPECT_EQ(hits, 1u);
    // Lands on the floor and slides into the wall, which stops it; the
    // second pass sweeps the corrected motion again from the start.
    const basic_sVector<int> end = sweep(px(106, 100), px(12, 4), true, false, &hits);
    EXPECT_EQ(hits, 2u);
    EXPECT_EQ(end.x.raw(), 114 * PX);
    EXPECT_LE(end.y.raw(), 102 * PX);
    EXPECT_GT(end.y.raw(), 101 * PX);
}

TEST_F(VectorCollisionTest, BucketsFileSegmentsOnTheirBordersAndCoverTheLevel)
{
    Level level(300, 200, {segment(128, 10, 128, 100, CV::TYPE_WALL_FACING_RIGHT)});
    vc().loadLevel(&level.data, false);
    EXPECT_EQ(vc().getBucketColumns(), 3u);
    EXPECT_EQ(vc().getBucketRows(), 2u);
    EXPECT_EQ(vc().getBucket(1, 0)->size(), 1u);
    EXPECT_EQ(vc().getBucket(2, 0)->size(), 0u);
    EXPECT_EQ(vc().getBucket(3, 0), nullptr);
    // The wall on the border stops a box coming from either bucket.
    EXPECT_EQ(sweep(px(100, 20), px(20, 0), true, true), px(112, 20));
    EXPECT_EQ(sweep(px(140, 20), px(-20, 0), true, true), px(128, 20));
}

TEST_F(VectorCollisionTest, ABoxLooksInTheBucketsOfItsCornersEachOnceInCornerOrder)
{
    Level level(300, 200, {segment(0, 10, 300, 10, CV::TYPE_FLOOR)});
    vc().loadLevel(&level.data, false);
    using Cell = std::pair<int, int>;
    const struct {
        basic_sBox<int> box;
        std::vector<Cell> cells; // (column, row), in the order looked at
    } cases[] = {
        {pxBox(10, 10, 20, 20), {{0, 0}}},
        {pxBox(120, 10, 130, 20), {{0, 0}, {1, 0}}},
        {pxBox(10, 120, 20, 130), {{0, 0}, {0, 1}}},
        {pxBox(120, 120, 130, 130), {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        // Columns between the corners' are not looked at.
        {pxBox(10, 10, 290, 20), {{0, 0}, {2, 0}}},
        // Corners outside the grid have no bucket.
        {pxBox(-10, -10, 10, 10), {{0, 0}}},
        {pxBox(250, 150, 400, 300), {{1, 1}}},
        {pxBox(-300, 10, -200, 20), {}},
        // The far corner is rounded up to a whole pixel.
        {basic_sBox<int>(px(100, 10), basic_sVector<int>::fromRaw(127 * PX + 1, 20 * PX)), {{0, 0}, {1, 0}}},
        {basic_sBox<int>(px(100, 10), basic_sVector<int>::fromRaw(127 * PX, 20 * PX)), {{0, 0}}},
    };
    for (const auto& c : cases) {
        vc().setupCurrentBuckets(c.box);
        std::vector<Cell> found;
        for (int i = 0; i < 4; ++i) {
            const VectorCollision::Bucket* b = vc().getCurrentBuckets()[i];
            if (!b) break;
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col)
                    if (vc().getBucket(std::uint32_t(col), std::uint32_t(row)) == b) found.push_back({col, row});
        }
        EXPECT_EQ(found, c.cells) << c.box.min.x.raw() << "," << c.box.min.y.raw() << " to " << c.box.max.x.raw() << ","
                                  << c.box.max.y.raw();
    }
}

TEST_F(VectorCollisionTest, FindGroundAnswersTheNearestFloorStrictlyBelow)
{
    Level level(512, 512,
                {segment(0, 300, 256, 300, CV::TYPE_FLOOR), segment(0, 150, 256, 150, CV::TYPE_FLOOR),
                 segment(0, 120, 256, 120, CV::TYPE_FLOOR, CV::FLAG_ONE_WAY),
                 segment(0, 100, 200, 140, CV::TYPE_FLOOR)});
    vc().loadLevel(&level.data, false);
    struct Case {
        const char* name;
        double x, y;
        bool oneWay;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"the upper of two floors", 220, 130, false, 150 * PX},
        {"one-way floors when asked", 220, 110, true, 120 * PX},
        {"one-way floors skipped", 220, 110, false, 150 * PX},
        {"a floor at the point is not below it", 220, 150, false, 300 * PX},
        {"a slope at its middle", 100, 0, false, 120 * PX},
        {"nothing below", 220, 300, false, INT32_MIN},
        {"outside the grid", 100000, 0, false, INT32_MIN},
        {"left of the grid", -10, 0, false, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(vc().findGround(int(c.x * PX), int(c.y * PX), c.oneWay, false), c.expected,
                    c.expected == INT32_MIN ? 0 : 8);
    }
}

TEST_F(VectorCollisionTest, PerFrameSegmentsCollideUntilTheFrameEnds)
{
    Level level(512, 256, {});
    vc().loadLevel(&level.data, false);
    vc().addDynamicVector(segment(0, 118, 256, 118, CV::TYPE_FLOOR));
    EXPECT_EQ(sweep(px(100, 100), px(0, 4)), px(100, 102));
    EXPECT_EQ(vc().findGround(100 * PX, 0, false, true), 118 * PX);
    EXPECT_EQ(vc().findGround(100 * PX, 0, false, false), INT32_MIN);
    vc().endFrame();
    EXPECT_TRUE(vc().getHitVectors().empty());
    EXPECT_EQ(sweep(px(100, 100), px(0, 4)), px(100, 104));
}

TEST_F(VectorCollisionTest, WrappingTestsABoxAtTheLevelWidthAtZero)
{
    Level level(1024, 256, {segment(0, 50, 16, 50, CV::TYPE_FLOOR)});
    const basic_sBox<int> atWidth = pxBox(1016, 40, 1032, 56); // centred at x = 1024
    vc().loadLevel(&level.data, false);
    EXPECT_FALSE(vc().checkForCollision(atWidth, CV::TYPE_FLOOR));
    vc().loadLevel(&level.data, true);
    EXPECT_TRUE(vc().checkForCollision(atWidth, CV::TYPE_FLOOR));
    // Far beyond the level it still lands on the segment, at once: 500 level
    // widths out, near the largest x a 20.12 coordinate holds (524,287 px).
    EXPECT_TRUE(vc().checkForCollision(pxBox(1024.0 * 500 - 8, 40, 1024.0 * 500 + 8, 56), CV::TYPE_FLOOR));
}

TEST_F(VectorCollisionTest, SegmentCrossingsIncludingDegenerateOnes)
{
    const VectorCollision& c = vc();
    struct Case {
        const char* name;
        CollisionSegment2d a, b;
        bool crosses;
    };
    const CollisionSegment2d horizontal = segment(0, 0, 100, 0, CV::TYPE_FLOOR);
    const Case cases[] = {
        {"a plus sign", horizontal, segment(50, -10, 50, 10, 0), true},
        {"a vertical that stops short", horizontal, segment(50, 1, 50, 10, 0), false},
        {"collinear and overlapping", horizontal, segment(80, 0, 180, 0, 0), true},
        {"collinear and apart", horizontal, segment(200, 0, 300, 0, 0), false},
        {"parallel with the same centre but offset", horizontal, segment(0, 5, 100, 5, 0), false},
        {"the same segment", horizontal, horizontal, true},
        {"a point on it", segment(30, 0, 30, 0, 0), horizontal, true},
        {"a point beside it", segment(30, 1, 30, 1, 0), horizontal, false},
        {"two equal points", segment(30, 1, 30, 1, 0), segment(30, 1, 30, 1, 0), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(c.testSegmentVsSegment(k.a, k.b), k.crosses);
        EXPECT_EQ(c.testSegmentVsSegment(k.b, k.a), k.crosses);
    }
}

TEST_F(VectorCollisionTest, PointToPointQueriesIncludingEqualPoints)
{
    Level level(512, 256, {segment(0, 118, 256, 118, CV::TYPE_FLOOR)});
    vc().loadLevel(&level.data, false);
    EXPECT_TRUE(vc().checkForCollision(px(50, 100), px(60, 130), CV::TYPE_FLOOR));
    EXPECT_FALSE(vc().checkForCollision(px(50, 100), px(60, 110), CV::TYPE_FLOOR));
    EXPECT_FALSE(vc().checkForCollision(px(50, 100), px(60, 130), CV::TYPE_CEILING));
    EXPECT_TRUE(vc().checkForCollision(px(50, 118), px(50, 118), CV::TYPE_FLOOR));
    EXPECT_FALSE(vc().checkForCollision(px(50, 117), px(50, 117), CV::TYPE_FLOOR));
}

// Degenerate data and extreme coordinates give answers, not traps or hangs.
TEST_F(VectorCollisionTest, DegenerateSegmentsAndExtremeCoordinates)
{
    CollisionVector zero = segment(108, 118, 108, 118, CV::TYPE_FLOOR); // a point
    CollisionVector wild;
    wild.centreX = INT32_MAX;
    wild.centreY = INT32_MIN;
    wild.directionX = INT32_MIN;
    wild.directionY = INT32_MAX;
    wild.halfLength = INT32_MAX;
    wild.type = CV::TYPE_FLOOR;
    CollisionVector noLength = segment(0, 300, 256, 300, CV::TYPE_FLOOR);
    noLength.halfLength = 0;
    Level level(512, 512, {zero, wild, noLength});
    vc().loadLevel(&level.data, false);

    // The point acts as a floor under the box's middle.
    EXPECT_EQ(sweep(px(100, 100), px(0, 4)), px(100, 102));
    // A box far outside the level moves freely.
    EXPECT_EQ(sweep(px(-100000, -100000), px(3, 3)), px(-99997, -99997));

    basic_sVector<int> position = basic_sVector<int>::fromRaw(INT32_MAX - 4 * PX, INT32_MAX - 4 * PX);
    const basic_sBox<int> corner(position, basic_sVector<int>::fromRaw(INT32_MAX, INT32_MAX));
    vc().handleCollision(position, corner, basic_sVector<int>::fromRaw(INT32_MAX, INT32_MIN), true, true,
                         CV::TYPES_ALL);
    EXPECT_EQ(vc().findGround(INT32_MAX, INT32_MIN, true, true), INT32_MIN);
    (void)vc().checkForCollision(basic_sVector<int>::fromRaw(INT32_MIN, INT32_MIN),
                                 basic_sVector<int>::fromRaw(INT32_MAX, INT32_MAX), CV::TYPES_ALL);
    (void)vc().checkForCollision(corner, CV::TYPES_ALL);

    // A level of no size: nothing to file, and wrapping never loops.
    Level empty(0, 0, {segment(0, 10, 100, 10, CV::TYPE_FLOOR)});
    vc().loadLevel(&empty.data, true);
    EXPECT_EQ(vc().getBucketColumns(), 0u);
    EXPECT_EQ(sweep(px(5000, 5000), px(1, 1)), px(5001, 5001));
    EXPECT_TRUE(vc().checkForCollision(pxBox(10, 0, 20, 20), CV::TYPE_FLOOR));

    // A missing collision table keeps the level as it was.
    LevelData none;
    vc().loadLevel(&none, false);
    EXPECT_EQ(vc().getVectorCount(), 1u);
    vc().unloadLevel();
    EXPECT_EQ(vc().getVectorCount(), 0u);
    EXPECT_EQ(vc().getBucket(0, 0), nullptr);
}

} // namespace

} // namespace vector_collision_test
