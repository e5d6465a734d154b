#pragma once
// A player's downloaded add-on packages, as folder paths.

#include <vector>

#include <glibmm/ustring.h>

#include "app/PlatformTypes.h"

namespace PXM {

class CMicroDownloads {
public:
    CMicroDownloads() = default;
    // The packages of the player in profile order (none for another player).
    std::vector<Glib::ustring> get(tPlayerID player) const;
};

} // namespace PXM
