// How a visit of the tracing machine ends, one case per way: in free play
// with and without a run of failures, and on the assembly line without this
// machine's star, with every star of the line, and with this star alone. Each
// case plays its rounds to the end through the belt, then checks the lines
// heard in the machine, the states queued for the hand-over, the first state
// that follows, the exit record and the HUD's back button.

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "TitleLoop.h"
#include "dslib/core/BrontSound.h"
#include "dslib/ui/NewButton.h"
#include "game/flow/MainGameState.h"
#include "game/flow/ResultsScreenState.h"
#include "game/flow/TitleStates.h"
#include "game/foundation/Save.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/minigames/strokeby/StrokebyState.h"
#include "game/progress/PlayerMinigameManager.h"
#include "port/Display.h"
#include "support/VoiceScript.h"

namespace strokeby_endings_test {

namespace {

using game::Strokeby;
using game::the;

class StrokebyEndings : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!provideVoices(false) || !useBuiltData()) GTEST_SKIP() << "the demo data is not built";
        the.save->setStrokebyTutorialComplete();
    }
    void TearDown() override
    {
        game::PlayerMinigameManager::m_numMinigamesPlayedSinceEnteringForAssemblyLine = 0;
        TitleLoop::TearDown();
    }
    Strokeby* machine()
    {
        auto* state = dynamic_cast<game::StrokebyState*>(game().getCurrentGameState());
        return state ? &state->getMachine() : nullptr;
    }
};

TEST_F(StrokebyEndings, EachWayOutSaysItsLinesAndQueuesItsHandOver)
{
    const std::vector<std::string> encourage = testsupport::lineNames(game::NUBBO_ENCOURAGE_VO);
    const std::vector<std::string> klomperFailed = testsupport::lineNames(game::KLOMPER_FAILED_LAL);
    using Step = std::vector<std::string>; // any one of these
    struct Case {
        const char* name;
        bool freePlay;
        bool failEveryRound;
        bool star0, star1; // the line's first two machines
        std::vector<Step> lines;
        std::vector<dslib::GameStateID> handOver;
        int hubPlace; // where the hub places the child when it follows; -1: another state follows
    };
    const std::vector<Case> cases = {
        {"free play",
         true,
         false,
         false,
         false,
         {{"Global_Stinger_Success"}, {"Global_Nubbo_VediVaVeraduv"}},
         {game::MainGameState::ID},
         game::MainGameStateParameters::FROM_STROKEBY},
        {"free play with a run of failures",
         true,
         true,
         false,
         false,
         {{"Global_Nubbo_VediVaVeraduv"}},
         {game::MainGameState::ID},
         game::MainGameStateParameters::FROM_STROKEBY},
        {"assembly line, this star missed",
         false,
         true,
         true,
         true,
         {},
         {game::MainGameState::ID},
         game::MainGameStateParameters::FROM_ASSEMBLY_LINE_STAR_MISSED},
        {"assembly line, every star",
         false,
         false,
         true,
         true,
         {{"Global_Stinger_Success"}},
         {game::ResultsScreenState::ID, game::AlphabetBookState::ID},
         -1},
        {"assembly line, this star but not the first",
         false,
         false,
         false,
         true,
         {encourage, klomperFailed},
         {game::ResultsScreenState::ID, game::MainGameState::ID},
         -1},
    };
    while (the.save->getAssemblyLineLevel() < 1)
        the.save->incrementAssemblyLineLevel(); // a line of three machines, this one the last
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boost::shared_ptr<dslib::GameStateParameters> params(
            new game::MinigameStateParameters(c.freePlay, false, c.star0, c.star1, false));
        game::PlayerMinigameManager::m_numMinigamesPlayedSinceEnteringForAssemblyLine = 2;
        game().setGameState(game::StrokebyState::ID, params, true);
        ASSERT_TRUE(runUntilState(game::StrokebyState::ID, 300));
        Strokeby* m = machine();
        ASSERT_NE(m, nullptr);
        const std::size_t exits = exitCodes().size();

        // Every round: its letter (failed three times over, or not), then an
        // empty belt, which ends the round.
        std::size_t mark = 0;
        for (int round = 0; round < 30 && !m->isLeaving(); ++round) {
            if (c.failEveryRound) {
                for (int i = 0; i < 3; ++i)
                    m->strokeFailed(game::StrokeTracer::OFF_PATH);
                ASSERT_FALSE(m->isRoundCorrect());
            }
            the.cutscene->terminate();
            the.brontSound->stopVO();
            m->enterTappingMode();
            m->clearTapLetters();
            mark = audioLog().size();
            frame();
        }
        ASSERT_TRUE(m->isLeaving());
        EXPECT_EQ(m->hadAFailureRun(), c.failEveryRound);
        std::vector<dslib::GameStateID> queued;
        for (const auto& info : game().getGameStateQueue())
            queued.push_back(info.id);
        EXPECT_EQ(queued, c.handOver);
        const dslib::Object* back = m->getHud().getObject("back");
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(back->isEnabled()) << "the HUD's back button is off once the machine leaves";

        // Everything is said in the machine, then the first state follows.
        std::vector<std::string> lines;
        for (int f = 0; f < 1200 && machine(); ++f) {
            lines = voiceLinesOf(soundsStartedSince(mark));
            frame();
        }
        ASSERT_EQ(machine(), nullptr);
        ASSERT_EQ(lines.size(), c.lines.size()) << ::testing::PrintToString(lines);
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_NE(std::find(c.lines[i].begin(), c.lines[i].end(), lines[i]), c.lines[i].end()) << lines[i];
        ASSERT_TRUE(runUntilState(c.handOver.front(), 300));
        if (c.hubPlace >= 0) {
            auto* hub = dynamic_cast<game::MainGameState*>(game().getCurrentGameState());
            ASSERT_NE(hub, nullptr);
            EXPECT_EQ(hub->getLastStateInfo(), c.hubPlace);
        }
        const std::vector<int> codes = exitCodes();
        ASSERT_EQ(codes.size(), exits + 1);
        EXPECT_EQ(codes.back(), 1) << "a finished visit";
        game().clearGameStateQueue();
    }
}

} // namespace

} // namespace strokeby_endings_test
