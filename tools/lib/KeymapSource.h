#pragma once

// The readable source of a soft-keyboard keymap, one key a line:
//
//   # x y w h art code [shifted]
//   key 0 2 16 18 q q Q
//   key 198 2 24 18 bksp backspace
//
// x and y (0-255) place the key (the keyboard adds 16 to x); w and h (1-255)
// are only the size its art is drawn at. art (1-7 lower-case letters, digits or
// '_'; resource names ignore case) names the key's art below "Keyboard/Keys/". A code is one character (code point
// 1-255; quote or escape '#' and '"'), one of the names space, shift, caps,
// enter, backspace, page, or code:N (0-255). A key with a shifted code has a
// shifted face. At most 255 keys.
//
// The file: the key count, three zero bytes, then 20 bytes a key (see
// dslib/ui/AsciiMap.h).
//
// The faces of a set of keymaps are SVG pictures, one per art name and face
// ("<art>_up", and "<art>_shift_up" for shifted keys), showing the character
// on a key cap, with an mkrdt source naming the sprites.

#include "lib/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace writer {

struct KeymapKey {
    int line = 0; // source line, for messages
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::string art;
    std::uint8_t code = 0;
    bool shiftable = false;
    std::uint8_t shiftCode = 0;
};

struct KeymapSource {
    std::string file;
    std::vector<KeymapKey> keys;
};

// Throws SourceError naming the file and line.
KeymapSource parseKeymapSource(const std::string& text, const std::string& file);

Bytes buildKeymap(const KeymapSource& source);

struct KeyFace {
    std::string sprite; // below "Keyboard/Keys/", with its suffix
    std::string svg;
};

// Every face of the keys of the sources, each art name once. Throws
// SourceError when one art name is given two looks (size or codes).
std::vector<KeyFace> keyFaces(const std::vector<KeymapSource>& sources);

} // namespace writer
