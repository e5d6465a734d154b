// The hub's doors, each a scripted headless run of apphost from a save in
// which the child has finished the first assembly line's introduction (until
// then every hub entry replays Bront's introduction, which covers the doors):
// the companion walks to a machine's door, the door opens the machine in free
// play and its back button leads to the hub; the book's door opens the
// alphabet book, a learned letter shows its page, and back leads to the hub.
#include "TitlePaths.h"

namespace hub_doors_test {

namespace {

using namespace e2e;

class HubDoors : public ::testing::Test {
protected:
    ScriptedRun makeRun(const std::string& name)
    {
        ScriptedRun run;
        run.dir = m_folder.path() / name;
        return run;
    }

    testsupport::TempDir m_folder{"glyphmill-hub-doors"};
};

// Writes the run's save with the title's own save manager: the opening story
// heard, every machine's tutorial and the hub's walking lesson done, and the
// assembly line's first letter learned.
::testing::AssertionResult makeLineIntroDoneSave(const ScriptedRun& run)
{
    fs::create_directories(run.data());
    const HostRun made =
        runCommand(quote(MAKESAVE_PATH) + " " + quote(run.data().string()) + " story tutorials walk letters=1");
    if (made.status != 0) return ::testing::AssertionFailure() << "e2e_makesave: " << made.output;
    if (!fs::exists(run.data() / "SAVE.DAT")) return ::testing::AssertionFailure() << "no save written";
    return ::testing::AssertionSuccess();
}

// A held touch: the pen down at (x, y) on the refresh, up `hold` refreshes
// later. The companion walks towards the side of the screen the pen holds.
std::string hold(int refresh, int x, int y, int frames)
{
    return std::to_string(refresh) + " down " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(refresh + frames) + " up\n";
}

} // namespace

namespace {

// The way into the hub from a later launch: the story skipped, Start.
constexpr int kHubShown = kSkipTitleMenuShown + kToHub + 150;
const std::string kToHubScript = kSkipIntroScript + tap(kSkipTitleMenuShown, kStartX, kStartY);
// The pen held high on one side of the hub, clear of the toys.
constexpr int kWalkRightX = 310, kWalkLeftX = 10, kWalkY = 60;
// A door is touched above the companion's head.
constexpr int kDoorY = 125;
// The heads-up display's back button, bottom left.
constexpr int kHudBackX = 18, kHudBackY = 218;

struct MachineDoor {
    const char* name;
    int walkX; // the side of the screen the pen holds
    int walk;  // refreshes it holds there
    int doorX; // where the door stands on the screen after the walk
    const char* activity;
    const char* music; // the machine's own music
};

// The companion enters the hub beside Bront, left of the catching machine;
// the word machine is nearer to the left, across the hub's seam.
constexpr MachineDoor kMachineDoors[] = {
    {"vaultrix", kWalkRightX, 60, 123, "VX", "VX_Music"},
    {"pinwhirl", kWalkRightX, 160, 178, "PW", "PW_Music"},
    {"strokeby", kWalkRightX, 250, 158, "SB", "SB_Music"},
    {"thumpwick", kWalkLeftX, 190, 122, "TW", "TW_Music"},
};

// From the hub the companion walks to each machine's door and the door opens
// the machine in free play; its back button leads to the hub again. One
// ActivityStart and one ActivityExit (left early) in free play mode, and the
// hub's music again at the end. A test for each door, so that the runs share
// the cores.
void PrintTo(const MachineDoor& door, std::ostream* out)
{
    *out << door.name;
}

class HubDoorsMachine : public HubDoors, public ::testing::WithParamInterface<MachineDoor> {};

TEST_P(HubDoorsMachine, EachMachinesDoorOpensItInFreePlayAndBackLeadsToTheHub)
{
    const MachineDoor& door = GetParam();
    ScriptedRun run = makeRun(door.name);
    ASSERT_TRUE(makeLineIntroDoneSave(run));
    const int walk = kHubShown, open = walk + door.walk + 40, back = open + 550, hub = back + 300;
    run.script = kToHubScript + hold(walk, door.walkX, kWalkY, door.walk) + tap(open, door.doorX, kDoorY) +
                 tap(back, kHudBackX, kHudBackY);
    run.frames = hub + 20;
    run.every = 10;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    const std::string name = door.name;
    EXPECT_TRUE(shotMatches(run, walk - 20, "doors_hub.png", 320 * 240 / 25)) << "no introduction covers the hub";
    EXPECT_TRUE(shotMatches(run, open - 20, "doors_at_" + name + ".png", 320 * 240 / 25)) << "at the door";
    EXPECT_TRUE(shotMatches(run, back - 20, "doors_" + name + ".png", 320 * 240 / 25)) << "free play";
    EXPECT_TRUE(shotMatches(run, hub, "doors_back_from_" + name + ".png", 320 * 240 / 25)) << "the hub again";

    const std::vector<std::string> usage = run.usage();
    const std::vector<std::string> starts = timelessRecords(usage, "ActivityStart");
    ASSERT_EQ(1u, starts.size()) << run.result.output;
    EXPECT_NE(std::string::npos, starts[0].find("\"activity\":\"" + std::string(door.activity) + "\",\"mode\":\"FP\""))
        << starts[0];
    const std::vector<std::string> exits = timelessRecords(usage, "ActivityExit");
    ASSERT_EQ(1u, exits.size());
    EXPECT_EQ("{\"record\":\"ActivityExit\",\"score\":0,\"exitCode\":3}", exits[0]) << "left early";

    const std::vector<std::string> audio = run.audio();
    const int factory = firstStart(audio, "Global_Mus_Factory");
    const int machine = firstStart(audio, door.music, factory);
    const int backSfx = firstStart(audio, "h_KROM_BackSfx_6", machine);
    EXPECT_NE(-1, factory);
    EXPECT_NE(-1, machine) << "the machine's music after the hub's";
    EXPECT_NE(-1, backSfx);
    EXPECT_NE(-1, firstStart(audio, "Global_Mus_Factory", backSfx)) << "the hub's music again";
    EXPECT_EQ(-1, firstStart(audio, "Factory_Bront_Tut_1")) << "Bront's introduction is over";
}

INSTANTIATE_TEST_SUITE_P(Doors, HubDoorsMachine, ::testing::ValuesIn(kMachineDoors),
                         [](const ::testing::TestParamInfo<MachineDoor>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// The book's first letter, top left, learned on the first assembly-line run;
// the letter page and the book share their back button's place.
constexpr int kFirstLetterX = 28, kFirstLetterY = 36;
// The book's back button, bottom right.
constexpr Rect kBookBack{286, 206, 28, 28};
// Where the book's door stands once the companion has walked to it and the
// view has caught up with him.
constexpr int kBookDoorX = 145;

// Walking left across the hub's seam the companion finds the book's door; the
// book opens with the narrator's welcome, the learned letter opens its page
// and its song, back closes the page, and back again leads to the hub.
TEST_F(HubDoors, TheBooksDoorOpensTheBookWhereALearnedLetterShowsItsPage)
{
    ScriptedRun run = makeRun("book");
    ASSERT_TRUE(makeLineIntroDoneSave(run));
    const int walk = kHubShown, walkFor = 140, open = walk + walkFor + 120, letter = open + 400, close = letter + 300,
              back = close + 100, hub = back + 300;
    run.script = kToHubScript + hold(walk, kWalkLeftX, kWalkY, walkFor) + tap(open, kBookDoorX, kDoorY) +
                 tap(letter, kFirstLetterX, kFirstLetterY) + tap(close, kBackX, kBackY) + tap(back, kBackX, kBackY);
    run.frames = hub + 20;
    run.every = 10;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    EXPECT_TRUE(shotMatches(run, open - 20, "doors_at_book.png", 320 * 240 / 25)) << "at the door";
    EXPECT_TRUE(shotMatches(run, letter - 20, "doors_book.png", 320 * 240 / 25)) << "one letter awake";
    EXPECT_TRUE(shotMatches(run, close - 20, "doors_book_letter.png", 320 * 240 / 25)) << "the letter's page";
    testsupport::Image page, book;
    ASSERT_TRUE(testsupport::readPng(run.shot(close - 20).string(), page));
    EXPECT_TRUE(evenlyWashed(page)) << "the book under the letter's page";
    // No letter stands on the fold of the page, and the letter card hides
    // every letter, to their feet.
    ASSERT_TRUE(testsupport::readPng(run.shot(letter - 20).string(), book));
    const BookInk ink = bookInk(book, page, kBookBack);
    EXPECT_GT(ink.ink, 26 * 150) << "the letters were found";
    EXPECT_EQ(0, ink.onFold) << "letter pixels on the fold, the first at " << ink.firstX << ", " << ink.firstY;
    EXPECT_EQ(0, ink.besideCard) << "letter pixels beside the card, the first at " << ink.firstX << ", " << ink.firstY;
    EXPECT_TRUE(shotMatches(run, back - 20, "doors_book.png", 320 * 240 / 25)) << "the page closed";
    EXPECT_TRUE(shotMatches(run, hub, "doors_hub.png", 320 * 240 / 25)) << "the hub again";

    const std::vector<std::string> audio = run.audio();
    const int welcome = firstStart(audio, "AB_Nar_Welcome_1");
    EXPECT_NE(-1, welcome) << "the book's first visit";
    const int select = firstStart(audio, "h_KROM_MenuSelectSfx_6", welcome);
    EXPECT_NE(-1, select) << "the letter touched";
    const int closed = firstStart(audio, "h_KROM_BackSfx_6", select);
    EXPECT_NE(-1, closed) << "the page closed";
    EXPECT_NE(-1, firstStart(audio, "h_KROM_BackSfx_6", closed + 1)) << "the book closed";
    EXPECT_NE(-1, firstStart(audio, "Global_Mus_Factory", closed + 1)) << "the hub's music again";
    EXPECT_TRUE(records(run.usage(), "ActivityStart").empty()) << "the book is no activity";
}

} // namespace

} // namespace hub_doors_test
