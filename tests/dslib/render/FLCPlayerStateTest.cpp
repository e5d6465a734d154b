// The animation game state driven frame by frame by a base game: it plays its
// queues, moves on to the next queued state, and a touch or a key skips it.

#include "dslib/render/FLCPlayerState.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/Memory.h"
#include "dslib/core/Sound.h"
#include "dslib/core/Timers.h"
#include "dslib/data/FileMan.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/FLCPlayer.h"
#include "dslib/render/Screens.h"
#include "support/FlcWriter.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace flc_player_state_test {

using namespace dslib;

namespace {

// Shared by the fixture and fakeClock, so time moves when a test moves it: SetUp sets it to one
// second and frame() advances it. No real time passes into the code under test while the fake
// clock is installed.
int64_t g_nanos = 0;
RootObject::ClockReading fakeClock()
{
    // Splits the count into whole seconds and the nanosecond remainder, so 1'016'666'667 reads as
    // {1, 16'666'667}.
    return {g_nanos / 1'000'000'000, g_nanos % 1'000'000'000};
}

struct HomeState : GameState {
    static const GameStateID ID;
    GameStateID getId() const override { return ID; }
};
const GameStateID HomeState::ID = GameState::initAndGetId<HomeState>(true, "FlcTestHome");

struct AfterState : GameState {
    static const GameStateID ID;
    GameStateID getId() const override { return ID; }
};
const GameStateID AfterState::ID = GameState::initAndGetId<AfterState>(true, "FlcTestAfter");

class Impl : public BaseGameImpl {
public:
    GameStateID getStartupStateID() override { return HomeState::ID; }
    // The game is deleted from here through the base class's own pointer, which is why TearDown
    // calls exitGame() and has no delete for `game`.
    void destroyGlobals() override { delete m_baseGame; }
};

// An animation of `frames` frames of w x h, each a different flat colour index,
// all shown with no delay.
std::vector<std::uint8_t> animation(int frames, int w = 8, int h = 4)
{
    testsupport::FlcWriter flc(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
    for (int f = 0; f < frames; ++f) {
        flc.frame(0);
        // The palette goes into the first frame alone, and later frames rely on it still being in
        // force.
        if (f == 0) flc.palette(0, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}});
        // The index wraps at the three palette entries: frames 0 to 3 are filled with 0, 1, 2, 0.
        // Neighbouring frames therefore always differ, but frames three apart look the same.
        flc.literal(std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, static_cast<std::uint8_t>(f % 3)));
    }
    return flc.build();
}

class FLCPlayerStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The heaps outlive a single test, so they are set up only when none exist yet; TearDown
        // leaves them alone.
        if (Memory::getHeapCount() == 0) Memory::init(false);
        // Time and clock are in place before the timers and the game are built, so nothing created
        // below reads the real clock.
        g_nanos = 1'000'000'000;
        RootObject::ms_clock = &fakeClock;
        // The file manager is a member of the fixture, unlike the globals allocated below, so
        // TearDown clears this pointer without deleting it.
        theDSLib->fileMan = &files;
        theDSLib->input = new Input();
        theDSLib->timers = new Timers();
        theDSLib->screens = new Screens();
        theDSLib->bgManager = new BGManager();
        theDSLib->sound = new Sound();
        game = new BaseGame(new Impl());
        theDSLib->baseGame = game;
        game->init();
        settle();
        // Taken after the startup state has settled, so that listeners belonging to the game
        // itself are part of the baseline and a test sees just what the animation state adds or
        // leaves behind.
        listenersBefore = theDSLib->input->getListeners().size();
    }
    void TearDown() override
    {
        // The game goes first, while the globals it may use on the way out still exist; those are
        // then deleted in the reverse order of their creation.
        game->exitGame();
        theDSLib->baseGame = nullptr;
        delete theDSLib->sound;
        theDSLib->sound = nullptr;
        delete theDSLib->bgManager;
        theDSLib->bgManager = nullptr;
        delete theDSLib->screens;
        theDSLib->screens = nullptr;
        delete theDSLib->timers;
        theDSLib->timers = nullptr;
        delete theDSLib->input;
        theDSLib->input = nullptr;
        theDSLib->fileMan = nullptr;
        RootObject::ms_clock = &RootObject::monotonicClock;
    }

    void add(const std::string& path, std::vector<std::uint8_t> bytes)
    {
        // The registration below is given a raw pointer, so the bytes are parked here for the rest
        // of the test. If the outer vector grows, the inner vectors are moved and their buffers
        // stay at the same address.
        keep.push_back(std::move(bytes));
        ASSERT_TRUE(files.registerRamFile(path, keep.back().data(), static_cast<std::uint32_t>(keep.back().size())));
    }

    void frame()
    {
        // A sixtieth of a second, added before the game runs so that this frame already sees the
        // new time.
        g_nanos += 16'666'667;
        game->run();
    }
    void settle()
    {
        // Gives up after 50 frames, so a transition that hangs fails a later check instead of
        // looping forever. One more frame follows even when the game was idle from the start.
        for (int i = 0; i < 50 && game->getTransitionStep() != BaseGame::STEP_IDLE; ++i)
            frame();
        frame();
    }
    GameStateID current() const { return game->getCurrentGameState() ? game->getCurrentGameState()->getId() : -1; }
    FLCPlayerState* flcState() const
    {
        // The id check is what makes the downcast valid; callers get null in any other state.
        return current() == FLCPlayerState::ID ? static_cast<FLCPlayerState*>(game->getCurrentGameState()) : nullptr;
    }

    // Enters the animation state with AfterState queued behind it; answers
    // whether it was entered.
    bool enter(boost::shared_ptr<FLCPlayerStateParameters> params)
    {
        // Queued before the change of state, so the animation state has somewhere to go even if it
        // finishes on its first frame.
        game->enqueueGameState(AfterState::ID, {}, false);
        game->setGameState(FLCPlayerState::ID, std::move(params), false);
        frame();
        return current() == FLCPlayerState::ID;
    }

    // Frames until the state is left (limit + 1 when it is not).
    int framesUntilLeft(int limit = 200)
    {
        int n = 0;
        while (current() == FLCPlayerState::ID && n <= limit) {
            frame();
            ++n;
        }
        return n;
    }

    FileMan files;
    std::vector<std::vector<std::uint8_t>> keep;
    BaseGame* game = nullptr;
    std::size_t listenersBefore = 0;
};

} // namespace

