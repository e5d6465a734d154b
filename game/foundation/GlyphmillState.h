#pragma once
// The base of the title's states that show its own menus and levels. It sets
// up one full screen drawn through camera 1, steps the in-game cutscene queue
// once a frame, and when it goes it stops every sound effect and the
// voice-over and drops the queued cutscene steps, so no sound and no cutscene
// step outlives the state that started it.
//
// A screen one of whose menus could not be built from its layout (missing or
// broken; the factory names the file) would leave the child with nothing to
// touch: it goes back to where the child came from when that is the title
// menu or the hub, and to the hub otherwise. The hub itself plays on.

#include "dslib/core/GameState.h"

namespace game {

class GlyphmillState : public dslib::GameState {
public:
    GlyphmillState();
    ~GlyphmillState() override;

    // Derived states that have their own update call this one first.
    void update() override;

    // The camera the title's screens are drawn through ("camera3dtop").
    static constexpr int TITLE_CAMERA = 1;

protected:
    // Leaves this screen once a menu could not be built since it started
    // (see above); update calls it, and states with their own update that do
    // not call the base's call it themselves.
    void leaveIfALayoutFailed();

private:
    unsigned m_failedLayoutsAtStart;
    bool m_leaving = false;
};

// Sets the screens up as one full screen whose main root draws through the
// given camera in both screen arrangements.
void setUpTitleScreens(int camera);

} // namespace game
