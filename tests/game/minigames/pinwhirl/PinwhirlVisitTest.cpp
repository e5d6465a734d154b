// A free-play visit of the ball machine on the real title loop with the built
// demo data (layouts from /fs.arc, art from /Game.rdt), driven by a pen
// script that cycles through the pictures, the confirmation button and the
// launcher: the quiz is answered, balls are launched, every round is played
// and the machine hands the child back to the hub.

#include "../../flow/TitleLoop.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dslib/core/Input.h"
#include "dslib/data/CorvaneSystemResource.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceFactory.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/particle/SparkleEffects.h"
#include "game/flow/MainGameState.h"
#include "game/minigames/PinwhirlState.h"
#include "port/Display.h"
#include "port/Files.h"
#include "support/ScriptedPen.h"

namespace {

class PinwhirlVisit : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string data = GLYPHMILL_INSTALL_DATA_DIR;
        if (!std::filesystem::exists(data + "/fs.arc") || !std::filesystem::exists(data + "/game.rdt"))
            GTEST_SKIP() << "the demo data is not built (target demodata)";
        DSLIBI_InitFS((data + "/").c_str());
        ASSERT_TRUE(game::the.fileMan->registerArchive("/fs.arc", false));
        // As the title's start-up asks: platform art first, then plain files
        // (the layouts), then the resource archive.
        if (game::the.systemResourceFactory) game::the.resourceManager->appendLoader(game::the.systemResourceFactory);
        if (game::the.fileResourceFactory) game::the.resourceManager->appendLoader(game::the.fileResourceFactory);
        dslib::RdtiPhoneSpriteResourceLoader::install();
        dslib::visual_effects::installSparklePresets();
        game::the.resourceManager->addRdtLoader("/Game.rdt");
        m_save->setPinwhirlTutorialComplete();
        // The screen the title's graphics start-up sets (the board's border).
        savedWidth = dslib::LCD_WIDTH;
        savedHeight = dslib::LCD_HEIGHT;
        dslib::LCD_WIDTH = 320;
        dslib::LCD_HEIGHT = 240;
        pen = new testsupport::ScriptedPen();
        game::the.input->registerInputSource(Ref<dslib::InputSource>(pen));
    }
    void TearDown() override
    {
        TitleLoop::TearDown();
        if (savedWidth) {
            dslib::LCD_WIDTH = savedWidth;
            dslib::LCD_HEIGHT = savedHeight;
        }
    }
    testsupport::ScriptedPen* pen = nullptr;
    int savedWidth = 0;
    int savedHeight = 0;
};

TEST_F(PinwhirlVisit, FreePlayAnswersLaunchesAndReturnsToTheHub)
{
    game().setGameState(game::PinwhirlState::ID, {}, true);
    ASSERT_TRUE(runUntilState(game::PinwhirlState::ID, 300));
    auto* state = dynamic_cast<game::PinwhirlState*>(game().getCurrentGameState());
    ASSERT_NE(state, nullptr);
    game::Pinwhirl& machine = state->getMachine();
    ASSERT_TRUE(machine.isFreePlay);

    // One cycle of the script every 120 frames: a picture (the next one each
    // cycle), the confirmation button, then the launcher twice. Touches that
    // meet nothing touchable do nothing.
    struct Tap {
        int at, x, y;
    };
    int mostInFlight = 0;
    int lastInFlight = 0;
    int launches = 0;
    int ballPlays = 0;
    int lastMode = machine.mode;
    bool backAtHub = false;
    for (int f = 0; f < 20000 && !backAtHub; ++f) {
        const int cycle = f / 120;
        const int k = cycle % 3;
        const Tap taps[] = {{0, 8 + 44 * k + 16, 96}, {30, 72, 136}, {60, 228, 12}, {90, 228, 12}};
        pen->next = {-1, -1};
        for (const Tap& t : taps)
            if (f % 120 >= t.at && f % 120 < t.at + 2) pen->next = {t.x, t.y};
        frame();
        auto* current = game().getCurrentGameState();
        if (current && current->getId() == game::MainGameState::ID) {
            backAtHub = true;
            break;
        }
        if (current != state) continue;
        if (machine.physicsWorld) {
            const int inFlight = machine.physicsWorld->getNumBallsInPlay();
            if (inFlight > lastInFlight) launches += inFlight - lastInFlight;
            lastInFlight = inFlight;
            mostInFlight = std::max(mostInFlight, inFlight);
        }
        if (machine.mode == game::Pinwhirl::MODE_BALL_PLAY && lastMode != game::Pinwhirl::MODE_BALL_PLAY) ++ballPlays;
        lastMode = machine.mode;
    }
    EXPECT_TRUE(backAtHub);
    EXPECT_GE(ballPlays, 1);
    EXPECT_GE(mostInFlight, 1);
    // Every right answer loads balls, and at least one was fired each time.
    EXPECT_GE(launches, ballPlays);
}

} // namespace
