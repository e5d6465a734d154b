// The tablet edition: on a display 480 pixels wide the title draws the whole
// 480x272 screen with its own layouts and art. A first launch goes from the
// splash through the story and the title menu into the hub; the title menu's
// extras (badges, micromods, options), the ball machine, the alphabet book and
// every screen of a letter line fill the screen.
#include "TitlePaths.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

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

// The title menu's extras, the way back from the paged ones (bottom right)
// and from the options (bottom left).
constexpr int kTabletBadgesX = 142, kTabletBadgesY = 206;
constexpr int kTabletMicromodsX = 208, kTabletMicromodsY = 206;
constexpr int kTabletOptionsX = 340, kTabletOptionsY = 206;
constexpr int kTabletPagedBackX = 458, kTabletPagedBackY = 242;
constexpr int kTabletOptionsBackX = 30, kTabletOptionsBackY = 242;
// The title menu's debug button (shown with the cheats switch on), and the
// debug menu's next-machine button, which the tablet draws where the handheld
// does.
constexpr int kTabletDebugX = 386, kTabletDebugY = 44;
constexpr int kNextMachineX = 160, kNextMachineY = 16;

// Writes the run's save with the title's own save manager, with these steps
// done (e2e_makesave's words).
::testing::AssertionResult makeSave(const ScriptedRun& run, const std::string& steps)
{
    fs::create_directories(run.data());
    const HostRun made = runCommand(quote(MAKESAVE_PATH) + " " + quote(run.data().string()) + " " + steps);
    if (made.status != 0) return ::testing::AssertionFailure() << "e2e_makesave: " << made.output;
    return ::testing::AssertionSuccess();
}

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

// A later launch: the story skipped, then badges, micromods and options each
// fill the wide screen (nothing cut at its edges, no empty button) and lead
// back to the title menu.
TEST(Tablet, TheTitleMenusExtrasFillTheWideScreenAndLeadBack)
{
    testsupport::TempDir folder("glyphmill-tablet-extras");
    ScriptedRun run;
    run.dir = folder.path();
    run.extra = kTabletScreen;
    ASSERT_TRUE(makeSave(run, "story"));
    struct Visit {
        const char* name;
        int x, y;         // the title menu's button
        int backX, backY; // the way back
        const char* golden;
    };
    const Visit visits[] = {
        {"badges", kTabletBadgesX, kTabletBadgesY, kTabletPagedBackX, kTabletPagedBackY, "tablet_badges.png"},
        {"micromods", kTabletMicromodsX, kTabletMicromodsY, kTabletPagedBackX, kTabletPagedBackY,
         "tablet_micromods.png"},
        {"options", kTabletOptionsX, kTabletOptionsY, kTabletOptionsBackX, kTabletOptionsBackY, "tablet_options.png"},
    };
    std::string script = tap(kSkipTap, kWidth / 2, kHeight / 2);
    int at = kSkipTitleMenuShown;
    std::vector<int> shown;
    for (const Visit& v : visits) {
        script += tap(at, v.x, v.y);
        shown.push_back(at + kToMenu);
        script += tap(at + kToMenu, v.backX, v.backY);
        at += kToMenu + kBackToTitle;
    }
    run.frames = at;
    run.script = script;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    for (std::size_t i = 0; i < std::size(visits); ++i) {
        SCOPED_TRACE(visits[i].name);
        EXPECT_TRUE(tabletShotMatches(run, shown[i] - 10, visits[i].golden));
        EXPECT_TRUE(tabletShotMatches(run, shown[i] + kBackToTitle - 10, "tablet_title_menu.png", kTabletPlayButton))
            << "back on the title menu";
    }
    const std::vector<std::string> audio = run.audio();
    EXPECT_TRUE(startsBefore(audio, "Start_Nar_Badges", "Badges_Nar_Welcome_1")) << run.result.output;
    EXPECT_TRUE(startsBefore(audio, "Badges_Nar_Welcome_1", "Micromods_Nar_Welcome_1"));
    EXPECT_TRUE(startsBefore(audio, "Micromods_Nar_Welcome_1", "Start_Nar_Options"));
}

