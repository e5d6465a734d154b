#pragma once
// Keymaps for the soft-keyboard tests, written from readable sources with the
// data tool's own code, and a recorder of keyboard events.

#include "UiTestBase.h"

#include "dslib/ui/SoftKey.h"
#include "dslib/ui/SoftKeyboard.h"
#include "lib/KeymapSource.h"

#include <string>
#include <utility>
#include <vector>

namespace uitest {

// One key of every character class and every special key.
inline const char* const kLettersSource = R"(
key  0  0 16 18 a      a A
key 18  0 16 18 b      b B
key 36  0 16 18 5      5 %
key 54  0 34 18 space  space
key 90  0 16 18 bang   ! ?
key 108 0 16 18 eacute é É
key  0 20 25 18 shift  shift
key 27 20 25 18 caps   caps
key 54 20 16 18 enter  enter
key 72 20 16 18 bksp   backspace
key 90 20 16 18 page   page
)";

inline const char* const kAccentSource = R"(
key  0 0 16 18 agrave à À
key 18 0 16 18 page   page
key 36 0 16 18 enter  enter
)";

inline std::vector<std::uint8_t> keymap(const std::string& source)
{
    return writer::buildKeymap(writer::parseKeymapSource(source, "test.txt"));
}

using KeyPair = std::pair<std::uint32_t, std::uint32_t>; // (type, character)

class KeyLog : public dslib::Listener<dslib::KeyboardEvent> {
public:
    void receive(const dslib::Event<dslib::KeyboardEvent>& e) override
    {
        events.emplace_back(e.getData().type, e.getData().character);
    }
    std::vector<KeyPair> take() { return std::exchange(events, {}); }
    std::vector<KeyPair> events;
};

// The key that types this code now; null when no key does.
inline dslib::SoftKey* keyFor(const dslib::SoftKeyboard& keyboard, unsigned code)
{
    for (dslib::SoftKey* k : keyboard.getKeys())
        if (k->getCode() == code) return k;
    return nullptr;
}

class KeyboardTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        library.addFile(dslib::SoftKeyboard::ms_lettersKeymap, keymap(kLettersSource));
        library.addFile(dslib::SoftKeyboard::ms_accentKeymap, keymap(kAccentSource));
    }
    // A press and release of the key typing this code.
    static void tap(dslib::SoftKeyboard& keyboard, unsigned code)
    {
        dslib::SoftKey* k = keyFor(keyboard, code);
        ASSERT_NE(k, nullptr) << "no key types " << code;
        penDown(*k);
        penUp(*k);
    }
    static void updates(dslib::SoftKeyboard& keyboard, int n)
    {
        for (int i = 0; i < n; ++i)
            keyboard.update();
    }
};

} // namespace uitest
