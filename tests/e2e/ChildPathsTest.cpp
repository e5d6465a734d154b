// Places where a young child playing with the pen used to stall: each a
// scripted headless run of apphost that plays the path the way the child
// did and checks, from the sound log and the save, that the child gets
// through.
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
    return std::to_string(from) + " down " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(to) + " up\n";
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
    run.script = kSkipIntroScript + tap(kSkipTitleMenuShown, kStartX, kStartY) + hold(1150, 1450, kLeftX, kLeftY) +
                 hold(1700, 1900, kLeverX, kLeverY);
    run.frames = 2300;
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

} // namespace

} // namespace child_paths_test
