#pragma once
// The state that shows the opening story. The splash leads here; the story
// always leaves for the title menu. A switch here empties the queue of
// pending states, and the state is kept out of the engine's history.

#include "game/foundation/GlyphmillState.h"
#include "game/foundation/StateIds.h"
#include "game/menus/IntroCutscene.h"

namespace game {

class IntroCutsceneState : public GlyphmillState {
public:
    IntroCutsceneState();
    ~IntroCutsceneState() override;

    dslib::GameStateID getId() const override { return ID; }
    bool shouldBeRecorded() const override { return false; }
    // The base state's step (which runs the cutscene queue), then the story.
    void update() override;

    IntroCutscene& getIntro() { return m_intro; }

    static inline dslib::GameStateID& ID = stateid::IntroCutscene;

private:
    IntroCutscene m_intro;
};

} // namespace game
