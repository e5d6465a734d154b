// The 2D camera's clamps, screen box and tracking modes, and the layer
// scroller's parallax and drift.

#include "WorldFixture.h"

#include "dslib/render/BGSpec.h"

namespace camera2_d_test {

using namespace dslib;
using namespace worldtest;

namespace {

// Sets a camera's fields by hand and checks the centre, corner and screen box that follow. Centre
// and corner lie half a screen apart, so the expected numbers rest on the fixture's 320 by 240
// screen. Target gives the tracking modes a position and a frame delta without an update of its
// own. Some tests use the services' camera instead, which the layer scroller reads and places.
class Target : public GameObject {
public:
    Target(double x, double y, double dx, double dy)
    {
        // Targets are locals or are deleted by the test itself, so no parent may own them.
        setFlag(FLAG_OWNED, false);
        setPosition(px(x, y));
        m_frameDelta = px(dx, dy);
    }
};

class Camera2DTest : public WorldTest {
protected:
    ScreenSize screen{320, 240};
};

// The centre goes to half the screen, 160, not half the world, 100, which keeps the left edge at
// 0. The tall axis is free here: 500 - 120 = 380.
TEST_F(Camera2DTest, ANarrowWorldCentresOnTheHalfWidth)
{
    Camera2D c;
    c.m_worldSize = px(200, 1000);
    for (double x : {0.0, 100.0, 160.0, 500.0}) {
        SCOPED_TRACE(x);
        c.m_position = px(x, 500);
        c.updateLocation();
        EXPECT_EQ(c.m_position.x.raw(), 160 * PX);
        EXPECT_EQ(c.m_topLeft, px(0, 380));
    }
}

// Around (100, 50) the free box starts at 100 - 160 = -60 and 50 - 120 = -70. A clamped axis
// shifts the whole box to start at 0 and keeps its size.
TEST_F(Camera2DTest, TheScreenBoxStopsAtZeroOnlyOnClampedAxes)
{
    Camera2D c;
    c.m_position = px(100, 50);
    EXPECT_EQ(c.getScreenBox(), pxBox(0, 0, 320, 240));
    c.m_clampX = false;
    EXPECT_EQ(c.getScreenBox(), pxBox(-60, 0, 260, 240));
    c.m_clampY = false;
    EXPECT_EQ(c.getScreenBox(), pxBox(-60, -70, 260, 170));
}

TEST_F(Camera2DTest, TheTopLeftPlacesTheCentreHalfAScreenIn)
{
    Camera2D c;
    c.m_worldSize = px(1000, 1000);
    c.setTopLeftPosition(VECTOR_ZERO);
    EXPECT_EQ(c.m_position, px(160, 120));
    EXPECT_EQ(c.m_topLeft, px(0, 0));
    // The screen size is read at each call.
    ScreenSize wide(480, 240);
    c.setTopLeftPosition(VECTOR_ZERO);
    EXPECT_EQ(c.m_position, px(240, 120));
}

TEST_F(Camera2DTest, TrackingModesMoveTheCentreTowardsTheirDestination)
{
    struct Case {
        const char* name;
        int mode;
        double tx, ty;
        basic_sVector<int> centre;
    };
    // The destination lies 30 pixels above the target, 450 - 30 = 420, and leading adds the frame
    // delta, giving 604 and 422. A lagging axis stays at 500 or 400 over distances this short.
    const Case cases[] = {
        {"centred", 1, 600, 450, px(600, 420)},
        {"lag x and y", 2, 600, 450, px(500, 400)},
        {"lag x", 3, 600, 450, px(500, 422)},
        {"lag y", 4, 600, 450, px(604, 400)},
        {"future offset", 5, 600, 450, px(604, 422)},
        {"centred, lead x", 6, 600, 450, px(604, 420)},
        {"lead x, lag y", 7, 600, 450, px(604, 400)},
        {"steps are limited", 5, 10000, 5000, px(500 + 3072, 400 + 1792)},
        {"no mode: nothing, not even clamping", 0, 600, 450, px(500, 400)},
        {"an unknown mode likewise", 8, 600, 450, px(500, 400)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Camera2D c;
        c.m_clampX = c.m_clampY = false;
        c.m_worldSize = px(100, 100); // would clamp hard if the mode clamped
        c.m_position = px(500, 400);
        Target t(k.tx, k.ty, 4, 2);
        c.m_pTarget = &t;
        c.m_trackMode = k.mode;
        c.update();
        EXPECT_EQ(c.m_position, k.centre);
        // The target is destroyed before the camera at the end of the pass, so the pointer is
        // dropped first.
        c.m_pTarget = nullptr;
    }
}

TEST_F(Camera2DTest, ADestroyedTargetIsForgotten)
{
    auto* t = new Target(600, 450, 0, 0);
    camera().setTrackedTarget(t);
    EXPECT_EQ(camera().m_pTarget, t);
    delete t;
    EXPECT_EQ(camera().m_pTarget, nullptr);
    camera().update(); // nothing to follow
}

// Half a pixel plus 3 gives 3: the fraction is dropped. The distance is 3 * 3 + 4 * 4 = 25 in
// whole pixels, measured without the track offset.
TEST_F(Camera2DTest, OffsetsAddWholePixelsAndDistancesAreSquared)
{
    Camera2D c;
    c.m_trackOffset = basic_sVector<int>::fromRaw(2048, -30 * PX);
    c.offsetX(3);
    c.offsetY(-2);
    EXPECT_EQ(c.m_trackOffset, px(3, -32));
    c.m_position = px(100, 100);
    Target t(103, 104, 0, 0);
    EXPECT_EQ(c.getDistanceToCamera(&t), 25);
}

TEST_F(Camera2DTest, LayersFollowTheCameraByTheirParallaxAndDrift)
{
    BGLayerData record{};
    record.parallaxX = 2048;
    record.parallaxY = 4096;
    table.layerScroller->addEntry(0, &record);
    camera().m_topLeft = px(101, 40);
    const LayerScroller::Entry& e = table.layerScroller->getEntries()[0];
    EXPECT_EQ(table.layerScroller->parallaxPosition(e), basic_uVector<int>::fromRaw(int(50.5 * PX), 40 * PX));

    // The entry reads the record at each update, so this late change counts and the record must
    // outlive the entry. Two updates at frame time 2 give 1024 * 2 * 2 = 4096, one pixel.
    record.autoScrollX = 1024; // a quarter pixel per frame
    RootObject::ms_frameTime = 2;
    table.layerScroller->update();
    table.layerScroller->update();
    EXPECT_EQ(e.driftX, 1 * PX);
    EXPECT_EQ(e.driftY, 0);
    table.layerScroller->clear();
    EXPECT_TRUE(table.layerScroller->getEntries().empty());
}

TEST_F(Camera2DTest, TheWorldSizeIsOnePixelLessThanTheLevel)
{
    // Cleared first, so that the check below shows the call itself turning the clamp on.
    camera().m_clampX = false;
    table.layerScroller->initWorldSize(1000, 500, px(5000, 5000), true);
    EXPECT_EQ(camera().m_worldSize, px(999, 499));
    EXPECT_TRUE(camera().m_clampX);
    EXPECT_EQ(camera().m_position, px(999 - 160, 499 - 120));
}

} // namespace

} // namespace camera2_d_test
