// Each camera filter's effect on the vectors it is given.

#include "dslib/threed/camera/CameraFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace camera_filter_test {

using namespace dslib;
using Fx = X<int, 12u>;

namespace {

basic_uVector<int> raw(int x, int y, int z)
{
    return basic_uVector<int>::fromRaw(x, y, z);
}

} // namespace

TEST(CameraFilters, JitterHoldsSmallMovesAndLetsLargeOnesThrough)
{
    // The threshold is 4096, one unit. The first call only stores its input, and later moves are
    // measured from the position held.
    JitterSuppressionCameraFilter filter(Fx::fromRaw(4096));
    basic_uVector<int> pos = raw(40960, 0, 0), target = raw(0, 0, 0), up = raw(0, 4096, 0);
    filter.applyFilter(pos, target, up); // remembered
    pos = raw(40960 + 2048, 0, 0);
    filter.applyFilter(pos, target, up);
    EXPECT_EQ(pos, raw(40960, 0, 0));
    // This lies 6144 from the held 40960, above the threshold, so the new position goes through
    // unchanged instead of being eased in.
    pos = raw(40960 + 6144, 0, 0);
    filter.applyFilter(pos, target, up);
    EXPECT_EQ(pos, raw(40960 + 6144, 0, 0));
}

TEST(CameraFilters, LaggedTargetHalvesTheGapAndFinishesWithinTheThreshold)
{
    LaggedPOVCameraFilter filter(Fx::fromRaw(2048), Fx::fromRaw(4096), true);
    basic_uVector<int> pos, up, target = raw(0, 0, 0);
    EXPECT_TRUE(filter.applyFilter(pos, target, up));
    std::vector<int> seen;
    std::vector<bool> kept;
    for (int i = 0; i < 4; ++i) {
        // The filter overwrites the vector with its lagged value, so the real target has to be set
        // again before each pass. The gaps going in are 8, 4, 2 and 1 units, and each is halved.
        // The fourth no longer exceeds the threshold, so the filter reports that it is done.
        target = raw(8 * 4096, 0, 0);
        kept.push_back(filter.applyFilter(pos, target, up));
        seen.push_back(target.x.raw());
    }
    EXPECT_EQ(seen, (std::vector<int>{4 * 4096, 6 * 4096, 7 * 4096, 7 * 4096 + 2048}));
    EXPECT_EQ(kept, (std::vector<bool>{true, true, true, false})); // the fourth starts 1 unit away
}

TEST(CameraFilters, OrbitTurnsTheEyeAroundTheTargetAndWrapsAfterAFullTurn)
{
    OrbitCameraFilter filter(90 * 4096);
    basic_uVector<int> target = raw(4096, 2 * 4096, 0), up;
    // Relative to the target the eye is one unit along x and one up. The turn is about the
    // vertical axis, so the x offset becomes -z and the height stays.
    basic_uVector<int> pos = raw(2 * 4096, 3 * 4096, 0);
    filter.applyFilter(pos, target, up);
    EXPECT_EQ(pos, raw(4096, 3 * 4096, -4096)); // 1 unit in -z, height kept
    for (int i = 0; i < 3; ++i) {
        // The angle adds up inside the filter and is applied to whatever eye it gets, so the
        // starting position is needed again every time.
        pos = raw(2 * 4096, 3 * 4096, 0);
        filter.applyFilter(pos, target, up);
    }
    EXPECT_EQ(filter.getAngle().raw(), 360 * 4096); // exactly a full turn, not wrapped
    EXPECT_EQ(pos, raw(2 * 4096, 3 * 4096, 0));
    filter.applyFilter(pos, target, up);
    EXPECT_EQ(filter.getAngle().raw(), 90 * 4096);
}

TEST(CameraFilters, OrbitWithZoomScalesAboutTheOrigin)
{
    OrbitDistantCameraFilter filter(0, 4096);
    // A zoom of 4096 adds the offset once more, a factor of 2. It applies to x and z only, and the
    // height of 4096 stays.
    basic_uVector<int> target = raw(0, 0, 0), up, pos = raw(4096, 4096, 2048);
    filter.applyFilter(pos, target, up);
    EXPECT_EQ(pos, raw(8192, 4096, 4096));
}

TEST(CameraFilters, RollOnlyNormalisesOnItsFirstApplication)
{
    RollCameraFilter filter(Fx::fromRaw(4096), Fx::fromRaw(4096));
    basic_uVector<int> pos = raw(4096, 0, 0), target, up = raw(0, 3 * 4096, 0);
    filter.applyFilter(pos, target, up);
    EXPECT_EQ(up, raw(0, 4096, 0));
    pos = raw(4096 + 2048, 0, 0); // the eye moves along x: up leans that way
    filter.applyFilter(pos, target, up);
    EXPECT_GT(up.x.raw(), 0);
    // The squared length may differ by 8 * 4096, which allows the length itself to be off by about
    // 4 raw units.
    EXPECT_NEAR(double(up.x.raw()) * up.x.raw() + double(up.y.raw()) * up.y.raw(), 4096.0 * 4096.0, 4096.0 * 8);
}

TEST(CameraFilters, SpringPassesTheFirstAndFollowsWithMomentum)
{
    SpringCameraFilter filter(Fx::fromRaw(4096), Fx(), CameraType::BOTH);
    basic_uVector<int> up, target = raw(0, 0, 0);
    basic_uVector<int> pos = raw(1000, 0, 0);
    filter.applyFilter(pos, target, up);
    EXPECT_EQ(pos, raw(1000, 0, 0));
    pos = raw(3000, 0, 0);
    filter.applyFilter(pos, target, up);
    EXPECT_EQ(pos, raw(3000, 0, 0)); // k1 = 1: output is the input
    pos = raw(4000, 0, 0);
    filter.applyFilter(pos, target, up);
    // The output last moved from 1000 to 3000, and that step of 2000 is added to the new input of
    // 4000.
    EXPECT_EQ(pos, raw(4000 + 2000, 0, 0)); // plus the output's previous step
}

} // namespace camera_filter_test
