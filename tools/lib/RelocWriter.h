#pragma once

// Builds a relocatable binary data file: magic 0x0001B10B, the payload offset,
// one u32 relocation entry per pointer word, then the payload. Each entry names
// a payload word that holds a payload offset; the loader resolves it.

#include "lib/Bytes.h"

#include <vector>

namespace writer {

// Throws std::runtime_error when an entry does not name a whole word inside the
// payload or the word it names holds an offset outside the payload.
Bytes buildRelocatable(const Bytes& payload, const std::vector<std::uint32_t>& relocations);

} // namespace writer
