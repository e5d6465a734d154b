#pragma once
// The player's profile file: "key = value" lines (see platform/README.md).
// List keys (badge, milestone, download, cyo_item) take one entry a line.

#include <string>
#include <vector>

#include "app/PlatformTypes.h"

namespace platform {

struct CyoItemEntry {
    std::string value;
    S32 status = 0;
};

struct Profile {
    tPlayerID player = 1;
    std::string name = "Player";
    std::string package = "glyphmill";
    std::string locale = "en-us";
    S32 grade = 1;
    tGradeRange gradeRange{0, 2};
    bool cheats = false;
    std::vector<U32> badges;
    std::vector<std::string> milestones;
    std::vector<std::string> downloads;
    bool hasCyo = false;
    S32 cyoId = 0;
    S32 cyoRepeat = 1;
    std::vector<CyoItemEntry> cyoItems;

    // Parses text, passing over the lines it cannot read (what they would
    // set keeps the default, or an earlier line's value). False when there
    // were such lines; error then holds "<name>:<line>: <why>" for the first,
    // followed by " (and N more unreadable lines)" when there were more. A
    // key is quoted with its unprintable bytes as \xNN.
    bool Parse(const std::string& text, const std::string& name, std::string& error);
    // The profile as file text, which Parse reads back to the same profile.
    std::string Format() const;
};

// The profile in use and the file it is kept in.
Profile& CurrentProfile();
// Reads path into the profile in use; an absent file gives the defaults. A
// file that cannot be read whole, or holds more than a profile can (1 MiB),
// gives the defaults for what could not be read, one line on standard error,
// and is never written back: the profile still loads (true). With `own` the
// file is the player's folder's: a link, or a file with other names, at its
// name is not read (the defaults stand, said once on standard error, and the
// first change writes the title's own file in its place); what a write killed
// part way left beside it is cleared; and in a folder another title holds
// (ClaimOwnFolder) nothing is cleared and changes hold for the run only.
bool LoadProfile(const std::string& path, std::string& error, bool own = false);
// Writes the profile in use back to its file (atomically); false on failure.
// A file that was not read whole is left as it is.
bool SaveProfile();

} // namespace platform
