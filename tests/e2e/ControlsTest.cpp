// Controls a child meets in the hub and the title menu, on the handheld's
// 320x240 screen and the tablet's 480x272: each a scripted headless run of
// apphost that taps what the child sees and checks what answers, from the
// sound and usage logs.
#include "TitlePaths.h"

#include <cmath>
#include <iterator>
#include <map>
#include <tuple>
#include <unistd.h>

namespace controls_test {

namespace {

using namespace e2e;

struct Screen {
    const char* name;
    int width, height;
    int startX, startY;     // the title menu's Play button
    int optionsX, optionsY; // and its options button
};

constexpr Screen kScreens[] = {
    {"handheld", 320, 240, kStartX, kStartY, 268, 188},
    {"tablet", 480, 272, 240, 126, 340, 206},
};

void PrintTo(const Screen& screen, std::ostream* out)
{
    *out << screen.name;
}

class Controls : public ::testing::TestWithParam<Screen> {
protected:
    // A run in a folder of its own on the screen under test, whose save has
    // the given steps done (e2e_makesave's words).
    ScriptedRun makeRun(const std::string& name, const std::string& steps)
    {
        ScriptedRun run;
        run.dir = m_folder.path() / (name + "-" + GetParam().name);
        fs::create_directories(run.data());
        const HostRun made = runCommand(quote(MAKESAVE_PATH) + " " + quote(run.data().string()) + " " + steps);
        EXPECT_EQ(0, made.status) << made.output;
        const Screen& screen = GetParam();
        run.extra = {"--screen", std::to_string(screen.width) + "x" + std::to_string(screen.height)};
        return run;
    }

    // From a later launch into the hub: the story skipped, Play.
    std::string toHub() const
    {
        const Screen& screen = GetParam();
        return tap(kSkipTap, screen.width / 2, screen.height / 2) +
               tap(kSkipTitleMenuShown, screen.startX, screen.startY);
    }

