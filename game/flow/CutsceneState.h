#pragma once
// The state that runs one cutscene written in code, chosen by the switch's
// cutscene record (see StateParameters.h); without a record it runs
// cutscene -1. The title enters it once, from the start-up state, for the
// splash. It is never kept in the engine's history.

#include <memory>

#include "dslib/core/GameState.h"
#include "game/flow/GameCutsceneImpl.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"

namespace game {

class CutsceneState : public dslib::GameState {
public:
    CutsceneState();
    ~CutsceneState() override;

    dslib::GameStateID getId() const override { return ID; }
    bool shouldBeRecorded() const override { return false; }
    void update() override;

    void setInTestMode(bool on) { m_inTestMode = on; }
    bool getInTestMode() const { return m_inTestMode; }
    std::uint32_t getData() const { return m_data; }
    // The running scene; null only while the state is being built.
    GameCutsceneImpl* getScene() const { return m_scene.get(); }

    static inline dslib::GameStateID& ID = stateid::Cutscene;

private:
    std::unique_ptr<GameCutsceneImpl> m_scene;
    std::uint32_t m_data = 0;
    bool m_inTestMode = false;
};

} // namespace game
