/*
 * Describes screen 0 from the platform's configured size.
 */
#include "devices/CDisplayKSV.h"

#include "app/PlatformHost.h"

namespace Corvane {
namespace Halvex {

const tDisplayScreenStats* CDisplayKSV::GetScreenStats(tDisplayScreen screen) const
{
    if (screen != 0) return nullptr;
    // Refilled on each call, so an earlier pointer shows the newest values.
    static tDisplayScreenStats stats;
    const platform::Config& c = platform::GetConfig();
    stats.height = U16(c.screenHeight);
    stats.width = U16(c.screenWidth);
    // Four bytes a pixel: width 480 gives 1920.
    stats.pitch = U16(c.screenWidth * 4);
    stats.format = 1;
    stats.description = "LCD";
    return &stats;
}

} // namespace Halvex
} // namespace Corvane
