// Longer journeys through the title, each a scripted headless run of apphost:
// the exit question of the title menu, a machine's hint button and the
// records it leaves in the usage log.
#include "TitlePaths.h"

namespace journeys_test {

namespace {

using namespace e2e;

class Journeys : public ::testing::Test {
protected:
    ScriptedRun makeRun(const std::string& name)
    {
        ScriptedRun run;
        run.dir = m_folder.path() / name;
        return run;
    }

    testsupport::TempDir m_folder{"glyphmill-journeys"};
};

// A press of a device button: held for four refreshes.
std::string press(int refresh, const std::string& button)
{
    return std::to_string(refresh) + " buttons " + button + "\n" + std::to_string(refresh + 4) + " buttons none\n";
}

// The exit question's buttons: the tick right of the middle, the cross left.
constexpr int kLeaveX = 190, kLeaveY = 176;
constexpr int kStayX = 130, kStayY = 176;
// The heads-up display's back button, bottom left.
constexpr int kHudBackX = 18, kHudBackY = 218;
// Bront on the hub's first screen, where the companion enters beside him.
constexpr int kBrontX = 77, kBrontY = 195;

} // namespace

namespace {

// The home button on the title menu asks whether to leave: the cross keeps
// the child on the title menu, the tick leaves the title for the device's
// home, which ends the run.
TEST_F(Journeys, TheTitleMenusExitQuestionIsAnsweredBothWays)
{
    ScriptedRun run = makeRun("exit");
    withStorySeen(run);
    const int ask = kSkipTitleMenuShown, stay = ask + 80, askAgain = stay + 80, leave = askAgain + 80;
    run.script = kSkipIntroScript + press(ask, "home") + tap(stay, kStayX, kStayY) + press(askAgain, "home") +
                 tap(leave, kLeaveX, kLeaveY);
    run.frames = leave + 200;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    EXPECT_TRUE(shotMatches(run, stay - 10, "exit_question.png"));
    EXPECT_TRUE(titleMenuMatches(run, askAgain - 10)) << "the cross closed the question";
    EXPECT_TRUE(shotMatches(run, leave - 10, "exit_question.png")) << "asked again";
    EXPECT_TRUE(run.shot(leave + 20).empty()) << "the tick ended the run";

    const std::vector<std::string> audio = run.audio();
    EXPECT_EQ(2, count(audio, "/ExitGame.ogg\",\"volume\"")) // the start events only
        << "the question is spoken each time";
    const std::vector<std::string> usage = run.usage();
    ASSERT_EQ(1u, records(usage, "PopApp").size()) << "the title asked once to go home";
    ASSERT_EQ(1u, records(usage, "TitleExit").size());
    EXPECT_EQ("{\"record\":\"TitleExit\",\"exitCode\":1}", withoutTime(records(usage, "TitleExit")[0]))
        << "a leave through the home control";
    EXPECT_LT(find(usage, "\"PopApp\""), find(usage, "\"TitleExit\""));
}

} // namespace

namespace {

// The debug menu starts the catching machine in free play; Nubbo's tutorial
// runs to its end and the pump waits. The hint button first has the
// narrator help (one hint record), then opens the letter's tutorial (a hint
// record naming the letter, and the launch). The back button ends the visit:
// Nubbo says goodbye and the hub comes back.
TEST_F(Journeys, TheHintButtonInAMachineLeavesItsRecordsAndTheBackButtonLeadsToTheHub)
{
    ScriptedRun run = makeRun("hint");
    withStorySeen(run);
    run.profile = "cheats = on\n";
    const int debugAt = kSkipTitleMenuShown, machineAt = debugAt + kToDebug;
    const int firstHint = 2200, secondHint = firstHint + 150, back = secondHint + 50, hub = back + 300;
    run.script = kSkipIntroScript + tap(debugAt, kDebugX, kDebugY) + tap(machineAt, kStartMachineX, kStartMachineY) +
                 press(firstHint, "hint") + press(secondHint, "hint") + tap(back, kHudBackX, kHudBackY);
    run.frames = hub;
    run.every = 20;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    EXPECT_TRUE(shotMatches(run, secondHint - 10, "vaultrix_pump.png", 320 * 240 / 25)) << "the pump waits";
    EXPECT_TRUE(shotMatches(run, hub, "hub_from_vaultrix.png", 320 * 240 / 25)) << "beside Nubbo in the hub";

    const std::vector<std::string> usage = run.usage();
    const std::vector<std::string> hints = records(usage, "HintRequest");
    ASSERT_EQ(2u, hints.size()) << run.result.output;
    EXPECT_EQ("{\"record\":\"HintRequest\",\"questionId\":11,\"hint\":\"\"}", withoutTime(hints[0]));
    EXPECT_EQ("{\"record\":\"HintRequest\",\"questionId\":11,\"hint\":\"letter: t\"}", withoutTime(hints[1]));
    const std::vector<std::string> launches = records(usage, "PushApp");
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ("{\"record\":\"PushApp\",\"path\":\"" + (run.data() / "tutorials/TZV_Tutorials.swf").string() +
                  "\",\"query\":\"tutorialId=TZV.1.0&myLetter=t\"}",
              withoutTime(launches[0]));
    // The first press at refresh 2200: the platform clock reads 2199 periods.
    EXPECT_NE(std::string::npos, hints[0].find("\"time\":36.6")) << hints[0];
    EXPECT_EQ(1u, records(usage, "ActivityStart").size());
    const std::vector<std::string> exits = records(usage, "ActivityExit");
    ASSERT_EQ(1u, exits.size());
    EXPECT_EQ("{\"record\":\"ActivityExit\",\"score\":0,\"exitCode\":3}", withoutTime(exits[0])) << "left early";

    const std::vector<std::string> audio = run.audio();
    EXPECT_EQ(2, count(audio, "/h_KROM_HintButtonSfx_6.ogg\",\"volume\""));
    EXPECT_EQ(1, count(audio, "/VX_Nar_Help.ogg\",\"volume\"")) << "the narrator's help";
    const int bye = find(audio, "/Global_Nubbo_VediVaVeraduv.ogg\",\"volume\"");
    EXPECT_NE(-1, bye);
    EXPECT_LT(bye, find(audio, "/Global_Mus_Factory.wav\",\"volume\"")) << "goodbye, then the hub's music";
}

} // namespace

namespace {

// The first visit to the hub: Bront asks for a tap while the stylus points
// at him; the tap where he stands starts the assembly line. Klomper answers,
// the results screen introduces the line's machines, and the catching
// machine opens on the line with the line's star meter.
TEST_F(Journeys, TheFirstHubVisitsTapOnBrontStartsTheAssemblyLine)
{
    ScriptedRun run = makeRun("line");
    withStorySeen(run);
    const int hubAt = kSkipTitleMenuShown, bront = 1400, results = 1800, machine = 2400;
    run.script = kSkipIntroScript + tap(hubAt, kStartX, kStartY) + tap(bront, kBrontX, kBrontY);
    run.frames = machine;
    run.every = 20;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    EXPECT_TRUE(shotMatches(run, bront - 20, "hub_first_visit.png", 320 * 240 / 25)) << "the stylus points at Bront";
    EXPECT_TRUE(shotMatches(run, results, "line_results_intro.png", 320 * 240 / 25));
    EXPECT_TRUE(shotMatches(run, machine, "line_vaultrix.png", 320 * 240 / 25));

    const std::vector<std::string> audio = run.audio();
    EXPECT_TRUE(startsBefore(audio, "Factory_Bront_Tut_3", "Global_Klom_LetterTime_1"));
    EXPECT_TRUE(startsBefore(audio, "Global_Klom_LetterTime_1", "LAL_Intro_Bront_VX")) << "after the tap";
    EXPECT_TRUE(startsBefore(audio, "LAL_Intro_Bront_VX", "LAL_Intro_Bront_Gen"));
    EXPECT_TRUE(startsBefore(audio, "LAL_Intro_Bront_Gen", "VX_Nubbo_Tut_Welcome_1")) << "then the machine";
    const std::vector<std::string> starts = records(run.usage(), "ActivityStart");
    ASSERT_EQ(1u, starts.size());
    // The default profile's grade is above its range's first: the line's second level.
    EXPECT_EQ("{\"record\":\"ActivityStart\",\"activity\":\"AL\",\"mode\":\"\",\"level\":\"2\"}",
              withoutTime(starts[0]));
}

} // namespace

} // namespace journeys_test
