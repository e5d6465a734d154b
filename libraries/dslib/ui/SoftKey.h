#pragma once
// One key of the soft keyboard: a sprite button whose place, art and
// character come from a keymap record. The key's id is always the character
// it types now: the shifted code while its shifted face shows, else the plain
// one. A pressed key is tinted green, a released one white.
//
// The record belongs to the keymap file, which must outlive the key.

#include "dslib/ui/NewButton.h"

namespace dslib {

struct AsciiMap;

class SoftKey : public NewButton {
public:
    static constexpr unsigned short PRESSED_COLOUR = 0x43E8; // red 8, green 31, blue 16
    static constexpr unsigned short RELEASED_COLOUR = 0x7FFF;

    explicit SoftKey(const AsciiMap* record);
    ~SoftKey() override;

    void setState(ButtonState::Type state, bool send) override;

    // Takes the record's place ((x + 16, y)), art ("Keyboard/Keys/" + name)
    // and code, showing the plain face.
    void setKeyData(const AsciiMap* record);
    // Swaps plain and shifted face when the key has a shifted one.
    void toggleShift();

    const AsciiMap* getKeyData() const { return m_record; }
    bool isShifted() const { return m_shifted; }
    // The character the key types now.
    unsigned getCode() const;

private:
    const AsciiMap* m_record = nullptr;
    bool m_shifted = false;
};

} // namespace dslib
