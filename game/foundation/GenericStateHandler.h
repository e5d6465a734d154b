#pragma once
// The behaviour half of an actor: a small state machine owned by whoever
// installs it in one GameActor, run once per frame from the actor's update
// before its physics. It remembers the current, previous and default state,
// and every state change goes through setNewState, which sets the actor's
// animation for the new state, fires the state's entry effect and re-arms the
// animation's sound triggers. It also hears input events (when subscribed to
// a sender) and keeps the last one for concrete handlers to read.
//
// Concrete handlers keep a constant table of member operations, one per state
// number, and run it through runStateTable, which ignores a state beyond the
// table's end (count entries).

#include <cstddef>
#include <cstdint>

#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"

namespace game {

class GameActor;

class GenericStateHandler : public dslib::Listener<dslib::InputEvent> {
public:
    GenericStateHandler() { initStateHandler(); }
    ~GenericStateHandler() override = default;

    void initStateHandler() {}
    void receive(const dslib::Event<dslib::InputEvent>& event) override;
    virtual void stateUpdate() = 0;
    virtual void setDefaultState(unsigned state);
    // The one path of every state change, also to the state already current.
    virtual void setNewState(unsigned state);
    virtual std::uint32_t getDefaultState() const { return m_defaultState; }

    // Stores the owner (not owned), then enters state 0 as the default.
    void setOwner(GameActor* owner);
    GameActor* getOwner() const { return m_owner; }
    std::uint32_t getCurrentState() const { return m_currentState; }
    std::uint32_t getPreviousState() const { return m_previousState; }
    const dslib::InputEvent& getLastInput() const { return m_lastInput; }
    bool getStateEntered() const { return m_stateEntered != 0; }

    // Bobs the owner up and down between -limit and limit (20.12).
    void sineYMovement(std::int32_t limit, std::int32_t step);
    // a - b when the flag is set or a > b, else b - a (unsigned).
    static std::uint32_t getDistance(unsigned a, unsigned b, bool signedOrder);
    const char* getProjectileAfterEffect(unsigned) const { return ""; }

protected:
    // Calls the entry of the current state in a table of member operations
    // of the concrete handler; false (nothing called) for a state beyond it.
    template <class Handler>
    bool runStateTable(Handler* handler, void (Handler::*const* table)(), std::size_t count)
    {
        if (m_currentState >= count) return false;
        void (Handler::*const entry)() = table[m_currentState];
        if (!entry) return false;
        (handler->*entry)();
        return true;
    }

    dslib::InputEvent m_lastInput;
    GameActor* m_owner = nullptr;
    std::uint32_t m_defaultState = 0;
    std::uint32_t m_currentState = 0;
    std::uint32_t m_previousState = 0;
    std::uint8_t m_stateEntered = 0;
    std::int32_t m_lastYMovement = 0;
};

} // namespace game
