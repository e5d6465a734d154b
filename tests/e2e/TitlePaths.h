#pragma once
// The scripted paths through the title that more than one test takes. A run
// on the refresh clock replays exactly, but the refreshes leave room on both
// sides: a voice line of another length or a step of the title that takes
// longer brings a screen a little earlier or later than when they were set.
#include "AppHostRun.h"
#include "support/TempDir.h"

namespace e2e {

// A fresh first launch: the splash, the opening story until Bront asks for a
// tap (he stands right of the middle), the rest of the story (about a minute
// of voices), the title menu.
constexpr int kBrontTap = 420;
constexpr int kTitleMenuShown = 3800;
inline const std::string kFirstLaunchScript = tap(kBrontTap, 200, 170);

// A later launch: the story starts again, and now a tap skips it
// (support/AssemblyLineScript.h, whose line starts so).
constexpr int kSkipTap = testsupport::line::kSkipAt;
constexpr int kSkipTitleMenuShown = testsupport::line::kStartAt;
inline const std::string kSkipIntroScript = testsupport::line::tapAt(kSkipTap, testsupport::line::kSkip);

// How long each step takes to show its screen, in refreshes.
constexpr int kToHub = 150;
constexpr int kToMenu = 260; // a voice line, then the wipe
constexpr int kBackToTitle = 100;
constexpr int kToDebug = 90;
constexpr int kToMachine = 250;

// The title menu's buttons.
constexpr int kStartX = testsupport::line::kStart.x, kStartY = testsupport::line::kStart.y;
constexpr int kBadgesX = 60, kBadgesY = 188;
constexpr int kMicromodsX = 126, kMicromodsY = 188;
constexpr int kCreditsX = 192, kCreditsY = 188;
constexpr int kDebugX = 290, kDebugY = 116;
// The back button of the paged menus and of the debug menu's start button.
constexpr int kBackX = 300, kBackY = 220;
constexpr int kStartMachineX = 230, kStartMachineY = 220;

// A save of a player who has heard the whole story once, made by one first
// launch per test program and copied into each run that needs it.
inline fs::path storySeenSave()
{
    static testsupport::TempDir folder("glyphmill-story-seen");
    static bool made = false;
    const fs::path save = folder.path() / "data" / "SAVE.DAT";
    if (made) return save;
    made = true;
    ScriptedRun first;
    first.dir = folder.path();
    first.frames = kTitleMenuShown;
    first.every = first.frames;
    first.script = kFirstLaunchScript;
    first.run();
    EXPECT_EQ(0, first.result.status) << first.result.output;
    const std::vector<std::string> audio = first.audio();
    EXPECT_NE(-1, find(audio, "Intro_Finish_NubboFennetKlom_8")) << "the story ran to its end";
    return save;
}

// The whole first assembly line (support/AssemblyLineScript.h): a later
// launch of a child in the youngest grade of the profile's range (so the
// first assembly level, two machines of one round each), played to the
// letter's reveal, its smoke brushed away, and on until the hub shows again.
inline const char* const kFirstGradeProfile = "grade = 0\ngrade_range = 0 2\n";

// Sets a run in its folder up to play that line: the profile, the save the
// line starts from, the script and the refreshes.
inline ::testing::AssertionResult setUpWholeLine(ScriptedRun& run)
{
    run.profile = kFirstGradeProfile;
    fs::create_directories(run.data());
    std::ofstream(run.dir / "save-profile.txt") << kFirstGradeProfile;
    const HostRun made = runCommand(quote(MAKESAVE_PATH) + " " + quote(run.data().string()) + " --profile " +
                                    quote((run.dir / "save-profile.txt").string()) + " story tutorials walk");
    if (made.status != 0) return ::testing::AssertionFailure() << "the line's save was not made: " << made.output;
    run.script = testsupport::line::taps() + testsupport::line::scrub();
    run.frames = testsupport::line::kHubAgain + 20;
    return ::testing::AssertionSuccess();
}

// Puts the story-seen save into a run's data folder.
inline void withStorySeen(const ScriptedRun& run)
{
    const fs::path save = storySeenSave();
    fs::create_directories(run.data());
    fs::copy_file(save, run.data() / "SAVE.DAT", fs::copy_options::overwrite_existing);
}

} // namespace e2e
