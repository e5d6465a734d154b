// One engine frame end to end over the real service table: the services the
// batches create, the frame order that drives them, the wiped state switch
// through the wiper, and the per-state clean-up.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/CorvaneSystemResource.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/Background.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/OamPaletteManager.h"
#include "dslib/render/Screens.h"
#include "dslib/render/TextureVramManager.h"
#include "dslib/render/Wiper.h"
#include "lib/IbitWriter.h"
#include "port/Display.h"
#include "support/GlContext.h"
#include "support/ServiceScope.h"

namespace engine_frame_test {

using namespace dslib;

namespace {

std::int64_t g_nanos = 0;

RootObject::ClockReading fakeClock()
{
    return {g_nanos / 1'000'000'000, g_nanos % 1'000'000'000};
}

std::vector<std::string> g_log;

// A sprite-like object: when its camera renders it, it queues one grey
// quad over (150, 110)-(170, 130) into the frame's command buffer.
class QuadObject : public Object {
public:
    void render() override
    {
        ++s_renders;
        CommandBufferGLES& buffer = *theDSLib->commandBuffer;
        CommandVertex* quad = buffer.allocVertices(4);
        CommandEntry* entry = buffer.allocCommandEntry();
        entry->flags = CommandBufferGLES::FLAG_VERTEX_COLOURS;
        entry->vertices = quad;
        entry->indexCount = 6;
        const float corners[4][2] = {{150, 130}, {170, 130}, {150, 110}, {170, 110}};
        for (int k = 0; k < 4; ++k)
            quad[k] = CommandVertex{corners[k][0], corners[k][1], 0, 0, 0, 128, 128, 128, 255};
    }
    static inline int s_renders = 0;
};

// The first state shows a red picture on the left half of a bitmap layer and
// the quad on top; the second shows nothing.
struct PictureState : GameState {
    static const GameStateID ID;
    PictureState()
    {
        g_log.push_back("+Picture");
        theDSLib->screens->init(SCREENS_ONE_FULL, 0);
        BGManager& layers = *theDSLib->bgManager;
        layers.init(BGSpec(SCREEN_CHOICE_1, BGSpec::PRESET_TILED));
        layers.setBg(0, "bg/halves", false);
        auto* quad = new QuadObject();
        quad->setFlag(Object::FLAG_OWNED | Object::FLAG_VISIBLE | Object::FLAG_ACTIVE, true);
        quad->setCameraIndex(0);
        theDSLib->screens->getTopRoot()->add(quad);
    }
    ~PictureState() override { g_log.push_back("-Picture"); }
    GameStateID getId() const override { return ID; }
};
const GameStateID PictureState::ID = GameState::initAndGetId<PictureState>(false, "PictureState");

struct EmptyState : GameState {
    static const GameStateID ID;
    EmptyState()
    {
        g_log.push_back("+Empty@" + std::string(RootObject::ms_frameCount % 2 ? "odd" : "even"));
        theDSLib->screens->init(SCREENS_ONE_FULL, 0);
    }
    GameStateID getId() const override { return ID; }
};
const GameStateID EmptyState::ID = GameState::initAndGetId<EmptyState>(false, "EmptyState");

class Impl : public BaseGameImpl {
public:
    GameStateID getStartupStateID() override { return PictureState::ID; }
    unsigned getGameStateHistorySize() override { return 4; }
    void destroyGlobals() override { delete m_baseGame; }
};

writer::RgbaImage halves()
{
    writer::RgbaImage p(320, 240);
    for (unsigned y = 0; y < 240; ++y)
        for (unsigned x = 0; x < 320; ++x) {
            std::uint8_t* px = p.at(x, y);
            px[0] = x < 160 ? 255 : 0;
            px[1] = 0;
            px[2] = x < 160 ? 0 : 255;
            px[3] = 255;
        }
    return p;
}

class EngineFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = std::make_unique<testsupport::GlContext>(320, 240);
        if (!context->ok()) GTEST_SKIP() << "no GL ES 1.1 context: " << context->error();
        context->clear(0, 0, 0);
        statecache_InitGLESCache();
        g_log.clear();
        g_nanos = 1'000'000'000;
        RootObject::ms_clock = &fakeClock;
        services.emplace(table);
        table.postInitCommon();
        picture = writer::buildIbit(halves());
        ASSERT_TRUE(table.fileMan->registerRamFile("bg/halves.ibit", picture.data(),
                                                   static_cast<std::uint32_t>(picture.size())));
        table.preGame();
        DSLIBI_SetScreenBrightness(0);
        game = new BaseGame(new Impl());
        table.baseGame = game;
        game->init();
    }
    void TearDown() override
    {
        if (!services) return;
        if (game) game->exitGame();
        table.baseGame = nullptr;
        table.deinit();
        services.reset();
        RootObject::ms_clock = &RootObject::monotonicClock;
        DSLIBI_SetScreenBrightness(0);
    }

