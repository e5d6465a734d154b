/*
 * Drives script players one update at a time and checks whether they still run, what their
 * variables hold and whether they have failed. A program is loaded first; each update then runs
 * commands until the program waits, ends or faults, so updates stand for frames. Local variables,
 * timers and the failed state belong to one player, while global variables are static and shared,
 * which is why the fixture clears them around each test. Most programs come from assembled source,
 * whose data has to stay alive while the player runs; one is built by hand to get past the
 * loader's checks.
 */
#include "ScriptTestBase.h"

#include "dslib/core/Input.h"
#include "dslib/ui/QuestionDialog.h"

#include <map>
#include <vector>

namespace script_player_test {

using namespace scripttest;
using dslib::ScriptPlayer;

namespace {

// Runs `source`'s first program for as many updates as `running` has
// letters, checking after each whether the player still runs (R) or is idle
// (I); then checks the local variables.
struct PlayerCase {
    const char* name;
    const char* source;
    // For example, "RRI" means three updates, with the player running after the first two and idle
    // after the third.
    const char* running;
    // A variable that was never set reads as 0, so an expected 0 also shows that a skipped command
    // did not run.
    std::map<std::string, int> locals;
};

void runCase(const PlayerCase& c, ScriptPlayer& player)
{
    SCOPED_TRACE(c.name);
    auto data = assemble(c.source);
    ASSERT_TRUE(data);
    player.load(data->program(0));
    for (int i = 0; c.running[i]; ++i) {
        player.update(nullptr);
        // The check is an EXPECT, so the remaining updates still run after a mismatch and the
        // message tells which one it was.
        EXPECT_EQ(player.isRunning(), c.running[i] == 'R') << "after update " << i + 1;
    }
    EXPECT_FALSE(player.hasFailed());
    for (const auto& [var, value] : c.locals)
        EXPECT_EQ(player.getLocalVar(var), value) << var;
}

class ScriptPlayerTest : public ScriptTest {};

// The timing rows count the update that starts a wait. With wait 2, update 1 sets n and stops,
// update 2 is still waiting and update 3 reaches end, giving RRI. The timer of 2 frames is set in
// update 1 and tests 0 there and in update 2; in update 3 it tests 1, so the if runs end. In the
// restart row each update after the first finishes the wait, restarts and adds 1 before waiting
// again, so three updates give n = 3.
TEST_F(ScriptPlayerTest, OpcodeTable)
{
    // A condition gives 1 or 0, not the computed number: 0 or 3 gives 1. The product row relies on
    // 32-bit wrapping, since 65536 times 65536 is 2^32 and leaves 0, and 1 quotient 2 is 0 by
    // integer division. In the load row, v reaches 2 because r adds to the caller's variable,
    // while never stays 0 because the frame that would have set it is gone.
    const PlayerCase cases[] = {
        {"set, wait two frames, end in the third", "program p\n set_local n 3\n wait 2\n end\n", "RRI", {{"n", 3}}},
        {"a wait of 0 does not wait", "program p\n wait 0\n set_local n 1\n end\n", "I", {{"n", 1}}},
        {"if true runs A and skips B",
         "program p\n if 1 > 0\n set_local a 1\n else\n set_local b 1\n end\n",
         "I",
         {{"a", 1}, {"b", 0}}},
        {"if false skips A and runs B",
         "program p\n if 0 > 1\n set_local a 1\n else\n set_local b 1\n end\n",
         "I",
         {{"a", 0}, {"b", 1}}},
        {"call runs the callee in the same update and returns after the call",
         "program p\n call q\n set_local after (local inner)\n end\nprogram q\n set_local inner 7\n end\n",
         "I",
         {{"inner", 7}, {"after", 7}}},
        {"a saved counter loop runs until its condition fails",
         "program p\n save\n add_local i 1\n if (local i) < 5\n loop\n drop\n end\n",
         "I",
         {{"i", 5}}},
        {"a relative jump over a command",
         "program p\n jump skip\n set_local a 1\nskip:\n set_local b 1\n end\n",
         "I",
         {{"a", 0}, {"b", 1}}},
        {"a jump onto itself waits every frame",
         "program p\n set_local a 1\nhere:\n jump here\n end\n",
         "RRR",
         {{"a", 1}}},
        {"restart runs the program again from the top",
         "program p\n add_local n 1\n wait 1\n restart\n end\n",
         "RRR",
         {{"n", 3}}},
        {"adding to an unset variable counts from 0; globals and locals are apart",
         "program p\n add_local n 4\n add_global n 2\n set_local g (global n)\n end\n",
         "I",
         {{"n", 4}, {"g", 2}}},
        {"conditions by operator",
         R"(program p
            set_local gt (condition 2 > 1)
            set_local lt (condition 2 < 1)
            set_local eq (condition 2 == 2)
            set_local ne (condition 2 != 2)
            set_local and (condition 2 and 0)
            set_local or (condition 0 or 3)
            set_local sum (condition 2 sum -2)
            set_local diff (condition 3 diff 3)
            set_local prod (condition 65536 product 65536)
            set_local quot (condition 1 quotient 2)
            end
         )",
         "I",
         {{"gt", 1},
          {"lt", 0},
          {"eq", 1},
          {"ne", 0},
          {"and", 0},
          {"or", 1},
          {"sum", 0},
          {"diff", 0},
          {"prod", 0},
          {"quot", 0}}},
        {"a load drops the calling frames but keeps the variables",
         "program p\n set_local v 1\n call q\n set_local never 1\n end\n"
         "program q\n load r\n end\nprogram r\n add_local v 1\n end\n",
         "I",
         {{"v", 2}, {"never", 0}}},
        {"skipped entries and unknown opcodes do nothing",
         "program p\n null\n nop\n op 21\n op 99 1 2 3\n set_local a 1\n end\n",
         "I",
         {{"a", 1}}},
        {"a timer set to 2 frames expires on the second update after",
         "program p\n set_timer 7 2\ntop:\n set_local e (timer_expired 7)\n if (local e) == 1\n end\n wait 1\n jump "
         "top\n end\n",
         "RRI",
         {{"e", 1}}},
        {"a missing timer tests 0 and deleting it does nothing",
         "program p\n delete_timer 3\n set_local e (timer_expired 3)\n end\n",
         "I",
         {{"e", 0}}},
    };
    for (const PlayerCase& c : cases) {
        // A new player per row keeps locals and timers apart. Globals are not cleared between
        // rows, so a second row using the global n would start from the value left by the first.
        ScriptPlayer player;
        runCase(c, player);
    }
}

TEST_F(ScriptPlayerTest, AConditionWithAnOperatorNoFileMayHoldIsNeverTrue)
{
    using namespace dslib;
    // Commands made in memory, where no load checked the operator word.
    ScriptArguments one, cond, set, none;
    // Both operands of the condition point to this one value command, so the comparison is 1 with
    // 1.
    one.value[0] = 1;
    const ScriptCommand value{OP_VALUE, &one};
    cond.expr[0] = &value;
    cond.expr[1] = &value;
    const ScriptCommand condition{OP_CONDITION, &cond};
    set.name = "c";
    set.expr[0] = &condition;
    const ScriptCommand commands[] = {{OP_SET_LOCAL, &set}, {OP_END, &none}};
    // A program lists the commands it steps through. The value and the condition are not entries,
    // as they are reached through the expression pointers of the command that uses them.
    const ScriptCommand* const entries[] = {&commands[0], &commands[1]};
    const ScriptProgram program{entries, 2};
    // The equal operator is the control: it yields 1 with the same commands, so the zeros of the
    // other values come from the operator and not from a badly built program.
    for (int op : {12, -1, 1 << 30, int(COND_EQUAL)}) {
        SCOPED_TRACE(op);
        // The condition command points to these arguments, so changing the word here alters the
        // program without rebuilding it.
        cond.value[1] = op;
        ScriptPlayer player(&program);
        player.update(nullptr);
        EXPECT_FALSE(player.hasFailed());
        EXPECT_EQ(player.getLocalVar("c"), op == COND_EQUAL ? 1 : 0);
    }
}

TEST_F(ScriptPlayerTest, RandomNumbersFollowTheSeed)
{
    auto data = assemble("program p\n set_local a (random 10)\n set_local b (random 0)\n end\n");
    ScriptPlayer player;
    player.setRandomSeed(42);
    player.load(data->program(0));
    player.update(nullptr);
    // Repeats the player's generator: a 64-bit state is multiplied and added to with wrapping, and
    // its upper 32 bits are the number. This fixes the exact sequence for a seed, so changing the
    // generator breaks the test.
    std::uint64_t state = 42;
    auto step = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 32);
    };
    // A bound scales the number instead of taking a remainder: with bound 10, a step of 0x80000000
    // gives 5 and the largest step gives 9. The two checks have to stay in this order, because
    // each call of step advances the state just as the script's a and b did.
    EXPECT_EQ(player.getLocalVar("a"), static_cast<int>((std::uint64_t(10) * step()) >> 32));
    // A bound of 0 means no bound: the full 32 bits are taken as an int, which may be negative.
    EXPECT_EQ(player.getLocalVar("b"), static_cast<int>(step()));

    // A bound keeps every number below it.
    auto many =
        assemble("program p\ntop:\n set_local r (random 6)\n if (local r) > 5\n add_local bad 1\n add_local n 1\n"
                 " if (local n) < 500\n jump top\n end\n");
    ScriptPlayer other;
    other.load(many->program(0));
    // All 500 turns happen in this one update, as the program never waits, so the player's limit
    // on commands per update has to leave room for them.
    other.update(nullptr);
    EXPECT_EQ(other.getLocalVar("n"), 500);
    EXPECT_EQ(other.getLocalVar("bad"), 0);
}

