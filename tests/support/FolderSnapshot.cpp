/*
 * Describes each entry of a folder as one string under its name, so that two calls can be compared
 * by plain map equality.
 */
#include "support/FolderSnapshot.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace testsupport {

std::map<std::string, std::string> folderSnapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(folder)) {
        struct stat st;
        // lstat looks at a link itself, so a dangling link is recorded too; an entry gone since
        // the listing is skipped.
        if (::lstat(e.path().c_str(), &st) != 0) continue;
        std::string what = std::to_string(st.st_mode & S_IFMT) + " " + std::to_string(st.st_ino);
        if (S_ISLNK(st.st_mode)) what += " -> " + std::filesystem::read_symlink(e.path()).string();
        if (S_ISREG(st.st_mode)) {
            std::string head(64 * 1024, '\0');
            std::ifstream in(e.path(), std::ios::binary);
            in.read(head.data(), std::streamsize(head.size()));
            // A file shorter than 64 KiB keeps only the bytes read, without padding zeros.
            head.resize(std::size_t(in.gcount()));
            what += " " + std::to_string(st.st_size) + " " + head;
        }
        entries[e.path().filename().string()] = what;
    }
    return entries;
}

} // namespace testsupport