TEST_F(FLCPlayerStateTest, PlaysBothQueuesToTheEndThenMovesOnUnrecorded)
{
    keep.reserve(4);
    add("/anim/a.flc", animation(3));
    add("/anim/b.flc", animation(4, 16, 8));
    add("/anim/c.flc", animation(2));
    auto params = boost::make_shared<FLCPlayerStateParameters>();
    params->topAnimations = {"/anim/a.flc", "/anim/b.flc"};
    params->bottomAnimations = {"/anim/c.flc", "/anim/missing.flc"};
    params->song = 5;
    params->sound = 3;
    ASSERT_TRUE(enter(params));
    FLCPlayerState* state = flcState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(std::string(state->getName()), "FLCPlayerState");
    EXPECT_TRUE(GameState::expectsQueuedGameStates(FLCPlayerState::ID));
    EXPECT_EQ(theDSLib->screens->getConfig(), SCREENS_TWO_SIDE_BY_SIDE);
    EXPECT_EQ(theDSLib->screens->getTopRoot()->getCameraIndex(), 0);
    EXPECT_EQ(theDSLib->sound->getSong(), 5);
    // Both layers are bitmap layers for animations, top on screen choice 1.
    ASSERT_EQ(theDSLib->bgManager->getEntryCount(), 2u);
    EXPECT_EQ(theDSLib->bgManager->getSpec(0)->getScreenChoice(), 1u);
    EXPECT_EQ(theDSLib->bgManager->getSpec(1)->getScreenChoice(), 0u);
    EXPECT_EQ(theDSLib->input->getListeners().size(), listenersBefore + 1);

    // Every frame of both top animations is decoded before the state leaves.
    int maxTopFrame = -1, maxSecondWidth = 0;
    int frames = 0;
    while (current() == FLCPlayerState::ID && frames < 200) {
        // The player is fetched anew each time round, since the one in use changes with the
        // animation and there may be none at the moment.
        if (FLCPlayer* top = flcState()->getPlayer(0)) {
            // Width tells the two files apart: a.flc is 8 wide and b.flc is 16, so frame numbers
            // are collected from the second one alone.
            if (top->getWidth() == 16) maxSecondWidth = 16, maxTopFrame = std::max(maxTopFrame, top->getCurrentFrame());
        }
        frame();
        ++frames;
    }
    EXPECT_EQ(current(), AfterState::ID);
    EXPECT_EQ(maxSecondWidth, 16) << "the second top animation never opened";
    EXPECT_GE(maxTopFrame, 3);
    // Two opens and seven frames at least; a few frames of slack for the clock.
    EXPECT_GE(frames, 8);
    EXPECT_LT(frames, 40);
    // The state is not kept in the history and left the input hub.
    for (const auto& info : game->getGameStateHistory())
        EXPECT_NE(info.id, FLCPlayerState::ID);
    EXPECT_EQ(theDSLib->input->getListeners().size(), listenersBefore);
}

