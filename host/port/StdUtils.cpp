/*
 * Bounded string copying and number-to-text conversion, both writing into buffers the caller owns.
 * The number routines take no size, so the buffer must fit the longest result: 66 bytes for base 2
 * with a 64-bit long (sign, 64 digits, zero).
 */
#include "port/StdUtils.h"

#include <cstring>

namespace {
char* writeMagnitude(unsigned long magnitude, char* text, unsigned base)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const unsigned long quotient = magnitude / base;
    // The higher digits are written first by recursion: 255 in base 16 writes f for the quotient
    // 15, then f for the remainder 15.
    if (quotient > 0) text = writeMagnitude(quotient, text, base);
    *text++ = digits[magnitude % base];
    *text = 0;
    return text;
}
} // namespace

extern "C" {
size_t STD_StrLCpy(char* destination, const char* source, size_t size)
{
    if (!source) {
        if (size > 0) destination[0] = 0;
        return 0;
    }
    const size_t length = std::strlen(source);
    if (size > 0) {
        // With size 4, "abcdef" is stored as "abc" and 6 is returned, so a result of size or more
        // tells the caller the text was cut.
        const size_t n = length < size - 1 ? length : size - 1;
        std::memcpy(destination, source, n);
        destination[n] = 0;
    }
    return length;
}

char* cltoa(long value, char* text, int base)
{
    // Base 0 would divide by zero, base 1 would recurse without end, and a base above 36 would
    // index past the digit table.
    if (base < 2 || base > 36) {
        *text = 0;
        return text;
    }
    unsigned long magnitude = static_cast<unsigned long>(value);
    if (value < 0) {
        *text++ = '-';
        magnitude = 0ul - magnitude; // also right for the most negative value
    }
    return writeMagnitude(magnitude, text, static_cast<unsigned>(base));
}

char* ltoa(long value, char* text, int base)
{
    return cltoa(value, text, base);
}
}
