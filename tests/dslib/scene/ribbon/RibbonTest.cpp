// The ribbon trail: insertion and its threshold, subdivision counts, curve
// points after a rebuild, gravity and the floor, the ring, re-centring, and
// a trail following a scripted path drawn on real GL.

#include "dslib/scene/Ribbon.h"
#include "dslib/render/GLStateCache.h"
#include "port/Display.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ribbon_test {

using namespace dslib;
using dslib::ribbon::Ribbon;
using Fx = X<int, 12u>;
using Vec = basic_uVector<int>;

namespace {

// Hands out scripted pairs of points, one per call.
struct Script {
    std::vector<std::pair<Vec, Vec>> pairs;
    std::size_t next = 0;
    // Returns false once the script has run out and leaves a and b untouched. Tests rely on this
    // to keep calling update after the last pair, so that the ribbon moves without gaining
    // samples.
    bool sample(Vec& a, Vec& b)
    {
        if (next >= pairs.size()) return false;
        a = pairs[next].first;
        b = pairs[next].second;
        ++next;
        return true;
    }
    // The source calls back into this very Script, so the Script must keep its address while the
    // ribbon may still update. The tests declare it before the ribbon, which makes it outlive the
    // ribbon.
    Ribbon::SampleSource source() { return Ribbon::SampleSource(this, &Script::sample); }
};

// A pair whose centre is at (x, y) (raw units), 0.1 apart in x.
std::pair<Vec, Vec> pairAt(int x, int y)
{
    // 4096 raw units are 1.0, so 205 to either side makes the pair 410 wide.
    return {Vec::fromRaw(x - 205, y, 0), Vec::fromRaw(x + 205, y, 0)};
}

Ribbon::RibbonSample sampleAt(int x, int y)
{
    Ribbon::RibbonSample s{};
    std::tie(s.a, s.b) = pairAt(x, y);
    return s;
}

} // namespace

TEST(Ribbon, ASampleAtMostTheThresholdAwayIsIgnored)
{
    Script script;
    const int y = 40960;
    // The third pair lies only 1 from the second but 820 from the first. It is stored because the
    // ignored second pair does not become the point that distance is measured from.
    script.pairs = {pairAt(0, y), pairAt(819, y), pairAt(820, y)};
    Ribbon ribbon(script.source(), Ribbon::ColourSource());
    ribbon.setFlags(0); // no clamping: only insertion matters
    ribbon.update();
    ribbon.update();
    EXPECT_EQ(ribbon.getSampleCount(), 1u); // exactly 819 away: ignored
    ribbon.update();
    EXPECT_EQ(ribbon.getSampleCount(), 2u);
}

TEST(Ribbon, SubdivisionsFollowTheSegmentLength)
{
    Ribbon ribbon{Ribbon::SampleSource(), Ribbon::ColourSource()};
    // The count is roughly the length in multiples of 819: 1228 is about 1.5 of them and gives 1.
    // A length of exactly one threshold gives 0, and the cap of 9 holds from 819 * 9 up to the
    // longest case.
    const std::pair<int, unsigned> cases[] = {{819, 0}, {1228, 1}, {819 * 2, 2}, {819 * 9, 9}, {819 * 40, 9}};
    for (auto [d, n] : cases)
        EXPECT_EQ(ribbon.getSubdivisions(sampleAt(0, 0), sampleAt(d, 0)), n) << d;
}

