#pragma once
// The base of the title's states that show its own menus and levels. It sets
// up one full screen drawn through camera 1, steps the in-game cutscene queue
// once a frame, and when it goes it stops every sound effect and the
// voice-over and drops the queued cutscene steps, so no sound and no cutscene
// step outlives the state that started it.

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
};

// Sets the screens up as one full screen whose main root draws through the
// given camera in both screen arrangements.
void setUpTitleScreens(int camera);

} // namespace game
