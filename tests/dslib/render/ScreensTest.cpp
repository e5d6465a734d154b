#include "dslib/core/GlobalTable.h"
#include "dslib/core/Interrupts.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/Screens.h"
#include "dslib/render/TextureVramManager.h"
#include "dslib/render/Wiper.h"
#include "lib/RdtWriter.h"
#include "port/Display.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <memory>

using dslib::Camera3D;
using dslib::Object;
using dslib::Screens;
using Vec = dslib::basic_sVector<int>;

namespace {

// One solid-colour 16 x 16 sprite frame.
class SolidSpriteLoader : public dslib::ResourceLoader {
public:
    SolidSpriteLoader(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint32_t key) : m_key(key) {
        std::vector<std::uint8_t> rgba(16 * 16 * 4);
        for (int i = 0; i < 256; ++i) {
            rgba[i * 4] = r;
            rgba[i * 4 + 1] = g;
            rgba[i * 4 + 2] = b;
            rgba[i * 4 + 3] = 255;
        }
        writer::RdtFrame f;
        f.width = f.height = 16;
        f.pixels = writer::rdtConvertRgba(rgba.data(), 16, 16, 3);
        m_stored = writer::rdtEncodeFrame(f, 3);
    }
    ~SolidSpriteLoader() override {
        if (getLoadCount() > 0) {
            delete m_data;
            dropData();
        }
    }
    dslib::ResourceData* loadData() const override {
        auto* s = new dslib::SpriteResourceData();
        dslib::SpriteResourceData::FrameInfo f{};
        f.data = new std::uint8_t[m_stored.size()];
        std::copy(m_stored.begin(), m_stored.end(), f.data);
        f.storedLength = std::uint32_t(m_stored.size());
        f.flags = dslib::SpriteResourceData::FRAME_PACKED;
        f.textureKey = m_key;
        s->setFormat(3);
        s->setFrames({f});
        s->setOwnsFrameData(true);
        return s;
    }

private:
    writer::Bytes m_stored;
    std::uint32_t m_key;
};

// A scene object that draws one sprite at its position.
class SpriteObject : public Object {
public:
    explicit SpriteObject(const dslib::ResourceRef<dslib::SpriteResourceData, 0>& res) : sprite(res) {}
    void render() override {
        ++renders;
        depths.push_back(Camera3D::ms_renderDepth);
        sprite.render(getAbsPosition(), Camera3D::ms_renderDepth);
    }
    void update() override { ++updates; }
    dslib::BillboardNewSprite sprite;
    int renders = 0;
    int updates = 0;
    std::vector<int> depths;
};

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        theDSLib->commandBuffer = cb.get();
        theDSLib->textureVramManager = tex.get();
        theDSLib->wiper = wiper.get();
        dslib::Interrupts::init();
        DSLIBI_SetScreenBrightness(0);
        red = dslib::ResourceRef<dslib::SpriteResourceData, 1>(new SolidSpriteLoader(255, 0, 0, 0x700000));
        green = dslib::ResourceRef<dslib::SpriteResourceData, 1>(new SolidSpriteLoader(0, 255, 0, 0x700020));
    }
    void TearDown() override {
        screens.reset();
        red.reset();
        green.reset();
        dslib::Interrupts::init();
        theDSLib->commandBuffer = nullptr;
        theDSLib->textureVramManager = nullptr;
        theDSLib->wiper = nullptr;
    }
    // The render half of one frame: queue, draw.
    void renderFrame() {
        gl.clear(0, 0, 0);
        cb->beginCommandBuffer();
        screens->renderScreens(0);
        cb->endCommandBuffer();
    }
    SpriteObject* addSprite(const dslib::ResourceRef<dslib::SpriteResourceData, 1>& res, int x, int y,
                            int camera = -1) {
        auto* o = new SpriteObject(res);
        o->setPosition(Vec::fromRaw(x * 4096, y * 4096, 0));
        o->setCameraIndex(camera);
        o->setFlag(Object::FLAG_OWNED, true);
        screens->getTopRoot()->add(o);
        return o;
    }
    testsupport::GlContext gl{320, 240};
    std::unique_ptr<dslib::CommandBufferGLES> cb = std::make_unique<dslib::CommandBufferGLES>();
    std::unique_ptr<dslib::TextureVramManager> tex = std::make_unique<dslib::TextureVramManager>();
    std::unique_ptr<dslib::Wiper> wiper = std::make_unique<dslib::Wiper>();
    std::unique_ptr<Screens> screens = std::make_unique<Screens>();
    dslib::ResourceRef<dslib::SpriteResourceData, 1> red, green;
};

}  // namespace

