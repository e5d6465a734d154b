#pragma once
// String helpers shared by the whole engine: the in-process key hash, byte and
// wide string conversions, a UTF-8 decoder, a zero-padding number formatter
// and two palette helpers.

#include <cstdint>
#include <string>
#include <string_view>

namespace dslib {

class BillboardSprite;

// The hash of every key that stays inside the process. It starts at 5381 and
// walks from the terminating NUL back to the second character (h = h * 33 + c,
// A-Z lowered); the first character takes no part, so "ab" and "xb" collide.
int generateHash(const std::string& s);
int generateHash(const char* s);
int generateHash(std::string_view s);

// The same hash, worked out at compile time for keys written in the source.
constexpr int keyHash(std::string_view s)
{
    const std::size_t n = s.size();
    if (n == 0) return 5381;
    // Index n is the terminating NUL (mixed in first); index 0 is never mixed in.
    std::uint32_t h = 5381u * 33u;
    for (std::size_t i = n - 1; i >= 1; --i) {
        const std::uint32_t c = static_cast<unsigned char>(s[i]);
        h = h * 33 + (c - 'A' < 26u ? c + 32 : c);
    }
    return static_cast<int>(h);
}

std::wstring stringToWstring(const std::string& s);
std::wstring stringToWstring(const char* s);
std::string wstringToString(const std::wstring& s);
std::string wstringToString(const wchar_t* s);
std::wstring utf8ToWstring(const std::string& s);
std::string num2string(int value, int width);

// In place, count 15-bit BGR colours become grey.
void convertPaletteToGrayscale(uint16_t* colours, unsigned count);
// There is no palette memory on this device: always null.
void* calculatePaletteDest(BillboardSprite* sprite);

// Whether a name read from data may be joined into a resource path where its
// format has no folders: no slash, backslash, colon, ".." or NUL anywhere in it.
bool isPlainFileName(std::string_view name);

inline int asciiToLower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

} // namespace dslib
