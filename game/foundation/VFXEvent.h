#pragma once
// The broadcasts of the level's visual effects: any
// dslib::BroadcastMember<E> hears them (the level's effects manager).
// Positions are not owned; unless the fixed flag is set an effect follows the
// vector it points to, so the sender keeps it alive while the effect runs, or
// ends the effect first with a kill message carrying the same kill id.

#include <cstdint>

#include "dslib/core/Vector.h"

namespace game {

class GameActor;

// Starts a one-shot sprite animation at a position.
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

// Ends every running sprite effect started with this kill id.
struct VFXKillEvent {
    std::uint32_t killId;
};

// Starts a particle burst drawn in towards a position.
struct VFXParticleEvent {
    const dslib::basic_sVector<int>* position;
    const char* spriteName;
};

// Sent by an actor while it is being destroyed, so that whatever follows it
// (effects on its position, cutscene steps driving it) lets go before the
// memory goes. Only the address may be used.
struct ActorGoneEvent {
    const GameActor* actor;
};

} // namespace game
