// The child's paths through the title, each a scripted headless run of
// apphost with pictures of its key screens compared with goldens, and the
// usage and sound logs telling which screens ran.
#include "TitlePaths.h"

#include <iterator>

namespace paths_test {

namespace {

using namespace e2e;

class Paths : public ::testing::Test {
protected:
    ScriptedRun makeRun(const std::string& name)
    {
        ScriptedRun run;
        run.dir = m_folder.path() / name;
        return run;
    }

    testsupport::TempDir m_folder{"glyphmill-paths"};
};

// Lines of the sound log that started the named sound.
std::vector<int> started(const std::vector<std::string>& audio, const std::string& sound)
{
    std::vector<int> at;
    for (int i = 0; i < int(audio.size()); ++i)
        if (audio[i].find("\"event\":\"start\"") != std::string::npos &&
            audio[i].find("/" + sound + ".") != std::string::npos)
            at.push_back(i);
    return at;
}

TEST_F(Paths, AFirstLaunchTellsTheWholeStoryAndTheTitleMenuLeadsToTheHub)
{
    ScriptedRun run = makeRun("first");
    run.frames = kTitleMenuShown + kToHub;
    run.script = kFirstLaunchScript + tap(kTitleMenuShown, kStartX, kStartY);
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    EXPECT_TRUE(shotMatches(run, 130, "splash.png"));
    EXPECT_TRUE(shotMatches(run, kBrontTap - 10, "intro.png"));
    EXPECT_TRUE(titleMenuMatches(run, kTitleMenuShown - 10));
    EXPECT_TRUE(shotMatches(run, run.frames, "hub.png"));

    // The story went on only after the tap on Bront, ran to its end, and the
    // title menu greeted the child.
    const std::vector<std::string> audio = run.audio();
    EXPECT_TRUE(startsBefore(audio, "Intro_Bront_1", "Intro_Bront_2")) << run.result.output;
    EXPECT_TRUE(startsBefore(audio, "Intro_Bront_2", "Intro_Finish_NubboFennetKlom_8"));
    EXPECT_TRUE(startsBefore(audio, "Intro_Finish_NubboFennetKlom_8", "Start_Nar_Begin"));
    EXPECT_TRUE(startsBefore(audio, "Start_Nar_Begin", "Global_Mus_Factory")) << "the hub's music";
    const std::vector<std::string> usage = run.usage();
    EXPECT_EQ(1, count(usage, "\"record\":\"TitleStart\""));
    EXPECT_EQ(1, count(usage, "\"record\":\"TitleExit\""));
    EXPECT_TRUE(fs::exists(run.data() / "SAVE.DAT"));
}

// The second launch finds the story heard: a tap skips it. Then credits,
// badges and micromods each lead back to the title menu, which leads on to
// the hub.
TEST_F(Paths, ASecondLaunchSkipsTheStoryAndEveryTitleMenuScreenComesBack)
{
    ScriptedRun run = makeRun("second");
    withStorySeen(run);
    struct Visit {
        const char* name;
        int x, y;         // the title menu's button
        int backX, backY; // the way back
        const char* golden;
        int maxBadPixels;
    };
    const Visit visits[] = {
        // The credits roll: the picture may be a few lines further on.
        {"credits", kCreditsX, kCreditsY, 160, 120, "credits.png", 320 * 240 / 20},
        {"badges", kBadgesX, kBadgesY, kBackX, kBackY, "badges.png", 320 * 240 / 50},
        {"micromods", kMicromodsX, kMicromodsY, kBackX, kBackY, "micromods.png", 320 * 240 / 50},
    };
    std::string script = kSkipIntroScript;
    int at = kSkipTitleMenuShown;
    std::vector<int> shown;
    for (const Visit& v : visits) {
        script += tap(at, v.x, v.y);
        shown.push_back(at + kToMenu);
        script += tap(at + kToMenu, v.backX, v.backY);
        at += kToMenu + kBackToTitle;
    }
    script += tap(at, kStartX, kStartY);
    run.frames = at + kToHub;
    run.script = script;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    EXPECT_TRUE(titleMenuMatches(run, kSkipTitleMenuShown - 10));
    for (std::size_t i = 0; i < std::size(visits); ++i) {
        SCOPED_TRACE(visits[i].name);
        EXPECT_TRUE(shotMatches(run, shown[i] - 10, visits[i].golden, visits[i].maxBadPixels));
        EXPECT_TRUE(titleMenuMatches(run, shown[i] + kBackToTitle - 10)) << "back on the title menu";
    }
    EXPECT_TRUE(shotMatches(run, run.frames, "hub.png"));

    const std::vector<std::string> audio = run.audio();
    EXPECT_FALSE(started(audio, "Intro_Bront_1").empty()) << "the story starts";
    EXPECT_TRUE(started(audio, "Intro_Bront_2").empty()) << "and is skipped";
    EXPECT_TRUE(startsBefore(audio, "Credits_Klomper_People", "Start_Nar_Badges"));
    EXPECT_TRUE(startsBefore(audio, "Start_Nar_Badges", "Badges_Nar_Welcome_1"));
    EXPECT_TRUE(startsBefore(audio, "Badges_Nar_Welcome_1", "Start_Nar_Micromods"));
    EXPECT_TRUE(startsBefore(audio, "Start_Nar_Micromods", "Micromods_Nar_Welcome_1"));
    EXPECT_TRUE(startsBefore(audio, "Micromods_Nar_Welcome_1", "Global_Mus_Factory"));
}

TEST_F(Paths, TheDebugMenuStartsAMachineInFreePlay)
{
    ScriptedRun run = makeRun("debug");
    withStorySeen(run);
    run.profile = "cheats = on\n";
    const int debugAt = kSkipTitleMenuShown, machineAt = debugAt + kToDebug;
    run.script = kSkipIntroScript + tap(debugAt, kDebugX, kDebugY) + tap(machineAt, kStartMachineX, kStartMachineY);
    run.frames = machineAt + kToMachine;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    EXPECT_TRUE(titleMenuMatches(run, debugAt - 10, "title_menu_cheats.png")) << "the debug button shows";
    EXPECT_TRUE(shotMatches(run, machineAt - 10, "debug_menu.png"));
    EXPECT_TRUE(shotMatches(run, run.frames, "debug_machine.png", 320 * 240 / 25)) << "Nubbo talks";
    const std::vector<std::string> usage = run.usage();
    EXPECT_EQ(1, count(usage, "\"record\":\"ActivityStart\",\"activity\":\"VX\",\"mode\":\"FP\""))
        << "the first machine, in free play";
}

} // namespace

} // namespace paths_test
