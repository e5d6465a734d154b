/*
 * Collects helpers for text and colours that keep no state between calls. Strings are hashed,
 * widened, narrowed, decoded from UTF-8, padded or checked as file names, and palettes are turned
 * grey in place. The pointer overloads for text accept null.
 */
#include "dslib/core/StringUtils.h"

#include <cstring>
#include <cwchar>
#include <sstream>

namespace dslib {

int generateHash(const std::string& s)
{
    return keyHash(s);
}

int generateHash(std::string_view s)
{
    return keyHash(s);
}

int generateHash(const char* s)
{
    return s ? keyHash(std::string_view(s, std::strlen(s))) : 5381;
}

std::wstring stringToWstring(const std::string& s)
{
    std::wstring out;
    out.reserve(s.size());
    // Unsigned, so where char is signed a byte such as 0xE9 still widens to 0x00E9 and not to a
    // negative value.
    for (unsigned char c : s)
        out.push_back(static_cast<wchar_t>(c));
    return out;
}

std::wstring stringToWstring(const char* s)
{
    return s ? stringToWstring(std::string(s)) : std::wstring();
}

std::string wstringToString(const std::wstring& s)
{
    std::string out;
    out.reserve(s.size());
    for (wchar_t c : s)
        out.push_back(static_cast<char>(static_cast<uint32_t>(c) & 0xFF));
    return out;
}

std::string wstringToString(const wchar_t* s)
{
    return s ? wstringToString(std::wstring(s)) : std::string();
}

std::wstring utf8ToWstring(const std::string& s)
{
    const size_t n = s.size();
    std::wstring out;
    out.reserve(n);
    size_t pos = 0;
    while (pos < n) {
        const unsigned b = static_cast<unsigned char>(s[pos]);
        size_t L = 0;
        // The count of leading one bits gives the sequence length; 0 means a plain ASCII byte.
        while (L < 8 && (b & (0x80u >> L)))
            ++L;
        // A lead byte of 0xFF or a sequence cut off by the end stops decoding, and the text
        // gathered so far is returned.
        if (L == 8 || pos + L > n) break;
        uint64_t value = (L == 0) ? (b & 0x7Fu) : (b & ((1u << (7 - L)) - 1));
        if (L >= 2) value <<= 6 * (L - 1);
        value &= 0xFFFF;
        bool bad = false;
        for (size_t i = 1; i < L; ++i) {
            const unsigned c = static_cast<unsigned char>(s[pos + i]);
            if ((c & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            // For E2 80 99 the lead gives 0x2000, 80 adds nothing and 99 adds 0x19, making 0x2019,
            // which is then replaced by 0x27.
            value |= uint64_t(c & 0x3Fu) << (6 * (L - 1 - i));
            value &= 0xFFFF;
        }
        if (bad) break;
        if (value == 0x2018 || value == 0x2019)
            value = 0x27;
        else if (value == 0x201C)
            value = 0x22;
        out.push_back(static_cast<wchar_t>(value));
        pos += (L >= 2) ? L : 1;
    }
    return out;
}

std::string num2string(int value, int width)
{
    std::ostringstream digits;
    digits << value;
    std::string text = digits.str();
    // The sign counts towards the width: 7 at width 3 gives 007 and -5 at width 4 gives -005.
    // Longer text is not cut.
    if (value >= 0 && static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    else if (value < 0 && static_cast<int>(text.size()) < width)
        text.insert(1, static_cast<size_t>(width) - text.size(), '0'); // zeros after the sign
    return text;
}

void convertPaletteToGrayscale(uint16_t* colours, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        const unsigned c = colours[i];
        // Averages three 5-bit channels: 0x001F gives 31 / 3 = 10 and becomes 0x294A. Bit 15 comes
        // out clear.
        const unsigned grey = ((c & 0x1F) + ((c >> 5) & 0x1F) + ((c >> 10) & 0x1F)) / 3;
        colours[i] = static_cast<uint16_t>(grey | grey << 5 | grey << 10);
    }
}

void* calculatePaletteDest(BillboardSprite*)
{
    return nullptr;
}

bool isPlainFileName(std::string_view name)
{
    // The explicit length 4 keeps the NUL in the refused set; without it the literal would end
    // there. Two dots in a row are refused anywhere, so a..b fails too.
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

} // namespace dslib