// The ball machine, started from the debug menu: its board stands where the
// tablet's physics puts it, and the machine's walls, floor and sides carry
// on to the screen's edges.
TEST(Tablet, TheBallMachineFillsTheWideScreen)
{
    testsupport::TempDir folder("glyphmill-tablet-pinwhirl");
    ScriptedRun run;
    run.dir = folder.path();
    run.extra = kTabletScreen;
    run.profile = "cheats = on\n";
    ASSERT_TRUE(makeSave(run, "story tutorials"));
    const int debugAt = kSkipTitleMenuShown, machineAt = debugAt + kToDebug + 20;
    run.script = tap(kSkipTap, kWidth / 2, kHeight / 2) + tap(debugAt, kTabletDebugX, kTabletDebugY) +
                 tap(machineAt - 20, kNextMachineX, kNextMachineY) + tap(machineAt, kStartMachineX, kStartMachineY);
    constexpr int kQuizShown = 280;
    run.frames = machineAt + kQuizShown;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    EXPECT_TRUE(tabletShotMatches(run, run.frames, "tablet_pinwhirl.png"));
    const std::vector<std::string> usage = run.usage();
    EXPECT_EQ(1, count(usage, "\"record\":\"ActivityStart\",\"activity\":\"PW\",\"mode\":\"FP\""))
        << "the ball machine, in free play";
}

// The book's door, left of the hub's start after a walk to the left; the
// book's first letter (top left) and the back button its page shares with it
// (bottom right).
constexpr int kTabletWalkX = 10, kTabletWalkY = 76;
constexpr int kTabletBookDoorX = 196, kTabletBookDoorY = 140;
constexpr int kTabletFirstLetterX = 44, kTabletFirstLetterY = 44;
constexpr int kTabletBookBackX = 456, kTabletBookBackY = 248;

// The book on the tablet: its page spans the wide screen and every letter,
// with its sleep marks, stands on the page; a learned letter opens its page
// (laid out for the wide screen too) over an even wash, and back closes it.
TEST(Tablet, TheAlphabetBookAndItsLetterPageFillTheWideScreen)
{
    testsupport::TempDir folder("glyphmill-tablet-book");
    ScriptedRun run;
    run.dir = folder.path();
    run.extra = kTabletScreen;
    ASSERT_TRUE(makeSave(run, "story tutorials walk letters=1"));
    const int walk = kSkipTitleMenuShown + 300, open = walk + 260, letter = open + 400, close = letter + 300,
              back = close + 100;
    run.script = tap(kSkipTap, kWidth / 2, kHeight / 2) + tap(kSkipTitleMenuShown, kTabletStartX, kTabletStartY) +
                 std::to_string(walk) + " down " + std::to_string(kTabletWalkX) + " " + std::to_string(kTabletWalkY) +
                 "\n" + std::to_string(walk + 140) + " up\n" + tap(open, kTabletBookDoorX, kTabletBookDoorY) +
                 tap(letter, kTabletFirstLetterX, kTabletFirstLetterY) + tap(close, kTabletBookBackX, kTabletBookBackY);
    run.frames = back;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    EXPECT_TRUE(tabletShotMatches(run, letter - 20, "tablet_book.png")) << "one letter awake";
    EXPECT_TRUE(tabletShotMatches(run, close - 20, "tablet_book_letter.png")) << "the letter's page";
    EXPECT_TRUE(tabletShotMatches(run, back - 10, "tablet_book.png")) << "the page closed";

    // The page reaches the screen's edges all round: its paper shows along
    // its right and bottom margins (the back button stands in their corner),
    // outside every letter.
    testsupport::Image book;
    ASSERT_TRUE(testsupport::readPng(run.shot(letter - 20).string(), book));
    const auto paper = [&](int x, int y) {
        const std::uint8_t* p = book.at(x, y);
        return std::abs(p[0] - 0xfd) < 8 && std::abs(p[1] - 0xf6) < 8 && std::abs(p[2] - 0xe3) < 8;
    };
    int notPaper = 0, firstX = 0, firstY = 0;
    const auto check = [&](int x, int y) {
        if (!paper(x, y) && notPaper++ == 0) firstX = x, firstY = y;
    };
    for (int y = 12; y < 228; ++y)
        check(kWidth - 10, y);
    for (int x = 12; x < 436; ++x)
        check(x, kHeight - 10);
    EXPECT_EQ(0, notPaper) << "margin pixels that are not the page's, the first at " << firstX << ", " << firstY;
    testsupport::Image page;
    ASSERT_TRUE(testsupport::readPng(run.shot(close - 20).string(), page));
    EXPECT_TRUE(evenlyWashed(page));
    // No letter stands on the fold of the page, and the letter card hides
    // every letter, to their feet.
    const BookInk ink = bookInk(book, page, {kTabletBookBackX - 14, kTabletBookBackY - 14, 28, 28});
    EXPECT_GT(ink.ink, 26 * 150) << "the letters were found";
    EXPECT_EQ(0, ink.onFold) << "letter pixels on the fold, the first at " << ink.firstX << ", " << ink.firstY;
    EXPECT_EQ(0, ink.besideCard) << "letter pixels beside the card, the first at " << ink.firstX << ", " << ink.firstY;

    const std::vector<std::string> audio = run.audio();
    const int select = firstStart(audio, "h_KROM_MenuSelectSfx_6", firstStart(audio, "AB_Nar_Welcome_1"));
    EXPECT_NE(-1, select) << "the letter touched";
    EXPECT_NE(-1, firstStart(audio, "Music_ZORVA_T")) << "its song";
    EXPECT_NE(-1, firstStart(audio, "h_KROM_BackSfx_6", select)) << "the page closed";
}

