// The eye and the fly-by in the built hub on the title's headless frame loop:
// the eye the hub builds from its level record, started by a tap on its
// button and looking at its first letter; and a fly-by crossing the hub's
// world (the hub builds none; the test puts one in).
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <filesystem>
#include <string>

#include "TitleLoop.h"
#include "app/PlatformHost.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/LevelData.h"
#include "game/flow/MainGameState.h"
#include "game/foundation/Player.h"
#include "game/hub/Eye.h"
#include "game/hub/FactoryLevel.h"
#include "game/hub/FlyBy.h"
#include "port/Display.h"
#include "port/Files.h"
#include "support/GlContext.h"
#include "support/ScriptedPen.h"

namespace eye_fly_by_hub_test {

namespace {

using game::the;
using Code = game::MainGameStateParameters::LastStateInfo;

class EyeFlyByHub : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before going on.
        if (IsSkipped()) return;
        if (!useBuiltData()) GTEST_SKIP() << "the demo data is not built";
        // The pen is handed over in a Ref and not deleted here; m_pen is kept only to script its
        // next position.
        m_pen = new testsupport::ScriptedPen();
        the.input->registerInputSource(Ref<dslib::InputSource>(m_pen));
        step();
        DSLIBI_SetScreenBrightness(0);
        // Marked before any test enters the hub, so it is entered as by a player who has been
        // through the tutorials.
        the.save->setPinwhirlTutorialComplete();
        the.save->setStrokebyTutorialComplete();
        the.save->setMovementTutorialComplete();
        the.save->setStarMeterIncreaseTutorialComplete();
    }
    void step()
    {
        // The clock moves first so that the frame sees the new time; 17 ms is about one frame at
        // 60 per second.
        advanceMs(17);
        platform::PumpEvents();
        frame();
    }
    game::FactoryLevel* enter()
    {
        game().setGameState(game::MainGameState::ID,
                            boost::make_shared<game::MainGameStateParameters>(Code::FROM_MAIN_MENU), false);
        // The change of state needs some frames to come through. Checking the last state as well
        // makes sure the level has taken in this entry's parameters; after 30 frames without it
        // the caller gets null.
        for (int i = 0; i < 30; ++i) {
            step();
            auto* hub = dynamic_cast<game::MainGameState*>(game().getCurrentGameState());
            if (hub && hub->getLevel() && hub->getLevel()->getLastStateInfo() == Code::FROM_MAIN_MENU)
                return hub->getLevel();
        }
        return nullptr;
    }
    // The companion stands at world x; the camera follows it.
    void placeCompanion(int x)
    {
        const dslib::basic_sVector<int> at = the.player->getAbsPosition();
        // Only x changes and the height is kept. Raw values have 12 fraction bits, so 160 becomes
        // 655360.
        the.player->setPosition(dslib::basic_sVector<int>::fromRaw(x << 12, at.y.raw(), 0));
        for (int i = 0; i < 60; ++i)
            step();
    }
    // Drops the fraction: raw 6144 is 1.5 and gives 1.
    static int whole(int raw) { return raw >> 12; }

    testsupport::ScriptedPen* m_pen = nullptr;
};

TEST_F(EyeFlyByHub, TheEyeLooksAtItsFirstLetter)
{
    game::FactoryLevel* level = enter();
    ASSERT_NE(level, nullptr);
    game::Eye* eye = nullptr;
    for (game::Interactable* toy : level->getToys())
        if (auto* e = dynamic_cast<game::Eye*>(toy)) eye = e;
    ASSERT_NE(eye, nullptr) << "the hub builds the eye from its record";
    // This has to come before the button is measured, because the tap's screen position depends on
    // where the camera has settled.
    placeCompanion(160);

    const dslib::basic_sBox<int> button = eye->getStartSprite().getAbsBoundingBox();
    // Aims 8 pixels inside the box's corner, then takes off the camera's corner to get from world
    // to screen.
    const int x = whole(button.min.x.raw()) + 8 - whole(the.camera2D->m_topLeft.x.raw());
    const int y = whole(button.min.y.raw()) + 8 - whole(the.camera2D->m_topLeft.y.raw());
    ASSERT_GT(x, 0);
    ASSERT_LT(x, dslib::LCD_WIDTH);
    // The pen is down for a single frame, and that one frame is enough to start the eye.
    m_pen->next = {x, y};
    step();
    m_pen->next = {-1, -1};
    EXPECT_EQ(eye->getMachineState(), game::Eye::MACHINE_TRANSITIONING_IN);
    // Ends as soon as the eye looks; the cap of 125 steps is about 2.1 seconds of game time.
    for (int i = 0; i < 125 && eye->getEyeState() != game::Eye::EYE_LOOK; ++i)
        step();
    ASSERT_EQ(eye->getEyeState(), game::Eye::EYE_LOOK);
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_TRUE(testsupport::matchesGolden(m_gl->readPixels(),
                                           testsupport::sourcePath("game/hub_toys/golden/eye_in_hub.png"), 8, 40));
}

TEST_F(EyeFlyByHub, TheFlyByCrossesTheHubsWorld)
{
    ASSERT_NE(enter(), nullptr);
    placeCompanion(1500);
    const char* flyer = "plane";
    dslib::SpawnObject record{0, 1599, 150, &flyer};
    {
        game::FlyBy flyBy(&record, false);
        for (int i = 0; i < 200; ++i) {
            // The hub does not know this fly-by, so the test updates it by hand ahead of each
            // frame.
            flyBy.update();
            step();
        }
        // The flight runs in the hub's world: a 3600-frame crossing, the
        // letters trailing the flyer on its line.
        EXPECT_EQ(flyBy.getFlyer().getPosition().y.raw() >> 12, 150);
        // The sum counts 199 moves for the 200 updates: 1599 * 199 / 3600 is 88 in whole numbers,
        // so the flyer should be near x 1511.
        EXPECT_NEAR(flyBy.getFlyer().getPosition().x.raw() >> 12, 1599 - 1599 * 199 / 3600, 2);
        EXPECT_TRUE(flyBy.isFlying(flyBy.getLetters()[2]));
        EXPECT_TRUE(testsupport::matchesGolden(
            m_gl->readPixels(), testsupport::sourcePath("game/hub_toys/golden/flyby_in_hub.png"), 8, 40));
    }
    // The fly-by has gone with its scope, and the hub must still run a frame without it.
    step();
}

} // namespace

} // namespace eye_fly_by_hub_test
