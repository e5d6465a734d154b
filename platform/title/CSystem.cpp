/*
 * Reads each setting from the current profile at the time of the call and keeps no copy.
 */
#include "title/CSystem.h"

#include "app/Profile.h"

namespace PXM {

tPlayerID CSystem::GetCurrentPlayerID() const
{
    return platform::CurrentProfile().player;
}

Glib::ustring CSystem::GetLocale() const
{
    return platform::CurrentProfile().locale;
}

bool CSystem::AreCheatsEnabled() const
{
    return platform::CurrentProfile().cheats;
}

} // namespace PXM
