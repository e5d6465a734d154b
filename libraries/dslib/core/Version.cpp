/*
 * Parses the bar-separated version block into a record: after the fixed prefix, each field is a
 * key letter and a value running to the next '|'. ReadBytes() and ReadU32() return that bar, from
 * which the loop steps to the next key, so fields may come in any order and unknown keys are
 * skipped. Instance() parses the built-in block once, on its first call.
 */
#include "dslib/core/Version.h"

#include <cstring>
#include <sstream>

namespace dslib {

// Kept in the image as one text, so that a stamping tool can find and fill it.
extern const char sVersionBlock[] = "[VERSIONBLOCK|V               |T          |M               |B       |]";

const Version& Version::Instance()
{
    static const Version theVersionInstance(sVersionBlock);
    return theVersionInstance;
}

Version::Version(const char* block) : m_timestampText(), m_version(), m_buildMachine(), m_timestamp(0), m_buildNumber(0)
{
    if (!block) return;
    const size_t length = std::strlen(block);
    // A block that fails these checks leaves the texts empty and the numbers 0.
    if (length < 16 || length > 127 || std::strncmp(block, "[VERSIONBLOCK|", 14) != 0) return;
    const char* end = block + length;
    const char* p = block + 14;
    while (p < end && *p != 0 && *p != ']') {
        const char key = *p;
        const char* value = p + 1;
        const char* bar = nullptr;
        switch (key) {
        case 'V':
            bar = ReadBytes(m_version, value, 16);
            // ReadBytes() adds no terminator when the value fills all 16 bytes.
            m_version[15] = 0;
            break;
        case 'M':
            bar = ReadBytes(m_buildMachine, value, 16);
            m_buildMachine[15] = 0;
            break;
        case 'T': bar = ReadU32(m_timestamp, value); break;
        case 'B': bar = ReadU32(m_buildNumber, value); break;
        default: bar = std::strchr(value, '|'); break;
        }
        if (!bar) break;
        p = bar + 1;
    }
}

const char* Version::ReadBytes(char* dst, const char* src, uint32_t n)
{
    const char* bar = std::strchr(src, '|');
    if (!bar) {
        if (n > 0) dst[0] = 0;
        return nullptr;
    }
    const char* first = src;
    const char* last = bar;
    while (first < last && *first == ' ')
        ++first;
    while (last > first && last[-1] == ' ')
        --last;
    const size_t trimmed = static_cast<size_t>(last - first);
    const size_t copy = trimmed < n ? trimmed : n;
    std::memcpy(dst, first, copy);
    std::memset(dst + copy, 0, n - copy);
    return bar;
}

const char* Version::ReadU32(uint32_t& out, const char* src)
{
    out = 0;
    char buffer[12];
    const char* bar = ReadBytes(buffer, src, 11);
    buffer[11] = 0;
    if (!bar) return nullptr;
    std::istringstream in(buffer);
    uint32_t value = 0;
    // The digit check keeps out "-1", which the stream would accept and wrap to 4294967295; a
    // number too big for 32 bits fails to read and leaves 0.
    if (buffer[0] >= '0' && buffer[0] <= '9' && (in >> value)) out = value;
    return bar;
}

} // namespace dslib
