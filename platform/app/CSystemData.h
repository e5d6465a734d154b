#pragma once
// The device's system data: the folders an application lives in, the current
// player and package, and look-ups of shared fonts, sounds and art by file
// name. On the desktop the folders come from the host program's options (see
// platform/README.md). Every folder path ends in '/'.

#include <glibmm/ustring.h>

#include "app/PlatformTypes.h"

class CSystemData {
public:
    static CSystemData* Instance();

    Glib::ustring GetCurrentTitlePath();
    Glib::ustring GetProgramFilesPath();
    Glib::ustring GetBasePath();
    Glib::ustring GetRootPath();
    Glib::ustring GetCartPath();
    Glib::ustring GetBaseTutorialPath();

    tPlayerID GetCurrentPlayerID();
    tPackageID GetCurrentGamePackageID();
    // The player's writable folder for the package; created when missing.
    Glib::ustring GetLocalDataPath(tPlayerID player, const tPackageID& package);

    // The full path of a file given its name (with extension, may contain
    // sub-folders); empty when no search folder holds it.
    Glib::ustring FindFont(const Glib::ustring& name);
    Glib::ustring FindAudio(const Glib::ustring& name);
    Glib::ustring FindArt(const Glib::ustring& name);

private:
    CSystemData() = default;
};