TEST(Ribbon, InterpolationStartsWithTheThirdSampleAndLiesOnTheCatmullRomCurveAfterARebuild)
{
    Ribbon ribbon{Ribbon::SampleSource(), Ribbon::ColourSource()};
    const int xs[] = {0, 8192, 16384, 24576};
    ribbon.insertSample(sampleAt(xs[0], 0));
    ribbon.insertSample(sampleAt(xs[1], 0));
    EXPECT_EQ(ribbon.getSampleCount(), 2u); // no points between the first two
    ribbon.insertSample(sampleAt(xs[2], 0));
    EXPECT_EQ(ribbon.getLastSubdivisionCount(), 9u);
    EXPECT_EQ(ribbon.getSampleCount(), 2u + 9u + 1u);
    // A Catmull-Rom segment needs a neighbour on both sides, and the fourth sample is the one
    // after this segment. The rebuild replaces its 9 points, so the count grows only by the 9
    // points of the new segment and the sample itself, from 12 to 22.
    ribbon.insertSample(sampleAt(xs[3], 0)); // rebuilds the segment 8192..16384
    ASSERT_EQ(ribbon.getSampleCount(), 2u + 9u + 1u + 9u + 1u);

    // On a straight, evenly spaced line the Catmull-Rom curve is the line itself,
    // with evenly spaced points.
    for (unsigned i = 1; i <= 9; ++i) {
        // Indices 0 and 1 hold the first two samples, so 1 + i is the i-th point between the
        // second and third. Nine points cut the segment into ten steps: i = 1 expects 8192 + 819 =
        // 9011. End a lies 205 left of the centre, which the check adds back.
        const Ribbon::RibbonSample& s = ribbon.at(1 + i);
        const int expected = 8192 + static_cast<int>(i) * 8192 / 10;
        EXPECT_NEAR(s.a.x.raw() + 205, expected, 3) << i;
        EXPECT_EQ(s.a.y.raw(), 0) << i;
    }
}

TEST(Ribbon, OlderSamplesFallOntoTheFloorWhileTheNewestStaysPut)
{
    Script script;
    script.pairs = {pairAt(0, 8192), pairAt(2048, 8192)};
    Ribbon ribbon(script.source(), Ribbon::ColourSource());
    ribbon.setFlags(0);
    ribbon.update();
    ribbon.update();
    ASSERT_EQ(ribbon.getSampleCount(), 2u);
    int lastY = ribbon.at(0).a.y.raw();
    int lastVelocity = ribbon.at(0).velocity.y.raw();
    for (int frame = 0; frame < 100; ++frame) {
        ribbon.update();
        const Ribbon::RibbonSample& old = ribbon.at(0);
        // The velocity goes on falling by 4 per frame even after the sample has landed: the floor
        // limits the height to 819 but does not reset the velocity.
        EXPECT_EQ(old.velocity.y.raw(), lastVelocity - 4);
        lastVelocity = old.velocity.y.raw();
        EXPECT_LE(old.a.y.raw(), lastY);
        EXPECT_GE(old.a.y.raw(), 819);
        EXPECT_GE(old.b.y.raw(), 819);
        lastY = old.a.y.raw();
        EXPECT_EQ(ribbon.at(1).a, pairAt(2048, 8192).first);
    }
    EXPECT_EQ(lastY, 819); // on the floor by now
}

TEST(Ribbon, ClampingKeepsEverySegmentWithinTheMaximumLength)
{
    Script script;
    for (int i = 0; i < 6; ++i)
        script.pairs.push_back(pairAt(i * 8192, 40960));
    // The flags keep their defaults here, which leaves clamping on. The pairs arrive 8192 apart,
    // ten times the limit, so older samples have to be pulled along.
    Ribbon ribbon(script.source(), Ribbon::ColourSource());
    for (int i = 0; i < 6; ++i)
        ribbon.update();
    for (unsigned i = 0; i + 1 < ribbon.getSampleCount(); ++i) {
        const Vec d = ribbon.at(i + 1).a - ribbon.at(i).a;
        EXPECT_LE(std::hypot(d.x.raw(), d.y.raw()), 819 + 2) << i;
    }
}

