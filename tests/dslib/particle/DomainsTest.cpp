// The shape domains: their ranges, nearest points, sizes and random draws.

#include "ParticleFixture.h"

#include "dslib/core/Object.h"
#include "dslib/particle/Domains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace domains_test {

using namespace dslib::particle;
using namespace particletest;

namespace {
// Checks the shape domains through the calls they share: generate() for a random point,
// contains(), pointNearest(), size() and dimensions(). Coordinates are fixed point with 4096 raw
// units to the pixel, and this helper turns a raw difference into a distance in pixels. Scripted
// random numbers give exact points that can be worked out by hand, while seeded ones check ranges
// over many draws. Some domains follow an outside variable, and their test changes that variable
// after construction.
double pixelsFrom(const Vec3& a, const Vec3& b)
{
    const double dx = (a.x.raw() - b.x.raw()) / 4096.0, dy = (a.y.raw() - b.y.raw()) / 4096.0,
                 dz = (a.z.raw() - b.z.raw()) / 4096.0;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

TEST(Domains, EachGenerateDrawsAFixedCountOfRandomNumbers)
{
    Vec3 point = px(1, 2);
    Box3 box(px(0, 0), px(4, 4));
    dslib::Object object;
    auto unionOfTwo = new Union;
    // Both members weigh 4096, so the scripted 5 gives 5 mod 8192 plus 1 = 6 and picks the point.
    // The point draws nothing, which leaves the union's own draw as the single one; picking the
    // segment would take a second.
    unionOfTwo->m_members = {Ref<Domain>(new Point(0, 0, 0)), Ref<Domain>(new LineSegment(0, 4096))};
    struct Case {
        const char* name;
        Ref<Domain> domain;
        std::size_t draws;
    };
    const Case cases[] = {
        {"point", Ref<Domain>(new Point(1, 2, 3)), 0},
        {"bound point", Ref<Domain>(new BoundPoint(point)), 0},
        {"half space", Ref<Domain>(new HalfSpace(px(0, 0), px(0, 1))), 0},
        {"segment", Ref<Domain>(new LineSegment(0, 8192)), 1},
        {"union", Ref<Domain>(unionOfTwo), 1},
        {"disc", Ref<Domain>(new Disc(px(0, 0), px(0, 0, 1), 40960, 0)), 2},
        {"bound disc", Ref<Domain>(new BoundDisc(point, px(0, 0, 1), 40960, 0)), 2},
        {"box", Ref<Domain>(new AABox(box)), 3},
        {"bound box", Ref<Domain>(new BoundAABox(box)), 3},
        {"bound object", Ref<Domain>(new BoundObject(object)), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRandom random({5, 5, 5, 5});
        c.domain->generate();
        EXPECT_EQ(random.drawn, c.draws);
    }
}

TEST(Domains, BoxGeneratesInsideBothEdgesIncludedAndClampsItsNearestPoint)
{
    AABox box(Box3(px(0, 0), px(40, 20)));
    {
        // Fractions are the draws modulo 4097.
        ScriptedRandom random({0, 0, 0, 4096, 4096, 4096, 2048, 4097, 0, 1, 8193, 0});
        // A fraction runs from 0 to 4096, so both edges can come out. In the third point 2048 is
        // half of 40 and 4097 wraps to 0; in the fourth 1 gives 40 raw units and 8193 wraps to
        // 4096, the full 20.
        EXPECT_EQ(box.generate(), px(0, 0));
        EXPECT_EQ(box.generate(), px(40, 20));
        EXPECT_EQ(box.generate(), px(20, 0));
        EXPECT_EQ(box.generate(), v3(40, 20 * 4096));
    }
    SeededRandom seeded(7);
    for (int i = 0; i < 300; ++i) {
        const Vec3 p = box.generate();
        ASSERT_TRUE(p.x.raw() >= 0 && p.x.raw() <= 40 * 4096 && p.y.raw() >= 0 && p.y.raw() <= 20 * 4096 &&
                    p.z.raw() == 0)
            << p.toString();
        ASSERT_TRUE(box.contains(p));
    }
    EXPECT_TRUE(box.contains(px(40, 20)));
    EXPECT_TRUE(box.contains(px(0, 0)));
    EXPECT_FALSE(box.contains(v3(40 * 4096 + 1, 0)));
    EXPECT_FALSE(box.contains(px(10, 10, 1)));
    EXPECT_EQ(box.pointNearest(px(50, -5)), px(40, 0));
    EXPECT_EQ(box.pointNearest(px(3, 4)), px(3, 4));
    EXPECT_EQ(AABox(Box3(px(0, 0), px(20, 10))).size(), 204800);
    EXPECT_EQ(box.dimensions(), 2);
    EXPECT_EQ(AABox(Box3(px(3, 3), px(3, 3))).size(), 0);
}

TEST(Domains, SegmentsNeverReachTheirFarEnd)
{
    {
        // 0x2FFF is one raw unit short of three pixels, so the whole parts run from 0 to 2.
        LineSegment segment(0, 0x2FFF);
        SeededRandom seeded(3);
        std::set<int> wholes;
        for (int i = 0; i < 400; ++i) {
            const Vec3 p = segment.generate();
            wholes.insert(p.x.raw() >> 12);
            ASSERT_EQ(p.y.raw(), 0);
        }
        EXPECT_EQ(wholes, (std::set<int>{0, 1, 2}));
    }
    struct Case {
        const char* name;
        LineSegment segment;
        std::uint32_t random;
        Vec3 expected;
    };
    // The draw is taken modulo the length and multiplied by a unit direction held in 4096ths. On
    // the diagonal that direction is 2457, 3276, cut from 2457.6 and 3276.8, so a draw of 20479
    // gives 12284 and 16379. On the reversed segment 14336 mod 4096 = 2048 is counted back from
    // 4096.
    const Case cases[] = {
        {"first raw unit", LineSegment(1, 8191), 0, v3(1, 0, 0)},
        {"last draw stops short", LineSegment(1, 8191), 8189, v3(8188, 0, 0)},
        {"reversed runs downwards", LineSegment(4096, 0), 2048 + 4096 * 3, v3(2048, 0, 0)},
        {"long directions come out a little short", LineSegment(0, 10 * 4096), 4096, v3(4090, 0, 0)},
        {"diagonal", LineSegment(0, 0, 3 * 4096, 4 * 4096), 5 * 4096 - 1, v3(12284, 16379, 0)},
        {"equal ends stay put", LineSegment(5, 5), 123, v3(5, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRandom random({c.random});
        // The message calls generate() again, but it is evaluated only on failure, so a passing
        // case needs just its one scripted draw.
        EXPECT_EQ(c.segment.generate(), c.expected) << c.segment.generate().toString();
    }
    LineSegment segment(px(2, 2), px(3, 2));
    EXPECT_TRUE(segment.contains(v3(2 * 4096 + 2048, 2 * 4096)));
    EXPECT_TRUE(segment.contains(px(30, 2))) << "the ray goes on past the far end";
    EXPECT_FALSE(segment.contains(px(2, 3)));
    EXPECT_FALSE(segment.contains(px(1, 2)));
    EXPECT_EQ(segment.pointNearest(px(-3, 4)), px(2, 2));
    EXPECT_EQ(segment.pointNearest(v3(10000, 9 * 4096)), v3(10000, 2 * 4096));
    // Unlike contains(), pointNearest() stops at the far end.
    EXPECT_EQ(segment.pointNearest(px(30, 1)), px(3, 2));
    EXPECT_EQ(segment.size(), 4096);
    segment.setPosition(0, 0, 0, 4096);
    EXPECT_EQ(segment.pointNearest(px(3, 9)), px(0, 1));
}

TEST(Domains, DiscSpreadsPointsOverItsRingInItsPlane)
{
    const Vec3 center = px(100, 50);
    Disc disc(center, v3(0, 0, -4096), 80 * 4096, 50 * 4096);
    // The axes fit the normal: v is the normal cross u, (0, 0, -1) x (1, 0, 0) = (0, -1, 0).
    EXPECT_EQ(disc.u(), v3(4096, 0, 0));
    EXPECT_EQ(disc.v(), v3(0, -4096, 0));
    SeededRandom seeded(11);
    double nearest = 1e9, farthest = 0;
    for (int i = 0; i < 500; ++i) {
        const Vec3 p = disc.generate();
        ASSERT_EQ(p.z.raw(), 0);
        const double d = pixelsFrom(p, center);
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    EXPECT_GE(nearest, 49.99);
    EXPECT_LE(farthest, 80.01);
    // The radius is drawn through its square, here between 2500 and 6400. About 5 percent of the
    // points should fall below 52 and 8 percent above 78, so 500 draws come close to both edges.
    EXPECT_LT(nearest, 52.0);
    EXPECT_GT(farthest, 78.0);

    EXPECT_FALSE(disc.contains(center));
    EXPECT_TRUE(disc.contains(center + px(60, 0)));
    EXPECT_FALSE(disc.contains(center + px(60, 0, 1)));
    EXPECT_FALSE(disc.contains(center + px(90, 0)));
    // 80 / 100 is cut to 3276 of 4096, and 3276 x 100 = 327600.
    EXPECT_EQ(disc.pointNearest(center + px(100, 0)), center + v3(327600, 0, 0)) << "ratio 0.8 truncated: 79.98";
    EXPECT_EQ(disc.pointNearest(center + px(0, 60)), center + px(0, 60));
    EXPECT_EQ(disc.pointNearest(center), center + px(50, 0)) << "the centre has no ray: the inner radius along u";
    EXPECT_EQ(disc.dimensions(), 2);
    EXPECT_NEAR(disc.size() / 4096.0, M_PI * (80 * 80 - 50 * 50), 0.5);

    Disc circle(center, v3(0, 0, 4096), 10 * 4096, 10 * 4096);
    EXPECT_EQ(circle.dimensions(), 1);
    circle.resizeInnerRadius(0);
    EXPECT_EQ(circle.dimensions(), 2);
    ScriptedRandom zero({0, 0});
    EXPECT_EQ(circle.generate(), center) << "a squared radius of 0 is the centre";
}

TEST(Domains, ShapesWithoutADirectionDoNotDivideByZero)
{
    // A zero normal has no length to divide by, yet the disc must still give points within its
    // radius of one pixel and the half space must answer with its own point.
    Disc flat(px(1, 1), Vec3(), 4096, 0);
    HalfSpace space(px(2, 2), Vec3());
    SeededRandom seeded(5);
    for (int i = 0; i < 20; ++i) {
        const Vec3 p = flat.generate();
        EXPECT_LE(pixelsFrom(p, px(1, 1)), 1.01);
    }
    EXPECT_TRUE(space.contains(px(9, 9)));
    EXPECT_EQ(space.generate(), px(2, 2));
}

TEST(Domains, HalfSpaceHoldsTheNormalsSideAndProjectsTheOtherOntoItsPlane)
{
    // The plane itself counts as inside. A point outside moves along the normal alone, so (5, 4)
    // keeps its x and goes to y 10.
    HalfSpace space(px(0, 10), px(0, 1));
    EXPECT_TRUE(space.contains(px(5, 10)));
    EXPECT_TRUE(space.contains(px(5, 30)));
    EXPECT_FALSE(space.contains(px(5, 9)));
    EXPECT_EQ(space.pointNearest(px(5, 30)), px(5, 30));
    EXPECT_EQ(space.pointNearest(px(5, 4)), px(5, 10));
}

TEST(Domains, UnionPicksMembersBySizeAndNearestByDistance)
{
    Union both;
    both.m_members = {Ref<Domain>(new LineSegment(0, 10 * 4096)), Ref<Domain>(new Point(px(-5, 0)))};
    // The point adds nothing to size(), though generate() gives it a weight of 4096.
    EXPECT_EQ(both.size(), 40960);
    EXPECT_EQ(both.dimensions(), 1);
    {
        // Weights 40960 and 4096; r mod 45056, plus 1, walks the list.
        ScriptedRandom random({40959, 7, 40960, 45056 + 40960});
        // 40959 plus 1 is still within the segment's weight of 40960, and 7 is then the segment's
        // own draw. 40960 plus 1 passes it and picks the point, which draws nothing; the last
        // number wraps round to the same case.
        EXPECT_EQ(both.generate(), v3(7, 0, 0));
        EXPECT_EQ(both.generate(), px(-5, 0));
        EXPECT_EQ(both.generate(), px(-5, 0));
    }
    EXPECT_TRUE(both.contains(px(-5, 0)));
    EXPECT_TRUE(both.contains(v3(2048, 0)));
    EXPECT_FALSE(both.contains(px(3, 1)));
    // From (-4, 3) the point is about 3.2 pixels away and the segment's start 5; from (-1, 3) it
    // is the other way round.
    EXPECT_EQ(both.pointNearest(px(-4, 3)), px(-5, 0));
    EXPECT_EQ(both.pointNearest(px(-1, 3)), px(0, 0));

    Union none;
    ScriptedRandom random({99});
    EXPECT_EQ(none.generate(), Vec3());
    EXPECT_EQ(random.drawn, 1u);
    EXPECT_EQ(none.pointNearest(px(1, 2)), px(1, 2));
    EXPECT_EQ(none.dimensions(), 0);
}

TEST(Domains, BoundDomainsReadWhatTheyFollowOnEveryCall)
{
    // The bound domains refer to these variables and do not keep their first values, so the
    // variables are declared first and outlive them.
    Vec3 where = px(1, 1);
    BoundPoint point(where);
    BoundDisc disc(where, v3(0, 0, 4096), 4096, 4096);
    Box3 box(px(0, 0), px(10, 10));
    BoundAABox boundBox(box);
    dslib::Object object;
    object.setBoundingBox(dslib::basic_sBox<int>(dslib::basic_sVector<int>::fromRaw(0, 0, 0),
                                                 dslib::basic_sVector<int>::fromRaw(8 * 4096, 4 * 4096, 0)));
    BoundObject tracked(object);

    where = px(7, 3);
    box.max = px(20, 10);
    object.setPosition(dslib::basic_sVector<int>::fromRaw(100 * 4096, 0, 0));
    EXPECT_EQ(point.generate(), px(7, 3));
    EXPECT_TRUE(disc.contains(px(8, 3)));
    EXPECT_TRUE(boundBox.contains(px(20, 5)));
    EXPECT_EQ(boundBox.size(), 10 * 5 * 4096);
    // The object's box is relative to its position: 8 by 4 pixels placed at x 100 reaches from 100
    // to 108, and the old place no longer counts.
    EXPECT_TRUE(tracked.contains(px(104, 2)));
    EXPECT_FALSE(tracked.contains(px(4, 2)));
    EXPECT_EQ(tracked.dimensions(), 2);
    ScriptedRandom random({4096, 0, 0});
    EXPECT_EQ(tracked.generate(), px(108, 0));
}

TEST(Domains, FixedPointsAreNewDomainsEachTime)
{
    // Both references are alive at once, so equal addresses could only mean a shared domain.
    Ref<Domain> a = Point::One(), b = Point::One();
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->generate(), b->generate());
    EXPECT_EQ(Point::True()->generate(), v3(4096, 0, 0));
    EXPECT_EQ(Point::False()->generate(), Vec3());
}

} // namespace domains_test
