#pragma once
// The layouts of the spawn records' parameter blocks in the level data file,
// by spawn type: one character per field, in file order.
//
//   'i'  4 bytes, a 32-bit integer            native: std::int32_t
//   's'  4 bytes, a pointer to a string       native: const char* (null allowed)
//   'x'  4 bytes the title never reads         native: std::int32_t
//   'h'  2 bytes, a 16-bit integer            native: std::int16_t
//   'b'  1 byte                               native: std::uint8_t
//
// The level reader turns a block into a native record: the fields in the same
// order, each at its natural alignment, so a C++ struct that declares them in
// order (see LevelParams.h) reads it. A type without a layout takes no
// parameters: the reader hands its records on with null parameters. The level
// maker writes blocks from the same table, so a source cannot disagree with it.
//
// Kept free of other headers: the level maker includes it too.

#include <cstddef>
#include <cstdint>

namespace game::levelschema {

// The parameter layout of a spawn type, or null when it takes none.
constexpr const char* paramLayout(std::uint32_t type)
{
    switch (type) {
    case 5: // camera trigger: height, unused, width, three bias flags, bias bits
    case 8: // checkpoint trigger
        return "ixibbbb";
    case 24: // interactive background item: resource folder
        return "s";
    case 27: // persistent background item: folder or base name, numbered pictures
        return "sb";
    case 50: // foreground object: unused, resource name
        return "xs";
    case 121: // mascots: instance name (or key), art folder
    case 122:
    case 123: return "ss";
    case 135: // switch: value
        return "i";
    case 136: // door: value, resource folder
        return "is";
    case 171: // marching letters
        return "iisiixxiiihb";
    case 173: // vowel drop: unused, landing y
        return "xi";
    case 174: // clean-up cart: cart sprite
        return "s";
    case 176: // eye
        return "sisiisiiiiiiii";
    case 242: // peekaboo letters: letter, sprite
    case 244:
    case 246: return "ss";
    default: break;
    }
    if (type >= 157 && type <= 168) return "si"; // toys: name, mode
    if (type >= 177 && type <= 181) return "is"; // entrances: button id, art base
    if (type >= 182 && type <= 240) return "s";  // scenery: sprite name
    return nullptr;
}

constexpr std::size_t fileSize(char field)
{
    return field == 'h' ? 2 : field == 'b' ? 1 : 4;
}

constexpr std::size_t nativeSize(char field)
{
    return field == 's' ? sizeof(const char*) : fileSize(field);
}

// Bytes the block takes in the file.
constexpr std::size_t fileBlockSize(const char* layout)
{
    std::size_t n = 0;
    for (const char* f = layout; f && *f; ++f)
        n += fileSize(*f);
    return n;
}

} // namespace game::levelschema
