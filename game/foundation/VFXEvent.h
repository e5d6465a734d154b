#pragma once
// The broadcast that asks for a one-shot sprite effect in the level: any
// dslib::BroadcastMember<VFXEvent> hears it (the level's effects manager).
// The position is not owned; unless the fixed flag is set the effect follows
// the vector it points to, so the sender keeps it alive while the effect runs.

#include <cstdint>

#include "dslib/core/Vector.h"

namespace game {

struct VFXEvent {
    enum Flags : std::uint32_t {
        MIRRORED = 0x1,    // drawn flipped horizontally
        IN_FRONT = 0x2,    // drawn in front of the sender
        FIXED = 0x4,       // stays where it started
        TRANSLUCENT = 0x8, // drawn at 0.8 opacity
    };

    const dslib::basic_sVector<int>* position;
    const char* spriteName;
    std::uint32_t flags;
    std::uint32_t killId;
};

} // namespace game
