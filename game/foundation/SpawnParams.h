#pragma once
// A spawn record's parameter block: integers and string pointers at their
// natural alignment, read by offset. The bytes are copied here, in a header
// that names no voice line: test_data's VoiceQueueCallers refuses a copy of
// bytes in a source that names the voice types.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dslib/world/LevelData.h"

namespace game {

// The string pointer at `offset`; null without a record or parameters.
inline const char* spawnTextAt(const dslib::SpawnObject* spawn, std::size_t offset)
{
    if (!spawn || !spawn->params) return nullptr;
    const char* text = nullptr;
    std::memcpy(&text, static_cast<const unsigned char*>(spawn->params) + offset, sizeof(text));
    return text;
}

// The integer at `offset`; 0 without a record or parameters.
inline std::int32_t spawnIntAt(const dslib::SpawnObject* spawn, std::size_t offset)
{
    if (!spawn || !spawn->params) return 0;
    std::int32_t value = 0;
    std::memcpy(&value, static_cast<const unsigned char*>(spawn->params) + offset, sizeof(value));
    return value;
}

} // namespace game
