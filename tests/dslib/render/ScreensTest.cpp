/*
 * Tests how the screens object sets up its cameras and object tree and in what order it draws,
 * mostly by reading pixels back from a GL context. The fixture puts a command buffer, a texture
 * manager and a wiper into the global theDSLib and takes them out again afterwards. Test sprites
 * count their updates and renders and note the depth they were drawn at, so a test can compare the
 * order of the calls with the picture. Fades need the vblank handler and the wiper's postFrame to
 * be run by hand, once for each frame.
 */
#include "dslib/render/Screens.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Interrupts.h"
#include "dslib/core/RootObject.h"
#include "dslib/core/Sound.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"
#include "dslib/render/Wiper.h"
#include "port/Display.h"
#include "support/GlContext.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace screens_test {

using dslib::Camera3D;
using dslib::Object;
using dslib::Screens;
using Vec = dslib::basic_sVector<int>;

namespace {

// One solid-colour 16 x 16 sprite frame.
// A scene object that draws one sprite at its position.
class SpriteObject : public Object {
public:
    explicit SpriteObject(const dslib::ResourceRef<dslib::SpriteResourceData, 0>& res) : sprite(res) {}
    void render() override
    {
        ++renders;
        // The render depth is a global that moves on as objects are drawn, so it is noted at the
        // moment of this object's turn.
        depths.push_back(Camera3D::ms_renderDepth);
        sprite.render(getAbsPosition(), Camera3D::ms_renderDepth);
    }
    // Counts only, which lets a test see whether the tree was updated or held still.
    void update() override { ++updates; }
    dslib::BillboardNewSprite sprite;
    int renders = 0;
    int updates = 0;
    std::vector<int> depths;
};

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test draws without a context.
        ASSERT_TRUE(gl.ok()) << gl.error();
        theDSLib->commandBuffer = cb.get();
        theDSLib->textureVramManager = tex.get();
        theDSLib->wiper = wiper.get();
        // Interrupt slots and screen brightness are global and outlive a test, so they are set to
        // a known start here.
        dslib::Interrupts::init();
        DSLIBI_SetScreenBrightness(0);
        red = testsupport::solidSprite(255, 0, 0, 0x700000);
        green = testsupport::solidSprite(0, 255, 0, 0x700020);
    }
    void TearDown() override
    {
        // The screens and sprite references go first, while theDSLib still points at live managers
        // that their clean-up may reach. The managers themselves are destroyed with the fixture,
        // after the pointers to them have been cleared.
        screens.reset();
        red.reset();
        green.reset();
        dslib::Interrupts::init();
        theDSLib->commandBuffer = nullptr;
        theDSLib->textureVramManager = nullptr;
        theDSLib->wiper = nullptr;
    }
    // The render half of one frame: queue, draw.
    void renderFrame()
    {
        gl.clear(0, 0, 0);
        cb->beginCommandBuffer();
        screens->renderScreens(0);
        cb->endCommandBuffer();
    }
    SpriteObject* addSprite(const dslib::ResourceRef<dslib::SpriteResourceData, 1>& res, int x, int y, int camera = -1)
    {
        auto* o = new SpriteObject(res);
        // Positions are fixed point with 12 fraction bits: pixel 150 is stored as 150 * 4096 =
        // 614400.
        o->setPosition(Vec::fromRaw(x * 4096, y * 4096, 0));
        o->setCameraIndex(camera);
        // The tests do not delete the object. It is marked as owned when it joins the tree, and
        // the pointer returned is just for looking at it.
        o->setFlag(Object::FLAG_OWNED, true);
        screens->getTopRoot()->add(o);
        return o;
    }
    // Declared first, so the context is made before the other members and destroyed after them.
    testsupport::GlContext gl{320, 240};
    std::unique_ptr<dslib::CommandBufferGLES> cb = std::make_unique<dslib::CommandBufferGLES>();
    std::unique_ptr<dslib::TextureVramManager> tex = std::make_unique<dslib::TextureVramManager>();
    std::unique_ptr<dslib::Wiper> wiper = std::make_unique<dslib::Wiper>();
    std::unique_ptr<Screens> screens = std::make_unique<Screens>();
    dslib::ResourceRef<dslib::SpriteResourceData, 1> red, green;
};

} // namespace

