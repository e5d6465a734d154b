/*
 * Builds a quoted JSON string in one pass over the bytes, escaping ASCII where JSON requires it
 * and checking longer sequences before copying them.
 */
#include "app/JsonText.h"

#include <cstdio>

namespace platform {

std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    std::size_t i = 0;
    while (i < s.size()) {
        // Unsigned, because where char is signed a byte from 0x80 up would be negative and pass
        // the ASCII test below.
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
            }
            ++i;
            continue;
        }
        // Copy a well-formed UTF-8 sequence (RFC 3629: no overlong forms, no
        // surrogates, nothing above U+10FFFF); replace anything else byte by byte.
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF; // the second byte's range
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        }
        // A length of 0 marks a byte that cannot start a sequence, and the size test keeps the
        // loop below inside the string.
        bool ok = len != 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const unsigned char b = static_cast<unsigned char>(s[i + k]);
            ok = k == 1 ? b >= lo && b <= hi : (b & 0xC0) == 0x80;
        }
        if (ok) {
            out.append(s, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is passed over, so a good character after a bad one survives: C3 41
            // gives U+FFFD and then "A". A sequence cut short at the end, E2 82, gives U+FFFD
            // twice.
            ++i;
        }
    }
    out += '"';
    return out;
}

} // namespace platform
