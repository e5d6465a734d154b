// The ways out of the ball machine, heard and seen as the child meets them:
// the HUD's back button (a goodbye line, then the hub), the home key (the hub
// at once, without a line), and the end of a visit with its closing lines and
// its hand-over, for every case of the closing table.

#include "PinwhirlFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/flow/MainGameState.h"
#include "game/flow/ResultsScreenState.h"
#include "game/flow/TitleStates.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "support/VoiceScript.h"

namespace pinwhirl_exits_test {

namespace {

using game::Pinwhirl;
using pinwhirltest::find;
using Code = game::MainGameStateParameters::LastStateInfo;

class PinwhirlExits : public pinwhirltest::PinwhirlLoop {
protected:
    // The child taps the HUD's back button.
    void pressBack(Pinwhirl& m) { tap(m.hud.getObject("back")); }
    // The hub's place of return when the current state is the hub; -1 otherwise.
    int hubArrivedFrom()
    {
        auto* hub = dynamic_cast<game::MainGameState*>(game().getCurrentGameState());
        return hub ? int(hub->getLastStateInfo()) : -1;
    }
    bool inMachine() { return dynamic_cast<game::PinwhirlState*>(game().getCurrentGameState()) != nullptr; }
    // Waits for the quiz with everything said.
    bool untilQuizStands(Pinwhirl& m)
    {
        return runUntil([&] { return m.mode == Pinwhirl::MODE_QUIZ && quiet(); });
    }
    static bool touchable(const dslib::Object* o) { return o && o->hasFlag(dslib::Object::FLAG_TOUCHABLE); }
};

// Back, in the greeting, in the quiz (while its lines are spoken and once
// they are done), in ball play, and again on the next visit: the machine
// buttons go dead at once, Fennet says goodbye as the last line, and the hub
// (placed beside the ball machine) follows only once the line is over.
TEST_F(PinwhirlExits, BackSaysGoodbyeAndTheHubFollowsTheLine)
{
    m_save->setPinwhirlTutorialComplete();
    enum When { GREETING, QUIZ_SPEAKING, QUIZ, BALL_PLAY };
    struct Case {
        const char* name;
        When when;
    };
    for (const Case& c : {Case{"greeting", GREETING}, Case{"quiz, its lines spoken", QUIZ_SPEAKING}, Case{"quiz", QUIZ},
                          Case{"ball play", BALL_PLAY}, Case{"next visit's quiz", QUIZ}}) {
        SCOPED_TRACE(c.name);
        Pinwhirl* m = enter(true);
        ASSERT_NE(m, nullptr);
        if (c.when == QUIZ_SPEAKING) {
            ASSERT_TRUE(runUntil([&] { return m->mode == Pinwhirl::MODE_QUIZ; }));
            ASSERT_TRUE(game::the.cutscene->isPlaying());
        } else if (c.when != GREETING) {
            ASSERT_TRUE(untilQuizStands(*m));
        }
        if (c.when == BALL_PLAY) {
            m->correctAnswer(m->correctIndex);
            ASSERT_TRUE(runUntil([&] { return quiet(); }));
            ASSERT_EQ(m->mode, Pinwhirl::MODE_BALL_PLAY);
        }
        const std::size_t mark = audioLog().size();
        pressBack(*m);
        ASSERT_TRUE(inMachine());
        EXPECT_EQ(m->mode, Pinwhirl::MODE_LEAVING);
        for (unsigned id : {2u, 9u, 10u, 11u, 12u})
            EXPECT_FALSE(touchable(m->getObject(m->getButtonName(id)))) << "button " << id;
        // The lines heard until the hub comes.
        std::vector<std::string> lines;
        bool spokenInMachine = false;
        for (int f = 0; f < 600 && inMachine(); ++f) {
            lines = voiceLinesOf(soundsStartedSince(mark));
            spokenInMachine = !lines.empty() && lines.back() == "Global_Fennet_VediVaVeraduv";
            frame();
        }
        EXPECT_TRUE(spokenInMachine) << "the goodbye is the last line heard in the machine";
        ASSERT_TRUE(runUntil([&] { return hubArrivedFrom() >= 0; }, 600));
        EXPECT_EQ(hubArrivedFrom(), Code::FROM_PINWHIRL);
    }
}

// The home key leaves from the quiz at once, without a line: to the hub
// beside the ball machine in free play, to the hub's assembly-line place (7)
// on the assembly line, whose count of machines starts again. Back on the
// assembly line leads there too, after the goodbye. Leaving early writes the
// activity-exit record with the code 3 in both modes.
TEST_F(PinwhirlExits, HomeLeavesAtOnceAndTheAssemblyLineIsLeftForPlaceSeven)
{
    m_save->setPinwhirlTutorialComplete();
    struct Case {
        const char* name;
        bool freePlay;
        bool home;
        Code arrival;
    };
    for (const Case& c : {Case{"home in free play", true, true, Code::FROM_PINWHIRL},
                          Case{"home on the assembly line", false, true, Code::FROM_ASSEMBLY_LINE_LEFT},
                          Case{"back on the assembly line", false, false, Code::FROM_ASSEMBLY_LINE_LEFT}}) {
        SCOPED_TRACE(c.name);
        Pinwhirl* m = enter(c.freePlay);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(untilQuizStands(*m));
        game::PlayerMinigameManager::m_numMinigamesPlayedSinceEnteringForAssemblyLine = 2;
        const std::size_t exits = exitCodes().size();
        const std::size_t mark = audioLog().size();
        if (c.home) {
            pen->keys = game::Player::KEY_HOME;
            frame();
            pen->keys = 0;
            frame();
            EXPECT_TRUE(!inMachine() || game().getPendingGameStateInfo().id == game::MainGameState::ID)
                << "the hub is asked for in the frame of the key";
        } else {
            pressBack(*m);
        }
        ASSERT_TRUE(runUntil([&] { return hubArrivedFrom() >= 0; }, 600));
        EXPECT_EQ(hubArrivedFrom(), c.arrival);
        const std::vector<std::string> heard = soundsStartedSince(mark);
        EXPECT_EQ(find(heard, "Global_Fennet_VediVaVeraduv", 0) != heard.size(), !c.home);
        if (!c.freePlay) {
            EXPECT_EQ(game::PlayerMinigameManager::m_numMinigamesPlayedSinceEnteringForAssemblyLine, 0u);
        }
        const std::vector<int> codes = exitCodes();
        ASSERT_EQ(codes.size(), exits + 1);
        EXPECT_EQ(codes.back(), 3);
    }
}

// The end of a visit, one case per row of the closing table: after the
// stinger (only when no answer was wrong), the lines in their order, then the
// hand-over queued for when they are done.
TEST_F(PinwhirlExits, TheClosingLinesAndTheHandOverFollowTheVisit)
{
    using game::FENNET_ENCOURAGE_VO;
    using game::KLOMPER_FAILED_LAL;
    using game::KLOMPER_MINIGAME_EXITED_VO;
    const std::vector<std::string> klomperExited = testsupport::lineNames(KLOMPER_MINIGAME_EXITED_VO);
    // Each step: the lines any one of which may be heard there; "name" and
    // "sound" stand for the quiz letter's name and sound.
    using Step = std::vector<std::string>;
    struct Case {
        const char* name;
        bool tutorialDone;
        bool freePlay;
        unsigned level; // the free-play level, or the assembly-line level
        bool wrongAnswer;
        bool star0, star1; // the stars of the line's first machine and of this one
        std::uint32_t machinesPlayed;
        std::vector<Step> lines;
        std::vector<dslib::GameStateID> handOver;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"the tutorial's visit",
         false,
         true,
         0,
         false,
         false,
         false,
         0,
         {{"Global_Stinger_Success"},
          {"Global_Fennet_GreatJob"},
          {"name"},
          {"PW_Fennet_MakesTheSound"},
          {"sound"},
          {"Global_Klom_Woohoo_1"},
          {"PW_Fennet_End"},
          {"Global_Fennet_VediVaVeraduv"}},
         {game::MainGameState::ID},
         1},
        {"free play, level 0",
         true,
         true,
         0,
         false,
         false,
         false,
         0,
         {{"Global_Stinger_Success"},
          {"PW_LAL_Fennet_Learned"},
          {"name"},
          klomperExited,
          {"Global_Fennet_VediVaVeraduv"}},
         {game::MainGameState::ID},
         1},
        {"free play, level 1, after a wrong answer",
         true,
         true,
         1,
         true,
         false,
         false,
         0,
         {{"Global_Fennet_GreatJob"},
          {"name"},
          {"PW_Fennet_MakesTheSound"},
          {"sound"},
          klomperExited,
          {"Global_Fennet_VediVaVeraduv"}},
         {game::MainGameState::ID},
         1},
        {"assembly line, star earned, the line goes on",
         true,
         false,
         1,
         false,
         false,
         true,
         2,
         {{"Global_Stinger_Success"}, {"PW_LAL_Fennet_Learned"}, {"name"}, klomperExited, {"Global_Fennet_HowYouDid"}},
         {game::ResultsScreenState::ID, game::StrokebyState::ID},
         -1},
        {"assembly line, every star, the line ends",
         true,
         false,
         0,
         false,
         true,
         true,
         2,
         {{"Global_Stinger_Success"}, {"PW_LAL_Fennet_Learned"}, {"name"}, klomperExited, {"Global_Fennet_HowYouDid"}},
         {game::ResultsScreenState::ID, game::AlphabetBookState::ID},
         1},
        {"assembly line, star earned, the first one missed",
         true,
         false,
         0,
         false,
         false,
         true,
         2,
         {{"Global_Stinger_Success"}, {"PW_LAL_Fennet_Learned"}, {"name"}, klomperExited, {"Global_Fennet_HowYouDid"}},
         {game::ResultsScreenState::ID},
         1},
        {"assembly line, after a wrong answer, star missed",
         true,
         false,
         1,
         true,
         true,
         false,
         2,
         {testsupport::lineNames(FENNET_ENCOURAGE_VO), testsupport::lineNames(KLOMPER_FAILED_LAL)},
         {game::MainGameState::ID},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tutorialDone) m_save->setPinwhirlTutorialComplete();
        while (m_save->getAssemblyLineLevel() < c.level)
            m_save->incrementAssemblyLineLevel();
        while (m_save->getAssemblyLineLevel() > c.level)
            m_save->decrementAssemblyLineLevel();
        m_save->setMinigameLevel(Pinwhirl::MINIGAME, c.freePlay ? c.level : 0, 0);
        Pinwhirl* m = enter(c.freePlay, c.star0);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(untilQuizStands(*m));

        // The visit's last round spent: its right answer counted, its balls gone.
        game::the.cutscene->terminate();
        while (!m->minigameManager.isMinigameOver())
            m->minigameManager.incrementNumRoundsPlayedFor();
        m->noWrongAnswer = !c.wrongAnswer;
        m->stars[game::MinigameStateParameters::STAR_PINWHIRL] = c.star1;
        game::PlayerMinigameManager::m_numMinigamesPlayedSinceEnteringForAssemblyLine = c.machinesPlayed;
        m->mode = Pinwhirl::MODE_BALL_PLAY;
        m->storedBalls = 0;
        const unsigned lastLetter = m->letter;
        const std::size_t exits = exitCodes().size();
        const std::size_t mark = audioLog().size();
        frame();
        EXPECT_EQ(m->mode, Pinwhirl::MODE_LEAVING);
        std::vector<dslib::GameStateID> queued;
        for (const auto& info : game().getGameStateQueue())
            queued.push_back(info.id);
        EXPECT_EQ(queued, c.handOver);

        // Everything is said in the machine, then the first state follows.
        std::vector<std::string> lines;
        for (int f = 0; f < 1200 && inMachine(); ++f) {
            lines = voiceLinesOf(soundsStartedSince(mark));
            frame();
        }
        ASSERT_FALSE(inMachine());
        ASSERT_EQ(lines.size(), c.lines.size()) << ::testing::PrintToString(lines);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            Step expected = c.lines[i];
            for (std::string& e : expected) {
                if (e == "name") e = game::getLetterSoundFileWithoutExtension(lastLetter, 0, 3);
                if (e == "sound") e = game::getLetterSoundFileWithoutExtension(lastLetter, 1, 3);
            }
            EXPECT_NE(std::find(expected.begin(), expected.end(), lines[i]), expected.end()) << lines[i];
        }
        EXPECT_TRUE(m_save->isPinwhirlTutorialComplete());
        const std::vector<int> codes = exitCodes();
        if (c.exitCode < 0) {
            EXPECT_EQ(codes.size(), exits) << "no exit record between the line's machines";
        } else {
            ASSERT_EQ(codes.size(), exits + 1);
            EXPECT_EQ(codes.back(), c.exitCode);
        }
        game().clearGameStateQueue();
        frame();
    }
}

} // namespace

} // namespace pinwhirl_exits_test