TEST_F(ScriptPlayerTest, InputTestsSeeTheLatestEventUnlessADialogIsUp)
{
    // Key 0x80 is not among the keys sent below, so the last query can become 1 through the touch
    // alone.
    auto data = assemble(R"(program p
        set_local held (keys_held 3)
        set_local pressed (keys_pressed 3)
        set_local touching (touching)
        set_local newTouch (new_touch)
        set_local either (key_or_touch 0x80)
        end
    )");
    dslib::InputEvent event;
    event.keys = 0x3;
    // Pressed means down now but not in the last frame: of the keys 3, key 1 was already down,
    // which leaves 2.
    event.lastKeys = 0x1;
    event.touching = 1;
    event.touchingLastFrame = 0;
    for (int dialogs : {0, 1}) {
        SCOPED_TRACE(dialogs);
        dslib::QuestionDialog::ms_dialogsOnScreen = dialogs;
        dslib::Input input;
        ScriptPlayer player;
        input.subscribe(&player);
        // The event is sent before the program is even loaded; the player keeps the latest one and
        // the queries read it during the update.
        input.send(event);
        player.load(data->program(0));
        player.update(nullptr);
        EXPECT_EQ(player.getLocalVar("held"), dialogs ? 0 : 3);
        EXPECT_EQ(player.getLocalVar("pressed"), dialogs ? 0 : 2);
        EXPECT_EQ(player.getLocalVar("touching"), dialogs ? 0 : 1);
        EXPECT_EQ(player.getLocalVar("newTouch"), dialogs ? 0 : 1);
        EXPECT_EQ(player.getLocalVar("either"), dialogs ? 0 : 1);
    }
    // The dialog count is static, so leaving it at 1 would blank the input queries of later tests.
    // The checks above are EXPECTs, which do not return early, so this line is reached even when
    // they fail.
    dslib::QuestionDialog::ms_dialogsOnScreen = 0;
}