    void frame()
    {
        g_nanos += 16'700'000;
        game->run();
    }

    std::unique_ptr<testsupport::GlContext> context;
    GlobalTable table;
    std::optional<testsupport::ServiceScope> services;
    BaseGame* game = nullptr;
    std::vector<std::uint8_t> picture;
};

} // namespace

TEST_F(EngineFrame, OneFrameDrawsTheBitmapLayerUnderTheQueuedSprite)
{
    ASSERT_TRUE(table.screens->isInitialized());
    ASSERT_TRUE(table.background->isInitialized()); // the screens switched it on
    ASSERT_NE(table.bgManager->getLayer(0), nullptr);
    ASSERT_NE(table.bgManager->getLayer(0)->getTextureID(), 0u);
    QuadObject::s_renders = 0;

    frame();
    EXPECT_EQ(QuadObject::s_renders, 1);
    const testsupport::Image image = context->readPixels();
    EXPECT_EQ(image.pixel(20, 20), 0xFF0000FFu);   // the layer: red on the left
    EXPECT_EQ(image.pixel(300, 200), 0x0000FFFFu); // blue on the right
    EXPECT_EQ(image.pixel(160, 120), 0x808080FFu); // the queued quad covers it
    EXPECT_EQ(RootObject::ms_frameCount, 1u);

    // The next frame draws the same picture again: the screens stay set up.
    context->clear(0, 0, 0);
    frame();
    EXPECT_EQ(QuadObject::s_renders, 2);
    EXPECT_EQ(context->pixel(20, 20), 0xFF0000FFu);
    EXPECT_EQ(context->pixel(160, 120), 0x808080FFu);
}

TEST_F(EngineFrame, AStateChangeClearsTheLayersScreensAndTextures)
{
    frame();
    game->setGameState(EmptyState::ID, boost::shared_ptr<GameStateParameters>(), false);
    frame(); // the switch, without a wipe
    ASSERT_EQ(g_log.back().rfind("+Empty", 0), 0u);
    EXPECT_EQ(table.bgManager->getEntryCount(), 0u);
    EXPECT_FALSE(table.bgManager->isConfigured());
    EXPECT_EQ(table.textureVramManager->textureLoadedGLES(BGLayer::TEXTURE_KEY_BASE), 0u);
    EXPECT_TRUE(table.screens->isInitialized()); // the new state set them up again
    EXPECT_TRUE(table.screens->getTopRoot()->getChildren().empty());

    QuadObject::s_renders = 0;
    context->clear(0, 0, 0);
    frame();
    EXPECT_EQ(QuadObject::s_renders, 0);
    EXPECT_EQ(context->pixel(20, 20), 0x000000FFu);
    EXPECT_EQ(context->pixel(160, 120), 0x000000FFu);
}

// A wiped switch fades the brightness to black one step a frame, switches on
// an odd frame once black, holds five frames, and fades back in the same way.
TEST_F(EngineFrame, AWipedSwitchFadesToBlackAndBack)
{
    frame();
    game->setGameState(EmptyState::ID, boost::shared_ptr<GameStateParameters>(), true);
    std::vector<int> brightness;
    int switchFrame = -1;
    for (int i = 0; i < 80 && (switchFrame < 0 || game->getTransitionStep() != BaseGame::STEP_IDLE); ++i) {
        frame();
        brightness.push_back(g_screenBrightness);
        if (switchFrame < 0 && g_log.back().rfind("+Empty", 0) == 0) switchFrame = i;
    }
    ASSERT_GE(switchFrame, 0);
    EXPECT_EQ(g_log.back(), "+Empty@odd");
    // The first frame starts the wipe-out in its post-frame step; each later
    // frame starts one level darker, reaching -16 at the 16th. That frame's
    // count is odd, so the state switches in it.
    for (int k = 0; k <= 16; ++k)
        EXPECT_EQ(brightness[k], -k) << k;
    EXPECT_EQ(switchFrame, 16);
    // Black through the switch and the settle frames.
    ASSERT_GT(brightness.size(), static_cast<std::size_t>(switchFrame + 7 + 15));
    for (int k = 16; k <= switchFrame + 6; ++k)
        EXPECT_EQ(brightness[k], -16) << k;
    // Five settle frames, the frame that starts the wipe-in, then back to 0.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(brightness[switchFrame + 7 + k], -15 + k) << k;
    EXPECT_EQ(brightness.back(), 0);
    EXPECT_EQ(game->getTransitionStep(), BaseGame::STEP_IDLE);
    EXPECT_TRUE(table.wiper->isEmpty());
}

