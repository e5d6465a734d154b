#pragma once
// The on-screen keyboard: a panel ("Keyboard/keyboard", 240 x 90 pixels) of
// keys laid out from a keymap file, with a cancel button, a screen lock under
// it and a grey veil over the screen behind it. Key presses become
// KeyboardEvents for its listeners (newest first).
//
// Two pages: the letters page from the keymap named at construction and the
// accent page from "/csv/accentkeymap.dat"; the page key (code 129) switches.
// Shift and caps lock turn the key faces (a key shows its shifted face when
// exactly one of them is on); shift lasts one character, caps lock until it is
// pressed again. A face change takes effect on the third update after it is
// asked for, and requests made while one waits merge into one.
//
// A missing or damaged keymap gives a page without keys; nothing else fails.

#include "dslib/core/Sender.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/ui/AsciiMap.h"
#include "dslib/ui/NewButton.h"
#include "dslib/ui/NewPanel.h"

#include <cstdint>
#include <list>
#include <string>

namespace dslib {

class Lock;
class SoftKey;

struct KeyboardEvent {
    enum Type : std::uint32_t {
        CHARACTER = 0,
        BACKSPACE = 1,
        ENTER = 2,
        CANCEL = 3,
        SHIFT = 4,
        CAPS_LOCK = 5,
        PAGE_SWITCH = 6,
    };
    std::uint32_t type;
    // The character for CHARACTER; 8, 10, 27 for backspace, enter, cancel and
    // page switch; the key's code for shift and caps lock.
    std::uint32_t character;
};

class SoftKeyboard : public NewPanel, public Listener<ButtonEvent>, public Sender<KeyboardEvent> {
public:
    // Which keys setValidCharacters lets through (flags; default all five).
    enum ValidCharacters : std::uint8_t {
        VALID_LETTERS = 0x01,
        VALID_DIGITS = 0x02,
        VALID_SPACE = 0x04,
        VALID_SYMBOLS = 0x08,
        VALID_ACCENTED = 0x10,
        VALID_ALL = VALID_LETTERS | VALID_DIGITS | VALID_SPACE | VALID_SYMBOLS | VALID_ACCENTED,
        // Not a character class: disables shift and caps lock.
        NO_SHIFT = 0x20,
    };
    // makeKeyboard flags.
    enum MakeFlags : std::uint32_t {
        MAKE_SHIFT_ON = 0x1,
        MAKE_CAPS_ON = 0x2,
        MAKE_NO_GERMAN_KEYMAP = 0x4,
    };
    enum Page : std::uint32_t {
        LETTERS_PAGE = 0,
        ACCENT_PAGE = 1,
    };

    static constexpr std::uint8_t SHIFT_CODE = 14;
    static constexpr std::uint8_t BACKSPACE_CODE = 127;
    static constexpr std::uint8_t CAPS_CODE = 0;
    static constexpr std::uint8_t ENTER_CODE = 15;
    static constexpr std::uint8_t PAGE_CODE = 129;
    static constexpr std::uint32_t CANCEL_ID = 255;
    static constexpr std::uint8_t SHIFT_IDLE = 127;
    static constexpr unsigned short LIT_COLOUR = 0x43E8;
    static constexpr unsigned short UNLIT_COLOUR = 0x7FFF;

    static const char* const ms_lettersKeymap;
    static const char* const ms_germanKeymap;
    static const char* const ms_accentKeymap;

    SoftKeyboard(std::uint32_t page, bool shiftOn, bool capsOn, const std::string& keymapFile);
    ~SoftKeyboard() override;

    // The German letters page when the language is German and flag 4 is clear.
    static SoftKeyboard* makeKeyboard(std::uint32_t flags);

    void update() override;
    void render() override;
    void receive(const Event<ButtonEvent>& event) override;

    // Rebuilds the keys for page 0 (letters) or 1 (accents); any other page has none.
    void changePage(std::uint32_t page);
    void setValidCharacters(std::uint32_t flags, bool keepDisabledVisible);
    // Asks for a face change (see the header comment).
    void shiftKeyboard();
    // Handles shift, caps, enter, backspace, cancel and page codes; false for others.
    bool checkForSpecialAction(std::uint32_t code);
    void setLock(bool on);

    static bool isSpecial(std::uint8_t c);
    static bool isAccented(std::uint8_t c);

    const std::list<SoftKey*>& getKeys() const { return m_keys; }
    NewButton& getCancelButton() { return m_cancel; }
    Lock* getLock() const { return m_lock; }
    bool isShiftOn() const { return m_shiftOn; }
    bool isCapsOn() const { return m_capsOn; }
    bool isAccentPage() const { return m_accentPage; }
    std::uint8_t getValidCharacters() const { return m_validCharacters; }
    std::uint8_t getKeyCount() const { return m_keyCount; }
    std::uint8_t getAccentKeyCount() const { return m_accentKeyCount; }
    SoftKey* getShiftKey() const { return m_shiftKey; }
    SoftKey* getCapsKey() const { return m_capsKey; }
    SoftKey* getPageKey() const { return m_pageKey; }

private:
    void send(KeyboardEvent::Type type, std::uint32_t character);
    void releaseKeys();
    void addKey(const AsciiMap& record, bool toggle);

    Lock* m_lock = nullptr;
    ResourceRef<BinaryResourceData, 1> m_keymap;
    KeymapFile m_keymapBytes;
    ResourceRef<BinaryResourceData, 1> m_accentKeymap;
    KeymapFile m_accentKeymapBytes;
    NewButton m_cancel;
    std::uint8_t m_validCharacters = VALID_ALL;
    std::uint8_t m_keyCount = 0;
    std::uint8_t m_accentKeyCount = 0;
    std::uint8_t m_shiftCode = SHIFT_CODE;
    std::uint8_t m_backspaceCode = BACKSPACE_CODE;
    std::uint8_t m_capsCode = CAPS_CODE;
    std::uint8_t m_enterCode = ENTER_CODE;
    std::uint8_t m_pageCode = PAGE_CODE;
    std::uint8_t m_shiftDelay = SHIFT_IDLE;
    SoftKey* m_capsKey = nullptr;
    SoftKey* m_shiftKey = nullptr;
    SoftKey* m_pageKey = nullptr;
    bool m_shiftOn;
    bool m_capsOn;
    bool m_accentPage = false;
    bool m_keepDisabledVisible = false;
    std::list<SoftKey*> m_keys; // newest first
};

} // namespace dslib
