// The standard level over level files made by the level maker: where the
// companion starts, where the camera starts, the layers' tile budgets and
// shared tilesets, the camera kept inside a level (but for a wrapping one's
// sides), camera bias, and what a missing file leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "HudFixture.h"
#include "dslib/core/BaseGame.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/Background.h"
#include "dslib/render/Camera3D.h"
#include "dslib/render/TilesetManager.h"
#include "dslib/render/Wiper.h"
#include "dslib/world/GameObject.h"
#include "game/foundation/GameLevelStandard.h"
#include "game/foundation/LevelTriggers.h"
#include "lib/LevelSource.h"
#include "port/Display.h"

namespace game_level_standard_test {

namespace {

using game::GameLevelStandard;

// A game whose start state can pause, so that a test can pause it.
struct PausableState : dslib::GameState {
    // One id ties the pieces together: registration through initAndGetId sets it, getId answers
    // it, and PausableGame names it as the state to start in.
    static const dslib::GameStateID ID;
    dslib::GameStateID getId() const override { return ID; }
    bool canPause() override { return true; }
};
const dslib::GameStateID PausableState::ID =
    dslib::GameState::initAndGetId<PausableState>(false, "StandardLevelPausableState");

struct PausableGame : dslib::BaseGameImpl {
    dslib::GameStateID getStartupStateID() override { return PausableState::ID; }
    // Empty because the services in use belong to the test fixture, which deletes them itself in
    // TearDown.
    void destroyGlobals() override {}
};

// Fixture for tests that run a real level against real layer, tileset and background services on a
// 320 by 240 screen. addLevel turns level text into a served file, and build goes on to make the
// level from it. Tests then read the level's own fields and the service table.
class StandardLevel : public hudtest::HudTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it makes the service table's world, the screens and
        // the in-memory library that the lines below and addLevel rely on.
        HudTest::SetUp();
        table.background = new dslib::Background();
        table.bgManager = new dslib::BGManager();
        table.tilesetManager = new dslib::TilesetManager();
        saved[0] = dslib::LCD_WIDTH, saved[1] = dslib::LCD_HEIGHT;
        saved[2] = dslib::LCD_WIDTH_HALF, saved[3] = dslib::LCD_HEIGHT_HALF;
        // The half sizes are variables of their own and do not follow the full ones, so all four
        // are set together. The expected numbers in the tests rest on these values.
        dslib::LCD_WIDTH = 320, dslib::LCD_HEIGHT = 240, dslib::LCD_WIDTH_HALF = 160, dslib::LCD_HEIGHT_HALF = 120;
    }
    // Undoes SetUp in reverse. The level must go first: its destructor clears its layers and
    // tilesets out of the managers, so those still have to exist.
    void TearDown() override
    {
        level.reset();
        delete table.tilesetManager;
        delete table.bgManager;
        delete table.background;
        // The slots are emptied so that the table holds no pointer to a deleted service while the
        // base TearDown runs.
        table.background = nullptr;
        table.tilesetManager = nullptr;
        table.bgManager = nullptr;
        dslib::LCD_WIDTH = saved[0], dslib::LCD_HEIGHT = saved[1];
        dslib::LCD_WIDTH_HALF = saved[2], dslib::LCD_HEIGHT_HALF = saved[3];
        HudTest::TearDown();
    }
    // Serves a level source as "levels/Test<n>LevelData.blob"; answers its
    // level name.
    std::string addLevel(const std::string& source)
    {
        const writer::Bytes bytes = writer::writeLevel(writer::parseLevelSource(source, "test.txt"));
        // The counter gives every file in a test its own name, so adding a second level does not
        // replace the first one's file. The first call answers "Test1", and afterwards serial is
        // the number of the newest level.
        const std::string name = "Test" + std::to_string(++serial);
        library->addFile("levels/" + name + "LevelData.blob", bytes);
        return name;
    }
    // Builds the level from a level source.
    GameLevelStandard& build(const std::string& source)
    {
        // The layers of the level before go, as a change of game state clears them.
        level.reset();
        table.bgManager->clear();
        const std::string name = addLevel(source);
        // The reference handed back is good until the next build or level.reset(), since the
        // fixture owns the level.
        level = std::make_unique<GameLevelStandard>(name.c_str());
        return *level;
    }
    // Screen camera 0 ("camera2d") and 1, the level's.
    void addScreenCameras()
    {
        // Coordinates are fixed point with 12 fraction bits, so 320 << 12 is 320 pixels and a z of
        // 4096 is 1.
        const dslib::basic_sBox<int> box(dslib::basic_sVector<int>::fromRaw(0, 0, 4096),
                                         dslib::basic_sVector<int>::fromRaw(320 << 12, 240 << 12, 100 << 12));
        // The order of the two calls gives the cameras their indices. Tests look the level's
        // camera up as number 1, so it has to be added second.
        table.screens->addCamera(dslib::Camera3D::ORTHOGRAPHIC, box, true, "camera2d");
        table.screens->addCamera(dslib::Camera3D::ORTHOGRAPHIC, box, true, "world");
    }
    // Turns a raw fixed-point value into pixels. Dividing by 4096, a power of two, is exact in a
    // double, so tests can compare with EXPECT_EQ: 49152 gives exactly 12.
    static double px(std::int32_t v) { return v / 4096.0; }

