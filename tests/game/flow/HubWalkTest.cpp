// The built hub level, run headless in the hub state on the engine's frame
// loop: the companion placed beside the lead mascot among the hub's objects,
// a touch held to its right, and the walk from idle through walking
// to the vehicle, on the floor all the way round and across the seam, with
// golden pictures of a few points of the walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TitleLoop.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/Screens.h"
#include "dslib/world/Camera2D.h"
#include "game/flow/MainGameState.h"
#include "game/foundation/FactoryWrapSpriteObject.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/LevelObjects.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "port/Display.h"
#include "port/Files.h"
#include "port/TouchStack.h"

namespace hub_walk_test {

namespace {

using game::the;

class HubWalk : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string install = GLYPHMILL_INSTALL_DATA_DIR;
        ASSERT_TRUE(std::filesystem::exists(install + "/fs.arc") && std::filesystem::exists(install + "/game.rdt"))
            << "no built data in " << install << ": build the demodata target first";
        // The built data as the title's start-up mounts it.
        DSLIBI_InitFS((install + "/").c_str());
        the.fileMan->registerArchive("/fs.arc", false);
        if (the.fileResourceFactory) the.resourceManager->appendLoader(the.fileResourceFactory);
        dslib::RdtiPhoneSpriteResourceLoader::install();
        the.resourceManager->addRdtLoader("/Game.rdt");
    }
    void TearDown() override
    {
        TitleLoop::TearDown();
        DSLIBI_InitFS(nullptr);
    }

    // The hub state with its level, for a child past the hub's tutorials.
    game::FactoryLevel* enterHub()
    {
        // The hub's toys draw their letters and bobbing phases from the C
        // library's sequence: start it afresh, whichever test ran before.
        std::srand(1);
        if (the.save) {
            the.save->setPinwhirlTutorialComplete();
            the.save->setMovementTutorialComplete();
        }
        game().setGameState(game::MainGameState::ID, {}, false);
        // The start-up's white screen is long gone when the child reaches the hub.
        DSLIBI_SetScreenBrightness(0);
        frame();
        auto* hub = dynamic_cast<game::MainGameState*>(game().getCurrentGameState());
        if (!hub || !hub->getLevel() || !hub->getLevel()->hasLevel()) return nullptr;
        return hub->getLevel();
    }
    // One frame with the stylus held at the screen point.
    void heldFrame(int x, int y)
    {
        const std::int32_t sample[3] = {x, y, 0};
        DSLIBI_RegisterTouches(1, sample, 0);
        frame();
    }
    // The first screen column (from the left) whose pixels in rows 24 to 219
    // are all the clear colour, or -1: the backdrop panels cover the whole
    // screen, so a clear column is a gap in the world's picture.
    static int clearColumn(const testsupport::Image& img)
    {
        for (int x = 0; x < img.width; ++x) {
            bool clear = true;
            for (int y = 24; y < 220 && clear; ++y)
                clear = img.pixel(x, y) == 0x000000FFu;
            if (clear) return x;
        }
        return -1;
    }
    static double xPixels(const game::Klomper& k) { return k.getPosition().x.raw() / 4096.0; }
    static double yPixels(const game::Klomper& k) { return k.getPosition().y.raw() / 4096.0; }
};

// A collectible a level object drops falls into the hub's level, with gravity
// and the level's segments, and is dropped nowhere outside the hub.
TEST_F(HubWalk, ALevelObjectsCollectibleFallsIntoTheHubsLevelOnly)
{
    game::InteractiveBGItemStateHandler dropper;
    const auto at = dslib::basic_sVector<int>::fromRaw(100 << 12, 50 << 12, 0);
    constexpr unsigned kCameraTrigger = 5; // a type the factory builds without a record
    EXPECT_EQ(dropper.createCollectible(kCameraTrigger, nullptr, at), nullptr) << "not in the hub";
    game::FactoryLevel* level = enterHub();
    ASSERT_NE(level, nullptr);
    const std::size_t before = level->getSpawnList().size();
    game::GameActor* made = dropper.createCollectible(kCameraTrigger, nullptr, at);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(level->getSpawnList().size(), before + 1);
    EXPECT_EQ(level->getSpawnList().back(), made);
    EXPECT_EQ(made->getPosition(), at);
    const std::uint16_t falls = dslib::GameObject::WF_GRAVITY | dslib::GameObject::WF_VECTOR_COLLISION;
    EXPECT_EQ(made->getWorldFlags() & falls, falls);
}

