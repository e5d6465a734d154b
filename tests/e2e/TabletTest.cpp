// The tablet edition: on a display 480 pixels wide the title draws the whole
// 480x272 screen with its own layouts and art. A first launch goes from the
// splash through the story and the title menu into the hub.
#include "TitlePaths.h"

namespace tablet_test {

namespace {

using namespace e2e;

constexpr int kWidth = 480, kHeight = 272;
const std::vector<std::string> kTabletScreen = {"--screen", "480x272"};

// The tablet's layouts stand 80 pixels right of the handheld's; the story's
// characters 32 pixels lower, the title menu's buttons 16.
constexpr int kTabletBrontX = 280, kTabletBrontY = 202;
constexpr int kTabletStartX = 240, kTabletStartY = 126;
// The title menu's Play button grows and shrinks all the time.
constexpr Rect kTabletPlayButton{172, 100, 136, 62};

::testing::AssertionResult tabletShotMatches(const ScriptedRun& run, int refresh, const std::string& golden,
                                             Rect ignore = {})
{
    return shotMatches(run, refresh, golden, kWidth * kHeight / 50, ignore);
}

TEST(Tablet, AFirstLaunchDrawsTheWholeWideScreenFromTheSplashToTheHub)
{
    testsupport::TempDir folder("glyphmill-tablet");
    ScriptedRun run;
    run.dir = folder.path();
    run.extra = kTabletScreen;
    run.frames = kTitleMenuShown + kToHub;
    run.script = tap(kBrontTap, kTabletBrontX, kTabletBrontY) + tap(kTitleMenuShown, kTabletStartX, kTabletStartY);
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    // Every picture is the whole screen.
    testsupport::Image first;
    ASSERT_TRUE(testsupport::readPng(run.shot(10).string(), first));
    EXPECT_EQ(kWidth, first.width);
    EXPECT_EQ(kHeight, first.height);

    EXPECT_TRUE(tabletShotMatches(run, 130, "tablet_splash.png")) << "the tablet's own logo";
    EXPECT_TRUE(tabletShotMatches(run, kBrontTap - 10, "tablet_intro.png"));
    EXPECT_TRUE(tabletShotMatches(run, kTitleMenuShown - 10, "tablet_title_menu.png", kTabletPlayButton));
    EXPECT_TRUE(tabletShotMatches(run, run.frames, "tablet_hub.png"));

    // The tap on Bront, where the tablet shows him, carried the story on to
    // its end; the tap on Play led into the hub.
    const std::vector<std::string> audio = run.audio();
    EXPECT_NE(-1, find(audio, "Intro_Bront_2")) << run.result.output;
    EXPECT_NE(-1, find(audio, "Intro_Finish_NubboFennetKlom_8"));
    EXPECT_NE(-1, find(audio, "Global_Mus_Factory")) << "the hub's music";
    const std::vector<std::string> usage = run.usage();
    EXPECT_EQ(1, count(usage, "\"record\":\"TitleStart\""));
    EXPECT_EQ(1, count(usage, "\"record\":\"TitleExit\""));
}

} // namespace

} // namespace tablet_test
