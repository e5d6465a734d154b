// The wrapping world's seam: where things near one end are drawn and touched
// while the camera looks across it, for the wrapping sprite object and the
// 2D actors, checked on real GL pixels and against the window rules.

#include "ActorFixture.h"

#include "dslib/core/Input.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/Screens.h"
#include "game/foundation/FactoryWrapSpriteObject.h"

namespace wrap_test {

using namespace actortest;
using game::FactoryWrapSpriteObject;

namespace {

// A 256-pixel world seen through a 64 x 48 screen; the screen pass draws
// camera 1's objects moved by minus its eye, so its window starts at the eye
// and is one screen wide.
constexpr int kWorld = 256;
constexpr int kScreenW = 64, kScreenH = 48;

dslib::basic_uBox<int> ubox(double x1, double y1, double x2, double y2)
{
    return dslib::basic_uBox<int>(dslib::basic_uVector<int>(px(x1, y1)), dslib::basic_uVector<int>(px(x2, y2)));
}

class WrapTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        dslib::LCD_WIDTH = kScreenW;
        dslib::LCD_HEIGHT = kScreenH;
        dslib::LCD_WIDTH_HALF = kScreenW / 2;
        dslib::LCD_HEIGHT_HALF = kScreenH / 2;
        table.camera2D->m_worldSize = px(kWorld, 200);
        table.screens = new dslib::Screens();
        table.screens->addCamera(dslib::Camera3D::ORTHOGRAPHIC,
                                 dslib::basic_sBox<int>(px(0, 0, 1), px(kScreenW, kScreenH, 100)), true, "camera2d");
        table.screens->addCamera(dslib::Camera3D::ORTHOGRAPHIC,
                                 dslib::basic_sBox<int>(px(-32, -24, 1), px(32, 24, 100)), true, "world");
        lookAt(100);
    }
    void TearDown() override
    {
        delete table.screens;
        table.screens = nullptr;
        ActorTest::TearDown();
    }
    // Puts camera 1's window at (x - 32 .. x + 32, 0 .. 48), centred on x,
    // the way the level does: the eye on the view's top-left corner. The
    // view box stays centred on the eye, which must not move the window.
    void lookAt(double x)
    {
        const dslib::basic_uVector<int> eye(px(x - 32, 0, 1));
        table.screens->getCamera(1)->positionCamera(eye, dslib::basic_uVector<int>(px(x - 32, 0, 0)),
                                                    dslib::basic_uVector<int>(px(0, 1, 0)));
    }
    static dslib::InputEvent pen(int x, int y, bool down, bool wasDown)
    {
        dslib::InputEvent e;
        e.x = static_cast<std::uint16_t>(x);
        e.y = static_cast<std::uint16_t>(y);
        e.touching = down;
        e.touchingLastFrame = wasDown;
        return e;
    }
};

