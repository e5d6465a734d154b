#pragma once
// Downloadable add-ons (micromods).

#include <cstdint>

namespace game {

class Micromod {
public:
    // Finds the current player's downloaded add-on packages and marks the
    // kinds (1 to 9) that are present.
    static void initAvailableMicromods();
    // Bit k - 1 set: an add-on of kind k is available.
    static std::uint32_t ms_availableMicromods;
};

} // namespace game
