// The letter reveal on both screens, reached as a child reaches it in free
// play: a save whose star meter is full, the title menu's Start, the hub's
// reward scene. The machine's switch answers wherever a child sees it, the
// tablet's reveal fills its taller screen, and the smoke's cover darkens the
// whole screen evenly.
#include "TitlePaths.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace reveal_test {

namespace {

using namespace e2e;

struct Screen {
    const char* name;
    int width, height;
    int skipX, skipY;                       // a tap that skips the story
    int startX, startY;                     // the title menu's Start
    int switchX, switchY, switchW, switchH; // where the switch is drawn
};

void PrintTo(const Screen& screen, std::ostream* out)
{
    *out << screen.name;
}

// The tablet stands its layouts 80 pixels right of the handheld's, its title
// menu 16 pixels lower.
constexpr Screen kScreens[] = {
    {"handheld", 320, 240, 160, 120, kStartX, kStartY, 138, 152, 45, 37},
    {"tablet", 480, 272, 240, 136, 240, 126, 218, 152, 45, 37},
};

// The hub plays its reward scene and hands over to the reveal, where Bront's
// and Klomper's opening lines end by some 1,550 refreshes; the switch is
// touched after them, and the cover stands opaque 120 refreshes later.
constexpr int kSwitchAt = 1800;
constexpr int kCoverOpaque = kSwitchAt + 140;

// A point of the switch on a grid of three by three: its corners, the middle
// of each edge and its middle.
struct SwitchPoint {
    Screen screen;
    int column, row; // 0 to 2: left to right, top to bottom

    int x() const { return screen.switchX + column * (screen.switchW - 1) / 2; }
    int y() const { return screen.switchY + row * (screen.switchH - 1) / 2; }
    // Its branch of the screen's reveal run.
    std::size_t branch() const { return std::size_t(column * 3 + row); }
};

void PrintTo(const SwitchPoint& p, std::ostream* out)
{
    *out << p.screen.name << " " << p.x() << ", " << p.y();
}

// The switch's middle, whose tap plays on until the cover stands opaque.
constexpr std::size_t kMiddle = 4;

::testing::AssertionResult withFullMeter(const ScriptedRun& run)
{
    fs::create_directories(run.data());
    const HostRun made =
        runCommand(quote(MAKESAVE_PATH) + " " + quote(run.data().string()) + " story tutorials walk found meter");
    if (made.status != 0) return ::testing::AssertionFailure() << "e2e_makesave: " << made.output;
    return ::testing::AssertionSuccess();
}

// The reveal of one screen, played to once, pictures every 10 refreshes: the
// run stops where the switch is touched and branches there, a copy of the
// title for each point of the switch's grid tapping that point alone, so
// that each tap meets the reveal as a child's first tap does. The middle's
// copy plays on until the cover stands opaque. Made at its first use in the
// process; CTest runs each screen's cases in one (tests/e2e/CMakeLists.txt).
struct RevealRun {
    testsupport::TempDir folder{"glyphmill-reveal"};
    ScriptedRun run;
    std::string failed; // why the run could not be made, or empty
};

const RevealRun& revealRun(const Screen& screen)
{
    static std::map<std::string, std::unique_ptr<RevealRun>> made;
    std::unique_ptr<RevealRun>& shared = made[screen.name];
    if (shared) return *shared;
    shared = std::make_unique<RevealRun>();
    ScriptedRun& run = shared->run;
    run.dir = shared->folder.path();
    run.frames = kCoverOpaque;
    run.every = 10;
    run.extra = {"--screen", std::to_string(screen.width) + "x" + std::to_string(screen.height)};
    run.script = tap(kSkipTap, screen.skipX, screen.skipY) + tap(kSkipTitleMenuShown, screen.startX, screen.startY) +
                 std::to_string(kSwitchAt) + " quit\n";
    run.branchAt = kSwitchAt;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) {
            const SwitchPoint p{screen, column, row};
            run.branchScripts.push_back(tap(kSwitchAt, p.x(), p.y()) +
                                        (p.branch() == kMiddle ? "" : std::to_string(kSwitchAt + 40) + " quit\n"));
        }
    if (const ::testing::AssertionResult saved = withFullMeter(run); !saved) {
        shared->failed = saved.message();
        return *shared;
    }
    run.run();
    // 3: a branch did not end well, which that branch's case tells.
    if (run.result.status != 0 && run.result.status != 3)
        shared->failed = "apphost exited " + std::to_string(run.result.status) + ": " + run.result.output;
    return *shared;
}

