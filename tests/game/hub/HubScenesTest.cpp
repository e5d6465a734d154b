// The hub's scripted scenes played on the title's headless frame loop with the
// built demo data: the walking tutorial that every child meets on an early
// visit, with its lines, its two walks to the stylus and its end.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "app/PlatformHost.h"
#include "game/flow/MainGameState.h"
#include "game/foundation/Klomper.h"
#include "game/hub/FactoryLevel.h"
#include "game/progress/Player.h"
#include "port/Display.h"
#include "support/SoundFiles.h"

namespace {

using game::FactoryLevel;
using game::the;
using hubtest::Code;

using hubtest::wholeX;

class HubScenes : public hubtest::HubLoop {
protected:
    void SetUp() override
    {
        HubLoop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The mascot's lines the walking tutorial listens for, each 300 ms long.
        for (const char* n : {"1", "16", "17", "18"})
            silentSounds({std::string("Factory_Bront_Free_Tut_") + n + ".ogg"});
    }
};

TEST_F(HubScenes, TheWalkingTutorialSpeaksLeadsLeftThenRightAndEndsItself)
{
    the.save->setPinwhirlTutorialComplete();
    the.save->setStrokebyTutorialComplete();
    the.save->setStarMeterIncreaseTutorialComplete();
    ASSERT_FALSE(the.save->isMovementTutorialComplete());
    const std::size_t log = audioLog().size();
    FactoryLevel* level = enter(Code::FROM_MAIN_MENU);
    ASSERT_NE(level, nullptr);
    const int start = wholeX(the.player->getAbsPosition());
    dslib::NewSpriteObject& stylus = level->getStylus();

    // The two opening lines, with the hub shielded and the companion held.
    ASSERT_TRUE(untilStarted("Factory_Bront_Free_Tut_1.", log));
    EXPECT_TRUE(level->getCover().isVisible());
    EXPECT_FALSE(companionMayWalk());
    ASSERT_TRUE(untilStarted("Factory_Bront_Free_Tut_16", log));
    EXPECT_FALSE(companionMayWalk());

    struct Walk {
        const char* name;
        int dx;                 // the stylus from where the companion stood
        const char* nextLine;   // spoken once the companion is there
    };
    for (const Walk& w : {Walk{"left", -50, "Factory_Bront_Free_Tut_17"}, Walk{"right", 25, "Factory_Bront_Free_Tut_18"}}) {
        SCOPED_TRACE(w.name);
        for (int i = 0; i < 1200 && !stylus.isVisible(); ++i)
            step();
        ASSERT_TRUE(stylus.isVisible());
        EXPECT_EQ(wholeX(stylus.getAbsPosition()), start + w.dx);
        // Standing still keeps the scene waiting.
        const std::size_t before = audioLog().size();
        for (int i = 0; i < 90; ++i)
            step();
        EXPECT_FALSE(untilStarted(w.nextLine, before, 1));
        EXPECT_TRUE(stylus.isVisible());
        // Half way is not there yet; at the stylus the scene goes on.
        placeCompanion(start + w.dx / 2);
        for (int i = 0; i < 30; ++i)
            step();
        EXPECT_FALSE(untilStarted(w.nextLine, before, 1));
        placeCompanion(start + w.dx);
        EXPECT_TRUE(untilStarted(w.nextLine, before, 120));
        EXPECT_FALSE(stylus.isVisible());
        EXPECT_FALSE(companionMayWalk()) << "held again while the mascot speaks";
        placeCompanion(start); // the next walk is measured from the start again
    }

    for (int i = 0; i < 1200 && !the.save->isMovementTutorialComplete(); ++i)
        step();
    EXPECT_TRUE(the.save->isMovementTutorialComplete());
    EXPECT_FALSE(level->getCover().isVisible());
    EXPECT_TRUE(companionMayWalk());

    std::vector<std::string> lines;
    for (const std::string& f : startedSince(log))
        if (f.find("Free_Tut") != std::string::npos) lines.push_back(f.substr(0, f.find('.')));
    EXPECT_EQ(lines, (std::vector<std::string>{"Factory_Bront_Free_Tut_1", "Factory_Bront_Free_Tut_16",
                                               "Factory_Bront_Free_Tut_17", "Factory_Bront_Free_Tut_18"}));
}

} // namespace
