/*
 * Checks the relocation entries against the payload before any output is built, then writes the
 * head, the entries in the order given and the payload.
 */
#include "lib/RelocWriter.h"

#include <stdexcept>

namespace writer {

Bytes buildRelocatable(const Bytes& payload, const std::vector<std::uint32_t>& relocations)
{
    for (std::uint32_t r : relocations) {
        // Widening to 64 bits keeps an entry near the u32 limit from wrapping past the size check.
        if ((r & 3u) != 0 || std::uint64_t(r) + 4 > payload.size())
            throw std::runtime_error("relocation entry " + std::to_string(r) + " is not a word inside the payload");
        if (getU32(payload, r) >= payload.size())
            throw std::runtime_error("pointer word at " + std::to_string(r) + " points outside the payload");
    }
    Bytes out;
    putU32(out, 0x0001B10Bu);
    putU32(out, static_cast<std::uint32_t>(8 + 4 * relocations.size()));
    for (std::uint32_t r : relocations)
        putU32(out, r);
    putBytes(out, payload);
    return out;
}

} // namespace writer