class Reveal : public ::testing::TestWithParam<Screen> {};

std::vector<SwitchPoint> switchGrid()
{
    std::vector<SwitchPoint> points;
    for (const Screen& s : kScreens)
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                points.push_back({s, column, row});
    return points;
}

// Each point of the grid is a case of its own, its tap made in a branch of
// its own of the screen's one run to the reveal (a tap confirms the letter
// once).
class RevealSwitch : public ::testing::TestWithParam<SwitchPoint> {};

// A tap anywhere on the switch a child sees (its corners, edges and middle)
// confirms the letter: the confirm sound, then the machine.
TEST_P(RevealSwitch, AnswersATapWhereverItShows)
{
    const SwitchPoint& p = GetParam();
    const RevealRun& shared = revealRun(p.screen);
    ASSERT_EQ("", shared.failed);
    ASSERT_TRUE(shared.run.branchEnded(p.branch()));
    const std::vector<std::string> audio = shared.run.branch(p.branch()).audio();
    ASSERT_NE(-1, firstStart(audio, "Dedave_Bront_ChooseLetter_1")) << "the reveal's opening";
    EXPECT_NE(-1, firstStart(audio, "Dedave_SFX_LetterConfirm")) << "the tap on the switch confirmed the letter";
}

std::string switchPointName(const ::testing::TestParamInfo<SwitchPoint>& info)
{
    static const char* const columns[] = {"left", "middle", "right"};
    static const char* const rows[] = {"top", "middle", "bottom"};
    return std::string(info.param.screen.name) + "_" + columns[info.param.column] + "_" + rows[info.param.row];
}

INSTANTIATE_TEST_SUITE_P(EveryPart, RevealSwitch, ::testing::ValuesIn(switchGrid()), switchPointName);

// The reveal's machine and its smoke cover fill the screen, the tablet's
// taller one too: no strip of black under the floor. The cover, once opaque,
// is one colour wherever no puff or button stands on it.
TEST_P(Reveal, TheRevealAndItsCoverFillTheScreenEvenly)
{
    const Screen& s = GetParam();
    const RevealRun& shared = revealRun(s);
    ASSERT_EQ("", shared.failed);
    ASSERT_TRUE(shared.run.branchEnded(kMiddle));
    const ScriptedRun& run = shared.run;
    const ScriptedRun tapped = shared.run.branch(kMiddle);

    const bool tablet = s.width == 480;
    if (tablet) {
        // The switch lights and dims: it is left out.
        EXPECT_TRUE(shotMatches(run, kSwitchAt - 10, "tablet_reveal.png", s.width * s.height / 50,
                                Rect{s.switchX - 2, s.switchY - 2, s.switchW + 4, s.switchH + 4}));
    }
    testsupport::Image machine;
    ASSERT_TRUE(testsupport::readPng(run.shot(kSwitchAt - 10).string(), machine));
    ASSERT_EQ(s.height, machine.height);
    for (int x = 0; x < s.width; x += 8) {
        const std::uint8_t* p = machine.at(x, s.height - 1);
        EXPECT_GT(p[0] + p[1] + p[2], 3 * 60) << "the floor reaches the bottom edge at x " << x;
    }

    // Beside the puffs (which stand from x 8 to 312 on the handheld, 88 to
    // 392 on the tablet, and above y 216) and the buttons (bottom corners,
    // the tablet's smoke help top right): the left and right columns and the
    // bottom rows between the buttons.
    testsupport::Image cover;
    ASSERT_TRUE(testsupport::readPng(tapped.shot(kCoverOpaque).string(), cover));
    const std::uint8_t* first = cover.at(1, 1);
    int worst = 0, worstX = 0, worstY = 0;
    const auto check = [&](int x, int y) {
        const std::uint8_t* p = cover.at(x, y);
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - first[c]) > worst) worst = std::abs(p[c] - first[c]), worstX = x, worstY = y;
    };
    for (int y = 1; y < 200; ++y) {
        check(1, y);
        if (y >= 80) check(s.width - 2, y);
    }
    for (int y = 220; y < s.height - 1; ++y)
        for (int x = 48; x < s.width - 48; x += 4)
            check(x, y);
    EXPECT_LE(worst, 2) << "the cover differs from its top left corner at " << worstX << ", " << worstY;
}

INSTANTIATE_TEST_SUITE_P(Screens, Reveal, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

} // namespace

} // namespace reveal_test
