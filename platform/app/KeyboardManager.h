#pragma once
// The host's record of which buttons were pressed since it was last cleared.

#include "app/PlatformTypes.h"

class KeyboardManager {
public:
    // The one manager; null until a host creates it.
    static KeyboardManager* keyManager;

    // Forgets the presses of the buttons in mask.
    void clearButtonPressedMask(U32 mask) { m_pressed &= ~mask; }
    // Host side: marks buttons pressed.
    void notePressed(U32 mask) { m_pressed |= mask; }
    U32 getButtonPressedMask() const { return m_pressed; }

private:
    U32 m_pressed = 0;
};

// Every button bit of the button-state word.
const U32 kButtonsAll = 0x7FF;