// The tablet's letter line, as a child who knows the title plays it on the
// second assembly level (the default profile's grade): the hub's offer of the
// line's letter (T), the catching, ball and tracing machines of two rounds
// each (the letter, then its small letter) with the results screen after
// each, the alphabet book where the learned letter wakes, the letter reveal
// and the hub. Each step is a tap (or a stroke) where the tablet shows its
// target, at a refresh, with room on both sides for a screen that comes a
// little earlier or later: about 60 refreshes or more each way, past the
// voice line that leads into it and before the machine's idle prompt.
namespace tablet_line {

// The hub: Bront where the companion enters, then the offer's tick.
constexpr int kBrontAt = 1400, kBrontX = 157, kBrontY = 195;
constexpr int kTickAt = 2200, kTickX = 305, kTickY = 193;
// The catching machine: five pumps of the handle, then the four letters
// of the round that are the line's letter, where they wait.
constexpr int kPumpX = 358, kPumpY = 156;
struct Point {
    int x, y;
};
struct CatchingRound {
    int pumpsAt;
    int targetsAt;
    Point targets[4];
};
constexpr CatchingRound kCatching[] = {
    {2700, 3100, {{124, 80}, {284, 70}, {324, 90}, {364, 74}}},
    {3800, 4260, {{164, 96}, {244, 92}, {284, 70}, {324, 88}}},
};
// The ball machine: the letter's picture ("tree" on the right in the first
// round, "tooth" on the left in the second), the tick under the pictures,
// then every launch at the launcher on top.
constexpr int kConfirmX = 120, kConfirmY = 153;
constexpr int kLauncherX = 276, kLauncherY = 28;
struct BallRound {
    int pictureAt;
    Point picture;
};
constexpr BallRound kBall[] = {{6060, {168, 114}}, {7220, {72, 114}}};
// The tracing machine: each letter stroke by stroke, as its screen shows it,
// two pixels a refresh.
struct Stroke {
    int at;
    Point from, to;
};
constexpr Stroke kStrokes[] = {
    {9150, {192, 32}, {192, 132}},
    {9250, {160, 32}, {224, 32}},
    {10340, {192, 47}, {192, 132}},
    {10440, {174, 82}, {210, 82}},
};
// The letter reveal: the switch once Bront has asked for it (his last line
// ends about refresh 13000 with today's voices), then the smoke brushed away
// over the puffs.
constexpr int kSwitchAt = 13120, kSwitchX = 240, kSwitchY = 170;
constexpr int kScrubFrom = kSwitchAt + 500;
constexpr int kLineEnd = kSwitchAt + 1240;

// The screens the run is compared at, among the pictures it takes: a screen
// that waits for a tap just before the tap, the others (in the test) some
// refreshes after a sound that starts with them.
constexpr int kEvery = 40;
constexpr int kOffer = kTickAt - 80;
constexpr int kLetters = kCatching[0].targetsAt - 20;
constexpr int kPictures = kBall[0].pictureAt - 20;
constexpr int kTracing = kStrokes[0].at - 40;
constexpr int kReveal = kSwitchAt - 40;

std::string stroke(const Stroke& s)
{
    const int steps = std::max(std::abs(s.to.x - s.from.x), std::abs(s.to.y - s.from.y)) / 2;
    std::string lines =
        std::to_string(s.at) + " down " + std::to_string(s.from.x) + " " + std::to_string(s.from.y) + "\n";
    for (int i = 1; i <= steps; ++i)
        lines += std::to_string(s.at + i) + " move " + std::to_string(s.from.x + (s.to.x - s.from.x) * i / steps) +
                 " " + std::to_string(s.from.y + (s.to.y - s.from.y) * i / steps) + "\n";
    return lines + std::to_string(s.at + steps + 1) + " up\n";
}

std::string taps()
{
    std::string script = tap(kSkipTap, kWidth / 2, kHeight / 2) +
                         tap(kSkipTitleMenuShown, kTabletStartX, kTabletStartY) + tap(kBrontAt, kBrontX, kBrontY) +
                         tap(kTickAt, kTickX, kTickY);
    for (const CatchingRound& round : kCatching) {
        for (int i = 0; i < 5; ++i)
            script += tap(round.pumpsAt + 60 * i, kPumpX, kPumpY);
        for (int i = 0; i < 4; ++i)
            script += tap(round.targetsAt + 30 * i, round.targets[i].x, round.targets[i].y);
    }
    for (const BallRound& round : kBall) {
        script +=
            tap(round.pictureAt, round.picture.x, round.picture.y) + tap(round.pictureAt + 40, kConfirmX, kConfirmY);
        for (int i = 0; i < 10; ++i)
            script += tap(round.pictureAt + 120 + 60 * i, kLauncherX, kLauncherY);
    }
    for (const Stroke& s : kStrokes)
        script += stroke(s);
    return script + tap(kSwitchAt, kSwitchX, kSwitchY) + testsupport::line::scrub(kScrubFrom, 110, 390);
}

} // namespace tablet_line