// Records codes and senders in order of arrival, so that both the sequence and the origin of the
// events can be compared. The sender pointers are kept for comparison and are not followed.
class EventLog : public dslib::Listener<dslib::ScriptEvent> {
public:
    void receive(const dslib::Event<dslib::ScriptEvent>& event) override
    {
        codes.push_back(event.getData().code);
        senders.push_back(event.getSender());
    }
    std::vector<int> codes;
    std::vector<const dslib::Sender<dslib::ScriptEvent>*> senders;
};

TEST_F(ScriptPlayerTest, EventsGoToEveryListenerWithThePlayerAsSender)
{
    // One event is sent by its declared name, which stands for code 2, and one by plain number.
    // The wait puts them into separate updates, showing that an event arrives during the update
    // that sends it.
    auto data = assemble("event turnPage 2\nprogram p\n send turnPage\n wait 1\n send 5\n end\n");
    ScriptPlayer player;
    EventLog log;
    player.subscribe(&log);
    player.load(data->program(0));
    player.update(nullptr);
    EXPECT_EQ(log.codes, (std::vector<int>{2}));
    player.update(nullptr);
    EXPECT_EQ(log.codes, (std::vector<int>{2, 5}));
    EXPECT_EQ(log.senders[0], &player);
}

TEST_F(ScriptPlayerTest, PlayersShareGlobalsButNotLocalsOrTimers)
{
    auto data = assemble("program p\n add_global shared 1\n add_local mine 1\n set_timer 1 5\n end\n"
                         "program q\n set_local t (timer_expired 1)\n set_local g (global shared)\n end\n");
    ScriptPlayer a, b;
    a.load(data->program(0));
    b.load(data->program(0));
    a.update(nullptr);
    b.update(nullptr);
    // Both players added 1 to the same global, giving 2, while each has its own local that reached
    // 1.
    EXPECT_EQ(ScriptPlayer::getGlobalVar("shared"), 2);
    EXPECT_EQ(a.getLocalVar("mine"), 1);
    EXPECT_EQ(b.getLocalVar("mine"), 1);
    ScriptPlayer c;
    // Set before the load, which keeps local variables. The 0 found afterwards therefore comes
    // from the timer query, which does not see timer 1 of the other two players.
    c.setLocalVar("t", 9);
    c.load(data->program(1));
    c.update(nullptr);
    EXPECT_EQ(c.getLocalVar("t"), 0);
    EXPECT_EQ(c.getLocalVar("g"), 2);
}

