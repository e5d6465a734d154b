#pragma once
// The title's first state, created at once when the base game starts: it
// loads the player's save data, shows the title's start picture and brings
// the screen in from white.

#include "dslib/core/GameState.h"

namespace game {

class StartupState : public dslib::GameState {
public:
    StartupState();
    dslib::GameStateID getId() const override { return ID; }
    void update() override;

    // Frames the screen stays white before it fades in, one level a frame.
    static const int kWhiteFrames = 90;
    // The update on which the save record follows the player's grade.
    static const int kGradeCheckFrame = 10;

    static const dslib::GameStateID ID;

private:
    void draw() const;

    int m_frames = 0;
};

} // namespace game