    std::unique_ptr<GameLevelStandard> level;
    int serial = 0;
    // Screen sizes from before the test, in the order width, height, half width, half height.
    int saved[4] = {};
};

TEST_F(StandardLevel, TheCompanionStartsAtTheLastStartRecordOfTheFirstGroup)
{
    struct Case {
        const char* name;
        const char* spawns;
        double x, y;
    };
    // In a spawn line the first number is the kind and the next two are the place. Kind 0 is a
    // start record; kind 161 is not, so the first case falls back to the default place.
    const Case cases[] = {
        {"no start record", "spawn 161 5 5 \"light\" 0\n", 32, 240},
        {"two start records: the later counts", "spawn 0 100 200\nspawn 0 300 220\n", 300, 220},
        {"negative places count as 0", "spawn 0 -5 -7\n", 0, 0},
        {"a start in the second group does not count", "spawn 0 100 200\ngroup\nspawn 0 500 100\n", 100, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameLevelStandard& l = build(std::string("level 1600 272 main=1\n") + c.spawns);
        // Stops the test here if the file was not taken, before the start position of an empty
        // level is compared.
        ASSERT_TRUE(l.hasLevel());
        EXPECT_EQ(px(l.getStartPosition().x.raw()), c.x);
        EXPECT_EQ(px(l.getStartPosition().y.raw()), c.y);
    }
}

TEST_F(StandardLevel, TheStartCameraStaysEightPixelsInsideTheLevelsFarEdges)
{
    struct Case {
        const char* name;
        const char* level;
        double x, y;
    };
    // The far limit is the level size less the screen size less 8. For 1600 by 272 the y limit is
    // 272 - 240 - 8 = 24, which cuts the start. At height 600 it is 352, so y stays 120. For 200
    // by 200 the limits are 200 - 320 - 8 = -128 and 200 - 240 - 8 = -48.
    const Case cases[] = {
        {"the hub's size", "level 1600 272", 12, 24},
        {"a tall level", "level 1600 600", 12, 120},
        // The far limit is negative here, and a start that is not negative is cut to it.
        {"a level narrower than the screen", "level 200 200", -128, -48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameLevelStandard& l = build(c.level);
        EXPECT_EQ(px(l.m_cameraX), c.x);
        EXPECT_EQ(px(l.m_cameraY), c.y);
        // The look-ahead begins at 36 pixels whatever the level's size. The camera bias test
        // computes its expected step from this value.
        EXPECT_EQ(l.m_lookAhead, 36 * 4096);
        // The 2D camera is compared only where the expected x is not negative, which leaves out
        // the level narrower than the screen.
        if (c.x >= 0) {
            EXPECT_EQ(px(table.camera2D->m_topLeft.x.raw()), c.x);
        }
    }
}

TEST_F(StandardLevel, TheMainLayerGetsTheLargerTileBudgetAndLayersShareATilesetRecord)
{
    GameLevelStandard& l = build(R"(level 1600 272 main=1
tileset a 0 "a.bin"
tileset b 0 "b.bin"
layer "far.map" tileset=a priority=3 budget=256
layer "main.map" tileset=b priority=1 wrap=1 budget=256
layer "near.map" tileset=b priority=0 budget=256
layer "sky.map" tileset=a priority=2
)");
    ASSERT_TRUE(l.hasLevel());
    // Layer 1 is the main one through main=1 and gets 1024. The rest get 768, whether their line
    // says budget=256 or gives no budget at all.
    const unsigned budgets[] = {768, 1024, 768, 768};
    // The first layer to use a tileset shares with none, marked -1. Layer 2 then shares tileset b
    // with layer 1, and layer 3 shares tileset a with layer 0.
    const int shared[] = {-1, -1, l.getLayerHandle(1), l.getLayerHandle(0)};
    for (unsigned i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // A handle of -1 means no layer, and the cast to unsigned below would make a huge index of
        // it, so the test stops here first.
        ASSERT_GE(l.getLayerHandle(i), 0);
        const dslib::BGSpec* spec = table.bgManager->getSpec(static_cast<unsigned>(l.getLayerHandle(i)));
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(spec->getTileLimit(), budgets[i]);
        EXPECT_EQ(spec->getSharedTileset(), shared[i]);
    }
    EXPECT_TRUE(l.wraps()) << "from the main layer";
    // A wrapping level switches off the 2D camera's sideways clamp, so the view can run past
    // either side.
    EXPECT_FALSE(table.camera2D->m_clampX);
}

TEST_F(StandardLevel, TheCameraIsKeptInsideTheLevelButForAWrappingLevelsSides)
{
    struct Case {
        const char* name;
        const char* level;
        double x, y;     // camera before
        double toX, toY; // after
    };
    // The limit here is level size less screen size, without the 8 pixel margin of the start
    // camera: 1000 - 320 = 680 and 400 - 240 = 160. In the 200 by 100 level the limits are -120
    // and -140. A negative value becomes 0 and stays there, although 0 is beyond the limit, while
    // 3 is over the limit and is cut to it.
    const Case cases[] = {
        {"left of a plain level", "level 1000 400", -30, 50, 0, 50},
        {"right of a plain level", "level 1000 400", 700, 50, 680, 50},
        {"left of a wrapping level", "level 1000 400 main=1\nlayer m priority=1 wrap=1", -30, 50, -30, 50},
        {"right of a wrapping level", "level 1000 400 main=1\nlayer m priority=1 wrap=1", 1200, 50, 1200, 50},
        {"above", "level 1000 400 main=1\nlayer m priority=1 wrap=1", 10, -4, 10, 0},
        {"below", "level 1000 400 main=1\nlayer m priority=1 wrap=1", 10, 170, 10, 160},
        {"a narrow level, negative x: 0 first", "level 200 100", -5, -5, 0, 0},
        {"a narrow level, any other x: the negative limit", "level 200 100", 3, 3, -120, -140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameLevelStandard& l = build(c.level);
        // The camera is written directly, so that the edge check is tested alone, without the
        // look-ahead and easing of a scroll step.
        l.m_cameraX = static_cast<std::int32_t>(c.x * 4096);
        l.m_cameraY = static_cast<std::int32_t>(c.y * 4096);
        l.checkScrollEdges();
        EXPECT_EQ(px(l.m_cameraX), c.toX);
        EXPECT_EQ(px(l.m_cameraY), c.toY);
    }
}

TEST_F(StandardLevel, CameraBiasLeadsTheViewAndOpposingBitsActAsTheFirst)
{
    // Without an avatar the camera's subject is a box at the origin.
    struct Case {
        const char* name;
        std::uint8_t bias;
        std::int32_t lookAhead, vertical; // after one camera step from 36 px and 0
    };
    // One step keeps 3932/4096 of the look-ahead, rounded, and adds 2458. From 147456 (36 pixels)
    // that is 141552 + 2458 = 144010, about 35.2 pixels. A left or right bias then moves it by
    // 2048, half a pixel, giving 141962 or 146058.
    const std::int32_t decayed = static_cast<std::int32_t>((std::int64_t(36 * 4096) * 3932 + 2048) >> 12) + 2458;
    const Case cases[] = {
        {"none", 0, decayed, 0},
        {"left", GameLevelStandard::BIAS_LEFT, decayed - 2048, 0},
        {"left and right act as left", GameLevelStandard::BIAS_LEFT | GameLevelStandard::BIAS_RIGHT, decayed - 2048, 0},
        {"right", GameLevelStandard::BIAS_RIGHT, decayed + 2048, 0},
        {"down", GameLevelStandard::BIAS_DOWN, decayed, 13107},
        {"down and up act as down", GameLevelStandard::BIAS_DOWN | GameLevelStandard::BIAS_UP, decayed, 13107},
        {"up", GameLevelStandard::BIAS_UP, decayed, -13107},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wrap matters: the camera's subject is at the origin, so the camera x comes out
        // negative, and a plain level would cut it to 0 and hide the look-ahead.
        GameLevelStandard& l = build("level 1600 272\nlayer m priority=0 wrap=1");
        // The bias reaches the level as a broadcast, so the level has to be alive before the
        // message is sent.
        dslib::BroadcastMember<game::CameraBiasMsg>::broadcast(game::CameraBiasMsg{c.bias});
        l.updateScrolling(false);
        EXPECT_EQ(l.m_lookAhead, c.lookAhead);
        EXPECT_EQ(l.m_verticalOffset, c.vertical);
        // Half a screen to the left of the origin plus the look-ahead: without bias, -655360 +
        // 144010 = -511350, about -124.8 pixels.
        EXPECT_EQ(l.m_cameraX, -160 * 4096 + c.lookAhead) << "a wrapping level keeps a negative x";
    }
}

TEST_F(StandardLevel, LayersScrollByParallaxUnlessMaskedOrAutoScrolled)
{
    // One layer for each way of moving: the first at half the camera's x and its full y, the
    // second at full speed but masked below, the third moving by itself at 2 pixels a frame
    // sideways.
    GameLevelStandard& l = build(R"(level 1600 600
layer "a.map" tiles=400x100 priority=1 parallax=2048,4096 wrap=1
layer "b.map" tiles=400x100 priority=2 parallax=4096,4096
layer "c.map" tiles=400x100 priority=3 scroll=8192,0
)");
    ASSERT_TRUE(l.hasLevel());
    // Bit n holds layer n still, so 0x2 stops the second layer.
    l.m_layerScrollMask = 0x2;
    const auto position = [&](unsigned i) {
        return table.bgManager->getPosition(static_cast<unsigned>(l.getLayerHandle(i)));
    };
    const auto held = position(1);
    const auto autoBefore = position(2);
    // A frame time other than 1 shows that auto-scroll is multiplied by it: 3 frames at 8192 make
    // 24576, or 6 pixels. The base fixture puts the old value back.
    dslib::RootObject::ms_frameTime = 3;
    l.updateScrolling(false);
    // The product is rounded by adding 2048, half a unit, before the shift. A camera x of 49152
    // (12 pixels) at parallax 2048 would give 24576 (6 pixels).
    EXPECT_EQ(position(0).x.raw(), static_cast<std::int32_t>((std::int64_t(l.m_cameraX) * 2048 + 2048) >> 12));
    EXPECT_EQ(position(0).y.raw(), l.m_cameraY);
    EXPECT_EQ(position(1).x.raw(), held.x.raw()) << "a masked layer keeps its place";
    EXPECT_EQ(position(2).x.raw(), autoBefore.x.raw() + 3 * 8192) << "auto-scroll by speed times frames";
    EXPECT_EQ(position(2).y.raw(), l.m_cameraY) << "only on its own axis";
}

TEST_F(StandardLevel, AMissingLevelFileLeavesTheLevelEmpty)
{
    // Capture starts before the constructor and ends after update, so the message is found
    // whichever of the two prints it.
    testing::internal::CaptureStdout();
    GameLevelStandard l("Nowhere");
    l.update();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(l.hasLevel());
    EXPECT_NE(printed.find("GameLevelStandard: no level data"), std::string::npos) << printed;
    EXPECT_NE(l.getObjectFactory(), nullptr);
    EXPECT_NE(l.getHud(), nullptr);
}

TEST_F(StandardLevel, ARefusedLevelFileChangesNothing)
{
    GameLevelStandard& l = build("level 640 272\nspawn 0 50 60");
    // The address is kept, as an unchanged pointer shows that the old file is still the one held
    // and was not loaded anew.
    const dslib::LevelData* before = l.getLevelData();
    library->addFile("levels/BrokenLevelData.blob", {1, 2, 3, 4, 5, 6, 7, 8, 9});
    testing::internal::CaptureStdout();
    l.setLevel("Broken");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(l.getLevelData(), before);
    EXPECT_EQ(px(l.getStartPosition().x.raw()), 50);
    EXPECT_NE(printed.find("LevelFile: the file is not a relocatable data file"), std::string::npos) << printed;
}

TEST_F(StandardLevel, SettingALevelAgainOrAnotherOneRebuildsWhatReadsTheFile)
{
    GameLevelStandard& l = build(R"(level 1600 272 main=1
tileset a 0 "a.bin"
layer "far.map" tileset=a priority=3
layer "main.map" tileset=a priority=1 wrap=1
floor 0 200 1600 200
)");
    // Must be read before addLevel below, which moves serial on to the next level's number.
    const std::string first = "Test" + std::to_string(serial);
    const std::string other = addLevel("level 800 400\nlayer \"sky.map\" priority=2\n");
    struct Step {
        const char* what;
        std::string name;
        unsigned width, layers;
        bool wraps, floor;
    };
    // Loading the same name again, then another, then the first shows that each call rebuilds
    // fully. The second level has fewer layers, no wrap and no floor, so anything left over from
    // the first would show.
    const Step steps[] = {
        {"the same level again", first, 1600, 2, true, true},
        {"another level", other, 800, 1, false, false},
        {"the first level once more", first, 1600, 2, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        l.setLevel(step.name.c_str());
        ASSERT_TRUE(l.hasLevel());
        EXPECT_EQ(l.getLevelData()->width, step.width);
        // Every layer reads a record of the file held now.
        ASSERT_EQ(table.bgManager->getEntryCount(), step.layers);
        for (unsigned i = 0; i < step.layers; ++i) {
            ASSERT_EQ(l.getLayerHandle(i), static_cast<int>(i));
            EXPECT_EQ(table.bgManager->getBGLayerData(i), &l.getLevelData()->layers[i]);
        }
        // The handle just past the last layer must be -1, so no handle of a larger level before
        // remains.
        EXPECT_EQ(l.getLayerHandle(step.layers), -1);
        EXPECT_EQ(l.wraps(), step.wraps);
        // The segments too: the floor is there only where the file has it.
        const dslib::basic_sBox<int> atFloor(dslib::basic_sVector<int>::fromRaw(100 << 12, 190 << 12, 0),
                                             dslib::basic_sVector<int>::fromRaw(120 << 12, 210 << 12, 0));
        // The box spans y 190 to 210 and so straddles the floor at y 200, well inside its length.
        EXPECT_EQ(table.vectorCollision->checkForCollision(atFloor, dslib::CollisionVector::TYPES_ALL), step.floor);
    }
}

TEST_F(StandardLevel, NothingKeepsPointingIntoALevelFileOnceItIsGone)
{
    // A camera trigger spawned from the file outlives it: it keeps its bias
    // and lets go of the file's parameter block.
    GameLevelStandard& l = build("level 1600 272\nspawn 5 100 200 40 101 1 0 1 1\n");
    auto* trigger = dynamic_cast<game::CameraTrigger*>(l.spawn(&l.getLevelData()->spawnGroups[0].objects[0]));
    ASSERT_NE(trigger, nullptr);
    // The block must be there to begin with, or finding it null after the level change would prove
    // nothing.
    ASSERT_NE(trigger->getSpawnRecord().params, nullptr);
    l.setLevel(addLevel("level 800 400\n").c_str());
    EXPECT_EQ(trigger->getSpawnRecord().params, nullptr);
    // The trigger fires after its parameter block is gone, so the bias it sets, 0x0B or binary
    // 1011, can only come from what it read from the file earlier.
    trigger->setTriggered(true);
    trigger->update();
    EXPECT_EQ(l.m_cameraBias, 0x0B);

    // A level destroyed while its layers are configured takes them with it:
    // the table, the map layers filled from its records and the tilesets
    // they name. A level built after it configures its own.
    const std::string layered = addLevel(R"(level 1600 272 main=1
tileset a 0 "a.bin"
layer "far.map" tileset=a priority=3
layer "main.map" tileset=a priority=1 wrap=1
)");
    // The new level is constructed before the assignment destroys the old one. The two entries
    // checked next therefore also show that the old level's destructor leaves the new one's layers
    // alone. From here on the reference l is dead.
    level = std::make_unique<GameLevelStandard>(layered.c_str());
    ASSERT_EQ(table.bgManager->getEntryCount(), 2u);
    // Proves that the tilesets were loaded, so that the count of 0 after the reset means
    // something.
    ASSERT_GT(table.tilesetManager->getTilesetCount(), 0u);
    level.reset();
    EXPECT_EQ(table.bgManager->getEntryCount(), 0u);
    EXPECT_EQ(table.tilesetManager->getTilesetCount(), 0u);
    for (unsigned i = 0; i < dslib::Background::LAYER_COUNT; ++i) {
        EXPECT_EQ(table.background->getLayer(i).getRecord(), nullptr) << i;
        EXPECT_EQ(table.background->getLayer(i).getTileset(), nullptr) << i;
    }
    level = std::make_unique<GameLevelStandard>(addLevel("level 800 400\nlayer \"sky.map\" priority=2\n").c_str());
    ASSERT_EQ(table.bgManager->getEntryCount(), 1u);
    EXPECT_EQ(level->getLayerHandle(0), 0);
    EXPECT_EQ(table.bgManager->getBGLayerData(0), &level->getLevelData()->layers[0]);
}

namespace {

// A level that forced scrolling follows an object in.
class ForcedLevel : public GameLevelStandard {
public:
    using GameLevelStandard::GameLevelStandard;
    // Gives the test a way to set the protected follow object.
    void follow(dslib::GameObject* object) { m_forcedScrollFollow = object; }
};

} // namespace

TEST_F(StandardLevel, ForcedScrollingFollowsItsObjectBetweenTwoWalls)
{
    // Added before the scroll step, which places screen camera 1; its eye and look-at are checked
    // below.
    addScreenCameras();
    const std::string name = addLevel(R"(level 3000 600
layer "a.map" tiles=400x100 priority=1 parallax=2048,4096
layer "b.map" tiles=400x100 priority=2 scroll=8192,4096
layer "c.map" tiles=400x100 priority=3 scroll=0,4096
)");
    ForcedLevel l(name.c_str());
    EXPECT_EQ(l.getForcedScrollFollowObject(), nullptr);
    l.updateForcedScrolling(); // without a follow object nothing moves
    EXPECT_EQ(l.m_cameraX, 12 << 12);

    dslib::GameObject leader;
    leader.setBoundingBox(dslib::basic_sBox<int>(dslib::basic_sVector<int>::fromRaw(0, 0, 0),
                                                 dslib::basic_sVector<int>::fromRaw(32 << 12, 16 << 12, 0)));
    leader.setPosition(dslib::basic_sVector<int>::fromRaw(400 << 12, 300 << 12, 0));
    // The leader starts with gravity and segment collision on, so that the test can see forced
    // scrolling take them away.
    leader.setWorldFlags(dslib::GameObject::WF_GRAVITY | dslib::GameObject::WF_VECTOR_COLLISION |
                         dslib::GameObject::WF_ONE_WAY | dslib::GameObject::WF_GAME_VISIBLE);
    l.follow(&leader);
    EXPECT_EQ(l.getForcedScrollFollowObject(), &leader);
    const auto position = [&](unsigned i) {
        return table.bgManager->getPosition(static_cast<unsigned>(l.getLayerHandle(i)));
    };
    // Read before the step, since auto-scroll is checked as a distance from the old place.
    const auto bBefore = position(1), cBefore = position(2);
    const std::int32_t lookAhead = l.m_lookAhead;
    dslib::RootObject::ms_frameTime = 2;
    l.updateForcedScrolling();

    EXPECT_EQ(leader.getWorldFlags() & 0x7, 0) << "no gravity, no segments";
    EXPECT_EQ(leader.getVelocity().x.raw(), 1024) << "a quarter pixel a frame";
    EXPECT_GT(leader.getPosition().x.raw(), 400 << 12) << "it moved on";
    // Taken after the step, because the camera and the walls are placed from where the leader has
    // moved to.
    const dslib::basic_sBox<int> box = leader.getAbsBoundingBox();
    EXPECT_EQ(l.m_cameraTargetX, box.min.x.raw());
    EXPECT_EQ(l.m_lookAhead, lookAhead);
    // The camera sits at the leader's left edge plus the look-ahead, which does not decay here as
    // it does in updateScrolling.
    EXPECT_EQ(l.m_cameraX, box.min.x.raw() + lookAhead);
    // Without an avatar on the ground the camera's y eases 12.5 px towards
    // the 2D camera's, from a target led the further 25 px.
    EXPECT_EQ(l.m_cameraTargetY, -(130 << 12) - 102400);
    // The target is -532480 - 102400 = -634880, or -155 pixels. Adding 51200, or 12.5 pixels,
    // leaves the camera at -583680, or -142.5 pixels.
    EXPECT_EQ(l.m_cameraY, l.m_cameraTargetY + 51200);
    EXPECT_EQ(table.camera2D->m_topLeft.x.raw(), l.m_cameraX);

    const dslib::Camera3D* screen = table.screens->getCamera(1);
    // The two shifts drop the fraction, so the screen camera stands on whole pixels: a raw 6144
    // (1.5 pixels) becomes 4096. The y is also moved by the screen height of 240.
    const std::int32_t x = (table.camera2D->m_topLeft.x.raw() >> 12) << 12;
    const std::int32_t y = ((table.camera2D->m_topLeft.y.raw() >> 12) - 240) << 12;
    EXPECT_EQ(screen->getEye(), dslib::basic_uVector<int>::fromRaw(x, y, 4096));
    EXPECT_EQ(screen->getLookAt(), dslib::basic_uVector<int>::fromRaw(x, y, 0));

    const std::vector<dslib::CollisionVector>& walls = table.vectorCollision->getDynamicVectors();
    ASSERT_EQ(walls.size(), 2u);
    // The left wall stands 15 pixels inside the leader's left edge and the right one a screen
    // width beyond its right edge. They face each other, so what is between them is kept near the
    // view.
    EXPECT_EQ(walls[0].centreX, box.min.x.raw() + (15 << 12));
    EXPECT_EQ(walls[1].centreX, box.max.x.raw() + (320 << 12));
    const std::uint8_t types[] = {dslib::CollisionVector::TYPE_WALL_FACING_RIGHT,
                                  dslib::CollisionVector::TYPE_WALL_FACING_LEFT};
    for (unsigned i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(walls[i].centreY, box.min.y.raw());
        EXPECT_EQ(walls[i].directionX, 0);
        EXPECT_EQ(walls[i].directionY, i == 0 ? 4096 : -4096);
        // Half of the wall: it reaches 500 pixels each way from the top of the leader's box, 1000
        // in all.
        EXPECT_EQ(walls[i].halfLength, 500 << 12);
        EXPECT_EQ(walls[i].type, types[i]);
        EXPECT_EQ(walls[i].flags, 0);
        EXPECT_EQ(walls[i].owner, &leader);
    }

    // The layers follow by parallax, but an auto-scrolling one moves on by
    // its horizontal speed alone.
    EXPECT_EQ(position(0).x.raw(), static_cast<std::int32_t>((std::int64_t(l.m_cameraX) * 2048 + 2048) >> 12));
    EXPECT_EQ(position(1).x.raw(), bBefore.x.raw() + 2 * 8192);
    // This layer's sideways speed is 0, and it still does not follow the camera: having an
    // auto-scroll speed at all takes it off parallax in x.
    EXPECT_EQ(position(2).x.raw(), cBefore.x.raw());
    for (unsigned i = 1; i < 3; ++i)
        EXPECT_EQ(position(i).y.raw(), position(0).y.raw()) << "no vertical auto-scroll, layer " << i;
}

TEST_F(StandardLevel, TheResetFadeFadesTheMainScreenToWhite)
{
    const auto wiper = std::make_unique<dslib::Wiper>();
    // The table only borrows the wiper. The slot is emptied at the end of the test because the
    // local pointer frees the wiper before the fixture destroys the level.
    table.wiper = wiper.get();
    GameLevelStandard& l = build("level 1600 272");
    // Started after the level is built, so that the exact comparison below sees the fade's own
    // output and nothing from loading.
    testing::internal::CaptureStdout();
    l.startResetFade();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "SET TICK FADE \n");
    // The bottom screen takes no wipes here; the top one fades out to white.
    EXPECT_EQ(table.wiper->queued(false), 0u);
    ASSERT_EQ(table.wiper->queued(true), 1u);
    const dslib::Wiper::WipeState& fade = table.wiper->state(0);
    EXPECT_EQ(fade.effect, dslib::Wiper::FADE_WHITE) << "out, not in";
    EXPECT_EQ(fade.screen, 1);
    EXPECT_EQ(fade.delay, 0);
    EXPECT_EQ(std::abs(fade.step), 1) << "speed 1";
    table.wiper = nullptr;
}

TEST_F(StandardLevel, TheRenderPassStepsTheCameraUnlessTheGameIsPausedAndTheScreenCameraCanBePlaced)
{
    // A running game, its start state switched to.
    const auto game = std::make_unique<dslib::BaseGame>(new PausableGame());
    game->init();
    table.baseGame = game.get();
    // The start state must be current before the game can pause, and the switch takes several
    // frames. The bound of 10 keeps the test from hanging should the switch never finish.
    for (int i = 0; i < 10 && game->getTransitionStep() != dslib::BaseGame::STEP_IDLE; ++i)
        game->preFrame();
    addScreenCameras();
    GameLevelStandard& l = build("level 1600 600");
    std::vector<dslib::Object*> drawn;
    // The look-ahead serves as the sign of a camera step, since one step from 36 pixels changes
    // it.
    const std::int32_t before = l.m_lookAhead;
    game->pause();
    EXPECT_TRUE(game->isPaused());
    l.renderTree(0, drawn);
    EXPECT_EQ(l.m_lookAhead, before) << "no camera step while the game is paused";

    game->unpause();
    l.renderTree(0, drawn);
    // Emptied because the game is a local object and is gone before the fixture destroys the
    // level.
    table.baseGame = nullptr;
    EXPECT_NE(l.m_lookAhead, before) << "a camera step ran";
    EXPECT_TRUE(drawn.empty());

    const dslib::basic_sVector<int> eye = dslib::basic_sVector<int>::fromRaw(5 << 12, 6 << 12, 4096);
    const dslib::basic_sVector<int> at = dslib::basic_sVector<int>::fromRaw(5 << 12, 6 << 12, 0);
    const dslib::basic_sVector<int> up = dslib::basic_sVector<int>::fromRaw(0, 4096, 0);
    l.setCameraPosition(eye, at, up);
    const dslib::Camera3D* screen = table.screens->getCamera(1);
    EXPECT_EQ(screen->getEye(), dslib::basic_uVector<int>::fromRaw(5 << 12, 6 << 12, 4096));
    EXPECT_EQ(screen->getLookAt(), dslib::basic_uVector<int>::fromRaw(5 << 12, 6 << 12, 0));
    EXPECT_EQ(screen->getUp(), dslib::basic_uVector<int>::fromRaw(0, 4096, 0));
    // Both cameras were made with the same box and settings, so a difference now shows that camera
    // 0 was not moved along.
    EXPECT_NE(table.screens->getCamera(0)->getEye(), screen->getEye()) << "camera 1 only";
}

} // namespace

} // namespace game_level_standard_test