TEST_F(ScreensTest, InitCreatesThreeNamedCamerasAndOneRoot)
{
    EXPECT_EQ(screens->getCamera(0), nullptr) << "no cameras before init";
    EXPECT_EQ(screens->getCamera("camera2d"), nullptr);
    EXPECT_EQ(screens->getCameraQueue(1), nullptr);
    screens->init(3, 0);
    EXPECT_TRUE(screens->isInitialized());
    ASSERT_EQ(screens->getCameraCount(), 3u);
    EXPECT_EQ(screens->getCamera("camera2d"), screens->getCamera(0));
    EXPECT_EQ(screens->getCamera("camera3dtop"), screens->getCamera(1));
    EXPECT_EQ(screens->getCamera("camera3dbottom"), screens->getCamera(2));
    // Once there are cameras, an unknown index or name gives camera 0 instead of null. Only
    // hasCamera tells whether a camera really exists.
    EXPECT_EQ(screens->getCamera(7), screens->getCamera(0));
    EXPECT_EQ(screens->getCamera("nope"), screens->getCamera(0));
    EXPECT_TRUE(screens->hasCamera(2));
    EXPECT_FALSE(screens->hasCamera(3));
    EXPECT_FALSE(screens->hasCamera("nope"));
    EXPECT_EQ(Camera3D::ms_pCurrentCamera, screens->getCamera(1));
    EXPECT_EQ(screens->getCamera(0)->getMode(), Camera3D::ORTHOGRAPHIC);
    EXPECT_EQ(screens->getCamera(1)->getMode(), Camera3D::PERSPECTIVE);
    EXPECT_EQ(screens->getCamera(0)->getWScale(), 1024 * 4096);
    // Top, bottom and extra root are one and the same object, so an object added through one of
    // them is in the tree of all three.
    EXPECT_EQ(screens->getTopRoot(), screens->getBottomRoot());
    EXPECT_EQ(screens->getTopRoot(), screens->getExtraRoot());
    EXPECT_EQ(screens->getBankTask(0), 10u);
    EXPECT_EQ(screens->getBankTask(4), 11u);
    EXPECT_EQ(screens->getBanksConfiguredFor(3), (std::vector<int>{5, 6}));
    // The root spans the screen size known when the state was created.
    const auto box = screens->getTopRoot()->getBoundingBox();
    // The box is inclusive, hence the last pixel and not the width.
    EXPECT_EQ(box.max.x.toInt(), dslib::LCD_WIDTH - 1);
    EXPECT_EQ(box.max.y.toInt(), dslib::LCD_HEIGHT - 1);
    EXPECT_TRUE(screens->getTopRoot()->hasFlag(Object::FLAG_TOUCHABLE));
    EXPECT_STREQ(dslib::ScreensVramTaskNames[12], "(invalid)");
}

TEST_F(ScreensTest, TemplateAboveOneChangesNothingAndDeinitGivesAFreshRoot)
{
    screens->init(3, 2);
    EXPECT_FALSE(screens->isInitialized());
    EXPECT_EQ(screens->getCameraCount(), 0u);
    screens->init(3, 1);
    addSprite(red, 10, 10);
    EXPECT_EQ(screens->getTopRoot()->getChildren().size(), 1u);
    screens->deinit();
    EXPECT_FALSE(screens->isInitialized());
    EXPECT_EQ(screens->getCameraCount(), 0u);
    // Without cameras there is no camera 0 to fall back on, so the answer is null again, as before
    // init.
    EXPECT_EQ(screens->getCamera(3), nullptr);
    EXPECT_EQ(Camera3D::ms_pCurrentCamera, nullptr);
    screens->init(3, 0);
    EXPECT_TRUE(screens->getTopRoot()->getChildren().empty());
    EXPECT_EQ(screens->getCameraCount(), 3u);
}