// The whole letter line on the tablet: every screen it shows fills the wide
// screen, in every picture the run took (no band of black below a picture or
// beside it), the reveal's glow stands whole behind the companion, and the
// line ends in the hub with the letter learned.
TEST(Tablet, AWholeLetterLineFillsTheWideScreen)
{
    using namespace tablet_line;
    testsupport::TempDir folder("glyphmill-tablet-line");
    ScriptedRun run;
    run.dir = folder.path();
    run.extra = kTabletScreen;
    ASSERT_TRUE(makeSave(run, "story tutorials walk"));
    run.script = taps();
    run.frames = kLineEnd;
    run.every = kEvery;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    // Each machine won its star and the results screen followed it; the
    // learned letter was revealed, then the hub came back.
    const std::vector<std::string> audio = run.audio();
    enum Step {
        kCatchingMusic,
        kCatchingCheer,
        kBallMusic,
        kBallCheer,
        kTracingMusic,
        kTracingCheer,
        kBookVoice,
        kSong,
        kConfirmed,
        kRevealStinger,
        kHubMusic,
        kSteps
    };
    const char* const sounds[kSteps] = {"VX_Music",
                                        "Results_Congrats_VX",
                                        "PW_Music",
                                        "Results_Congrats_PW",
                                        "SB_Music",
                                        "Results_Congrats_SB",
                                        "AB_Bront_GotLetter",
                                        "Music_ZORVA_T",
                                        "Dedave_SFX_LetterConfirm",
                                        "Dedave_Stinger_Reveal",
                                        "Global_Mus_Factory"};
    int heard[kSteps];
    for (int step = 0; step < kSteps; ++step) {
        heard[step] = firstStart(audio, sounds[step], step == 0 ? 0 : heard[step - 1]);
        ASSERT_NE(-1, heard[step]) << sounds[step] << " in turn; " << run.result.output;
    }
    const auto after = [&](Step step, int refreshes) { return refreshOf(audio[heard[step]]) + refreshes; };
    const std::vector<std::string> exits = timelessRecords(run.usage(), "ActivityExit");
    ASSERT_EQ(1u, exits.size());
    EXPECT_EQ("{\"record\":\"ActivityExit\",\"score\":0,\"exitCode\":1}", exits[0]) << "the line finished";

    // The results screens as their cheer is said, the book as the learned
    // letter's song starts (its page opens with it), the revealed letter as
    // its last puffs fade, the hub once its music is back.
    const int revealed = after(kRevealStinger, 160);
    struct Screen {
        int refresh;
        const char* golden;
    };
    const Screen screens[] = {
        {kOffer, "tablet_line_letter_offer.png"},
        // The letters hover.
        {kLetters, "tablet_line_vaultrix_letters.png"},
        {after(kCatchingCheer, 0), "tablet_line_results_vaultrix.png"},
        {kPictures, "tablet_line_pinwhirl.png"},
        {after(kBallCheer, 0), "tablet_line_results_pinwhirl.png"},
        {kTracing, "tablet_line_strokeby.png"},
        {after(kTracingCheer, 0), "tablet_line_results_strokeby.png"},
        {after(kSong, 0), "tablet_line_book.png"},
        {kReveal, "tablet_line_reveal.png"},
        {revealed, "tablet_line_revealed.png"},
        {after(kHubMusic, 260), "tablet_line_hub_again.png"},
    };
    for (const Screen& s : screens)
        EXPECT_TRUE(tabletShotMatches(run, s.refresh, s.golden)) << s.golden;
    EXPECT_TRUE(noBlackBands(run));
    testsupport::Image picture;
    ASSERT_TRUE(testsupport::readPng(run.shot(revealed).string(), picture));
    const Glow glow = revealGlow(picture);
    EXPECT_GT(glow.pixels, 20000) << "the glow behind the companion";
    EXPECT_EQ(0, glow.onTheEdge) << "the glow is whole on the screen";
}

