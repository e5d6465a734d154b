#pragma once
// What a folder holds, name by name, to find it again as it was: each entry's
// kind and inode, a link's target (never followed), a file's size and its
// first 64 KiB. Two snapshots that compare equal saw no entry made, removed,
// replaced (a new inode) or rewritten within its head.

#include <map>
#include <string>

namespace testsupport {

std::map<std::string, std::string> folderSnapshot(const std::string& folder);

} // namespace testsupport
