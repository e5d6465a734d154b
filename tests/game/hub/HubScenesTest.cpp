// The hub's scripted scenes played on the title's headless frame loop with the
// built demo data: the walking tutorial that every child meets on an early
// visit, with its lines, its two walks to the stylus and its end.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "TitleLoop.h"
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
using Code = game::MainGameStateParameters::LastStateInfo;

int wholeX(const dslib::basic_sVector<int>& v)
{
    return v.x.raw() >> 12;
}

class HubScenes : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        if (IsSkipped()) return;
        if (!useBuiltData()) GTEST_SKIP() << "the demo data is not built";
        // The mascot's lines the test listens for, each 300 ms long.
        for (const char* n : {"1", "16", "17", "18"})
            testsupport::writeSilentWav(m_dir / (std::string("install/audio/Factory_Bront_Free_Tut_") + n + ".ogg"), 300);
        step();
        DSLIBI_SetScreenBrightness(0);
    }
    void step()
    {
        advanceMs(17);
        platform::PumpEvents();
        frame();
    }
    FactoryLevel* enter(Code code)
    {
        game().setGameState(game::MainGameState::ID, boost::make_shared<game::MainGameStateParameters>(code), false);
        for (int i = 0; i < 30; ++i) {
            step();
            auto* hub = dynamic_cast<game::MainGameState*>(game().getCurrentGameState());
            if (hub && hub->getLevel() && hub->getLevel()->getLastStateInfo() == code) return hub->getLevel();
        }
        return nullptr;
    }
    // The sound files started since that line of the audio log, by file name.
    std::vector<std::string> startedSince(std::size_t from) const
    {
        std::vector<std::string> files;
        const std::vector<std::string> log = audioLog();
        for (std::size_t i = from; i < log.size(); ++i) {
            if (log[i].find("\"event\":\"start\"") == std::string::npos) continue;
            const std::size_t at = log[i].find("\"path\":\"");
            if (at == std::string::npos) continue;
            const std::string path = log[i].substr(at + 8, log[i].find('"', at + 8) - at - 8);
            files.push_back(path.substr(path.rfind('/') + 1));
        }
        return files;
    }
    // Steps until a file whose name starts with the prefix has started (at
    // most limit frames); false when it never did.
    bool untilStarted(const std::string& prefix, std::size_t from, int limit = 1200)
    {
        for (int i = 0; i < limit; ++i) {
            for (const std::string& f : startedSince(from))
                if (f.rfind(prefix, 0) == 0) return true;
            step();
        }
        return false;
    }
    bool companionMayWalk() const { return the.player->m_avatar && !the.player->m_avatar->isMovementDisabled(); }
    void placeCompanion(int x)
    {
        const dslib::basic_sVector<int> at = the.player->getAbsPosition();
        the.player->setPosition(dslib::basic_sVector<int>::fromRaw(x << 12, at.y.raw(), 0));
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