TEST_F(ScreensTest, InitCreatesThreeNamedCamerasAndOneRoot) {
    EXPECT_EQ(screens->getCamera(0), nullptr) << "no cameras before init";
    EXPECT_EQ(screens->getCamera("camera2d"), nullptr);
    EXPECT_EQ(screens->getCameraQueue(1), nullptr);
    screens->init(3, 0);
    EXPECT_TRUE(screens->isInitialized());
    ASSERT_EQ(screens->getCameraCount(), 3u);
    EXPECT_EQ(screens->getCamera("camera2d"), screens->getCamera(0));
    EXPECT_EQ(screens->getCamera("camera3dtop"), screens->getCamera(1));
    EXPECT_EQ(screens->getCamera("camera3dbottom"), screens->getCamera(2));
    EXPECT_EQ(screens->getCamera(7), screens->getCamera(0));
    EXPECT_EQ(screens->getCamera("nope"), screens->getCamera(0));
    EXPECT_TRUE(screens->hasCamera(2));
    EXPECT_FALSE(screens->hasCamera(3));
    EXPECT_FALSE(screens->hasCamera("nope"));
    EXPECT_EQ(Camera3D::ms_pCurrentCamera, screens->getCamera(1));
    EXPECT_EQ(screens->getCamera(0)->getMode(), Camera3D::ORTHOGRAPHIC);
    EXPECT_EQ(screens->getCamera(1)->getMode(), Camera3D::PERSPECTIVE);
    EXPECT_EQ(screens->getCamera(0)->getWScale(), 1024 * 4096);
    EXPECT_EQ(screens->getTopRoot(), screens->getBottomRoot());
    EXPECT_EQ(screens->getTopRoot(), screens->getExtraRoot());
    EXPECT_EQ(screens->getBankTask(0), 10u);
    EXPECT_EQ(screens->getBankTask(4), 11u);
    EXPECT_EQ(screens->getBanksConfiguredFor(3), (std::vector<int>{5, 6}));
    // The root spans the screen size known when the state was created.
    const auto box = screens->getTopRoot()->getBoundingBox();
    EXPECT_EQ(box.max.x.toInt(), dslib::LCD_WIDTH - 1);
    EXPECT_EQ(box.max.y.toInt(), dslib::LCD_HEIGHT - 1);
    EXPECT_TRUE(screens->getTopRoot()->hasFlag(Object::FLAG_TOUCHABLE));
    EXPECT_STREQ(dslib::ScreensVramTaskNames[12], "(invalid)");
}

TEST_F(ScreensTest, TemplateAboveOneChangesNothingAndDeinitGivesAFreshRoot) {
    screens->init(3, 2);
    EXPECT_FALSE(screens->isInitialized());
    EXPECT_EQ(screens->getCameraCount(), 0u);
    screens->init(3, 1);
    addSprite(red, 10, 10);
    EXPECT_EQ(screens->getTopRoot()->getChildren().size(), 1u);
    screens->deinit();
    EXPECT_FALSE(screens->isInitialized());
    EXPECT_EQ(screens->getCameraCount(), 0u);
    EXPECT_EQ(screens->getCamera(3), nullptr);
    EXPECT_EQ(Camera3D::ms_pCurrentCamera, nullptr);
    screens->init(3, 0);
    EXPECT_TRUE(screens->getTopRoot()->getChildren().empty());
    EXPECT_EQ(screens->getCameraCount(), 3u);
}

TEST_F(ScreensTest, RootsDrawThroughCamerasAndCameraOffsetShiftsThePicture) {
    screens->init(3, 0);
    SpriteObject* a = addSprite(red, 150, 100);  // no camera of its own: camera 1
    renderFrame();
    EXPECT_EQ(a->renders, 1);
    EXPECT_EQ(gl.pixel(150, 100), 0xFF0000FFu);
    EXPECT_EQ(gl.pixel(165, 115), 0xFF0000FFu);
    EXPECT_EQ(gl.pixel(166, 100), 0x000000FFu);

    screens->getCamera(1)->positionCamera(dslib::basic_uVector<int>::fromRaw(100 * 4096, 0, 5 * 4096),
                                          dslib::DEFAULT_CAM_LOOKAT, dslib::DEFAULT_CAM_UP);
    renderFrame();
    EXPECT_EQ(gl.pixel(50, 100), 0xFF0000FFu);
    EXPECT_EQ(gl.pixel(150, 100), 0x000000FFu);
    // Camera 0's offset is what stays set after the cameras have drawn.
    EXPECT_EQ(cb->getGlobalModelviewTranslate()[0], 0);
}

TEST_F(ScreensTest, HigherCamerasDrawFirstAndTheLastQueuedObjectOfACameraFirst) {
    screens->init(3, 0);
    SpriteObject* under = addSprite(green, 100, 100, 2);  // camera 2 draws first
    SpriteObject* over = addSprite(red, 108, 108, 0);
    SpriteObject* first = addSprite(red, 200, 100, 1);
    SpriteObject* second = addSprite(green, 208, 108, 1);
    renderFrame();
    EXPECT_EQ(gl.pixel(110, 110), 0xFF0000FFu);  // camera 0 over camera 2
    // Within camera 1 the queue draws from its end: the object drawn later
    // has the higher depth and covers the other.
    SpriteObject* top = first->depths[0] > second->depths[0] ? first : second;
    EXPECT_EQ(gl.pixel(210, 110), top == first ? 0xFF0000FFu : 0x00FF00FFu);
    EXPECT_EQ(std::abs(first->depths[0] - second->depths[0]), 2);
    EXPECT_LT(under->depths[0], std::min(first->depths[0], second->depths[0]));
    EXPECT_LT(std::max(first->depths[0], second->depths[0]), over->depths[0]);
    EXPECT_EQ(under->depths[0], -1024);
}

TEST_F(ScreensTest, TreesStandStillWhileAFadeOutRuns) {
    screens->init(3, 0);
    SpriteObject* o = addSprite(red, 10, 10);
    screens->updateTree();
    EXPECT_EQ(o->updates, 1);
    screens->getTopRoot()->wipeOut(0, nullptr);
    EXPECT_TRUE(screens->getTopRoot()->isWipeReady());  // queued, not started
    wiper->postFrame();
    EXPECT_FALSE(screens->getTopRoot()->isWipeReady());
    for (int frame = 0; frame < 16; ++frame) {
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
    renderFrame();  // rendering goes on regardless
    EXPECT_EQ(o->renders, 1);
}
