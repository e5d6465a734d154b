#pragma once
// Micromods: small add-on packages that each switch on one variation of the
// title (numbers 0-8). A micromod is available when a package of its type
// (type t stands for micromod t - 1) is installed for the current player,
// found once at start-up; it is activated when also switched on in the
// player's save record.

#include <cstdint>

namespace game {

class Micromod {
public:
    enum ID : std::uint32_t { COUNT = 9 };

    // Looks at the current player's packages: every package folder whose
    // "meta.inf" exists and names type 1-9 makes micromod type - 1 available.
    // Only ever adds bits.
    static void initAvailableMicromods();
    // False for ids of 32 and above.
    static bool isAvailable(std::uint32_t id);
    // A current save record exists, the micromod is available and the
    // record's bit is set.
    static bool isActivated(std::uint32_t id);
    // Sets or clears the record's bit (whether available or not); nothing
    // without a current record. Not saved here: the next save point writes it.
    static void setActivated(std::uint32_t id, bool on);

    // Bit n set: micromod n available. Never saved.
    static std::uint32_t m_sMicroModsAvailable;
};

} // namespace game
