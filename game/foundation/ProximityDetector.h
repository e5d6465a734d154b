#pragma once
// Position helpers of level objects: whether an owner's position (read live,
// not owned) lies on screen or near another position. Whole pixels.

#include <cstdint>

#include "dslib/core/Vector.h"

namespace game {

class ProximityDetector {
public:
    explicit ProximityDetector(const dslib::basic_sVector<int>& position) : m_ownerPosition(&position) {}

    // Only x is compared.
    bool isWithinRangeOf(const dslib::basic_sVector<int>& other, unsigned range) const;
    // Inside the 2D camera's screen box in x and y, ends included, with the
    // box spanning depth 0.
    bool amIOnScreen() const;

protected:
    const dslib::basic_sVector<int>* m_ownerPosition;
};

class PlayerProximityDetector : public ProximityDetector {
public:
    PlayerProximityDetector(const dslib::basic_sVector<int>& position, unsigned distance)
        : ProximityDetector(position), m_distance(distance)
    {}
    // Never reports the player.
    bool isPlayerInProximity() const { return false; }
    unsigned getDistance() const { return m_distance; }

private:
    std::uint32_t m_distance;
};

} // namespace game
