/*
 * Checks the fixed-point maths against values worked out by hand: easing curves, Bezier points,
 * random bounds, the sine table, rays and the cached path. Numbers are compared in raw form, where
 * 4096 stands for 1, so that rounding and truncation are pinned to the last bit. Each test stands
 * alone and builds its own input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "dslib/core/Bezier4Path.h"
#include "dslib/core/Math.h"
#include "dslib/core/Ray.h"
#include "dslib/core/SinCosTable.h"

namespace curves_test {

using namespace dslib;
// With 12 fraction bits raw 4096 is 1 and raw 1024 is 0.25.
typedef X<int, 12u> Fx;

TEST(Math, EasingCurveValues)
{
    // The decrease is a cubic curve from 1 down to 0 with w1 and w2 as its middle control values.
    // For w1 = w2 = 0 and t = 0.25 only the first weight counts: 0.75 cubed times 4096 is 1728.
    const struct {
        int w1, w2;
        int values[5]; // at t = 0, 1024, 2048, 3072, 4096
    } cases[] = {
        {4096, 0, {4096, 3456, 2048, 640, 0}},
        {0, 0, {4096, 1728, 512, 64, 0}},
        {2048, 2048, {4096, 2880, 2048, 1216, 0}},
    };
    for (const auto& c : cases)
        for (int i = 0; i < 5; ++i) {
            const Fx t = Fx::fromRaw(i * 1024);
            const Fx w1 = Fx::fromRaw(c.w1), w2 = Fx::fromRaw(c.w2);
            EXPECT_EQ(Math::bezierPercentageDecrease(w1, w2, t).raw(), c.values[i]) << c.w1 << "," << c.w2 << " t" << i;
            // The increase is the exact complement: where one gives 3456 the other gives 640.
            EXPECT_EQ(Math::bezierPercentageIncrease(w1, w2, t).raw(), 4096 - c.values[i]);
        }
    // Parameters outside 0..1 behave as the nearest end.
    EXPECT_EQ(Math::bezierPercentageDecrease(Fx::fromRaw(4096), Fx(), Fx::fromRaw(-500)).raw(), 4096);
    EXPECT_EQ(Math::bezierPercentageDecrease(Fx::fromRaw(4096), Fx(), Fx::fromRaw(9000)).raw(), 0);
}

TEST(Math, BezierPointsUseRoundedWeights)
{
    // Weights are read back through unit control points on one axis each.
    const BezierPoint o{0, 0}, u{4096, 0};
    // At t = 2048 the weights are 1/8, 3/8, 3/8 and 1/8 of 4096. At t = 1 the second is about
    // 2.9985, so 3 shows that weights are rounded; truncation would give 2.
    const struct {
        int t;
        int w[4];
    } cubic[] = {{2048, {512, 1536, 1536, 512}}, {1, {4093, 3, 0, 0}}, {0, {4096, 0, 0, 0}}, {4096, {0, 0, 0, 4096}}};
    for (const auto& c : cubic)
        for (int k = 0; k < 4; ++k) {
            // Only point k is non-zero, with x = 4096, so the resulting x is weight k itself.
            const BezierPoint p[4] = {k == 0 ? u : o, k == 1 ? u : o, k == 2 ? u : o, k == 3 ? u : o};
            EXPECT_EQ(Math::bezier(p[0], p[1], p[2], p[3], c.t).x, c.w[k]) << "t " << c.t << " w" << k;
        }
    const BezierPoint a{0, 0}, b{4096, 8192}, c{8192, 0};
    // Three points make a quadratic curve with weights 1024, 2048 and 1024 here: x is 2048 + 2048
    // and y is half of 8192.
    const BezierPoint mid = Math::bezier(a, b, c, 2048);
    EXPECT_EQ(mid.x, 4096);
    EXPECT_EQ(mid.y, 4096);
    const BezierPoint start = Math::bezier(a, b, c, 0);
    EXPECT_EQ(start.x, 0);
    const BezierPoint tiny = Math::bezier(BezierPoint{1, 0}, o, o, 2048); // R(1 * 1024) = 0
    EXPECT_EQ(tiny.x, 0);
}

TEST(Math, RandomBounds)
{
    srand(0);
    // A bound of 0 means no bound: the value is the plain std::rand() result, as the same seed
    // shows. Other bounds are exclusive, so 1 can give only 0.
    const unsigned first = Math::rand(0);
    srand(0);
    EXPECT_EQ(unsigned(std::rand()), first);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(Math::rand(1), 0u);
        EXPECT_LT(Math::rand(7), 7u);
    }
}

TEST(SinCosTable, Entries)
{
    // A full turn has 4096 steps, so index 1024 is a quarter turn. Sine and cosine alternate in
    // the table, at 2 * index and 2 * index + 1. Index 1 gives 6.28, rounded to 6.
    const struct {
        int index, sin, cos;
    } cases[] = {{0, 0, 4096}, {1024, 4096, 0}, {2048, 0, -4096}, {3072, -4096, 0}, {512, 2896, 2896}, {1, 6, 4096}};
    for (const auto& c : cases) {
        EXPECT_EQ(SinCosTable16[2 * c.index], c.sin) << c.index;
        EXPECT_EQ(SinCosTable16[2 * c.index + 1], c.cos) << c.index;
    }
    for (int i = 0; i < 4096; i += 37) {
        EXPECT_EQ(SinCosTable16[2 * i], std::lround(std::sin(i * 2 * M_PI / 4096) * 4096)) << i;
        EXPECT_EQ(SinCosTable16[2 * i + 1], std::lround(std::cos(i * 2 * M_PI / 4096) * 4096)) << i;
    }
}

TEST(Ray, ConstructionDistanceAndIntersection)
{
    // With false the second vector is a point to aim at, and the direction is scaled by an integer
    // root. The length of (2, 2) is 2.83, cut to 2, so each part becomes 2 * 4096 / 2 and the
    // result is longer than 1.
    const Ray diagonal(basic_sVector<int>(), basic_sVector<int>::fromRaw(2, 2, 0), false);
    EXPECT_EQ(diagonal.direction, basic_uVector<int>::fromRaw(4096, 4096, 0)); // the root of 8 is 2
    // With true the second vector is the direction and is taken unscaled.
    const Ray given(basic_sVector<int>(), basic_sVector<int>::fromRaw(3, 4, 5), true);
    EXPECT_EQ(given.direction, basic_uVector<int>::fromRaw(3, 4, 5));

    const Ray down(basic_sVector<int>(Fx(), Fx(10), Fx()), basic_sVector<int>(), false);
    EXPECT_EQ(down.direction, basic_uVector<int>(Fx(), Fx(-1), Fx()));
    const Plane ground{Fx(), Fx(1), Fx(), Fx(2)};
    // Measured from y = 10 down to the plane at y = 2, hence 8.
    EXPECT_EQ(down.getDistanceBetween(basic_uVector<int>(Fx(), Fx(10), Fx()), ground).raw(), 8 * 4096);
    const Plane wall{Fx(1), Fx(), Fx(), Fx()}; // parallel to the ray
    // A ray that never meets the plane reports 0, so 0 alone does not prove contact.
    EXPECT_EQ(down.getDistanceBetween(basic_uVector<int>(), wall).raw(), 0);

    // The ray starts at (0, 10) and points down the y axis. A centre at x = 5 is 5 away from it,
    // so radius 1 misses and radius 6 hits.
    const struct {
        int cx, cy, radius;
        bool hit;
    } spheres[] = {
        {0, 0, 1, true},   // ahead on the ray
        {0, 10, 1, true},  // the origin inside
        {0, 20, 1, false}, // behind the origin
        {5, 0, 1, false},  // beside the ray
        {5, 0, 6, true},
    };
    for (const auto& s : spheres)
        EXPECT_EQ(down.intersects(basic_uVector<int>(Fx(s.cx), Fx(s.cy), Fx()), Fx(s.radius)), s.hit)
            << s.cx << "," << s.cy;
}

TEST(Bezier4Path, EvaluatesTheStartAndCaches)
{
    BezierPoint points[4] = {{4096, 8192}, {0, 0}, {0, 0}, {0, 0}};
    // The path reads the caller's array and makes no copy, so the array must outlive it.
    CachedBezier4Path path(points, 4);
    EXPECT_EQ(path.getNumSections(), 0);
    EXPECT_EQ(path(7), basic_sVector<int>::fromRaw(4096, 8192, 0));
    points[0].x = 0; // the cached value stays until the cache is cleared
    EXPECT_EQ(path(7), basic_sVector<int>::fromRaw(4096, 8192, 0));
    // A parameter other than the cached one is evaluated afresh and sees the changed point.
    EXPECT_EQ(path(8), basic_sVector<int>::fromRaw(0, 8192, 0));
    path.clearCache();
    EXPECT_EQ(path(7), basic_sVector<int>::fromRaw(0, 8192, 0));
    // No points at all give the zero vector.
    Bezier4Path empty(nullptr, 0);
    EXPECT_EQ(empty(0), basic_sVector<int>());
}

} // namespace curves_test
