#pragma once

// The three ways a file moves without replacing what stands at its new name:
// the flagged rename; where the file system refuses that, a hard link and a
// removal; where it refuses hard links too, a copy. Each names what a test
// makes the file system refuse (refuseRenameNoReplaceSteps), and with what.

#include <cerrno>

namespace testsupport {

struct MovePath {
    const char* name;
    int flag, link;
};

inline constexpr MovePath kMovePaths[] = {
    {"every step made", 0, 0},
    {"RENAME_NOREPLACE refused", EINVAL, 0},
    {"RENAME_NOREPLACE and hard links refused", EINVAL, EPERM},
};

} // namespace testsupport
