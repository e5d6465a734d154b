#pragma once
// The script interpreter: runs compiled programs (ScriptData) a little each
// frame on behalf of a target scene object. update() executes commands until
// one asks to wait (by leaving the counter on itself) and continues there on
// the next frame. Calls push frames, opcode 0 pops them; loops go back to
// saved counters; conditions, variables, frame timers, random numbers, input
// tests and script events are commands like any other.
//
// Bad programs never take the engine down: a counter outside its program, a
// pop or jump without a saved counter, a call stack deeper than
// MAX_CALL_DEPTH, more than MAX_SAVED_COUNTERS saved counters, expressions
// nested deeper than MAX_EXPRESSION_DEPTH (a cycle of expressions), a
// division by zero in a condition, or more than MAX_STEPS_PER_UPDATE commands
// in one update (a loop that never waits) stop this player: its frames are
// dropped with one debug line and it stays idle until the next load.
// Unset variables and missing timers read 0.

#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"
#include "dslib/ui/script/ScriptCommand.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dslib {

class Object;

struct StackFrame {
    const ScriptProgram* program = nullptr;
    unsigned counter = 0;
    std::vector<unsigned> savedCounters;
    bool condition = false;
};

enum ConditionOperator {
    COND_GREATER = 0,
    COND_LESS = 1,
    COND_EQUAL = 2,
    COND_NOT_EQUAL = 3,
    COND_AND = 4,
    COND_OR = 5,
    COND_SUM = 6,
    COND_DIFFERENCE = 7,
    COND_PRODUCT = 8,
    COND_QUOTIENT = 9,
};

class ScriptPlayer : public Sender<ScriptEvent>, public Listener<InputEvent> {
public:
    static constexpr unsigned MAX_CALL_DEPTH = 32;
    static constexpr unsigned MAX_SAVED_COUNTERS = 64;
    static constexpr unsigned MAX_EXPRESSION_DEPTH = 64;
    static constexpr unsigned MAX_STEPS_PER_UPDATE = 10000;

    // Subscribes to the input service when the table holds one.
    ScriptPlayer();
    explicit ScriptPlayer(const ScriptProgram* program);
    ~ScriptPlayer() override;

    void receive(const Event<InputEvent>& event) override;
    // Executes one command; derived players handle their own opcodes and
    // pass the others down.
    virtual void evaluate(const ScriptCommand* command, Object* target);

    // Drops every frame and every timer, then runs the program (a null
    // program leaves the player idle). Local variables stay.
    void load(const ScriptProgram* program);
    // Refused (debug line) for a null program or a full call stack.
    void push(const ScriptProgram* program);
    void pop();
    void unload();
    // One frame of execution against the target.
    void update(Object* target);

    bool evaluateCondition(const ScriptCommand* a, ConditionOperator op, const ScriptCommand* b, Object* target);

    void advance();
    void retreat();
    void moveScriptCounter(unsigned n);
    void pushScriptCounter();
    void popScriptCounter();
    void setTopScriptCounter();

    int getLocalVar(const std::string& name) const;
    void setLocalVar(const std::string& name, int value);
    bool isLocalVarSet(const std::string& name) const;
    void unsetLocalVar(const std::string& name);
    static int getGlobalVar(const std::string& name);
    static void setGlobalVar(const std::string& name, int value);
    static bool isGlobalVarSet(const std::string& name);
    static void unsetGlobalVar(const std::string& name);

    // The random source's state (the player starts at 0).
    void setRandomSeed(std::uint64_t state) { m_randomState = state; }

    bool isRunning() const { return !m_callStack.empty(); }
    // True once a fault has stopped the player, until the next load or push.
    bool hasFailed() const { return m_failed; }
    int getResult() const { return m_result; }
    unsigned getWaitCounter() const { return m_waitCounter; }
    const std::vector<StackFrame>& getCallStack() const { return m_callStack; }

    static std::map<std::string, int> ms_globalVariables;

protected:
    // Stops the player: one debug line naming the fault, every frame dropped.
    void fail(const char* fault);
    // Evaluates an expression and answers the result (0 once stopped).
    int evaluateExpression(const ScriptCommand* expression, Object* target);
    void setResult(int value) { m_result = value; }
    const InputEvent& input() const { return m_input; }

private:
    // evaluateCondition with the operator as the command's word.
    bool evaluateConditionWord(const ScriptCommand* a, int op, const ScriptCommand* b, Object* target);
    StackFrame* top() { return m_callStack.empty() ? nullptr : &m_callStack.back(); }
    // The running frame when it has a saved counter; otherwise the fault
    // stops the player. Null either way when nothing runs.
    StackFrame* frameWithSavedCounter(const char* fault);
    std::uint32_t nextRandom(std::uint32_t bound);
    void addTo(std::map<std::string, int>& vars, const char* name, int value);

    std::vector<StackFrame> m_callStack;
    std::uint32_t m_waitCounter = 0;
    int m_result = 0;
    std::map<std::string, int> m_localVariables;
    std::map<unsigned, unsigned> m_timers;
    std::uint64_t m_randomState = 0;
    std::uint64_t m_randomMultiplier = 6364136223846793005ull;
    std::uint64_t m_randomIncrement = 1442695040888963407ull;
    InputEvent m_input;
    unsigned m_expressionDepth = 0;
    bool m_failed = false;
    Input* m_inputService = nullptr;
};

} // namespace dslib