    testsupport::TempDir m_folder{"glyphmill-controls"};
};

// A press of a device button: held for four refreshes.
std::string press(int refresh, const std::string& button)
{
    return std::to_string(refresh) + " buttons " + button + "\n" + std::to_string(refresh + 4) + " buttons none\n";
}

// Home in the hub asks "Leave?"; the red cross beside the tick answers with
// the back sound, closes the question and leaves the child in the hub, where
// home asks again. The companion stands in the middle of the view, behind the
// question: the cross must not be his.
TEST_P(Controls, TheHubsLeaveQuestionsCrossKeepsTheChildInTheHub)
{
    const Screen& screen = GetParam();
    ScriptedRun run = makeRun("leave", "story tutorials walk letters=1");
    constexpr int kHomeAt = kSkipTitleMenuShown + kToHub + 150, kCrossAt = kHomeAt + 100, kHomeAgainAt = kCrossAt + 200;
    // The cross hangs from its top centre, 30 pixels left of the middle.
    const int crossX = screen.width / 2 - 30, crossY = screen.height / 2 + 43 + 16;
    run.script = toHub() + press(kHomeAt, "home") + tap(kCrossAt, crossX, crossY) + press(kHomeAgainAt, "home");
    run.frames = kHomeAgainAt + 150;
    run.every = run.frames;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    const std::vector<std::string> audio = run.audio();
    const int asked = firstStart(audio, "ExitGame");
    ASSERT_NE(-1, asked) << "home asks in the hub";
    const int back = firstStart(audio, "h_KROM_BackSfx_6", asked);
    EXPECT_NE(-1, back) << "the cross answers";
    EXPECT_NE(-1, firstStart(audio, "ExitGame", std::max(asked, back) + 1)) << "home asks again: the hub is live";
    EXPECT_EQ(-1, firstStart(audio, "Global_Mus_UI", asked)) << "still in the hub";
    EXPECT_TRUE(records(run.usage(), "PopApp").empty());
}

// The sound log's volume of a start line.
int volumeOf(const std::string& line)
{
    const std::size_t at = line.find("\"volume\":");
    return at == std::string::npos ? -1 : std::stoi(line.substr(at + 9));
}

// The options screen sets the music's and the voices' loudness a step at a
// time: the music plays on at once at its new level, a voice says the new
// voice level, and a second launch starts at the levels set, kept beside the
// profile (the save record stays as it was).
TEST_P(Controls, TheOptionsSetTheMusicAndVoiceLevelsAtOnceAndKeepThemForTheNextLaunch)
{
    const Screen& screen = GetParam();
    ScriptedRun run = makeRun("options", "story");
    const fs::path save = run.data() / "SAVE.DAT";
    const auto saveBefore = fs::last_write_time(save);
    // The options layout, drawn for 320x240, stands in the middle of a larger
    // screen: a step down of each level, left of its meter.
    const int dx = (screen.width - 320) / 2, dy = (screen.height - 240) / 2;
    const int musicDownX = 122 + dx, musicDownY = 88 + dy, voicesDownX = 122 + dx, voicesDownY = 132 + dy;
    constexpr int kOptionsAt = kSkipTitleMenuShown + 20, kStepsAt = kOptionsAt + 180;
    run.script = tap(kSkipTap, screen.width / 2, screen.height / 2) +
                 tap(kOptionsAt, screen.optionsX, screen.optionsY) + tap(kStepsAt, musicDownX, musicDownY) +
                 tap(kStepsAt + 40, musicDownX, musicDownY) + tap(kStepsAt + 100, voicesDownX, voicesDownY);
    run.frames = kStepsAt + 200;
    run.every = run.frames;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    // The title menu's music starts at 51; each step takes a fifth off.
    const std::vector<std::string> audio = run.audio();
    const int options = firstStart(audio, "Start_Nar_Options");
    ASSERT_NE(-1, options) << "the options screen";
    const int louder = firstStart(audio, "Global_Mus_UI", options);
    ASSERT_NE(-1, louder) << "the music follows the first step at once";
    EXPECT_EQ(40, volumeOf(audio[louder]));
    const int quieter = firstStart(audio, "Global_Mus_UI", louder + 1);
    ASSERT_NE(-1, quieter) << "and the second";
    EXPECT_EQ(30, volumeOf(audio[quieter]));
    const int voice = firstStart(audio, "Start_Nar_Options", quieter + 1);
    ASSERT_NE(-1, voice) << "a voice says the new voice level";
    EXPECT_EQ(80, volumeOf(audio[voice])) << "four fifths of 100";
    EXPECT_EQ(saveBefore, fs::last_write_time(save)) << "the save record is not where the levels go";

    ScriptedRun again;
    again.dir = run.dir / "again";
    fs::create_directories(again.dir);
    fs::copy(run.data(), again.data(), fs::copy_options::recursive);
    again.extra = run.extra;
    again.frames = kSkipTitleMenuShown + 60;
    again.every = again.frames;
    again.script = tap(kSkipTap, screen.width / 2, screen.height / 2);
    again.run();
    ASSERT_EQ(0, again.result.status) << again.result.output;
    const std::vector<std::string> second = again.audio();
    const int music = firstStart(second, "Global_Mus_UI");
    ASSERT_NE(-1, music) << again.result.output;
    EXPECT_EQ(30, volumeOf(second[music])) << "the music's level kept";
    const int welcome = firstStart(second, "Start_Nar_Begin");
    ASSERT_NE(-1, welcome);
    EXPECT_GT(128, volumeOf(second[welcome])) << "the voices' level kept";
}

// WCAG's relative luminance of a pixel and the contrast of two.
double luminance(const std::uint8_t* p)
{
    double l = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c) {
        const double v = p[c] / 255.0;
        l += weight[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return l;
}
double contrast(const std::uint8_t* a, const std::uint8_t* b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pixels of the options' "off" mark (its red) in a level meter of 80x24 at x, y.
int offMarkPixels(const testsupport::Image& image, int x, int y)
{
    int n = 0;
    for (int py = y; py < y + 24; ++py)
        for (int px = x; px < x + 80; ++px)
            n += image.at(px, py)[0] > 180 && image.at(px, py)[1] < 100 && image.at(px, py)[2] < 100;
    return n;
}

// The options screen, which a parent reads at a glance: its back arrow stands
// out from the grass and the hills behind it as a live button (a contrast of
// 3:1 at least; the grey arrow made 1.34:1 on the grass and looked switched
// off), a level turned down to 0 shows an "off" mark that no other level
// shows, and the device's buttons do there what they do in the title's other
// menus: B nothing, home leads back (to the title menu, with the back sound).
TEST_P(Controls, TheOptionsBackArrowStandsOutALevelOfNoneSaysOffAndHomeLeadsBack)
{
    const Screen& screen = GetParam();
    ScriptedRun run = makeRun("options-look", "story");
    const int dx = (screen.width - 320) / 2, dy = (screen.height - 240) / 2;
    const int musicDownX = 122 + dx, musicDownY = 88 + dy;
    const int musicMeterX = 142 + dx, musicMeterY = 76 + dy, voicesMeterX = 142 + dx, voicesMeterY = 120 + dy;
    // The back arrow keeps to the bottom left corner: a disc of 44 pixels.
    const int backX = 8, backY = 188 + (screen.height - 240);
    constexpr int kOptionsAt = kSkipTitleMenuShown + 20, kShownAt = kOptionsAt + 180, kDownsAt = kShownAt + 20,
                  kOffAt = kDownsAt + 5 * 40 + 40, kBAt = kOffAt + 10, kHomeAt = kBAt + 60, kAgainAt = kHomeAt + 120;
    run.script = tap(kSkipTap, screen.width / 2, screen.height / 2) + tap(kOptionsAt, screen.optionsX, screen.optionsY);
    for (int i = 0; i < 5; ++i)
        run.script += tap(kDownsAt + 40 * i, musicDownX, musicDownY);
    run.script += press(kBAt, "b") + press(kHomeAt, "home") + tap(kAgainAt, screen.optionsX, screen.optionsY);
    run.frames = kAgainAt + 120;
    run.every = 10;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    testsupport::Image shown, off, afterB;
    ASSERT_TRUE(testsupport::readPng(run.shot(kShownAt).string(), shown));
    ASSERT_TRUE(testsupport::readPng(run.shot(kOffAt).string(), off));
    ASSERT_TRUE(testsupport::readPng(run.shot(kHomeAt - 10).string(), afterB));
    // The arrow's disc below its arrowhead, against the scene just below the
    // disc (the grass) and just right of it (the hills on the handheld).
    const std::uint8_t* disc = shown.at(backX + 22, backY + 36);
    const std::tuple<int, int, const char*> around[] = {{backX + 22, backY + 46, "below"},
                                                        {backX + 47, backY + 22, "right"}};
    for (const auto& [x, y, what] : around)
        EXPECT_GE(contrast(disc, shown.at(x, y)), 3.0) << "the back arrow against the scene " << what;
    EXPECT_EQ(0, offMarkPixels(shown, musicMeterX, musicMeterY)) << "the music at its loudest";
    EXPECT_GT(offMarkPixels(off, musicMeterX, musicMeterY), 60) << "the music off";
    EXPECT_EQ(0, offMarkPixels(off, voicesMeterX, voicesMeterY)) << "the voices on";
    EXPECT_GT(offMarkPixels(afterB, musicMeterX, musicMeterY), 60) << "B leaves the options screen as it was";

    const std::vector<std::string> audio = run.audio();
    const int options = firstStart(audio, "Start_Nar_Options");
    ASSERT_NE(-1, options) << "the options screen";
    const int back = firstStart(audio, "h_KROM_BackSfx_6", options);
    ASSERT_NE(-1, back) << "home leads back";
    int steps = 0;
    for (int i = options; i < back; ++i)
        steps += firstStart(audio, "h_KROM_MenuSelectSfx_6", i) == i;
    EXPECT_EQ(5, steps) << "the five steps down and nothing for B";
    const int again = firstStart(audio, "Start_Nar_Options", back);
    EXPECT_NE(-1, again) << "the title menu's options button answers again";
    EXPECT_EQ(-1, firstStart(audio, "h_KROM_BackSfx_6", back + 1)) << "one way back only";
}

// Each file of the folder, by name, with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// A player's folder that cannot be written (its rights say so; the superuser,
// whom they do not stop, runs the title as the unprivileged user "nobody")
// stops nobody playing: the title starts, the options step from and show the
// levels playing, just as with a folder that takes the file, nothing in the
// folder changes, and the debug log and the save's failure are each said once.
TEST_P(Controls, AFolderThatCannotBeWrittenLeavesTheTitlePlayableAndTheMetersTrue)
{
    const Screen& screen = GetParam();
    const int dx = (screen.width - 320) / 2, dy = (screen.height - 240) / 2;
    const int musicDownX = 122 + dx, musicDownY = 88 + dy, voicesDownX = 122 + dx, voicesDownY = 132 + dy;
    constexpr int kOptionsAt = kSkipTitleMenuShown + 20, kStepsAt = kOptionsAt + 180;
    const std::string script = tap(kSkipTap, screen.width / 2, screen.height / 2) +
                               tap(kOptionsAt, screen.optionsX, screen.optionsY) +
                               tap(kStepsAt, musicDownX, musicDownY) + tap(kStepsAt + 40, musicDownX, musicDownY) +
                               tap(kStepsAt + 100, voicesDownX, voicesDownY);
    const bool superuser = geteuid() == 0;
    const auto folderFor = [&](const std::string& name, bool writable) {
        ScriptedRun run = makeRun(name, "story");
        run.script = script;
        run.frames = kStepsAt + 200;
        run.every = run.frames;
        if (!writable) {
            fs::create_directories(run.shots());
            if (superuser) {
                run.as = "setpriv --reuid=65534 --regid=65534 --clear-groups -- ";
                for (const fs::path& open : {m_folder.path(), run.dir, run.shots()})
                    fs::permissions(open, fs::perms::all);
            }
            fs::permissions(run.data(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        }
        return run;
    };
    ScriptedRun kept = folderFor("kept", true);
    ScriptedRun unwritable = folderFor("unwritable", false);
    // The user the title runs as cannot make a file in its folder.
    const HostRun probe = runCommand(unwritable.as + "touch " + quote((unwritable.data() / "probe").string()));
    ASSERT_NE(0, probe.status) << "the folder took a file";
    ASSERT_FALSE(fs::exists(unwritable.data() / "probe"));
    const std::map<std::string, std::string> before = filesIn(unwritable.data());

    kept.run();
    ASSERT_EQ(0, kept.result.status) << kept.result.output;
    unwritable.run();
    fs::permissions(unwritable.data(), fs::perms::owner_all, fs::perm_options::add); // for the folder's removal
    ASSERT_EQ(0, unwritable.result.status) << unwritable.result.output;

    // The sound steps from the level playing: 40, then 30, then the voice at 80.
    const std::vector<std::string> audio = unwritable.audio();
    const int louder = firstStart(audio, "Global_Mus_UI", firstStart(audio, "Start_Nar_Options"));
    ASSERT_NE(-1, louder) << unwritable.result.output;
    EXPECT_EQ(40, volumeOf(audio[louder]));
    const int quieter = firstStart(audio, "Global_Mus_UI", louder + 1);
    ASSERT_NE(-1, quieter);
    EXPECT_EQ(30, volumeOf(audio[quieter]));
    const int voice = firstStart(audio, "Start_Nar_Options", quieter + 1);
    ASSERT_NE(-1, voice);
    EXPECT_EQ(80, volumeOf(audio[voice]));
    // The meters show those levels: the screen is the one a folder that
    // takes the file shows.
    testsupport::Image shown, expected;
    ASSERT_TRUE(testsupport::readPng(unwritable.shot(unwritable.frames).string(), shown));
    ASSERT_TRUE(testsupport::readPng(kept.shot(kept.frames).string(), expected));
    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    EXPECT_TRUE(shown.rgba == expected.rgba) << "the options screen differs from a writable folder's";
    EXPECT_EQ("music = 3\nvoices = 4\n", filesIn(kept.data())["sound-levels.txt"]) << "the writable folder kept them";

    EXPECT_TRUE(filesIn(unwritable.data()) == before) << "the folder changed";
    const std::string& said = unwritable.result.output;
    const std::string debugLog = "apphost: cannot write the debug log " + (unwritable.data() / "debug.log").string();
    const std::size_t at = said.find(debugLog);
    ASSERT_NE(std::string::npos, at) << said;
    EXPECT_EQ(std::string::npos, said.find(debugLog, at + 1)) << "once: " << said;
    const std::size_t saving = said.find(": cannot be written (");
    ASSERT_NE(std::string::npos, saving) << "the save's failure said: " << said;
    EXPECT_EQ(saving, said.rfind(": cannot be written (")) << "once: " << said;
    const std::size_t lineStart = said.rfind('\n', saving) == std::string::npos ? 0 : said.rfind('\n', saving) + 1;
    EXPECT_EQ(said.compare(lineStart, unwritable.data().string().size(), unwritable.data().string()), 0)
        << "a file of the player's folder named: " << said;
}

// Pixels of the picture's rectangle in the deep blue of the title's buttons
// (little red, much more blue; the sky and the walls have much red).
int bluePixels(const fs::path& picture, const Rect& r)
{
    testsupport::Image image;
    if (!testsupport::readPng(picture.string(), image)) return -1;
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            n += image.at(x, y)[0] < 90 && image.at(x, y)[2] > image.at(x, y)[0] + 60;
    return n;
}

// On the tablet the title menu's "?" and, in the hub, the display's "?" take
// no touch (the title has no help to give, and the hub's hints are off): a
// control that does not answer must not look like a button, so both are only
// faint outlines, no blue buttons.
TEST(TabletControls, TheTitleMenusAndTheHubsQuestionMarksThatDoNotAnswerLookOff)
{
    testsupport::TempDir folder("glyphmill-controls-tablet");
    ScriptedRun run;
    run.dir = folder.path();
    fs::create_directories(run.data());
    const HostRun made =
        runCommand(quote(MAKESAVE_PATH) + " " + quote(run.data().string()) + " story tutorials walk letters=1");
    ASSERT_EQ(0, made.status) << made.output;
    run.extra = {"--screen", "480x272"};
    constexpr int kMenuAt = kSkipTitleMenuShown + 60, kHubAt = kMenuAt + kToHub + 150;
    run.script = tap(kSkipTap, 240, 136) + tap(kMenuAt, 240, 126);
    run.frames = kHubAt;
    run.every = 10;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    constexpr Rect kTitleHelp{86, 22, 28, 28}, kHubHint{444, 6, 32, 32};
    EXPECT_GT(10, bluePixels(run.shot(kMenuAt - 10), kTitleHelp)) << "the title menu's \"?\"";
    EXPECT_GT(10, bluePixels(run.shot(kHubAt - 10), kHubHint)) << "the hub's \"?\"";
    EXPECT_LT(200, bluePixels(run.shot(kHubAt - 10), Rect{444, 204, 32, 32})) << "beside the live tick button";
}

INSTANTIATE_TEST_SUITE_P(Screens, Controls, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

} // namespace

} // namespace controls_test
