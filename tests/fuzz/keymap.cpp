// Keymap files of any bytes: the reader checks them, and a soft keyboard
// built on them (as letters page and accent page) lays its keys out, switches
// pages, turns its faces and handles every key's code.

#include "dslib/ui/AsciiMap.h"
#include "dslib/ui/SoftKey.h"
#include "dslib/ui/SoftKeyboard.h"
#include "support/SceneFixtures.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz_keymap {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testsupport::SpriteLibrary* library = new testsupport::SpriteLibrary();
    dslib::KeymapFile file;
    volatile std::size_t sink = 0;
    if (file.open(data, size))
        for (std::size_t i = 0; i < file.count(); ++i)
            sink = sink + strnlen(file.record(i).name, dslib::AsciiMap::NAME_SIZE) + file.record(i).code;

    const std::vector<std::uint8_t> bytes(data, data + size);
    for (const char* name : {dslib::SoftKeyboard::ms_lettersKeymap, dslib::SoftKeyboard::ms_accentKeymap}) {
        library->manager().remove(name, -1);
        library->addFile(name, bytes);
    }
    dslib::SoftKeyboard keyboard(dslib::SoftKeyboard::LETTERS_PAGE, true, false, dslib::SoftKeyboard::ms_lettersKeymap);
    keyboard.setValidCharacters(0x09, true);
    for (int page : {1, 0}) {
        std::vector<unsigned> codes;
        for (const dslib::SoftKey* key : keyboard.getKeys())
            codes.push_back(key->getCode());
        for (unsigned code : codes)
            if (code != dslib::SoftKeyboard::PAGE_CODE) keyboard.checkForSpecialAction(code);
        for (int i = 0; i < 4; ++i)
            keyboard.update();
        keyboard.changePage(static_cast<std::uint32_t>(page));
    }
    return 0;
}

} // namespace fuzz_keymap
