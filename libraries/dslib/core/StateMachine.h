#pragma once

// A small finite-state machine whose states are known by name. Each state may
// carry enter/update/exit actions, a set of allowed targets and an action per
// allowed transition; the machine calls one hook on every change with the old
// and the new state's names.

#include "dslib/core/Delegate.h"

#include <map>
#include <set>
#include <string>

namespace fsm {

using Action = dslib::Delegate<void()>;
using TransitionHook = dslib::Delegate<void(const std::string& from, const std::string& to)>;

// The name that stands for "no state"; never a registered state's name.
extern const std::string noStateID;

enum CheckTransition {
    NO_CHECK_TRANSITION = 0,
    CHECK_TRANSITION = 1,
};

class State {
public:
    State(const std::string& name, Action enter = Action(), Action update = Action(), Action exit = Action());
    virtual ~State();

    State(const State&) = delete;
    State& operator=(const State&) = delete;

    virtual void enter() const;
    virtual void update() const;
    virtual void exit() const;

    // Allows a change to target; a non-empty action runs on that change. The
    // first action given for a target stays.
    void addTransitionTo(const std::string& target, Action action = Action());
    bool hasTransitionTo(const std::string& target) const;

    const std::string& getName() const { return m_name; }
    const std::set<std::string>& getTransitions() const { return m_transitions; }
    // The action for a change to target, or null when there is none.
    const Action* getTransitionAction(const std::string& target) const;

private:
    std::string m_name;
    Action m_enter;
    Action m_update;
    Action m_exit;
    std::set<std::string> m_transitions;
    std::map<std::string, Action>* m_transitionActions = nullptr; // made on first use
};

class StateMachine {
public:
    StateMachine(const std::string& name, TransitionHook hook = TransitionHook());
    ~StateMachine();

    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // Takes ownership and answers the state; answers null (the caller keeps the
    // state) for null, an empty name, or a name already present.
    State* addState(State* state);
    State* getState(const std::string& name) const;

    void setValidationRequired(bool required) { m_validationRequired = required; }
    bool isValidationRequired() const { return m_validationRequired; }
    void setCheckTransitions(bool check) { m_checkTransitions = check; }
    bool getCheckTransitions() const { return m_checkTransitions; }

    // True when every transition of every state names a registered state.
    bool validate();
    bool isValid() const { return m_valid; }

    void start(const std::string& name);
    void setState(const std::string& name, CheckTransition check);
    void update();
    // Leaves the current state without calling the hook.
    void terminate();

    const State* getCurrentState() const { return m_current; }
    const State* getPreviousState() const { return m_previous; }
    const std::string& getName() const { return m_name; }

    // Debugging aid; prints nothing in this build.
    void printStartAndEndStates() const;

private:
    void doTransition(const std::string& name, bool callHook);

    TransitionHook m_hook;
    std::map<std::string, const State*> m_states;
    const State* m_current = nullptr;
    const State* m_previous = nullptr;
    bool m_validationRequired = true;
    bool m_valid = false;
    bool m_checkTransitions = true;
    std::string m_name;
};

} // namespace fsm
