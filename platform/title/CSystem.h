#pragma once
// The device's system settings: current player, locale, cheats switch.

#include <glibmm/ustring.h>

#include "app/PlatformTypes.h"

namespace PXM {

class CSystem {
public:
    CSystem() = default;
    tPlayerID GetCurrentPlayerID() const;
    // A lower-case locale text such as "en-us".
    Glib::ustring GetLocale() const;
    bool AreCheatsEnabled() const;
};

} // namespace PXM
