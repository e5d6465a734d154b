#pragma once

// Any bytes read as a sprite with a parameter block: 1 to 4 frames with their
// durations, then records {name index, type, frame key (2), second key (2),
// value length, value}. The names are the ones the engine's sprite readers
// look for, plus one they ignore.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/SceneFixtures.h"

namespace fuzz {

struct SpriteParamsInput {
    std::vector<testsupport::SpriteFrameSpec> frames;
    std::vector<writer::RdtParam> params;
};

inline SpriteParamsInput readSpriteParamsInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const names[] = {"center",        "bounds",          "looping",    "attackbox",
                                        "vulnerablebox", "attackselectbox", "sfxtrigger", "other"};
    SpriteParamsInput in;
    if (size < 1) return in;
    std::size_t at = 0;
    in.frames.resize(1 + data[at++] % 4);
    for (auto& f : in.frames) {
        f.width = f.height = 4;
        f.duration = at < size ? std::uint16_t(data[at++] % 4) : 1;
    }
    while (at + 7 <= size) {
        writer::RdtParam p;
        p.name = names[data[at] % 8];
        p.type = std::uint16_t(data[at + 1] % 8);
        p.primary = std::int16_t(std::int8_t(data[at + 2]));
        p.secondary = std::int16_t(std::int8_t(data[at + 4]));
        const std::size_t length = data[at + 6] % 24;
        at += 7;
        const std::size_t take = length < size - at ? length : size - at;
        p.value.assign(data + at, data + at + take);
        at += take;
        in.params.push_back(p);
    }
    return in;
}

} // namespace fuzz