TEST_F(FLCPlayerStateTest, EndFrameLetsTheStateLeaveBeforeTheLastFrame)
{
    add("/anim/long.flc", animation(30));
    struct Case {
        // Negative values count back from the end: with 30 frames, -28 lands on 2 and so shares
        // the range of the first case. -100 reaches past the start and ends early, while 500 lies
        // past the end and plays everything.
        int endFrame;
        int minFrames, maxFrames;
    };
    // Open + decoded frames up to past the end frame; -1 plays every frame.
    const Case cases[] = {{2, 3, 12}, {-1, 30, 45}, {-28, 3, 12}, {-100, 1, 10}, {500, 30, 60}};
    for (const Case& c : cases) {
        auto params = boost::make_shared<FLCPlayerStateParameters>();
        params->topAnimations = {"/anim/long.flc"};
        params->endFrame = c.endFrame;
        ASSERT_TRUE(enter(params)) << c.endFrame;
        const int n = framesUntilLeft();
        EXPECT_GE(n, c.minFrames) << c.endFrame;
        EXPECT_LE(n, c.maxFrames) << c.endFrame;
        EXPECT_EQ(current(), AfterState::ID) << c.endFrame;
        // Lets the transition finish, so the next case starts from an idle game.
        settle();
    }
}

TEST_F(FLCPlayerStateTest, TouchOrKeySkipsOnlyWhenSkippable)
{
    // Long enough that the few frames run below cannot reach the end, so leaving the state can
    // only come from the input.
    add("/anim/long.flc", animation(120));
    struct Case {
        const char* what;
        // The last case has both a touch and key A held, showing that neither gets through when
        // this is off.
        bool skippable;
        bool touching;
        std::uint16_t keys;
        bool skips;
    };
    const Case cases[] = {
        {"touch", true, true, 0, true},
        {"key A", true, false, KEY_A, true},
        {"hint key", true, false, KEY_HINT, true},
        {"key bit outside the skip mask", true, false, 0x1000, false},
        {"high key bit", true, false, 0x4000, false},
        {"nothing held", true, false, 0, false},
        {"touch, not skippable", false, true, KEY_A, false},
    };
    for (const Case& c : cases) {
        auto params = boost::make_shared<FLCPlayerStateParameters>();
        params->topAnimations = {"/anim/long.flc"};
        params->skippable = c.skippable ? 1 : 0;
        ASSERT_TRUE(enter(params)) << c.what;
        for (int i = 0; i < 5; ++i)
            frame();
        ASSERT_EQ(current(), FLCPlayerState::ID) << c.what;

        InputEvent event;
        event.touching = c.touching ? 1 : 0;
        event.keys = c.keys;
        theDSLib->input->send(event);
        theDSLib->input->send(event); // a second event while the change is pending changes nothing
        // Checked before another frame runs: the event itself must request the change, and the
        // frames after it carry it out.
        EXPECT_EQ(game->getPendingGameStateInfo().id == AfterState::ID, c.skips) << c.what;
        frame();
        frame();
        EXPECT_EQ(current(), c.skips ? AfterState::ID : FLCPlayerState::ID) << c.what;
        if (!c.skips) {
            // AfterState is still queued when nothing was skipped, so it is entered by hand;
            // otherwise it would remain in the queue for the next case.
            game->setGameStateFromQueue();
            frame();
            frame();
        }
        EXPECT_EQ(current(), AfterState::ID) << c.what;
        EXPECT_EQ(theDSLib->input->getListeners().size(), listenersBefore) << c.what;
        settle();
    }
}

TEST_F(FLCPlayerStateTest, WithoutParametersOrAnimationsTheStateMovesOnAtOnce)
{
    // No parameters at all (nothing to read), and an unreadable name.
    ASSERT_TRUE(enter({}));
    // An empty pointer was passed, yet the state is still entered and then leaves by itself within
    // three frames.
    EXPECT_LE(framesUntilLeft(), 3);
    EXPECT_EQ(current(), AfterState::ID);
    settle();

    auto params = boost::make_shared<FLCPlayerStateParameters>();
    params->bottomAnimations = {"/anim/none.flc"};
    params->stream = 0; // through the resource manager, which has none here
    ASSERT_TRUE(enter(params));
    EXPECT_LE(framesUntilLeft(), 4);
    EXPECT_EQ(current(), AfterState::ID);
}

} // namespace flc_player_state_test
