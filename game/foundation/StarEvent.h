#pragma once
// The reward broadcast: whoever rewards the child (a hub toy, an interactable,
// a minigame answer) sends one through dslib::BroadcastMember<StarEvent>, and
// every live heads-up display adds the points to the letter meter and flies a
// star from the position into it.

#include <cstdint>

#include "dslib/core/Vector.h"

namespace game {

struct StarEvent {
    dslib::basic_sVector<int> position; // where the star starts (20.12)
    std::uint32_t points;
};

} // namespace game