// A child's first letter line on the tablet begins with Bront introducing
// its machines on the results screen, standing under the belt, before the
// catching machine: both fill the wide screen.
TEST(Tablet, TheLinesIntroductionFillsTheWideScreen)
{
    testsupport::TempDir folder("glyphmill-tablet-line-intro");
    ScriptedRun run;
    run.dir = folder.path();
    run.extra = kTabletScreen;
    ASSERT_TRUE(makeSave(run, "story"));
    constexpr int kBrontAt = tablet_line::kBrontAt, kIntro = 1820, kMachine = 2400;
    run.script = tap(kSkipTap, kWidth / 2, kHeight / 2) + tap(kSkipTitleMenuShown, kTabletStartX, kTabletStartY) +
                 tap(kBrontAt, tablet_line::kBrontX, tablet_line::kBrontY);
    run.frames = kMachine;
    run.every = 20;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    EXPECT_TRUE(tabletShotMatches(run, kIntro, "tablet_line_results_intro.png"));
    EXPECT_TRUE(tabletShotMatches(run, kMachine, "tablet_line_vaultrix.png"));
    EXPECT_TRUE(noBlackBands(run));
    const std::vector<std::string> audio = run.audio();
    EXPECT_TRUE(startsBefore(audio, "LAL_Intro_Bront_VX", "LAL_Intro_Bront_Gen")) << run.result.output;
    EXPECT_TRUE(startsBefore(audio, "LAL_Intro_Bront_Gen", "VX_Nubbo_Tut_Welcome_1")) << "then the machine";
}

} // namespace

} // namespace tablet_test
