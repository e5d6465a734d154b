#pragma once
// The display module: statistics of the device's screens.

#include "devices/HalvexTypes.h"

namespace Corvane {
namespace Halvex {

class CDisplayKSV {
public:
    CDisplayKSV() = default;
    // Screen 0 is the only screen; other numbers give null.
    const tDisplayScreenStats* GetScreenStats(tDisplayScreen screen) const;
};

} // namespace Halvex
} // namespace Corvane
