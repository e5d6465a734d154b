#include "app/CSystemData.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/BaseUtils.h"
#include "app/OwnFile.h"
#include "app/PlatformHost.h"
#include "app/Profile.h"

namespace {

std::string folder(const std::string& path)
{
    if (path.empty()) return "/";
    return path.back() == '/' ? path : path + "/";
}

std::string installDir()
{
    return folder(platform::GetConfig().installDir);
}
std::string dataDir()
{
    return folder(platform::GetConfig().dataDir);
}

// A name that climbs out of its search folder ("..") is not looked up.
bool safeName(const std::string& name)
{
    if (name.empty()) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

Glib::ustring find(const Glib::ustring& name, const std::vector<std::string>& folders)
{
    if (!safeName(name.raw())) return Glib::ustring();
    for (const std::string& f : folders) {
        std::string path = platform::JoinPath(f, name.raw());
        if (BaseUtils::FileExists(path)) return Glib::ustring(path);
    }
    return Glib::ustring();
}

} // namespace

CSystemData* CSystemData::Instance()
{
    static CSystemData s_instance;
    return &s_instance;
}

Glib::ustring CSystemData::GetCurrentTitlePath()
{
    return installDir();
}

Glib::ustring CSystemData::GetProgramFilesPath()
{
    const std::string& p = platform::GetConfig().programDir;
    return p.empty() ? installDir() : folder(p);
}

Glib::ustring CSystemData::GetBasePath()
{
    return dataDir();
}

Glib::ustring CSystemData::GetRootPath()
{
    return dataDir();
}

Glib::ustring CSystemData::GetCartPath()
{
    return installDir();
}

Glib::ustring CSystemData::GetBaseTutorialPath()
{
    return dataDir() + "tutorials/";
}

tPlayerID CSystemData::GetCurrentPlayerID()
{
    return platform::CurrentProfile().player;
}

tPackageID CSystemData::GetCurrentGamePackageID()
{
    return platform::CurrentProfile().package;
}

Glib::ustring CSystemData::GetLocalDataPath(tPlayerID player, const tPackageID& package)
{
    const platform::Profile& p = platform::CurrentProfile();
    std::string path = dataDir();
    if (player != p.player || package.raw() != p.package) {
        // Another player or package gets a folder of its own below the data
        // folder; its name is made of safe characters only.
        std::string safe;
        for (char c : package.raw())
            safe += (isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
        path += "players/" + std::to_string(player) + "/" + (safe.empty() ? "_" : safe) + "/";
    }
    // Made only in a player's folder this title holds (ClaimOwnFolder):
    // another title's is that one's to change.
    if (dataDir().empty() || platform::ClaimOwnFolder(dataDir())) platform::MakeFolders(path);
    return path;
}

Glib::ustring CSystemData::FindFont(const Glib::ustring& name)
{
    const std::vector<std::string> folders = {installDir() + "fonts/", installDir(), dataDir() + "system/fonts/"};
    Glib::ustring path = find(name, folders);
    if (path.empty()) {
        // Said once per name: every text of a menu asks for its font.
        static std::mutex lock;
        static std::set<std::string> reported;
        std::lock_guard<std::mutex> guard(lock);
        if (reported.insert(name.raw()).second)
            std::fprintf(stderr, "system data: no font %s in %s; its texts are not drawn\n", name.c_str(),
                         folders.front().c_str());
    }
    return path;
}

Glib::ustring CSystemData::FindAudio(const Glib::ustring& name)
{
    // The device's locale's own recordings (audio/en-gb/ ...) come first, so a
    // UK device hears UK voices under the same file names. A locale that is
    // not a plain language tag names no folder.
    std::vector<std::string> folders;
    const std::string& locale = platform::CurrentProfile().locale;
    const bool tag = !locale.empty() && std::all_of(locale.begin(), locale.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
    if (tag) folders.push_back(installDir() + "audio/" + locale + "/");
    for (std::string f : {installDir() + "audio/", installDir(), dataDir() + "system/audio/"})
        folders.push_back(f);
    return find(name, folders);
}

Glib::ustring CSystemData::FindArt(const Glib::ustring& name)
{
    return find(name, {installDir() + "art/", installDir(), dataDir() + "system/art/"});
}
