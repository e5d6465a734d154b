// The soft keyboard: keymap files, key placement, the valid-character flags,
// shift and caps lock, the accent page and the special keys.

#include "KeyboardFixture.h"

#include "dslib/ui/AsciiMap.h"
#include "dslib/ui/Lock.h"

#include <cstring>
#include <memory>

namespace soft_keyboard_test {

using namespace dslib;
using namespace uitest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Two complete records, used as the sound file that the damage cases start from. The columns are
// x, y, width, height, art name, code and shifted code.
Bytes twoKeys()
{
    return keymap("key 0 0 16 18 a a A\nkey 18 0 16 18 b b B\n");
}

} // namespace

TEST(KeymapFileTest, DamagedFilesAreRefusedBeforeUse)
{
    const Bytes good = twoKeys();
    struct Case {
        const char* name;
        Bytes bytes;
        bool opens;
        std::size_t count;
    };
    // Works on a copy, so the damage done for one case does not leak into the next.
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    // The file is a 4-byte count, low byte first, followed by 20-byte records with an 8-byte art
    // name at offset 5. Two keys take 4 + 2 * 20 = 44 bytes, so a count of 3 would need 64 and is
    // refused. b[4 + 5] starts the first name and b[4 + 20 + 5] the second. Eight letters leave no
    // room for the terminator, while seven keep the zero in the last byte. The copied names
    // include their own terminator, so they are refused for their characters and not for their
    // length.
    const Case cases[] = {
        {"sound", good, true, 2},
        {"no keys", Bytes{0, 0, 0, 0}, true, 0},
        {"trailing bytes are ignored", with([](Bytes& b) { b.push_back(7); }), true, 2},
        {"empty", Bytes{}, false, 0},
        {"header cut short", Bytes{2, 0, 0}, false, 0},
        {"last record cut short", with([](Bytes& b) { b.pop_back(); }), false, 0},
        {"count beyond the records", with([](Bytes& b) { b[0] = 3; }), false, 0},
        {"count far beyond", with([](Bytes& b) { b[0] = 255; }), false, 0},
        {"art name without terminator", with([](Bytes& b) { std::memset(&b[4 + 20 + 5], 'x', 8); }), false, 0},
        {"eight-byte name, seven letters", with([](Bytes& b) { std::memset(&b[4 + 5], 'x', 7); }), true, 2},
        {"art name in a folder", with([](Bytes& b) { std::memcpy(&b[4 + 20 + 5], "up/b", 5); }), false, 0},
        {"art name of the parent folder", with([](Bytes& b) { std::memcpy(&b[4 + 5], "..", 3); }), false, 0},
        {"art name with a drive", with([](Bytes& b) { std::memcpy(&b[4 + 5], "c:a", 4); }), false, 0},
        {"art name with a backslash", with([](Bytes& b) { std::memcpy(&b[4 + 5], "a\\b", 4); }), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeymapFile file;
        EXPECT_EQ(file.open(c.bytes.data(), c.bytes.size()), c.opens);
        // A refused file must report no records at all, even when its first record is intact, so
        // that a caller looping over the count reads nothing.
        EXPECT_EQ(file.count(), c.count);
    }
    KeymapFile file;
    ASSERT_TRUE(file.open(good.data(), good.size()));
    EXPECT_EQ(file.record(1).x, 18);
    EXPECT_STREQ(file.record(1).name, "b");
    EXPECT_EQ(file.record(1).code, 'b');
    EXPECT_EQ(file.record(1).shiftCode, 'B');
    EXPECT_TRUE(file.record(1).shiftable);
}

TEST_F(KeyboardTest, AMissingOrDamagedKeymapGivesAPageWithoutKeys)
{
    // Claims three records but carries two bytes after the header.
    library.addFile("csv/broken.dat", Bytes{3, 0, 0, 0, 1, 2});
    for (const char* name : {"/csv/none.dat", "/csv/broken.dat"}) {
        SCOPED_TRACE(name);
        SoftKeyboard keyboard(SoftKeyboard::LETTERS_PAGE, false, false, name);
        EXPECT_TRUE(keyboard.getKeys().empty());
        EXPECT_EQ(keyboard.getKeyCount(), 0);
        // The accent keymap is read independently of the letters, so its three keys remain
        // available when the first page has none.
        EXPECT_EQ(keyboard.getAccentKeyCount(), 3);
        keyboard.changePage(SoftKeyboard::ACCENT_PAGE);
        EXPECT_EQ(keyboard.getKeys().size(), 3u);
    }
    library.manager().remove("/csv/accentkeymap.dat", -1);
    // Confirms that the removal took effect; otherwise the empty page below would not be testing a
    // missing file.
    ASSERT_FALSE(library.manager().getNonSafe(SoftKeyboard::ms_accentKeymap));
    SoftKeyboard keyboard(SoftKeyboard::ACCENT_PAGE, false, false, SoftKeyboard::ms_lettersKeymap);
    EXPECT_TRUE(keyboard.isAccentPage());
    EXPECT_TRUE(keyboard.getKeys().empty()) << "a missing accent keymap gives an empty accent page";
}

TEST_F(KeyboardTest, AKeyStandsWhereItsRecordSaysWithItsArtAndCode)
{
    // Two faces in different colours under the key's art name: the plain one and the shifted one.
    art("Keyboard/Keys/k", {{"_up", 0x4060E0FF}, {"_shift_up", 0xE06040FF}});
    const Bytes bytes = keymap("key 10 20 16 18 k k K\n");
    KeymapFile file;
    ASSERT_TRUE(file.open(bytes.data(), bytes.size()));
    SoftKey key(&file.record(0));
    EXPECT_EQ(key.getPosition(), px(26, 20));
    // The id carries the current character code, so it changes with the face and a listener can
    // tell 'k' from 'K'.
    EXPECT_EQ(key.getId(), unsigned('k'));
    // Equal loaders mean that the key shows the very art registered under that name, which is a
    // stricter check than comparing looks.
    EXPECT_EQ(key.getStateArt(State::UP).getLoader(), library.manager().getNonSafe("Keyboard/Keys/k_up").getLoader());
    key.toggleShift();
    EXPECT_EQ(key.getId(), unsigned('K'));
    EXPECT_EQ(key.getStateArt(State::UP).getLoader(),
              library.manager().getNonSafe("Keyboard/Keys/k_shift_up").getLoader());
    key.setState(State::DOWN, false);
    EXPECT_EQ(key.getColor(), SoftKey::PRESSED_COLOUR);
    key.setState(State::UP, false);
    EXPECT_EQ(key.getColor(), SoftKey::RELEASED_COLOUR);
    key.toggleShift();
    EXPECT_EQ(key.getId(), unsigned('k'));

    const Bytes plain = keymap("key 0 0 16 18 sp space\n");
    ASSERT_TRUE(file.open(plain.data(), plain.size()));
    SoftKey space(&file.record(0));
    // This record has no shifted code, so the toggle must do nothing; otherwise the space bar
    // would stop producing 32 under shift.
    space.toggleShift();
    EXPECT_FALSE(space.isShifted()) << "a key without a shifted face keeps its code";
    EXPECT_EQ(space.getId(), 32u);
}

TEST_F(KeyboardTest, ValidCharacterFlagsEnableAndShowKeys)
{
    SoftKeyboard keyboard(SoftKeyboard::LETTERS_PAGE, false, false, SoftKeyboard::ms_lettersKeymap);
    ASSERT_EQ(keyboard.getKeys().size(), 11u);
    // Besides the characters, 14 is shift, 0 caps lock, 15 enter, 127 backspace and 129 the page
    // key. The positions in this list are the columns of the strings in the cases below.
    const unsigned codes[] = {'a', '5', ' ', '!', 0xE9, 14, 0, 15, 127, 129};
    struct Case {
        const char* name;
        unsigned flags;
        bool keepVisible;
        const char* enabled; // per code above: '1' enabled
        const char* visible;
    };
    // Bit 1 admits letters, 0x10 accented characters, and 0x20 takes away shift and caps lock.
    // Enter and backspace stay on throughout. The page key follows 0x10, and without it the key is
    // hidden even when disabled keys are kept visible: the fourth case ends in 0 in both strings.
    const Case cases[] = {
        {"default", 31, false, "1111111111", "1111111111"},
        {"no shift or caps", 31 | 0x20, false, "1111100111", "1111100111"},
        {"letters only", 1, false, "1000011110", "1000011110"},
        {"letters only, disabled keys stay", 1, true, "1000011110", "1111111110"},
        {"accented only", 0x10, true, "0000111111", "1111111111"},
        {"nothing but the always-keys", 0x20, false, "0000000110", "0000000110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same keyboard is used for the whole table, so a call must also undo the previous
        // one. Shift and caps lock, taken away in the second case, have to return in the third.
        keyboard.setValidCharacters(c.flags, c.keepVisible);
        for (std::size_t i = 0; i < std::size(codes); ++i) {
            SCOPED_TRACE(codes[i]);
            SoftKey* key = keyFor(keyboard, codes[i]);
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(key->isEnabled(), c.enabled[i] == '1');
            EXPECT_EQ(key->isVisible(), c.visible[i] == '1');
        }
    }
    // '~' counts as a special character, but the space and 127 do not, although neither is a
    // letter or digit. Accented codes start at 128.
    EXPECT_TRUE(SoftKeyboard::isSpecial('~'));
    EXPECT_FALSE(SoftKeyboard::isSpecial(' '));
    EXPECT_FALSE(SoftKeyboard::isSpecial('z'));
    EXPECT_FALSE(SoftKeyboard::isSpecial(127));
    EXPECT_TRUE(SoftKeyboard::isAccented(128));
    EXPECT_FALSE(SoftKeyboard::isAccented(127));
}

TEST_F(KeyboardTest, ShiftActsForOneCharacterAndCapsLockUntilPressedAgain)
{
    SoftKeyboard keyboard(SoftKeyboard::LETTERS_PAGE, false, false, SoftKeyboard::ms_lettersKeymap);
    KeyLog log;
    keyboard.Sender<KeyboardEvent>::subscribe(&log);

    // The event goes out at once, while the faces wait for the third update. Until then the key is
    // still found under 'a', and afterwards under 'A'.
    tap(keyboard, 14);
    EXPECT_EQ(log.take(), (std::vector<KeyPair>{{KeyboardEvent::SHIFT, 14}}));
    updates(keyboard, 2);
    EXPECT_NE(keyFor(keyboard, 'a'), nullptr) << "the faces turn on the third update";
    updates(keyboard, 1);
    EXPECT_EQ(keyFor(keyboard, 'a'), nullptr);
    EXPECT_EQ(keyboard.getShiftKey()->getColor(), SoftKeyboard::LIT_COLOUR);
    // A character uses up the shift. The flag drops immediately, and the faces turn back three
    // updates later, so both states are checked separately.
    tap(keyboard, 'A');
    EXPECT_EQ(log.take(), (std::vector<KeyPair>{{KeyboardEvent::CHARACTER, 'A'}}));
    EXPECT_FALSE(keyboard.isShiftOn());
    updates(keyboard, 2);
    EXPECT_NE(keyFor(keyboard, 'B'), nullptr);
    updates(keyboard, 1);
    EXPECT_NE(keyFor(keyboard, 'b'), nullptr) << "the faces turned back";
    EXPECT_EQ(keyboard.getShiftKey()->getColor(), SoftKeyboard::UNLIT_COLOUR);

    tap(keyboard, 0);
    updates(keyboard, 3);
    tap(keyboard, 'A');
    tap(keyboard, '%');
    // More updates than a face change needs: if the two characters had ended caps lock, the faces
    // would be plain by now and 'B' could not be found.
    updates(keyboard, 5);
    tap(keyboard, 'B');
    EXPECT_EQ(log.take(), (std::vector<KeyPair>{{KeyboardEvent::CAPS_LOCK, 0},
                                                {KeyboardEvent::CHARACTER, 'A'},
                                                {KeyboardEvent::CHARACTER, '%'},
                                                {KeyboardEvent::CHARACTER, 'B'}}))
        << "caps lock stays";
    EXPECT_EQ(keyboard.getCapsKey()->getColor(), SoftKeyboard::LIT_COLOUR);

    // Shift under caps lock turns the faces back for one character.
    tap(keyboard, 14);
    // Shift and caps lock together cancel each other, so the faces are plain. The character then
    // ends the shift but not the caps lock, and capitals return.
    updates(keyboard, 3);
    tap(keyboard, 'a');
    updates(keyboard, 3);
    EXPECT_NE(keyFor(keyboard, 'A'), nullptr);
    EXPECT_EQ(log.take(), (std::vector<KeyPair>{{KeyboardEvent::SHIFT, 14}, {KeyboardEvent::CHARACTER, 'a'}}));
}

TEST_F(KeyboardTest, FaceChangesAskedForWhileOneWaitsMergeIntoOne)
{
    SoftKeyboard keyboard(SoftKeyboard::LETTERS_PAGE, false, false, SoftKeyboard::ms_lettersKeymap);
    keyboard.shiftKeyboard();
    updates(keyboard, 1);
    // The second request restarts the wait. Two more updates make three since the first request,
    // yet the faces are still plain; they turn on the next one.
    keyboard.shiftKeyboard(); // waits again from the start
    updates(keyboard, 2);
    EXPECT_NE(keyFor(keyboard, 'a'), nullptr);
    updates(keyboard, 1);
    EXPECT_NE(keyFor(keyboard, 'A'), nullptr);
    // Long enough for a second change to show if one had been queued. Two separate changes would
    // end on 'a' again.
    updates(keyboard, 10);
    EXPECT_NE(keyFor(keyboard, 'A'), nullptr) << "one change only";
}

TEST_F(KeyboardTest, SpecialKeysSendTheirEvents)
{
    SoftKeyboard keyboard(SoftKeyboard::LETTERS_PAGE, false, false, SoftKeyboard::ms_lettersKeymap);
    KeyLog log;
    keyboard.Sender<KeyboardEvent>::subscribe(&log);
    tap(keyboard, 15);
    tap(keyboard, 127);
    tap(keyboard, ' ');
    penDown(keyboard.getCancelButton());
    penUp(keyboard.getCancelButton());
    // The events do not carry the key's own code: key 15 is reported as ENTER with 10, and key 127
    // as BACKSPACE with 8. A character such as the space passes its code through.
    EXPECT_EQ(log.take(), (std::vector<KeyPair>{{KeyboardEvent::ENTER, 10},
                                                {KeyboardEvent::BACKSPACE, 8},
                                                {KeyboardEvent::CHARACTER, ' '},
                                                {KeyboardEvent::CANCEL, 27}}));
    // An ordinary character is declined here, which leaves it to be sent as a CHARACTER event.
    EXPECT_FALSE(keyboard.checkForSpecialAction('a'));
    EXPECT_EQ(keyboard.getCancelButton().getPosition(), px(3, 11));
    ASSERT_NE(keyboard.getLock(), nullptr);
    EXPECT_EQ(keyboard.getLock()->getParent(), &keyboard);
    // The keyboard starts with a lock as its child; switching it off must also clear the pointer
    // that getLock returns.
    keyboard.setLock(false);
    EXPECT_EQ(keyboard.getLock(), nullptr);
}

TEST_F(KeyboardTest, ThePageKeySwitchesToTheAccentPageAndBack)
{
    SoftKeyboard keyboard(SoftKeyboard::LETTERS_PAGE, false, false, SoftKeyboard::ms_lettersKeymap);
    KeyLog log;
    keyboard.Sender<KeyboardEvent>::subscribe(&log);
    // Shift is turned on and its faces are settled before the page changes, so the test can follow
    // the shift state across both switches.
    tap(keyboard, 14);
    updates(keyboard, 3);
    tap(keyboard, 129);
    EXPECT_TRUE(keyboard.isAccentPage());
    ASSERT_EQ(keyboard.getKeys().size(), 3u);
    // The key getters describe the current page. The accent page has no shift key, so callers must
    // expect null here, while its page key leads back.
    EXPECT_EQ(keyboard.getShiftKey(), nullptr);
    EXPECT_NE(keyboard.getPageKey(), nullptr);
    EXPECT_NE(keyFor(keyboard, 0xE0), nullptr) << "accent keys keep their plain faces";
    tap(keyboard, 0xE0);
    EXPECT_TRUE(keyboard.isShiftOn()) << "a character on the accent page does not end shift";
    // A single update is enough to light the page key, unlike the faces, which wait for three.
    keyboard.update();
    EXPECT_EQ(keyboard.getPageKey()->getColor(), SoftKeyboard::LIT_COLOUR);
    tap(keyboard, 129);
    EXPECT_FALSE(keyboard.isAccentPage());
    EXPECT_EQ(keyboard.getKeys().size(), 11u);
    // The letters are shifted as soon as the page is rebuilt, without the three updates that a
    // shift press needs.
    EXPECT_NE(keyFor(keyboard, 'A'), nullptr) << "shift still on: the rebuilt letters show shifted faces";
    EXPECT_EQ(log.take(), (std::vector<KeyPair>{{KeyboardEvent::SHIFT, 14},
                                                {KeyboardEvent::PAGE_SWITCH, 27},
                                                {KeyboardEvent::CHARACTER, 0xE0},
                                                {KeyboardEvent::PAGE_SWITCH, 27}}));
    // A page number that matches no page leaves an empty keyboard instead of keeping the old keys.
    keyboard.changePage(7);
    EXPECT_TRUE(keyboard.getKeys().empty());
}

TEST_F(KeyboardTest, MakeKeyboardSetsTheStartingFaces)
{
    // The German page needs the German language, which this device's
    // localisation never selects: every case here gets the letters page.
    struct Case {
        const char* name;
        unsigned flags;
        unsigned firstCode;
    };
    // Bit 1 switches shift on, bit 2 caps lock and bit 4 asks for the German page. The faces are
    // shifted when exactly one of shift and caps lock is on, so flags 3 give 'a' although both
    // report being on.
    const Case cases[] = {
        {"plain", 0, 'a'},
        {"no German page", 4, 'a'},
        {"shift on", 1, 'A'},
        {"caps on", 2, 'A'},
        {"shift and caps cancel out", 3, 'a'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SoftKeyboard> keyboard(SoftKeyboard::makeKeyboard(c.flags));
        ASSERT_FALSE(keyboard->getKeys().empty());
        // Read without a single update, so the starting faces must be in place when makeKeyboard
        // returns. The last key in the list is the one whose plain code is 'a'.
        EXPECT_EQ(keyboard->getKeys().back()->getCode(), c.firstCode);
        EXPECT_EQ(keyboard->isShiftOn(), (c.flags & 1) != 0);
        EXPECT_EQ(keyboard->isCapsOn(), (c.flags & 2) != 0);
    }
}

} // namespace soft_keyboard_test