// Faulty programs stop their own player with a debug line; others go on.
TEST_F(ScriptPlayerTest, FaultsStopOnlyTheFaultyScript)
{
    // Several of these would never come back from a single update, or would grow a stack without
    // end, if the player did not limit commands and depth. The others are caught at the faulty
    // command itself.
    const struct {
        const char* name;
        const char* source;
    } faults[] = {
        {"a jump outside the program", "program p\n jump 100\n end\n"},
        {"a jump backwards before the start", "program p\n jump -5\n end\n"},
        {"a drop without a saved counter", "program p\n drop\n end\n"},
        {"a loop without a saved counter", "program p\n loop\n end\n"},
        {"endless recursion", "program p\n call p\n end\n"},
        {"a loop that never waits", "program p\n save\n nop\n loop\n end\n"},
        {"saving counters without end", "program p\ntop:\n save\n jump top\n end\n"},
        {"division by zero", "program p\n if 1 quotient 0\n nop\n end\n"},
    };
    // Adds 1 per update and never ends, so its n tells how many updates it really got.
    auto good = assemble("program p\n add_local n 1\n wait 1\n restart\n end\n");
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        auto data = assemble(f.source);
        ScriptPlayer bad, fine;
        bad.load(data->program(0));
        fine.load(good->program(0));
        for (int i = 0; i < 3; ++i) {
            // The faulty player goes first in each round, so anything it disturbed would show in
            // the good one straight after. It is also updated again after failing, which has to be
            // harmless.
            bad.update(nullptr);
            fine.update(nullptr);
        }
        EXPECT_TRUE(bad.hasFailed());
        EXPECT_FALSE(bad.isRunning());
        EXPECT_TRUE(fine.isRunning());
        EXPECT_EQ(fine.getLocalVar("n"), 3);
        // A new load runs again.
        bad.load(good->program(0));
        bad.update(nullptr);
        EXPECT_FALSE(bad.hasFailed());
        // The new load cleared the failure. n is 1 because the faulty programs never touched it,
        // not because loading resets variables.
        EXPECT_EQ(bad.getLocalVar("n"), 1);
    }
}

TEST_F(ScriptPlayerTest, ACycleOfExpressionsStopsTheScript)
{
    writer::Bytes bytes = writer::assembleScript("program p\n set_local x (value 1)\n end\n", "cycle");
    // Command 0 is the value; make it a condition whose operands are itself.
    writer::setU32(bytes, dslib::ScriptData::HEADER_SIZE, dslib::OP_CONDITION);
    auto data = dslib::ScriptData::load(bytes.data(), bytes.size());
    // The loader accepts this, since index 0 lies within the commands. Cycles are therefore left
    // to the player, which has to limit how deep expressions may nest.
    ASSERT_TRUE(data);
    ScriptPlayer player;
    player.load(data->program(0));
    player.update(nullptr);
    EXPECT_TRUE(player.hasFailed());
    // The fault comes while the value is being worked out, before set_local stores anything. A
    // read would give 0 either way, so the test asks whether the variable exists.
    EXPECT_FALSE(player.isLocalVarSet("x"));
}

TEST_F(ScriptPlayerTest, OpcodeZeroOnAnEmptyStackAndNullProgramsDoNothing)
{
    ScriptPlayer player(nullptr);
    EXPECT_FALSE(player.isRunning());
    // Popping with no frame on the stack has to be harmless, and neither this nor the update
    // without a program counts as a failure.
    player.pop();
    player.update(nullptr);
    EXPECT_FALSE(player.isRunning());
    EXPECT_FALSE(player.hasFailed());
}

} // namespace

} // namespace script_player_test
