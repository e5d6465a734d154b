/*
 * Runs compiled commands a frame at a time on an explicit call stack. update() counts the timers
 * down, then takes a command from the top frame, moves that frame's counter past it and hands it
 * to the virtual evaluate(). Flow commands work by changing the counter or the stack, and a
 * counter left on its own command ends the update until the next call. Expressions are commands
 * too: evaluateExpression() runs one through evaluate() and reads the answer from the shared
 * m_result. Faults go through fail(), which empties the stack and so ends the loop.
 */
#include "dslib/ui/script/ScriptPlayer.h"

#include "dslib/core/FX.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/DataLog.h"
#include "dslib/ui/QuestionDialog.h"

namespace dslib {

// One map for all players: a value set by one script is seen by the others and outlives the player
// that set it.
std::map<std::string, int> ScriptPlayer::ms_globalVariables;

namespace {

// Looks up with find, since operator[] would create the entry and make a variable that was only
// read count as set.
int readVar(const std::map<std::string, int>& vars, const std::string& name)
{
    const auto it = vars.find(name);
    return it == vars.end() ? 0 : it->second;
}

// Sums and products wrap as the 32-bit arithmetic they stand for.
int wrapAdd(int a, int b)
{
    // Added as unsigned because signed overflow is undefined: 2147483647 + 1 gives -2147483648.
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

ScriptPlayer::ScriptPlayer()
{
    m_callStack.reserve(6);
    m_inputService = theDSLib ? theDSLib->input : nullptr;
    if (m_inputService && !m_inputService->isSubscribed(this)) m_inputService->subscribe(this);
}

ScriptPlayer::ScriptPlayer(const ScriptProgram* program) : ScriptPlayer()
{
    load(program);
}

// The listener bases unlink from the input service and from every listener
// of this player's events.
ScriptPlayer::~ScriptPlayer() = default;

// The state stays in m_input until the next event, so updates in between test the same keys and
// touch.
void ScriptPlayer::receive(const Event<InputEvent>& event)
{
    // Nothing a dialog covers is seen by a script.
    m_input = QuestionDialog::ms_dialogsOnScreen != 0 ? InputEvent() : event.getData();
}

void ScriptPlayer::fail(const char* fault)
{
    // The frame lives in m_callStack, so it is read before the clear. For a fault inside a command
    // the counter is already one past it: command 7 is reported as 8.
    const StackFrame* frame = top();
    DSLIB_DATA_LOG("ScriptPlayer: %s at command %u; the script stops\n", fault, frame ? frame->counter : 0u);
    m_callStack.clear();
    m_failed = true;
}

void ScriptPlayer::load(const ScriptProgram* program)
{
    m_callStack.clear();
    m_timers.clear();
    push(program);
}

void ScriptPlayer::push(const ScriptProgram* program)
{
    // A refused program returns before m_failed is touched, so only an accepted one clears an
    // earlier fault. The frame keeps just the pointer, so the program must outlive it.
    if (!program || !program->commands || program->length == 0) {
        DSLIB_DATA_LOG("ScriptPlayer: no program to run\n");
        return;
    }
    if (m_callStack.size() >= MAX_CALL_DEPTH) {
        fail("call stack full");
        return;
    }
    m_failed = false;
    m_callStack.push_back(StackFrame{program, 0, {}, false});
}

void ScriptPlayer::pop()
{
    if (!m_callStack.empty()) m_callStack.pop_back();
}

// Unlike load(), this leaves the timers in place. m_failed keeps its value too.
void ScriptPlayer::unload()
{
    m_callStack.clear();
}

void ScriptPlayer::update(Object* target)
{
    // Timers drop once per update, before any command runs, and rest at 0 until set again or
    // deleted. One set to 3 reads as expired from the third update after this one.
    for (auto& timer : m_timers)
        if (timer.second != 0) --timer.second;

    unsigned steps = 0;
    while (!m_callStack.empty()) {
        // Counts commands taken from programs, not the expressions inside them; the 10001st in one
        // update is the fault.
        if (++steps > MAX_STEPS_PER_UPDATE) {
            fail("too many commands in one update (a loop that never waits)");
            return;
        }
        // Kept as an index because evaluate() may push, pop or clear frames, after which the
        // reference below may no longer be valid.
        const std::size_t position = m_callStack.size() - 1;
        StackFrame& frame = m_callStack.back();
        const unsigned n = frame.counter;
        if (n >= frame.program->length) {
            fail("counter outside the program");
            return;
        }
        // Advanced before the command runs, so flow commands work relative to the following
        // command, and a called program returns behind its call.
        frame.counter = n + 1;
        const ScriptCommand* command = frame.program->commands[n];
        // A null entry is a skipped one and just uses up a step.
        if (command) {
            m_expressionDepth = 0;
            evaluate(command, target);
        }
        // The size is checked first, since the frame may have been popped. A counter back at n
        // means the command wants to run again next frame, whether by a wait, a relative jump of
        // -1 or a restart at command 0.
        if (m_callStack.size() > position && m_callStack[position].counter == n) {
            ++m_waitCounter;
            return;
        }
        // A command that moved on ends the wait, so the next wait counts from 0.
        m_waitCounter = 0;
    }
}

int ScriptPlayer::evaluateExpression(const ScriptCommand* expression, Object* target)
{
    // After a fault, operands still to be evaluated run nothing and yield 0.
    if (m_failed || !expression) return 0;
    if (m_expressionDepth >= MAX_EXPRESSION_DEPTH) {
        fail("expressions nested too deep");
        return 0;
    }
    ++m_expressionDepth;
    evaluate(expression, target);
    --m_expressionDepth;
    // The answer is returned by value, so evaluating a second operand may overwrite m_result
    // without losing the first.
    return m_failed ? 0 : m_result;
}

bool ScriptPlayer::evaluateCondition(const ScriptCommand* a, ConditionOperator op, const ScriptCommand* b,
                                     Object* target)
{
    return evaluateConditionWord(a, op, b, target);
}

// The operator as the command's word: a value the enumeration does not name
// is never cast to it, and its condition is never true.
bool ScriptPlayer::evaluateConditionWord(const ScriptCommand* a, int op, const ScriptCommand* b, Object* target)
{
    // Both operands are evaluated even for COND_AND and COND_OR, so side effects on the right
    // happen whatever the left gives.
    const int left = evaluateExpression(a, target);
    const int right = evaluateExpression(b, target);
    if (m_failed) return false;
    bool result = false;
    switch (op) {
    case COND_GREATER: result = left > right; break;
    case COND_LESS: result = left < right; break;
    case COND_EQUAL: result = left == right; break;
    case COND_NOT_EQUAL: result = left != right; break;
    case COND_AND: result = left != 0 && right != 0; break;
    case COND_OR: result = left != 0 || right != 0; break;
    case COND_SUM: result = wrapAdd(left, right) != 0; break;
    // A wrapped difference is zero exactly when both sides are equal, so no subtraction is needed.
    case COND_DIFFERENCE: result = left != right; break;
    // The product wraps before the test: 65536 * 65536 becomes 0 and the condition is false.
    case COND_PRODUCT: result = static_cast<std::uint32_t>(left) * static_cast<std::uint32_t>(right) != 0; break;
    case COND_QUOTIENT:
        if (right == 0) {
            fail("division by zero in a condition");
            return false;
        }
        result = FX_DivS32(left, right) != 0;
        break;
    default: break;
    }
    // Stored after the operands have run, so a condition nested in them cannot replace the outer
    // outcome that OP_ELSE reads.
    if (StackFrame* frame = top()) frame->condition = result;
    return result;
}

void ScriptPlayer::advance()
{
    if (StackFrame* frame = top()) ++frame->counter;
}

// Within a command this undoes the advance made by update(), leaving the counter on the command
// itself, which update() takes as a wait.
void ScriptPlayer::retreat()
{
    if (StackFrame* frame = top()) --frame->counter;
}

void ScriptPlayer::moveScriptCounter(unsigned n)
{
    // Wraps, so the all-ones offset steps one back; the next step checks
    // that the counter still lies inside the program.
    if (StackFrame* frame = top()) frame->counter += n;
}

void ScriptPlayer::pushScriptCounter()
{
    StackFrame* frame = top();
    if (!frame) return;
    // During a command the counter is already one ahead: a push at command 4 saves 5, so jumps
    // return to the loop body and not to the push.
    if (frame->savedCounters.size() >= MAX_SAVED_COUNTERS)
        fail("too many saved counters");
    else
        frame->savedCounters.push_back(frame->counter);
}

StackFrame* ScriptPlayer::frameWithSavedCounter(const char* fault)
{
    StackFrame* frame = top();
    if (frame && frame->savedCounters.empty()) {
        fail(fault);
        return nullptr;
    }
    return frame;
}

void ScriptPlayer::popScriptCounter()
{
    if (StackFrame* frame = frameWithSavedCounter("drop without a saved counter")) frame->savedCounters.pop_back();
}

// The saved counter stays on the list so that the loop can jump again; popScriptCounter() drops it
// when the loop is done.
void ScriptPlayer::setTopScriptCounter()
{
    if (StackFrame* frame = frameWithSavedCounter("jump without a saved counter"))
        frame->counter = frame->savedCounters.back();
}

int ScriptPlayer::getLocalVar(const std::string& name) const
{
    return readVar(m_localVariables, name);
}
void ScriptPlayer::setLocalVar(const std::string& name, int value)
{
    m_localVariables[name] = value;
}
// A variable holding 0 is set, though it reads the same as an unset one.
bool ScriptPlayer::isLocalVarSet(const std::string& name) const
{
    return m_localVariables.count(name) != 0;
}
void ScriptPlayer::unsetLocalVar(const std::string& name)
{
    m_localVariables.erase(name);
}
int ScriptPlayer::getGlobalVar(const std::string& name)
{
    return readVar(ms_globalVariables, name);
}
void ScriptPlayer::setGlobalVar(const std::string& name, int value)
{
    ms_globalVariables[name] = value;
}
bool ScriptPlayer::isGlobalVarSet(const std::string& name)
{
    return ms_globalVariables.count(name) != 0;
}
void ScriptPlayer::unsetGlobalVar(const std::string& name)
{
    ms_globalVariables.erase(name);
}

void ScriptPlayer::addTo(std::map<std::string, int>& vars, const char* name, int value)
{
    // A missing variable is created as 0, so adding to it sets it to the value.
    int& slot = vars[name];
    slot = wrapAdd(slot, value);
}

std::uint32_t ScriptPlayer::nextRandom(std::uint32_t bound)
{
    // A 64-bit linear congruential step that wraps by design. The upper half is used because the
    // low bits of such a generator repeat after short periods.
    m_randomState = m_randomState * m_randomMultiplier + m_randomIncrement;
    const std::uint32_t high = static_cast<std::uint32_t>(m_randomState >> 32);
    if (bound == 0) return high;
    // Scales the 32-bit number into 0 to bound - 1 without a division: bound 10 and a high word of
    // 0x80000000 give 5.
    return static_cast<std::uint32_t>((std::uint64_t(bound) * high) >> 32);
}

void ScriptPlayer::evaluate(const ScriptCommand* command, Object* target)
{
    if (!command || !command->arguments) return;
    const ScriptArguments& args = *command->arguments;
    switch (command->opcode) {
    case OP_END: pop(); break;
    case OP_IF:
        // A false condition skips one command: an if at 3 goes on at 5 instead of 4. A one-command
        // branch can thus be followed by OP_ELSE, which skips the command after it when the
        // condition was true.
        if (!evaluateConditionWord(args.expr[0], args.value[1], args.expr[1], target)) advance();
        break;
    case OP_ELSE:
        if (const StackFrame* frame = top(); frame && frame->condition) advance();
        break;
    case OP_PRINT: OSi_Printf("%s\n", args.name ? args.name : ""); break;
    case OP_RANDOM: m_result = static_cast<int>(nextRandom(static_cast<std::uint32_t>(args.value[0]))); break;
    case OP_RESTART:
        if (StackFrame* frame = top()) frame->counter = 0;
        break;
    case OP_GET_LOCAL: m_result = args.name ? getLocalVar(args.name) : 0; break;
    case OP_SET_LOCAL:
    case OP_ADD_LOCAL:
    case OP_SET_GLOBAL:
    case OP_ADD_GLOBAL: {
        const int value = evaluateExpression(args.expr[0], target);
        if (m_failed || !args.name) break;
        // Relies on the opcode order: both local opcodes must stay at or below OP_ADD_LOCAL and
        // both global ones above it.
        auto& vars = command->opcode <= OP_ADD_LOCAL ? m_localVariables : ms_globalVariables;
        if (command->opcode == OP_SET_LOCAL || command->opcode == OP_SET_GLOBAL)
            vars[args.name] = value;
        else
            addTo(vars, args.name, value);
        break;
    }
    case OP_GET_GLOBAL: m_result = args.name ? getGlobalVar(args.name) : 0; break;
    case OP_VALUE: m_result = args.value[0]; break;
    // With 2 frames the command stays put while m_waitCounter is 0 and 1, and the third update
    // passes it. The amount is evaluated again each time, and a negative one becomes a huge
    // unsigned wait.
    case OP_WAIT: {
        const auto frames = static_cast<std::uint32_t>(evaluateExpression(args.expr[0], target));
        if (!m_failed && m_waitCounter < frames) retreat();
        break;
    }
    case OP_PUSH_COUNTER: pushScriptCounter(); break;
    case OP_POP_COUNTER: popScriptCounter(); break;
    case OP_JUMP_SAVED: setTopScriptCounter(); break;
    // Counted from the following command: at 10, an offset of 2 goes to 13 and -3 goes to 8.
    case OP_JUMP_RELATIVE: moveScriptCounter(static_cast<unsigned>(args.value[0])); break;
    case OP_CALL: push(args.program); break;
    // Drops the calling frames and the timers as well, so nothing returns here.
    case OP_LOAD: load(args.program); break;
    case OP_SEND_EVENT:
        if (args.event) send(*args.event);
        break;
    case OP_KEYS_HELD: m_result = args.value[0] & m_input.keys; break;
    // Keys down now but not in the previous state; the result is the matching key bits, not 1.
    case OP_KEYS_PRESSED: m_result = args.value[0] & m_input.keys & ~m_input.lastKeys; break;
    case OP_TOUCHING: m_result = m_input.touching ? 1 : 0; break;
    case OP_NEW_TOUCH: m_result = m_input.isNewPress() ? 1 : 0; break;
    case OP_KEY_OR_TOUCH:
        m_result = (args.value[0] & m_input.keys & ~m_input.lastKeys) != 0 ? 1 : (m_input.isNewPress() ? 1 : 0);
        break;
    case OP_SET_TIMER: m_timers[static_cast<unsigned>(args.value[0])] = static_cast<unsigned>(args.value[1]); break;
    case OP_TIMER_EXPIRED: {
        const auto it = m_timers.find(static_cast<unsigned>(args.value[0]));
        // A timer that was never set or was deleted counts as not expired.
        m_result = it != m_timers.end() && it->second == 0 ? 1 : 0;
        break;
    }
    case OP_DELETE_TIMER: m_timers.erase(static_cast<unsigned>(args.value[0])); break;
    case OP_CONDITION: {
        const bool value = evaluateConditionWord(args.expr[0], args.value[1], args.expr[1], target);
        if (!m_failed) m_result = value ? 1 : 0;
        break;
    }
    default: break; // 21 to 23 and the derived players' opcodes
    }
}

} // namespace dslib
