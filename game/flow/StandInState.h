#pragma once
// The screen a registered state shows while its own screen is not built yet:
// its registered name near the top-left corner of an empty screen. It keeps the state's
// id and history flag, so switches, queues and the history behave as they
// will with the real state.

#include <string>

#include "dslib/core/GameState.h"
#include "dslib/core/Ref.h"
#include "game/flow/GlyphmillState.h"

namespace dslib {
class NewLabel;
}

namespace game {

class StandInState : public GlyphmillState {
public:
    StandInState(dslib::GameStateID id, bool recorded);
    ~StandInState() override;

    dslib::GameStateID getId() const override { return m_id; }
    bool shouldBeRecorded() const override { return m_recorded; }

    // The font the name is written in.
    static constexpr const char* FONT = "/fonts/smallUI.fnt";
    // Pixels from the top-left corner to the name.
    static constexpr int MARGIN = 8;

private:
    dslib::GameStateID m_id;
    bool m_recorded;
    dslib::NewLabel* m_label = nullptr;
};

// The registry's factory of a stand-in: it reads the id from the class-wide
// slot that the registration filled.
class StandInCreator : public dslib::GameState::BaseCreator {
public:
    StandInCreator(const dslib::GameStateID* id, bool recorded) : m_id(id), m_recorded(recorded) {}
    void beforeTransition() const override {}
    dslib::GameStateID getID() const override { return *m_id; }
    dslib::GameState* operator()() override { return new StandInState(*m_id, m_recorded); }

private:
    const dslib::GameStateID* m_id;
    bool m_recorded;
};

} // namespace game