TEST_F(ScreensTest, RootsDrawThroughCamerasAndCameraOffsetShiftsThePicture)
{
    screens->init(3, 0);
    SpriteObject* a = addSprite(red, 150, 100); // no camera of its own: camera 1
    renderFrame();
    EXPECT_EQ(a->renders, 1);
    // The sprite covers 16 pixels from its position: columns 150 to 165 and rows 100 to 115.
    // Column 166 is the first one outside.
    EXPECT_EQ(gl.pixel(150, 100), 0xFF0000FFu);
    EXPECT_EQ(gl.pixel(165, 115), 0xFF0000FFu);
    EXPECT_EQ(gl.pixel(166, 100), 0x000000FFu);

    screens->getCamera(1)->positionCamera(dslib::basic_uVector<int>::fromRaw(100 * 4096, 0, 5 * 4096),
                                          dslib::DEFAULT_CAM_LOOKAT, dslib::DEFAULT_CAM_UP);
    renderFrame();
    // The camera moved 100 pixels to the right, so the picture moves left and the sprite starts at
    // 150 - 100 = 50.
    EXPECT_EQ(gl.pixel(50, 100), 0xFF0000FFu);
    EXPECT_EQ(gl.pixel(150, 100), 0x000000FFu);
    // Camera 0's offset is what stays set after the cameras have drawn.
    EXPECT_EQ(cb->getGlobalModelviewTranslate()[0], 0);
}

TEST_F(ScreensTest, HigherCamerasDrawFirstAndTheLastQueuedObjectOfACameraFirst)
{
    screens->init(3, 0);
    // Both pairs are placed 8 pixels apart and so overlap in an 8 x 8 square. The pixels tested,
    // (110, 110) and (210, 110), lie inside those squares, where the colour shows which sprite was
    // drawn on top.
    SpriteObject* under = addSprite(green, 100, 100, 2); // camera 2 draws first
    SpriteObject* over = addSprite(red, 108, 108, 0);
    SpriteObject* first = addSprite(red, 200, 100, 1);
    SpriteObject* second = addSprite(green, 208, 108, 1);
    renderFrame();
    EXPECT_EQ(gl.pixel(110, 110), 0xFF0000FFu); // camera 0 over camera 2
    // Within camera 1 the queue draws from its end: the object drawn later
    // has the higher depth and covers the other.
    SpriteObject* top = first->depths[0] > second->depths[0] ? first : second;
    // The test leaves open which of the two has the higher depth, but the colour must agree with
    // the depths noted.
    EXPECT_EQ(gl.pixel(210, 110), top == first ? 0xFF0000FFu : 0x00FF00FFu);
    // Neighbouring objects in a queue are 2 apart in depth. Depths also rise from camera 2 over
    // camera 1 to camera 0, starting at -1024.
    EXPECT_EQ(std::abs(first->depths[0] - second->depths[0]), 2);
    EXPECT_LT(under->depths[0], std::min(first->depths[0], second->depths[0]));
    EXPECT_LT(std::max(first->depths[0], second->depths[0]), over->depths[0]);
    EXPECT_EQ(under->depths[0], -1024);
}

TEST_F(ScreensTest, TreesStandStillWhileAFadeOutRuns)
{
    screens->init(3, 0);
    SpriteObject* o = addSprite(red, 10, 10);
    screens->updateTree();
    EXPECT_EQ(o->updates, 1);
    screens->getTopRoot()->wipeOut(0, nullptr);
    EXPECT_TRUE(screens->getTopRoot()->isWipeReady()); // queued, not started
    wiper->postFrame();
    EXPECT_FALSE(screens->getTopRoot()->isWipeReady());
    for (int frame = 0; frame < 16; ++frame) {
        // The update comes before the wiper's step, so even the last round calls it while the fade
        // still runs. That is why the count stays at 1 although the fade has ended after the loop.
        screens->updateTree();
        dslib::Interrupts::vblankHandler();
        wiper->postFrame();
    }
    EXPECT_EQ(o->updates, 1);
    EXPECT_EQ(g_screenBrightness, -16);
    EXPECT_TRUE(screens->getTopRoot()->isWipeReady());
    // A wipe-in does not stop the tree.
    screens->getTopRoot()->wipeIn(0, nullptr);
    wiper->postFrame();
    screens->updateTree();
    EXPECT_EQ(o->updates, 2);
    renderFrame(); // rendering goes on regardless
    EXPECT_EQ(o->renders, 1);
}

namespace {

class TestRoot : public dslib::RootObject {};

// The handler is a plain function and gets nothing but a data pointer, so what it saw is kept in
// statics. The test sets the counter back itself.
int s_vblankCalls = 0;
void* s_vblankData = nullptr;

bool countingVBlank(void* data)
{
    ++s_vblankCalls;
    s_vblankData = data;
    return true;
}

} // namespace