TEST(Ribbon, TheRingDropsItsOldestAndShrinkingKeepsTheOldest)
{
    Ribbon ribbon{Ribbon::SampleSource(), Ribbon::ColourSource()};
    ribbon.setFlags(0);
    ribbon.setMaxSegmentCount(3);
    for (int i = 0; i < 5; ++i)
        ribbon.pushBack(sampleAt(i * 4096, 0));
    ASSERT_EQ(ribbon.getSampleCount(), 3u);
    EXPECT_EQ(ribbon.front().a, sampleAt(2 * 4096, 0).a);
    // After five pushes the ring holds samples 2, 3 and 4. Shrinking drops from the newest end and
    // leaves 2 and 3, whereas a push into a full ring drops the oldest.
    ribbon.setMaxSegmentCount(2);
    ASSERT_EQ(ribbon.getSampleCount(), 2u);
    EXPECT_EQ(ribbon.at(0).a, sampleAt(2 * 4096, 0).a);
    EXPECT_EQ(ribbon.back().a, sampleAt(3 * 4096, 0).a);
    ribbon.setMaxSegmentCount(0); // refused
    EXPECT_EQ(ribbon.getMaxSegmentCount(), 2u);
    ribbon.popBack();
    ribbon.popBack();
    ribbon.popBack(); // empty: nothing happens
    EXPECT_EQ(ribbon.getSampleCount(), 0u);
}

TEST(Ribbon, OnlyReCentringMovesTheOriginAndTheTrailStaysPut)
{
    Ribbon ribbon{Ribbon::SampleSource(), Ribbon::ColourSource()};
    ribbon.pushBack(sampleAt(4096, 4096));
    ribbon.setPosition(basic_sVector<int>(5, 5));
    EXPECT_EQ(ribbon.getPosition(), basic_sVector<int>());
    ribbon.reCenterRibbon(basic_sVector<int>(1, 2));
    EXPECT_EQ(ribbon.getPosition(), basic_sVector<int>(1, 2));
    // Samples are stored relative to the position, so moving the origin by (1, 2) takes the same
    // amount off the stored point and their sum is unchanged.
    EXPECT_EQ(ribbon.at(0).a + Vec(ribbon.getPosition()), sampleAt(4096, 4096).a);
}

TEST(Ribbon, WithoutASampleSourceItSwitchesItselfOff)
{
    Ribbon ribbon{Ribbon::SampleSource(), Ribbon::ColourSource()};
    ribbon.update();
    EXPECT_FALSE(ribbon.isActive());
    EXPECT_FALSE(ribbon.isVisible());
}

TEST(Ribbon, ATrailFollowingAScriptedPathMatchesItsGoldenPicture)
{
    testsupport::GlContext gl{160, 120};
    ASSERT_TRUE(gl.ok()) << gl.error();
    gl.setPixelProjection();
    gl.clear(0, 0, 0);
    statecache_InitGLESCache();

    // LCD_HEIGHT is a global that other tests in the process read too, so it matches the 120-row
    // context only until render has run.
    const int savedHeight = LCD_HEIGHT;
    LCD_HEIGHT = 120;
    // Around a circle of 1.5 units, under a fifth of a unit apart per frame.
    Script script;
    for (int i = 0; i < 40; ++i) {
        // A step of 0.12 on a radius of 1.5 moves about 737 raw units, below the threshold of 819,
        // so a single step is not enough to store a sample. Two steps span about 1471, so roughly
        // every other frame adds one.
        const double angle = i * 0.12;
        const int x = static_cast<int>(std::lround((2.5 + 1.5 * std::cos(angle)) * 4096));
        const int y = static_cast<int>(std::lround((1.9 + 1.5 * std::sin(angle)) * 4096));
        script.pairs.push_back({Vec::fromRaw(x, y, 0), Vec::fromRaw(x, y + 1228, 0)});
    }
    Ribbon ribbon(script.source(), Ribbon::ColourSource());
    ribbon.setMaxSegmentCount(120);
    ribbon.setColor(0x7E1F); // magenta
    for (int frame = 0; frame < 40; ++frame)
        ribbon.update();
    ribbon.render();
    LCD_HEIGHT = savedHeight;
    EXPECT_TRUE(testsupport::matchesGolden(
        gl.readPixels(), testsupport::sourcePath("dslib/scene/ribbon/golden/ribbon_trail.png"), 2, 12));
}

} // namespace ribbon_test