TEST_F(WrapTest, ObjectsNearOneEndShowAcrossTheSeamWhileTheWindowStraddlesIt)
{
    struct Case {
        const char* name;
        int camera;
        double eyeX;
        double x1, y1, x2, y2; // the object's absolute box
        bool visible;
        double drawnAt; // x of the draw position given as 100
    } cases[] = {
        // Window -16 .. 48: the band is the world's last 16 pixels, 240 .. 256.
        {"left end: min.x in the band", 1, 16, 244, 16, 260, 32, true, 100 - kWorld},
        {"left end: max.x on the band's start", 1, 16, 224, 16, 240, 32, true, 100 - kWorld},
        {"left end: just short of the band", 1, 16, 223, 16, 239, 32, false, 100},
        {"left end: in the band, the rows do not matter", 1, 16, 244, 300, 260, 320, true, 100 - kWorld},
        {"left end: inside the window itself", 1, 16, 20, 16, 36, 32, true, 100},
        // Window 208 .. 272: the band is the world's first 16 pixels, 0 .. 16.
        {"right end: min.x in the band", 1, 240, 4, 16, 20, 32, true, 100 + kWorld},
        {"right end: max.x on the band's end", 1, 240, -10, 16, 16, 32, true, 100 + kWorld},
        {"right end: just beyond the band", 1, 240, 17, 16, 33, 32, false, 100},
        {"right end: inside the window itself", 1, 240, 220, 16, 236, 32, true, 100},
        // No seam in view: only the window counts, ends included.
        {"touching the window's left edge", 1, 100, 52, 0, 68, 16, true, 100},
        {"one 20.12 step left of it", 1, 100, 51.99, 0, 67.99, 16, false, 100},
        {"below the window", 1, 100, 90, 48.01, 110, 60, false, 100},
        // Camera 0 is the screen at the origin and never wraps.
        {"camera 0, near the far end", 0, 16, 244, 16, 260, 32, false, 100},
        {"camera 0, on screen", 0, 16, 10, 16, 20, 32, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lookAt(c.eyeX);
        dslib::basic_uVector<int> at(px(100, 20));
        EXPECT_EQ(FactoryWrapSpriteObject::getWrappingAbsPosition(c.camera, ubox(c.x1, c.y1, c.x2, c.y2), at),
                  c.visible);
        EXPECT_EQ(at.x.raw(), int(c.drawnAt * ONE));
        EXPECT_EQ(at.y.raw(), 20 * ONE);
    }
}

TEST_F(WrapTest, TouchesBecomeWorldPointsFoldedOnceIntoTheWorld)
{
    table.camera2D->m_topLeft = px(-20, 5);
    struct Case {
        const char* name;
        int camera;
        double eyeX;
        int x, y;
        double worldX, worldY;
    } cases[] = {
        {"left of the world's start comes in at its end", 1, 16, 4, 10, kWorld - 12, 10},
        {"exactly the world's width becomes 0", 1, 240, 48, 0, 0, 0},
        {"just inside the end stays", 1, 240, 47, 0, kWorld - 1, 0},
        {"no seam: the window's offset only", 1, 100, 10, 30, 78, 30},
        {"camera 0 takes the 2D camera's top-left", 0, 100, 10, 10, kWorld - 10, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lookAt(c.eyeX);
        const dslib::basic_uVector<int> p =
            FactoryWrapSpriteObject::getWrappingTouchPos(c.camera, dslib::basic_uVector<int>(px(c.x, c.y)));
        EXPECT_EQ(p.x.raw(), int(c.worldX * ONE));
        EXPECT_EQ(p.y.raw(), int(c.worldY * ONE));
        EXPECT_EQ(p.z.raw(), 0);
    }
}

TEST_F(WrapTest, ATouchThroughTheSeamFindsTheObjectOnEitherSide)
{
    const auto art = sprite("square", {1});
    FactoryWrapSpriteObject decoration(art);
    decoration.setCameraIndex(1);
    decoration.setSwappedCameraIndex(1);
    Actor actor(art);
    actor.setCameraIndex(1);
    actor.setSwappedCameraIndex(1);
    const dslib::Object* objects[] = {&decoration, &actor};

    struct Case {
        const char* name;
        double eyeX, objectX;
        dslib::InputEvent event;
        bool touched;
    } cases[] = {
        // Window -16 .. 48: screen x 4 is world -12, that is 244.
        {"near the world's end, touched left of its start", 16, 244, pen(4, 20, true, false), true},
        {"its last pixel left of the seam", 16, 244, pen(15, 31, true, false), true},
        {"past the seam the touch is world 0, which misses it", 16, 244, pen(16, 20, true, false), false},
        {"just left of it", 16, 244, pen(3, 20, true, false), false},
        // Window 208 .. 272: screen x 56 is world 264, that is 8.
        {"near the world's start, touched past its end", 240, 4, pen(56, 20, true, false), true},
        {"just short of it", 240, 4, pen(51, 20, true, false), false},
        {"a pen that is up", 240, 4, pen(56, 20, false, false), false},
        {"a touch dragged onto it never counts", 240, 4, pen(56, 20, true, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lookAt(c.eyeX);
        decoration.setPosition(px(c.objectX, 16));
        actor.setPosition(px(c.objectX, 16));
        for (const dslib::Object* o : objects) {
            EXPECT_EQ(o->checkTouching(c.event, true), c.touched);
            EXPECT_FALSE(o->checkTouching(c.event, false)) << "outside the touch tree nothing counts";
        }
    }

    // A touch that began on the object keeps counting while held, wherever it is.
    for (dslib::Object* o : {static_cast<dslib::Object*>(&decoration), static_cast<dslib::Object*>(&actor)}) {
        o->setFlag(dslib::Object::FLAG_TOUCHING, true);
        EXPECT_TRUE(o->checkTouching(pen(0, 0, true, true), true));
        EXPECT_FALSE(o->checkTouching(pen(0, 0, false, true), true)) << "released";
    }
}

class WrapDrawingTest : public WrapTest {
protected:
    void SetUp() override
    {
        WrapTest::SetUp();
        scene = std::make_unique<testsupport::DrawingScene>(kScreenW, kScreenH);
        if (!scene->ok()) GTEST_SKIP() << scene->gl.error();
    }
    void TearDown() override
    {
        scene.reset();
        WrapTest::TearDown();
    }
    // Draws the decoration (red) and the actor (green) as the world camera
    // shows them; the screen's offset is camera 1's window.
    testsupport::Image draw(double eyeX, double redX, double greenX, double blueX)
    {
        lookAt(eyeX);
        FactoryWrapSpriteObject red(library->add("red", frames({1}, 0xFF0000FF)));
        Actor green(library->add("green", frames({1}, 0x00FF00FF)));
        green.setCameraIndex(1);
        green.setSwappedCameraIndex(1);
        FactoryWrapSpriteObject blue(library->add("blue", frames({1}, 0x0000FFFF)));
        red.setPosition(px(redX, 16));
        green.setPosition(px(greenX, 16));
        blue.setPosition(px(blueX, 16));
        scene->begin(40, 40, 40);
        scene->commandBuffer->setGlobalModelviewTranslate(-int((eyeX - 32) * ONE), 0, 0);
        red.render();
        green.render();
        blue.render();
        return scene->end();
    }
    static std::string golden(const char* name)
    {
        return testsupport::sourcePath(std::string("game/foundation/golden/") + name);
    }

    std::unique_ptr<testsupport::DrawingScene> scene;
};

TEST_F(WrapDrawingTest, TheWorldsEndShowsLeftOfItsStart)
{
    // Window -16 .. 48: red at 244 shows at -12 (screen 4), green at 20
    // (screen 36), blue at 120 is out of sight.
    const testsupport::Image img = draw(16, 244, 20, 120);
    EXPECT_EQ(img.pixel(4, 16), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(19, 31), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(3, 16), 0x282828FFu);
    EXPECT_EQ(img.pixel(36, 16), 0x00FF00FFu);
    EXPECT_EQ(img.pixel(51, 31), 0x00FF00FFu);
    EXPECT_TRUE(testsupport::matchesGolden(img, golden("wrap_left_end.png"), 2));
}

TEST_F(WrapDrawingTest, TheWorldsStartShowsPastItsEnd)
{
    // Window 208 .. 272: green at 4 shows at 260 (screen 52, cut by the
    // screen's edge), red at 216 (screen 8), blue at 120 is out of sight.
    const testsupport::Image img = draw(240, 216, 4, 120);
    EXPECT_EQ(img.pixel(8, 16), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(52, 16), 0x00FF00FFu);
    EXPECT_EQ(img.pixel(63, 31), 0x00FF00FFu);
    EXPECT_EQ(img.pixel(51, 16), 0x282828FFu);
    EXPECT_TRUE(testsupport::matchesGolden(img, golden("wrap_right_end.png"), 2));
}

} // namespace

} // namespace wrap_test
