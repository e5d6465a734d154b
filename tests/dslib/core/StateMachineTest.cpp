/*
 * Runs small state machines through scripted operations and compares the exact text their
 * callbacks leave behind, so both the choice of callbacks and their order are checked. States and
 * transitions hold actions bound to objects that append to one shared log, and the machine reports
 * a start or a change of state through a hook that writes to the same log. A table covers
 * starting, changing, refusing, updating and terminating; separate tests cover registration,
 * validation and destruction.
 */
#include "dslib/core/StateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace state_machine_test {

namespace {

// Records every action and hook call as text.
struct Log {
    std::string text;
    void hook(const std::string& from, const std::string& to) { text += "hook(" + from + "," + to + ")"; }
};

struct Actions {
    Log* log;
    std::string name;
    void enter() { log->text += "enter(" + name + ")"; }
    void update() { log->text += "update(" + name + ")"; }
    void exit() { log->text += "exit(" + name + ")"; }
    void onTransition() { log->text += "action(" + name + ")"; }
};

// The log comes first and the machine last, since members are destroyed in reverse order and the
// machine's destructor runs the current state's exit action, which still writes to the log.
struct Machine {
    Log log;
    Actions a{&log, "A"}, b{&log, "B"}, c{&log, "C"}, ab{&log, "A>B"};
    fsm::StateMachine machine{"test", fsm::TransitionHook(&log, &Log::hook)};

    Machine()
    {
        for (Actions* act : {&a, &b, &c}) {
            auto* s = new fsm::State(act->name, fsm::Action(act, &Actions::enter), fsm::Action(act, &Actions::update),
                                     fsm::Action(act, &Actions::exit));
            EXPECT_EQ(s, machine.addState(s));
        }
        machine.getState("A")->addTransitionTo("B", fsm::Action(&ab, &Actions::onTransition));
        machine.getState("A")->addTransitionTo("B", fsm::Action(&c, &Actions::onTransition)); // first action stays
        // B to A has no action, and C has no way out at all, so a change from C needs the check
        // off.
        machine.getState("B")->addTransitionTo("A");
    }
};

TEST(StateMachine, CaseTable)
{
    struct Case {
        const char* what;
        bool checkTransitions;
        std::vector<std::pair<std::string, int>> steps; // -1 start, -2 terminate, -3 update, else setState check
        std::string log;
        const char* current;
    };
    // The empty first name in hook(,A) means there was no state before. An unknown name is handled
    // in two ways: setState leaves A running, while start has already exited A and called the
    // hook, so no state remains.
    const std::vector<Case> cases = {
        {"setState before start does nothing", true, {{"A", 0}}, "", nullptr},
        {"start enters through the hook", true, {{"A", -1}}, "hook(,A)enter(A)", "A"},
        {"allowed change runs exit, hook, action, enter",
         true,
         {{"A", -1}, {"B", 1}},
         "hook(,A)enter(A)exit(A)hook(A,B)action(A>B)enter(B)",
         "B"},
        {"checked change not in the set is refused", true, {{"A", -1}, {"C", 1}}, "hook(,A)enter(A)", "A"},
        {"unchecked change goes anyway", true, {{"A", -1}, {"C", 0}}, "hook(,A)enter(A)exit(A)hook(A,C)enter(C)", "C"},
        {"checking switched off", false, {{"A", -1}, {"C", 1}}, "hook(,A)enter(A)exit(A)hook(A,C)enter(C)", "C"},
        {"unknown name is ignored by setState", true, {{"A", -1}, {"Z", 0}}, "hook(,A)enter(A)", "A"},
        {"start with an unknown name leaves no state",
         true,
         {{"A", -1}, {"Z", -1}},
         "hook(,A)enter(A)exit(A)hook(A,Z)",
         nullptr},
        {"change to the own name", false, {{"C", -1}, {"C", 1}}, "hook(,C)enter(C)exit(C)hook(C,C)enter(C)", "C"},
        {"terminate exits without the hook", true, {{"B", -1}, {"", -2}}, "hook(,B)enter(B)exit(B)", nullptr},
        {"update runs the current state's action",
         true,
         {{"", -3}, {"B", -1}, {"", -3}},
         "hook(,B)enter(B)update(B)",
         "B"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Machine m;
        m.machine.setCheckTransitions(k.checkTransitions);
        // Steps 0 and 1 become the CheckTransition value: from A, {C, 1} is refused and {C, 0}
        // goes through.
        for (const auto& [name, op] : k.steps) {
            if (op == -1)
                m.machine.start(name);
            else if (op == -2)
                m.machine.terminate();
            else if (op == -3)
                m.machine.update();
            else
                m.machine.setState(name, static_cast<fsm::CheckTransition>(op));
        }
        // Compared while m is alive, so the exit action run by its destructor is not in the text.
        EXPECT_EQ(k.log, m.log.text);
        if (k.current) {
            ASSERT_NE(nullptr, m.machine.getCurrentState());
            EXPECT_EQ(k.current, m.machine.getCurrentState()->getName());
        } else
            EXPECT_EQ(nullptr, m.machine.getCurrentState());
    }
}

TEST(StateMachine, AddStateAndValidate)
{
    fsm::StateMachine machine("v");
    EXPECT_FALSE(machine.validate());
    fsm::State empty("");
    EXPECT_EQ(nullptr, machine.addState(&empty));
    EXPECT_EQ(nullptr, machine.addState(nullptr));
    machine.addState(new fsm::State("A"));
    fsm::State duplicate("A");
    EXPECT_EQ(nullptr, machine.addState(&duplicate));
    EXPECT_TRUE(machine.validate());
    // B does not exist yet, and a transition to a missing state fails validation.
    machine.getState("A")->addTransitionTo("B");
    EXPECT_FALSE(machine.validate());
    machine.addState(new fsm::State("B"));
    EXPECT_FALSE(machine.isValid()); // adding a state clears it
    EXPECT_TRUE(machine.validate());
    EXPECT_EQ(nullptr, machine.getState("C"));
}

TEST(StateMachine, DestructorLeavesTheCurrentStateWithoutTheHook)
{
    Log log;
    Actions a{&log, "A"};
    {
        fsm::StateMachine machine("d", fsm::TransitionHook(&log, &Log::hook));
        // Without an enter action the start leaves only hook(,A); exit(A) is added when the scope
        // ends.
        machine.addState(new fsm::State("A", fsm::Action(), fsm::Action(), fsm::Action(&a, &Actions::exit)));
        machine.start("A");
    }
    EXPECT_EQ("hook(,A)exit(A)", log.text);
}

} // namespace

} // namespace state_machine_test
