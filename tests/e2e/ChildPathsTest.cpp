// Places where a young child playing with the pen may stall: each a
// scripted headless run of apphost that plays the path the way the child
// does and checks, from the sound and usage logs and the pictures, what the
// child meets there.
#include "TitlePaths.h"

namespace child_paths_test {

namespace {

using namespace e2e;

class ChildPaths : public ::testing::Test {
protected:
    // A run in a folder of its own whose save has the given steps done.
    ScriptedRun makeRun(const std::string& name, const std::string& steps)
    {
        ScriptedRun run;
        run.dir = m_folder.path() / name;
        fs::create_directories(run.data());
        const HostRun made = runCommand(quote(MAKESAVE_PATH) + " " + quote(run.data().string()) + " " + steps);
        EXPECT_EQ(0, made.status) << made.output;
        return run;
    }

    testsupport::TempDir m_folder{"glyphmill-child-paths"};
};

// The pen held down at (x, y) from one refresh to another.
std::string hold(int from, int to, int x, int y)
{
    return std::to_string(from) + " down " + std::to_string(x) + " " + std::to_string(y) + "\n" + std::to_string(to) +
           " up\n";
}

// The hub's walking lesson: after the first pass of the line, Bront asks the
// child to walk left to the pointer and then right to it. The second pointer
// stands over the lever beside him; the child holds the pen there. The lesson
// shields the hub's toys, so the lever stays still, the companion walks, and
// the lesson ends with Bront's last line.
TEST_F(ChildPaths, TheWalkingLessonShieldsTheLeverUnderItsPointer)
{
    ScriptedRun run = makeRun("walk", "story tutorials");
    // The first pointer, left of the companion (on Bront); the second, right
    // of where the companion started (on the lever).
    constexpr int kLeftX = 95, kLeftY = 195;
    constexpr int kLeverX = 220, kLeverY = 185;
    run.script = kSkipIntroScript + tap(kSkipTitleMenuShown, kStartX, kStartY) + hold(1520, 1820, kLeftX, kLeftY) +
                 hold(2150, 2350, kLeverX, kLeverY);
    run.frames = 2800;
    run.every = run.frames;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    const std::vector<std::string> audio = run.audio();
    EXPECT_TRUE(startsBefore(audio, "Factory_Bront_Free_Tut_16", "Factory_Bront_Free_Tut_17")) << "walked left";
    EXPECT_TRUE(startsBefore(audio, "Factory_Bront_Free_Tut_17", "Factory_Bront_Free_Tut_18"))
        << "walked right: the lesson is over";
    EXPECT_EQ(-1, firstStart(audio, "Clickable_Switch")) << "the lever under the pointer took no touch";
    EXPECT_EQ(-1, firstStart(audio, "h_KLM_WhoaDdYSThtBrntSdIfMtrGtsF_5")) << "no star, no meter scene";
}

// The round "?" in the title menu's corner is a button like the others: a tap
// on it answers with the menu's click, and the title menu stays.
TEST_F(ChildPaths, TheTitleMenusQuestionMarkAnswersATapWithTheClick)
{
    ScriptedRun run = makeRun("help", "story");
    constexpr int kHelpAt = kSkipTitleMenuShown + 60, kHelpX = 20, kHelpY = 20;
    run.script = kSkipIntroScript + tap(kHelpAt, kHelpX, kHelpY);
    run.frames = kHelpAt + 120;
    run.every = 10;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    const std::vector<std::string> audio = run.audio();
    const int menu = firstStart(audio, "Start_Nar_Begin");
    ASSERT_NE(-1, menu) << run.result.output;
    EXPECT_NE(-1, firstStart(audio, "h_KROM_MenuSelectSfx_6", menu)) << "the click";
    EXPECT_TRUE(titleMenuMatches(run, run.frames)) << "still the title menu";
}

// A press of a device button: held for four refreshes.
std::string press(int refresh, const std::string& button)
{
    return std::to_string(refresh) + " buttons " + button + "\n" + std::to_string(refresh + 4) + " buttons none\n";
}

// The opening story on a first launch: taps away from Bront leave it
// waiting for him, and the home button closes the title at once, without the
// title menu's question.
TEST_F(ChildPaths, TheFirstStoryWaitsForBrontAndHomeClosesTheTitleAtOnce)
{
    ScriptedRun run;
    run.dir = m_folder.path() / "story";
    constexpr int kHomeAt = 1200;
    for (int at = 300; at < kHomeAt; at += 150)
        run.script += tap(at, at % 300 == 0 ? 20 : 300, 40);
    run.script += press(kHomeAt, "home");
    run.frames = kHomeAt + 200;
    run.every = 10;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    const std::vector<std::string> audio = run.audio();
    EXPECT_NE(-1, firstStart(audio, "Intro_Bront_1")) << run.result.output;
    EXPECT_EQ(-1, firstStart(audio, "Intro_Bront_2")) << "still waiting for the tap on Bront";
    EXPECT_EQ(-1, firstStart(audio, "ExitGame")) << "no question";
    EXPECT_EQ(-1, firstStart(audio, "Start_Nar_Begin")) << "no title menu";
    EXPECT_TRUE(run.shot(kHomeAt + 60).empty()) << "the run ended";
    EXPECT_EQ(1u, records(run.usage(), "PopApp").size()) << "the title asked to go home";
}

// The add-ons screen of a child who has none: every slot answers that the
// add-on is not there yet, and the back button leads to the title menu.
TEST_F(ChildPaths, AddOnsForAChildWithNoneAnswerEachSlotAndBackLeadsToTheTitleMenu)
{
    ScriptedRun run = makeRun("addons", "story");
    const int shown = kSkipTitleMenuShown + kToMenu;
    run.script = kSkipIntroScript + tap(kSkipTitleMenuShown, kMicromodsX, kMicromodsY) + tap(shown, 80, 105) +
                 tap(shown + 120, 160, 105) + tap(shown + 240, 240, 105) + tap(shown + 360, kBackX, kBackY);
    run.frames = shown + 360 + kBackToTitle;
    run.every = 10;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    const std::vector<std::string> audio = run.audio();
    const int welcome = firstStart(audio, "Micromods_Nar_Welcome_1");
    ASSERT_NE(-1, welcome) << run.result.output;
    EXPECT_EQ(3, count(audio, "/Micromods_Nar_No_1.ogg\",\"volume\"")) << "each slot says so";
    EXPECT_NE(-1, firstStart(audio, "h_KROM_BackSfx_6", welcome)) << "the back button";
    EXPECT_TRUE(titleMenuMatches(run, run.frames)) << "back on the title menu";
}

// The n-th line of the sound log (from 0) that started the named sound; -1
// if there are fewer.
int nthStart(const std::vector<std::string>& audio, const std::string& sound, int n)
{
    int at = -1;
    for (int i = 0; i <= n; ++i)
        if ((at = firstStart(audio, sound, at + 1)) == -1) return -1;
    return at;
}

// The first pass of the assembly line, left with the back button in its
// second machine, the ball machine: the line is over, Bront introduces it
// again as on the first day, and the tap on him starts it anew at the
// catching machine.
TEST_F(ChildPaths, BackInTheBallMachineOfAFirstLineBringsBrontsIntroductionAgain)
{
    // The youngest grade: two machines to the line. The catching machine's
    // tutorial was played, the ball machine's was not.
    const std::string grade = "grade = 0\ngrade_range = 0 2\n";
    const fs::path gradeFile = m_folder.path() / "grade.txt";
    std::ofstream(gradeFile) << grade;
    ScriptedRun run = makeRun("back", "--profile " + quote(gradeFile.string()) + " story walk vaultrix");
    run.profile = grade;
    // Bront on the hub, the pump, and the two "T"s the letters bring.
    namespace line = testsupport::line;
    run.script = line::toTheHub() + line::tapAt(line::kBrontAt, line::kBront) + line::catchingMachine();
    // The heads-up display's back button in the ball machine; Bront again.
    run.script += tap(4700, 18, 218) + tap(5400, 77, 195);
    run.frames = 6800;
    run.every = run.frames;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    const std::vector<std::string> audio = run.audio();
    const int star = firstStart(audio, "Results_Congrats_VX");
    const int ball = firstStart(audio, "PW_Music", star);
    const int goodbye = firstStart(audio, "Global_Fennet_VediVaVeraduv", ball);
    ASSERT_NE(-1, star) << "the first machine's star";
    ASSERT_NE(-1, ball) << "the ball machine";
    ASSERT_NE(-1, goodbye) << "left with the back button";
    const int again = nthStart(audio, "Factory_Bront_Tut_1", 1);
    EXPECT_LT(goodbye, again) << "Bront introduces the line again";
    const int restart = nthStart(audio, "LAL_Intro_Bront_VX", 1);
    EXPECT_LT(again, restart) << "the tap on him starts it anew";
    EXPECT_NE(-1, firstStart(audio, "VX_Music", restart)) << "at the catching machine";

    const std::vector<std::string> usage = run.usage();
    const std::vector<std::string> exits = timelessRecords(usage, "ActivityExit");
    ASSERT_FALSE(exits.empty());
    EXPECT_EQ("{\"record\":\"ActivityExit\",\"score\":0,\"exitCode\":3}", exits[0]) << "the line was left";
    EXPECT_EQ(2u, records(usage, "ActivityStart").size()) << "and started again";
}

} // namespace

} // namespace child_paths_test
