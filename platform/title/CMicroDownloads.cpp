/*
 * Lists the current profile's download entries as folder paths, in their stored order, joining
 * those without a leading slash to the data folder.
 */
#include "title/CMicroDownloads.h"

#include "app/PlatformHost.h"
#include "app/Profile.h"

namespace PXM {

std::vector<Glib::ustring> CMicroDownloads::get(tPlayerID player) const
{
    std::vector<Glib::ustring> out;
    const platform::Profile& p = platform::CurrentProfile();
    if (player != p.player) return out;
    // An empty entry is not absolute, so it too is joined.
    for (const std::string& d : p.downloads) {
        // A relative folder is taken from the data folder.
        if (!d.empty() && d[0] == '/')
            out.emplace_back(d);
        else
            out.emplace_back(platform::JoinPath(platform::GetConfig().dataDir, d));
    }
    return out;
}

} // namespace PXM
