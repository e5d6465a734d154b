/*
 * Walks a string one sequence at a time: the lead byte fixes the length and the range of the
 * second byte.
 */
#pragma once

// A strict UTF-8 check (RFC 3629): no overlong forms, no surrogates, nothing
// above U+10FFFF.

#include <string>

namespace fuzz {

inline bool isValidUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
        if (c < 0x80)
            len = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            // The narrowed ranges do the strict part: E0 80 is overlong, and ED A0 would start a
            // surrogate.
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            lo = c == 0xF0 ? 0x90 : 0x80;
            // F4 8F BF BF is U+10FFFF, so a second byte from 0x90 up is too high.
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else
            return false;
        // A sequence cut off by the end fails here, before the loop indexes its bytes.
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return false;
        }
        i += len;
    }
    return true;
}

} // namespace fuzz
