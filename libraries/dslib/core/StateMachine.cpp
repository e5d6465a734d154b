/*
 * Runs a machine of named states. start, setState and terminate all go through doTransition, which
 * leaves the old state, announces the change, runs the action tied to it and enters the new state.
 * States must be added before they can be entered, and start must pick the first one because
 * setState does nothing without a current state.
 */
#include "dslib/core/StateMachine.h"

#include <utility>
#include <vector>

namespace fsm {

const std::string noStateID;

State::State(const std::string& name, Action enter, Action update, Action exit)
    : m_name(name), m_enter(enter), m_update(update), m_exit(exit)
{}

State::~State()
{
    delete m_transitionActions;
}

void State::enter() const
{
    if (m_enter) m_enter();
}

void State::update() const
{
    if (m_update) m_update();
}

void State::exit() const
{
    if (m_exit) m_exit();
}

void State::addTransitionTo(const std::string& target, Action action)
{
    m_transitions.insert(target);
    if (action.empty()) return;
    if (!m_transitionActions) m_transitionActions = new std::map<std::string, Action>;
    m_transitionActions->emplace(target, action);
}

bool State::hasTransitionTo(const std::string& target) const
{
    return m_transitions.count(target) != 0;
}

const Action* State::getTransitionAction(const std::string& target) const
{
    if (!m_transitionActions) return nullptr;
    auto it = m_transitionActions->find(target);
    return it == m_transitionActions->end() ? nullptr : &it->second;
}

StateMachine::StateMachine(const std::string& name, TransitionHook hook) : m_hook(hook), m_name(name)
{}

StateMachine::~StateMachine()
{
    // Runs before the deletes so that the current state's exit action still finds its State alive.
    terminate();
    for (auto& entry : m_states)
        delete entry.second;
}

State* StateMachine::addState(State* state)
{
    if (!state || state->getName().empty() || m_states.count(state->getName())) return nullptr;
    m_states.emplace(state->getName(), state);
    // The new state may name targets that are not registered, so an earlier validate result no
    // longer holds.
    m_valid = false;
    return state;
}

State* StateMachine::getState(const std::string& name) const
{
    auto it = m_states.find(name);
    return it == m_states.end() ? nullptr : const_cast<State*>(it->second);
}

bool StateMachine::validate()
{
    if (m_states.empty()) return false;
    m_valid = true;
    for (const auto& entry : m_states)
        for (const std::string& target : entry.second->getTransitions())
            if (!getState(target)) m_valid = false;
    return m_valid;
}

void StateMachine::start(const std::string& name)
{
    doTransition(name, true);
}

void StateMachine::setState(const std::string& name, CheckTransition check)
{
    // An unknown name leaves the machine where it is, whereas start with one exits the current
    // state and ends with none.
    if (!getState(name) || !m_current) return;
    if (m_checkTransitions && check == CHECK_TRANSITION && !m_current->hasTransitionTo(name)) return;
    doTransition(name, true);
}

void StateMachine::update()
{
    if (m_current) m_current->update();
}

void StateMachine::terminate()
{
    doTransition(noStateID, false);
}

// Nothing is printed in this build, so nothing is gathered either.
void StateMachine::printStartAndEndStates() const
{}

// m_current still names the old state during its exit, the hook and the transition action. A
// change from A to B runs A's exit, the hook with both names, A's action for B, then B's enter.
void StateMachine::doTransition(const std::string& name, bool callHook)
{
    const State* target = getState(name);
    if (m_current) m_current->exit();
    m_previous = m_current;
    if (callHook && m_hook) m_hook(m_previous ? m_previous->getName() : noStateID, name);
    if (m_previous)
        if (const Action* action = m_previous->getTransitionAction(name)) (*action)();
    // Assigned before enter runs, so an enter action that calls setState starts from the new
    // state.
    m_current = target;
    if (m_current) m_current->enter();
}

} // namespace fsm
