/*
 * Drives a BaseGame one frame at a time under a fake clock and checks how it switches, queues,
 * records and pauses game states. Small state classes write their creation and destruction to a
 * shared log, and TestImpl adds the transition callbacks, so a test can compare the exact order of
 * events. Hooks run inside a state's update and let it ask for its own successor. The fixture
 * builds the globals and the game before each test, and its helpers advance frames until the
 * transition machine has come to rest.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/Timers.h"

namespace base_game_test {

using namespace dslib;

namespace {

std::vector<std::string> g_log;
BaseGame* g_game = nullptr;
int64_t g_nanos = 0;

// Splits the nanosecond counter into seconds and a remainder: 1'017'000'000 becomes {1,
// 17'000'000}. Time stands still between calls of frame().
RootObject::ClockReading fakeClock()
{
    return {g_nanos / 1'000'000'000, g_nanos % 1'000'000'000};
}

// A game state that logs its life; what its update does is set per test.
template <class Self>
class LoggingState : public GameState {
public:
    LoggingState()
    {
        // The parity of the frame count at creation goes into the log; the wiped-switch test reads
        // it to prove that the new state was made on an odd frame.
        g_log.push_back(std::string("+") + GameState::getName(Self::ID) +
                        (RootObject::ms_frameCount % 2 ? "@odd" : "@even"));
    }
    ~LoggingState() override { g_log.push_back(std::string("-") + GameState::getName(Self::ID)); }
    GameStateID getId() const override { return Self::ID; }
    void update() override
    {
        ++s_updates;
        if (s_onUpdate) s_onUpdate();
    }

    // Being members of a template, the hook and the counter exist once per state class. The
    // counter runs on from test to test, which is why the pause test compares it with an earlier
    // reading.
    static inline void (*s_onUpdate)() = nullptr;
    static inline int s_updates = 0;
};

// Defines a state class and registers it during static initialization, so its ID exists before the
// tests run. The queued argument tells whether the state expects queued states; entering one that
// does not empties the queue.
#define TEST_STATE(Name, queued)                                                                                       \
    struct Name : LoggingState<Name> {                                                                                 \
        static const GameStateID ID;                                                                                   \
    };                                                                                                                 \
    const GameStateID Name::ID = GameState::initAndGetId<Name>(queued, #Name)

TEST_STATE(StartState, true);
TEST_STATE(MenuState, true);
TEST_STATE(HubState, false);
TEST_STATE(QueueA, true);
TEST_STATE(QueueB, true);
TEST_STATE(QueueC, true);

struct Unrecorded : LoggingState<Unrecorded> {
    static const GameStateID ID;
    bool shouldBeRecorded() const override { return false; }
};
const GameStateID Unrecorded::ID = GameState::initAndGetId<Unrecorded>(false, "Unrecorded");

struct Pausable : LoggingState<Pausable> {
    static const GameStateID ID;
    bool canPause() override { return true; }
    void onPause() override { g_log.push_back("onPause"); }
    void onUnpause() override { g_log.push_back("onUnpause"); }
    void pauseUpdate() override { ++s_pausedUpdates; }
    static inline int s_pausedUpdates = 0;
};
const GameStateID Pausable::ID = GameState::initAndGetId<Pausable>(false, "Pausable");

struct TitleParameters : GameStateParameters {
    int value = 0;
};

class TestImpl : public BaseGameImpl {
public:
    GameStateID getStartupStateID() override { return StartState::ID; }
    // The history tests count on this limit: a sixth record pushes out the oldest.
    unsigned getGameStateHistorySize() override { return 5; }
    void preTransition() override { g_log.push_back("preTransition"); }
    void postTransition() override { g_log.push_back("postTransition"); }
    void destroyGlobals() override
    {
        // As the title does: the base game goes with the title's objects.
        delete m_baseGame;
        g_game = nullptr;
    }
};

class BaseGameTest : public ::testing::Test {
protected:
    // init() creates StartState before it returns, so the clock, the globals and the empty log
    // must be ready by then; clearing the log later would lose the entries the first test
    // compares.
    void SetUp() override
    {
        g_log.clear();
        g_nanos = 1'000'000'000;
        RootObject::ms_clock = &fakeClock;
        theDSLib->input = new Input();
        theDSLib->timers = new Timers();
        g_game = new BaseGame(new TestImpl());
        theDSLib->baseGame = g_game;
        g_game->init();
    }
    // Hooks go first so that no state asks for a switch while the game shuts down. The game has no
    // delete here because destroyGlobals does that; input and timers are released after it.
    void TearDown() override
    {
        resetHooks();
        if (g_game) g_game->exitGame();
        theDSLib->baseGame = nullptr;
        delete theDSLib->timers;
        theDSLib->timers = nullptr;
        delete theDSLib->input;
        theDSLib->input = nullptr;
        RootObject::ms_clock = &RootObject::monotonicClock;
    }

    static void resetHooks()
    {
        StartState::s_onUpdate = MenuState::s_onUpdate = HubState::s_onUpdate = nullptr;
        QueueA::s_onUpdate = QueueB::s_onUpdate = QueueC::s_onUpdate = nullptr;
    }

    static void frame()
    {
        g_nanos += 17'000'000;
        g_game->run();
    }

    // Runs frames until the transition machine is idle again; answers how many.
    static int framesUntilIdle(int limit = 100)
    {
        // One frame runs even when the machine is already idle, and a result equal to limit can
        // mean that it did not come to rest.
        int n = 0;
        do {
            frame();
            ++n;
        } while (g_game->getTransitionStep() != BaseGame::STEP_IDLE && n < limit);
        return n;
    }

    static GameStateID current() { return g_game->getCurrentGameState() ? g_game->getCurrentGameState()->getId() : -1; }
    static bool inputOn() { return theDSLib->input->isEnabled(INPUT_SOURCE_ALL, INPUT_BOTH); }

    // Leaves the game idle, with input on, in the given state (switched without wipe).
    static void settleIn(GameStateID id)
    {
        g_game->setGameState(id, {}, false);
        framesUntilIdle();
        // Reaching STEP_IDLE is the work of the step before; one more frame runs the idle step
        // itself, which turns input back on and starts a waiting request.
        frame();
    }
};

TEST_F(BaseGameTest, StartStateIsCreatedInsideInitAndInputWaitsForTheIdleStep)
{
    EXPECT_EQ(current(), StartState::ID);
    EXPECT_EQ(g_log, (std::vector<std::string>{"+StartState@even", "postTransition"}));
    EXPECT_TRUE(g_game->isInputDisabledByGame());
    EXPECT_FALSE(inputOn());
    // The request was served inside init(), yet the step stays at STEP_SWITCH_NOW until a frame
    // works it off.
    EXPECT_EQ(g_game->getTransitionStep(), BaseGame::STEP_SWITCH_NOW);

    frame(); // the switch step finds the request already taken
    EXPECT_EQ(current(), StartState::ID);
    EXPECT_EQ(g_game->getTransitionStep(), BaseGame::STEP_IDLE);
    EXPECT_FALSE(inputOn());
    frame(); // the idle step gives input back
    EXPECT_TRUE(inputOn());
    EXPECT_FALSE(g_game->isInputDisabledByGame());
    EXPECT_GT(StartState::s_updates, 0);
}

TEST_F(BaseGameTest, WipedSwitchRunsFrameByFrame)
{
    for (int parity = 0; parity < 2; ++parity) {
        settleIn(MenuState::ID);
        if (int(RootObject::ms_frameCount % 2) != parity) frame();
        g_log.clear();

        g_game->setGameState(HubState::ID, {}, true);
        EXPECT_EQ(g_game->getTransitionStep(), BaseGame::STEP_START_WIPE_OUT);

        std::vector<int> steps;
        std::vector<bool> inputs;
        int switchFrame = -1;
        for (int f = 0; f < 20 && (steps.empty() || steps.back() != BaseGame::STEP_IDLE); ++f) {
            frame();
            steps.push_back(g_game->getTransitionStep());
            inputs.push_back(inputOn());
            if (switchFrame < 0 && current() == HubState::ID) switchFrame = f;
        }
        // The switch waits for an odd frame count: one more frame when the
        // wipe-out ends on an even one.
        std::vector<int> expected = {3};
        // Parity 0 gives 3, six times 4, 5, 0 with the switch in frame 1. Parity 1 stays in step 3
        // for one more frame, which gives 3, 3 and the same rest, with the switch in frame 2.
        if (parity == 1) expected.push_back(3);
        expected.insert(expected.end(), {4, 4, 4, 4, 4, 4, 5, 0});
        EXPECT_EQ(steps, expected) << "parity " << parity;
        EXPECT_EQ(switchFrame, parity == 1 ? 2 : 1);
        // The old state is destroyed before the new one is created, so the two are not alive
        // together and a new state cannot take anything from the old object.
        EXPECT_EQ(g_log, (std::vector<std::string>{"preTransition", "-MenuState", "+HubState@odd", "postTransition"}));
        // Input is off from the wipe-out until the wipe-in has ended.
        for (size_t i = 0; i + 1 < inputs.size(); ++i)
            EXPECT_FALSE(inputs[i]) << i;
        // Input returns in the very frame that reaches idle, whereas after init() it takes one
        // frame more.
        EXPECT_TRUE(inputs.back());
    }
}

TEST_F(BaseGameTest, SwitchWithoutWipeHappensOnTheNextFrameWithInputOn)
{
    settleIn(MenuState::ID);
    g_log.clear();
    g_game->setGameState(HubState::ID, {}, false);
    EXPECT_EQ(current(), MenuState::ID);
    EXPECT_EQ(g_game->getTransitionStep(), BaseGame::STEP_SWITCH_NOW);
    frame();
    EXPECT_EQ(current(), HubState::ID);
    EXPECT_EQ(g_game->getTransitionStep(), BaseGame::STEP_IDLE);
    EXPECT_TRUE(inputOn());
    // The third entry, the creation of HubState, is compared with itself because its parity suffix
    // depends on where the settling ended.
    EXPECT_EQ(g_log, (std::vector<std::string>{"preTransition", "-MenuState", g_log[2], "postTransition"}));
}

TEST_F(BaseGameTest, RequestsDuringATransitionWaitOrAreDropped)
{
    settleIn(MenuState::ID);
    g_game->setGameState(HubState::ID, {}, true);
    frame();                                    // wipe-out started
    g_game->setGameState(QueueA::ID, {}, true); // before the switch: dropped
    while (current() != HubState::ID)
        frame();
    EXPECT_EQ(g_game->getPendingGameStateInfo().id, GameState::INVALID_GAMESTATE_ID);

    g_game->setGameState(QueueB::ID, {}, true); // after the switch: waits
    // Storing the request leaves the running transition alone; it goes on to its end in HubState
    // first.
    EXPECT_EQ(g_game->getTransitionStep(), BaseGame::STEP_SETTLE);
    framesUntilIdle();
    EXPECT_EQ(current(), HubState::ID);
    frame(); // the idle step starts the waiting request's own transition
    EXPECT_EQ(g_game->getTransitionStep(), BaseGame::STEP_START_WIPE_OUT);
    framesUntilIdle();
    EXPECT_EQ(current(), QueueB::ID);
}

TEST_F(BaseGameTest, QueuedStatesRunOneAfterAnotherThenTheStartState)
{
    settleIn(MenuState::ID);
    // The hook asks on each update of a queued state, so it may ask more than once per stay; the
    // list of seen states shows that no entry is skipped.
    auto next = [] { g_game->setGameStateFromQueue(); };
    QueueA::s_onUpdate = QueueB::s_onUpdate = QueueC::s_onUpdate = next;

    g_game->enqueueGameState(QueueB::ID, {}, false);
    g_game->enqueueGameState(QueueC::ID, {}, true);
    g_game->setGameState(QueueA::ID, {}, true);
    std::vector<GameStateID> seen;
    // StartState is where setGameStateFromQueue leads once the queue is empty. It has no hook
    // here, so the chain ends there; the 200 frames stop a chain that does not.
    for (int f = 0; f < 200 && !(current() == StartState::ID && g_game->getTransitionStep() == 0); ++f) {
        frame();
        if (seen.empty() || seen.back() != current()) seen.push_back(current());
    }
    EXPECT_EQ(seen, (std::vector<GameStateID>{MenuState::ID, QueueA::ID, QueueB::ID, QueueC::ID, StartState::ID}));
    EXPECT_TRUE(g_game->isGameStateQueueEmpty());

    // A state that does not expect queued states drops the queue.
    resetHooks();
    g_game->enqueueGameState(QueueB::ID, {}, true);
    settleIn(HubState::ID);
    EXPECT_TRUE(g_game->isGameStateQueueEmpty());
}

TEST_F(BaseGameTest, HistoryKeepsFiveAndGoingBackRemovesTheRecord)
{
    g_game->returnToLastGameState(true); // empty history: nothing happens
    EXPECT_EQ(g_game->getPendingGameStateInfo().id, GameState::INVALID_GAMESTATE_ID);

    const GameStateID order[] = {MenuState::ID, QueueA::ID,    QueueB::ID, QueueC::ID,
                                 HubState::ID,  MenuState::ID, QueueA::ID};
    for (GameStateID id : order)
        settleIn(id);
    // Start, Menu, A, B, C, Hub, Menu were left; the five newest are kept.
    std::vector<GameStateID> history;
    for (const auto& r : g_game->getGameStateHistory())
        history.push_back(r.id);
    EXPECT_EQ(history, (std::vector<GameStateID>{MenuState::ID, HubState::ID, QueueC::ID, QueueB::ID, QueueA::ID}));

    // The front record is used up and QueueA, the state being left, is not added: five records
    // become four.
    g_game->returnToLastGameState(false);
    framesUntilIdle();
    EXPECT_EQ(current(), MenuState::ID);
    EXPECT_EQ(g_game->getGameStateHistory().size(), 4u); // went back: QueueA is not recorded
    EXPECT_EQ(g_game->getGameStateHistory().front().id, HubState::ID);

    // Records with parameters never equal a request, so such a return is an
    // ordinary switch that records the state it leaves.
    g_game->setGameState(QueueB::ID, boost::make_shared<TitleParameters>(), false);
    framesUntilIdle();
    g_game->setGameState(QueueC::ID, {}, false);
    framesUntilIdle();
    g_game->returnToLastGameState(false);
    framesUntilIdle();
    EXPECT_EQ(current(), QueueB::ID);
    // Leaving MenuState made five records again, leaving QueueB pushed out the oldest, QueueA, and
    // the return itself then put QueueC in front.
    EXPECT_EQ(g_game->getGameStateHistory().front().id, QueueC::ID);
    EXPECT_EQ(g_game->getGameStateHistory().size(), 5u);
}

TEST_F(BaseGameTest, UnrecordedStatesAndParametersReachTheState)
{
    settleIn(Unrecorded::ID);
    const size_t before = g_game->getGameStateHistory().size();
    auto params = boost::make_shared<TitleParameters>();
    params->value = 42;
    g_game->setGameState(MenuState::ID, params, false);
    frame();
    EXPECT_EQ(g_game->getGameStateHistory().size(), before);
    EXPECT_EQ(g_game->getGameStateParameters<TitleParameters>()->value, 42);
    g_game->setGameState(GameState::INVALID_GAMESTATE_ID, {}, false); // no factory: ignored
    EXPECT_EQ(g_game->getPendingGameStateInfo().id, GameState::INVALID_GAMESTATE_ID);
}

TEST_F(BaseGameTest, PauseFreezesTimersAndRunsThePauseUpdate)
{
    settleIn(MenuState::ID);
    g_game->pause(); // the menu cannot pause
    EXPECT_FALSE(g_game->isPaused());

    settleIn(Pausable::ID);
    g_log.clear();
    g_game->pause();
    EXPECT_TRUE(g_game->isPaused());
    EXPECT_TRUE(theDSLib->timers->areFrozen());
    const int updates = Pausable::s_updates;
    frame();
    frame();
    // While paused, each frame calls pauseUpdate in place of update: two frames, two calls.
    EXPECT_EQ(Pausable::s_updates, updates);
    EXPECT_EQ(Pausable::s_pausedUpdates, 2);

    // setGameState unpauses at once, before a frame runs. The log holds no transition entries
    // because the switch itself still waits for that frame.
    g_game->setGameState(MenuState::ID, {}, false); // a switch unpauses first
    EXPECT_FALSE(g_game->isPaused());
    EXPECT_FALSE(theDSLib->timers->areFrozen());
    EXPECT_EQ(g_log, (std::vector<std::string>{"onPause", "onUnpause"}));
}

TEST_F(BaseGameTest, TenThousandFramesOfSwitchingLeaveNothingBehind)
{
    srand(7);
    // Static, because a lambda used as a plain function pointer cannot capture a local.
    static int countdown = 0;
    auto chaos = [] {
        if (--countdown > 0) return;
        // One to six updates pass between requests, so they can land at different steps of a
        // transition.
        countdown = 1 + rand() % 6;
        const GameStateID targets[] = {MenuState::ID, HubState::ID, QueueA::ID, QueueB::ID, QueueC::ID, Unrecorded::ID};
        const GameStateID target = targets[rand() % 6];
        switch (rand() % 4) {
        case 0: g_game->setGameState(target, boost::make_shared<TitleParameters>(), true); break;
        case 1: g_game->setGameState(target, {}, false); break;
        case 2:
            g_game->enqueueGameState(target, {}, rand() % 2);
            g_game->setGameStateFromQueue();
            break;
        default: g_game->returnToLastGameState(rand() % 2); break;
        }
    };
    StartState::s_onUpdate = MenuState::s_onUpdate = HubState::s_onUpdate = chaos;
    QueueA::s_onUpdate = QueueB::s_onUpdate = QueueC::s_onUpdate = chaos;
    Unrecorded::s_onUpdate = chaos;
    int switches = 0;
    GameStateID last = current();
    for (int f = 0; f < 10000; ++f) {
        frame();
        if (current() != last) ++switches;
        last = current();
        ASSERT_NE(g_game->getCurrentGameState(), nullptr);
        ASSERT_LE(g_game->getGameStateHistory().size(), 5u);
    }
    // resetHooks does not cover this state, so its hook is cleared here; left in place, it would
    // act in a later test that enters Unrecorded.
    Unrecorded::s_onUpdate = nullptr;
    EXPECT_GT(switches, 500);
}

} // namespace

#undef TEST_STATE

} // namespace base_game_test