// At full white (as right after start-up) no fade-out runs, and the screen
// fades in from white.
TEST_F(EngineFrame, AWipedSwitchFromWhiteOnlyFadesIn)
{
    DSLIBI_SetScreenBrightness(16);
    frame();
    game->setGameState(EmptyState::ID, boost::shared_ptr<GameStateParameters>(), true);
    std::vector<int> brightness;
    for (int i = 0; i < 60 && (i < 2 || game->getTransitionStep() != BaseGame::STEP_IDLE); ++i) {
        frame();
        brightness.push_back(g_screenBrightness);
    }
    ASSERT_GE(brightness.size(), 17u);
    EXPECT_EQ(brightness.front(), 16);
    EXPECT_EQ(brightness.back(), 0);
    for (std::size_t k = 1; k < brightness.size(); ++k)
        EXPECT_LE(brightness[k], brightness[k - 1]) << k; // never darker, never whiter again
    EXPECT_EQ(brightness[brightness.size() - 2], 1);
}

// The batches create every drawing service that exists and shut-down
// destroys all of them; the system-art factory is deleted once whether or
// not the resource manager received it (the sanitizer build reports a leak
// or a double delete otherwise).
TEST(EngineServices, AreCreatedAndAllDestroyed)
{
    for (bool appended : {false, true}) {
        GlobalTable table;
        testsupport::ServiceScope scope(table);
        table.postInitCommon();
        ASSERT_NE(table.systemResourceFactory, nullptr);
        const std::uint32_t base = table.systemResourceFactory->getTexKeyBase();
        EXPECT_EQ(base % CorvaneSystemResourceFactory::KEY_RANGE, 0u);
        EXPECT_GE(base, CorvaneSystemResourceFactory::KEY_RANGE);
        EXPECT_NE(table.dmaList, nullptr);
        if (appended) {
            table.resourceManager->appendLoader(table.systemResourceFactory);
            table.resourceManager->appendLoader(table.fileResourceFactory);
        }
        table.preGame();
        void* const made[] = {table.screens,
                              table.wiper,
                              table.spriteVramManager,
                              table.tilesetManager,
                              table.background,
                              table.bgManager,
                              table.oamManager,
                              table.oamPaletteManager,
                              table.textureVramManager,
                              table.texturePlttVramManager};
        for (void* service : made)
            EXPECT_NE(service, nullptr);
        EXPECT_EQ(Object::ms_pRenderTargets, static_cast<Object::RenderTargets*>(table.screens));
        // A second round creates nothing new.
        Screens* screens = table.screens;
        table.preGame();
        EXPECT_EQ(table.screens, screens);
        // The screens set the services they carry up and take them down again.
        screens->init(SCREENS_ONE_FULL, 0);
        EXPECT_TRUE(table.background->isInitialized());
        EXPECT_TRUE(table.oamPaletteManager->isInitialized());
        screens->deinit();
        EXPECT_FALSE(table.background->isInitialized());
        EXPECT_FALSE(table.oamPaletteManager->isInitialized());

        table.deinit();
        for (int s = 0; s < GlobalTable::StepCount; ++s) {
            const auto step = static_cast<GlobalTable::Step>(s);
            EXPECT_EQ(table.serviceAt(step), nullptr) << GlobalTable::stepName(step);
        }
        EXPECT_EQ(Object::ms_pRenderTargets, nullptr);
    }
}

} // namespace engine_frame_test