TEST_F(HubWalk, TheCompanionWalksThenDrivesRoundTheWholeWorldOnItsFloor)
{
    game::FactoryLevel* level = enterHub();
    ASSERT_NE(level, nullptr) << "the hub level data did not load";
    EXPECT_TRUE(level->wraps());
    EXPECT_EQ(level->getLevelData()->width, 1600);
    game::Klomper* klomper = the.player->m_avatar;
    ASSERT_NE(klomper, nullptr);
    const double startX = xPixels(*klomper);

    // Standing: it settles on the floor and stays idle.
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_TRUE(klomper->onGround());
    const double floorY = yPixels(*klomper);
    EXPECT_EQ(klomper->getStateHandler()->getCurrentState(), 0u);
    EXPECT_TRUE(testsupport::matchesGolden(m_gl->readPixels(), testsupport::sourcePath("game/flow/golden/hub_idle.png"),
                                           8, 40));

    // Held to its right (screen x 300): idle for seven frames, then walking,
    // then the vehicle from the 150th held frame.
    std::vector<unsigned> states;
    std::vector<double> xs;
    bool wrapped = false, backAtStart = false, leftFloor = false;
    int wrapFrame = -1;
    int seamFrames = 0; // frames whose view reaches across the seam
    for (int n = 1; n <= 520 && !backAtStart; ++n) {
        heldFrame(300, 180);
        states.push_back(klomper->getStateHandler()->getCurrentState());
        const double x = xPixels(*klomper);
        if (!xs.empty() && x < xs.back() - 800) {
            wrapped = true;
            wrapFrame = n;
        }
        if (wrapped && x >= startX) backAtStart = true;
        xs.push_back(x);
        if (!klomper->onGround() || yPixels(*klomper) != floorY) leftFloor = true;
        // The camera keeps the companion on screen, ahead of it when it faces right.
        const double cameraX = the.camera2D->m_topLeft.x.raw() / 4096.0;
        double seen = x - cameraX;
        if (seen < -800) seen += 1600;
        if (seen > 800) seen -= 1600;
        ASSERT_GT(seen, 60.0) << "frame " << n << ": x " << x << ", camera " << cameraX;
        ASSERT_LT(seen, 260.0) << "frame " << n << ": x " << x << ", camera " << cameraX;
        // Near the seam the panels of the world's other end fill the screen
        // on time: no strip of the screen is left without a picture.
        const testsupport::Image shot = m_gl->readPixels();
        ASSERT_EQ(clearColumn(shot), -1) << "frame " << n << ": camera " << cameraX;
        if (cameraX < 0 || cameraX > 1600 - 320) ++seamFrames;
        const char* golden = n == 100                                 ? "hub_walking.png"
                             : n == 300                               ? "hub_vehicle.png"
                             : (wrapFrame > 0 && n == wrapFrame + 20) ? "hub_wrapped.png"
                                                                      : nullptr;
        if (golden) {
            EXPECT_TRUE(testsupport::matchesGolden(
                shot, testsupport::sourcePath(std::string("game/flow/golden/") + golden), 8, 40))
                << golden;
        }
    }
    ASSERT_GE(states.size(), 160u);
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(states[n - 1], 0u) << "held frame " << n;
    EXPECT_EQ(states[7], static_cast<unsigned>(game::KlomperStateHandler::STATE_WALK));
    EXPECT_EQ(states[149], static_cast<unsigned>(game::KlomperStateHandler::STATE_RUN_FIRST));
    EXPECT_TRUE(wrapped) << "x never passed the level's width";
    EXPECT_GT(seamFrames, 10) << "the walk never looked across the seam";
    EXPECT_TRUE(backAtStart) << "the companion did not come round to its start";
    EXPECT_FALSE(leftFloor) << "the companion left the floor somewhere on the way round";
    for (double x : xs) {
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1600.0 + 8);
    }
}

} // namespace

} // namespace hub_walk_test