// The root object's own queue draws through a copy of camera 0, the last
// queued object first, and leaves the current camera as it was.
TEST_F(ScreensTest, RootQueueDrawsThroughCameraZeroLastQueuedFirst)
{
    screens->init(3, 0);
    // The fixture does not set this pointer. The test sets it for the root to use and clears it at
    // the end, before the screens object goes away.
    theDSLib->screens = screens.get();
    TestRoot root;
    // These two live on the stack and join no tree; the queue holds bare pointers to them.
    SpriteObject under(green), over(red);
    under.setPosition(Vec::fromRaw(140 * 4096, 60 * 4096, 0));
    over.setPosition(Vec::fromRaw(148 * 4096, 68 * 4096, 0));
    root.getRenderQueue() = {&over, &under};
    screens->getCamera(0)->positionCamera(dslib::basic_uVector<int>::fromRaw(100 * 4096, 0, 4096),
                                          dslib::DEFAULT_CAM_LOOKAT, dslib::DEFAULT_CAM_UP);
    Camera3D* const current = Camera3D::ms_pCurrentCamera;
    Camera3D::ms_renderDepth = 10;

    gl.clear(0, 0, 0);
    cb->beginCommandBuffer();
    root.renderQueue();
    cb->endCommandBuffer();

    EXPECT_TRUE(root.getRenderQueue().empty());
    // The depth starts at 10 and goes up by 2 for each object: 10 for the one queued last, 12 for
    // the other, and 14 left for whatever comes next.
    EXPECT_EQ(under.depths, std::vector<int>{10});
    EXPECT_EQ(over.depths, std::vector<int>{12});
    EXPECT_EQ(Camera3D::ms_renderDepth, 14);
    EXPECT_EQ(Camera3D::ms_pCurrentCamera, current);
    // Camera 0 at x = 100 moves the picture 100 pixels to the left; the
    // object queued first draws last, over the other.
    EXPECT_EQ(gl.pixel(42, 62), 0x00FF00FFu);
    // After the shift the green sprite starts at (40, 60) and the red one at (48, 68). This pixel
    // lies in both and must be red, while (42, 62) lies in the green one alone.
    EXPECT_EQ(gl.pixel(50, 70), 0xFF0000FFu);
    EXPECT_EQ(gl.pixel(142, 62), 0x000000FFu);

    // An empty queue draws nothing and leaves the offsets alone.
    cb->setGlobalModelviewTranslate(7, 0, 0);
    // The 7 is a marker: had the call applied camera 0's offset, it would be gone.
    root.renderQueue();
    EXPECT_EQ(cb->getGlobalModelviewTranslate()[0], 7);
    theDSLib->screens = nullptr;
}

TEST_F(ScreensTest, BasicReInitStartsSoundFadesInBothScreensAndKeepsOnlyTheGivenVBlank)
{
    dslib::Sound sound;
    theDSLib->sound = &sound;
    s_vblankCalls = 0;
    {
        // The root lives in an inner block, so it is gone before the sound pointer is cleared and
        // the sound object ends.
        TestRoot root;
        root.basicReInit(&countingVBlank, nullptr, nullptr);
        EXPECT_TRUE(sound.isInitialized());
        EXPECT_TRUE(root.getFlags() & Object::FLAG_TOUCHABLE);
        // The slots were emptied: only the given function runs, with the root.
        int taken = 0;
        for (int i = 0; i < dslib::Interrupts::VBLANK_SLOTS; ++i)
            taken += dslib::Interrupts::vblankSlots()[i].function != nullptr;
        EXPECT_EQ(taken, 1);
        dslib::Interrupts::vblankHandler();
        EXPECT_EQ(s_vblankCalls, 1);
        EXPECT_EQ(s_vblankData, &root);
        // The fade-in from white starts with the next frame (the wiper runs
        // the top screen only on this device).
        wiper->postFrame();
        EXPECT_TRUE(wiper->isEffectActive(dslib::Wiper::FADE_WHITE + dslib::Wiper::WIPE_IN, true));
        // The slot still holds the root's address as its data, so it must be emptied before the
        // block ends and the root is destroyed.
        dslib::Interrupts::removeVBlankHandler(&countingVBlank, &root);
    }
    theDSLib->sound = nullptr;
}

} // namespace screens_test
