// Collision circles: the segment-circle test, bending a path, circle pairs,
// walls for slow and fast movers, and avoidance.

#include "NavTestUtil.h"

#include <gtest/gtest.h>

namespace nav_collision_test {

using namespace dslib;
using navtest::at;
using navtest::meshOf;
using navtest::Vec;

namespace {

// Stands in for a game object: it records each callback so that tests can check how often it was
// called and with what. For a hit, the last argument is the other owner's type, or 0 for a wall.
struct Owner : NavMeshCollidable {
    struct Hit {
        Vec normal;
        int amount;
        int type;
    };
    explicit Owner(int type) : type(type) {}
    void onCollision(const basic_uVector<int>& normal, X<int, 12u> amount, int other) override
    {
        hits.push_back({normal, amount.raw(), other});
    }
    void onAvoidance(const basic_uVector<int>& direction) override { steers.push_back(direction); }
    int getCollisionType() override { return type; }
    int type;
    std::vector<Hit> hits;
    std::vector<Vec> steers;
};

X<int, 12u> units(double v)
{
    // The cast drops the fraction, so 0.7 becomes 2867 raw, not 2867.2.
    return X<int, 12u>::fromRaw(static_cast<int>(v * 4096));
}

} // namespace

TEST(NavCollisionTest, SegmentAgainstCircle)
{
    // A mesh without faces is enough here, since the test takes all its geometry as arguments.
    const auto mesh = meshOf("");
    std::uint8_t count = 0;
    const auto* points = mesh->intersectSegmentCircle(count, at(-3, 0), at(3, 0), at(0, 0), units(1), false);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(points->size(), 2u);
    EXPECT_NEAR((*points)[0].x.raw(), -4096, 4);
    EXPECT_NEAR((*points)[1].x.raw(), 4096, 4);
    // The segment starts at the centre, so the line meets the circle at x -1 and x 1. The count
    // covers both roots, but only the one on the segment is returned as a point; callers must not
    // use the count as the list's size.
    points = mesh->intersectSegmentCircle(count, at(0, 0), at(3, 0), at(0, 0), units(1), false);
    EXPECT_EQ(count, 2) << "one root before the start";
    ASSERT_EQ(points->size(), 1u);
    EXPECT_NEAR((*points)[0].x.raw(), 4096, 4);
    points = mesh->intersectSegmentCircle(count, at(0, 1), at(3, 1), at(0, 0), units(1), true);
    EXPECT_EQ(count, 1) << "a tangent";
    ASSERT_EQ(points->size(), 1u);
    points = mesh->intersectSegmentCircle(count, at(-3, 2), at(3, 2), at(0, 0), units(1), true);
    EXPECT_EQ(count, 0);
    // The start lies inside the circle, yet with no direction there is no line to intersect, so
    // the answer is no roots and an empty list.
    points = mesh->intersectSegmentCircle(count, at(0.5, 0), at(0.5, 0), at(0, 0), units(1), true);
    EXPECT_EQ(count, 0) << "a segment without length";
    EXPECT_TRUE(points->empty());
}

TEST(NavCollisionTest, SegmentAgainstCircleAcrossTheWholeCoordinateRange)
{
    // Ends a full int range apart (a mesh over a million units wide): the
    // squared distances need more than 64 bits.
    const auto mesh = meshOf("");
    // The ends differ by 4,200,000,000 raw, which already overflows a 32-bit int before anything
    // is squared.
    const Vec left = Vec::fromRaw(-2100000000, 0, 0), right = Vec::fromRaw(2100000000, 0, 0);
    struct Case {
        const char* what;
        Vec centre;
        int count;
    };
    const Case cases[] = {
        {"near the far end", Vec::fromRaw(2000000000, 0, 0), 2},
        {"near the near end", Vec::fromRaw(-2000000000, 0, 0), 2},
        {"beside the far end", Vec::fromRaw(2000000000, 0, 2000000000), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a value no case expects, so a call that left the count unwritten would fail.
        std::uint8_t count = 9;
        const auto* points = mesh->intersectSegmentCircle(count, left, right, c.centre, units(10), false);
        EXPECT_EQ(count, c.count);
        ASSERT_EQ(points->size(), std::size_t(c.count));
        if (c.count == 2) {
            // Ten units are 40960 raw, so the crossings lie that far to either side of the centre,
            // nearer one first.
            EXPECT_NEAR((*points)[0].x.raw(), c.centre.x.raw() - 40960, 64);
            EXPECT_NEAR((*points)[1].x.raw(), c.centre.x.raw() + 40960, 64);
        }
    }
}

TEST(NavCollisionTest, MassagePathInsertsOnePointAroundTheCircle)
{
    const auto mesh = meshOf("");
    Owner o(1);
    mesh->createCollisionCircle(&o, at(2, 0.5), units(1), 0);
    // One waypoint makes no segment, so there is nothing to bend.
    NavPath single{at(0, 0)};
    mesh->massagePath(&single, units(0.5));
    EXPECT_EQ(single.size(), 1u);
    NavPath path{at(0, 0), at(4, 0), at(8, 0)};
    // Radius plus clearance is 1.5. The first segment passes 0.5 from the centre and is bent; the
    // second stays about 2.06 away and is not, so one point is added. It lies at z 0.5 - 1.5 = -1.
    mesh->massagePath(&path, units(0.5));
    ASSERT_EQ(path.size(), 4u);
    const Vec added = *std::next(path.begin());
    // On the ray from the centre through the chord's middle (2, 0), at
    // radius plus clearance from the centre.
    EXPECT_NEAR(added.x.raw(), 2 * 4096, 8);
    EXPECT_NEAR(added.z.raw(), -1 * 4096, 8);
    EXPECT_EQ(path.back(), at(8, 0));
}

TEST(NavCollisionTest, OverlappingCirclesOfDifferentOwnersAreReportedOnce)
{
    const auto mesh = meshOf("");
    Owner a(7), b(9), same(3);
    mesh->createCollisionCircle(&a, at(0, 0), units(1), 0);
    mesh->createCollisionCircle(&b, at(1.5, 0), units(1), 0);
    mesh->createCollisionCircle(&a, at(0.1, 0), units(1), 0);   // same owner as the first: never
    mesh->createCollisionCircle(&same, at(10, 0), units(1), 0); // touching nobody
    // Same owner and same centre as the circle before it: a pair with no distance between centres,
    // which must be skipped and not reported.
    NavMeshCollisionCircle* twin = mesh->createCollisionCircle(&same, at(10, 0), units(1), 0);
    // The centres are 2 apart and the radii add up to 2, so the overlap is 0, which does not count
    // as a hit.
    mesh->createCollisionCircle(&b, at(12, 0), units(1), 0); // exactly touching `same`
    mesh->checkCollisions();
    // a's first circle with b, then b with a's second circle.
    ASSERT_EQ(a.hits.size(), 2u);
    // Each owner's normal points away from the other circle. Here b lies towards +x, so a is
    // pushed towards -x; the overlap of 2 - 1.5 = 0.5 is shared, 1024 raw each.
    EXPECT_EQ(a.hits[0].normal, Vec::fromRaw(-4096, 0, 0));
    EXPECT_EQ(a.hits[0].amount, 2048 / 2) << "half the overlap";
    EXPECT_EQ(a.hits[0].type, 9);
    ASSERT_EQ(b.hits.size(), 2u);
    EXPECT_EQ(b.hits[0].normal, Vec::fromRaw(4096, 0, 0));
    EXPECT_EQ(b.hits[0].amount, 1024);
    EXPECT_EQ(b.hits[0].type, 7);
    EXPECT_TRUE(same.hits.empty()) << "touching is not overlapping; one owner never collides with itself";
    mesh->deleteCollisionCircle(twin);
    mesh->deleteCollisionCircle(twin); // no longer listed: left alone
    // Six circles were created and one removed; the second delete must not take another.
    EXPECT_EQ(mesh->getCollisionCircles().size(), 5u);
}

TEST(NavCollisionTest, WallsPushSlowMoversInwardAndStopFastOnes)
{
    // One land cell from (0, 0) to (4, 4): all four edges are walls.
    const auto mesh = meshOf(testsupport::gridObj({"."}, 4.0));
    Owner slow(1), outside(2), fast(3);
    // The circle reaches x -0.5, so it is 0.5 past the wall at x 0. The three circles are placed
    // clear of one another (slow and fast are 1.58 apart with radii adding up to 1.5), so every
    // hit recorded here comes from a wall.
    mesh->createCollisionCircle(&slow, at(0.5, 1.5), units(1), 0);
    // This circle reaches over the wall to x 0.2, but its centre is on the outer side, so it must
    // not be pushed.
    mesh->createCollisionCircle(&outside, at(-0.5, 3.2), units(0.7), 0);
    // Moving 3 units towards +x from x 2 would carry it past the wall at x 4. The amount is 2 -
    // 0.5 = 1.5 units, the way it can still go before touching.
    NavMeshCollisionCircle* mover = mesh->createCollisionCircle(&fast, at(2, 2), units(0.5), 3 * 4096);
    mover->setDirection(Vec::fromRaw(4096, 0, 0));
    mesh->checkCollisions();

    ASSERT_EQ(slow.hits.size(), 1u);
    EXPECT_EQ(slow.hits[0].normal, Vec::fromRaw(4096, 0, 0)) << "pushed along the wall's inner side";
    EXPECT_NEAR(slow.hits[0].amount, 2048, 8) << "the depth it reaches past the wall";
    EXPECT_EQ(slow.hits[0].type, 0);
    EXPECT_TRUE(outside.hits.empty()) << "outer side of the wall";

    ASSERT_EQ(fast.hits.size(), 1u);
    EXPECT_NEAR(fast.hits[0].amount, 2 * 4096 - 2048, 8) << "distance to the wall less the radius";
    // Only the size of the normal's x is checked, so the test does not fix its sign.
    EXPECT_EQ(std::abs(fast.hits[0].normal.x.raw()), 4096);

    // A fast mover meeting a wall nearer than its radius gets a negative amount.
    Owner close(4);
    // A fresh mesh, so the circles above take no part in this check.
    const auto box = meshOf(testsupport::gridObj({"."}, 4.0));
    // The wall is 0.2 ahead and the radius is 0.5, so the amount is about -0.3 units.
    NavMeshCollisionCircle* c = box->createCollisionCircle(&close, at(3.8, 2), units(0.5), 1 * 4096);
    c->setDirection(static_cast<unsigned short>(0x4000)); // a quarter turn: +x
    box->checkCollisions();
    ASSERT_EQ(close.hits.size(), 1u);
    EXPECT_LT(close.hits[0].amount, 0);
}

TEST(NavCollisionTest, AvoidanceSteersAroundACircleAhead)
{
    const auto mesh = meshOf("");
    Owner walker(1), rock(2), beside(3);
    // Walks towards +z. The rock is 0.2 to the side of that line, within the combined radii of
    // 1.5, while the other circle is 5 to the side and is ignored.
    NavMeshCollisionCircle* w = mesh->createCollisionCircle(&walker, at(0, 0), units(0.5), 4096);
    w->setDirection(Vec::fromRaw(0, 0, 4096));
    mesh->createCollisionCircle(&rock, at(0.2, 3), units(1), 0);
    mesh->createCollisionCircle(&beside, at(5, 0), units(1), 0);
    mesh->checkAvoidance();
    ASSERT_EQ(walker.steers.size(), 1u) << "only the circle on the look-ahead line";
    // The chord's middle (0, 3) moved sideways by the radii less its
    // distance: (1.5, 3) normalised.
    EXPECT_NEAR(walker.steers[0].x.raw(), 1832, 8);
    // The vector (1.5, 3) is about 3.354 long, so z is 3 / 3.354 * 4096, about 3663, and x is half
    // of that.
    EXPECT_NEAR(walker.steers[0].z.raw(), 3663, 8);
    EXPECT_EQ(walker.steers[0].y.raw(), 0);
    EXPECT_TRUE(rock.steers.empty()) << "a circle without direction looks nowhere";
}

} // namespace nav_collision_test
