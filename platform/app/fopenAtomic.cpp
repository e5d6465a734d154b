#include "app/fopenAtomic.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Pending {
    std::string target;
    std::string temp;
};

std::mutex s_mutex;
std::map<std::FILE*, Pending> s_open;

bool isWriteMode(const char* mode)
{
    return mode && mode[0] == 'w';
}

std::string folderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void syncFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The temporaries of target are its name + ".tmp" + six characters from
// mkstemp's alphabet.
bool isTemporaryOf(const std::string& name, const std::string& base)
{
    static const std::size_t kSuffix = 6;
    if (name.size() != base.size() + 4 + kSuffix || name.compare(0, base.size(), base) != 0 ||
        name.compare(base.size(), 4, ".tmp") != 0)
        return false;
    for (std::size_t i = name.size() - kSuffix; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// A writer killed between open and close leaves its temporary behind; the
// next open of the same target removes those that no write of this process
// still holds. Caller holds s_mutex. The number removed.
int removeStaleTemporaries(const std::string& target)
{
    const std::string folder = folderOf(target);
    const std::size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* d = opendir(folder.c_str());
    if (!d) return 0;
    int removed = 0;
    while (const dirent* e = readdir(d)) {
        if (!isTemporaryOf(e->d_name, base)) continue;
        const std::string path = (folder == "/" ? "" : folder) + "/" + e->d_name;
        bool held = false;
        for (const auto& open : s_open)
            held = held || open.second.temp == path;
        if (!held && unlink(path.c_str()) == 0) ++removed;
    }
    closedir(d);
    return removed;
}

} // namespace

extern "C" std::FILE* fopenAtomic(const char* path, const char* mode)
{
    if (!path || !*path || !isWriteMode(mode)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string target = path;
    // What stands at the name now, not what a link there points at: a link
    // (to a file, a folder or nothing) is replaced by the rename like any
    // other file and never followed; only a real folder cannot be replaced.
    struct stat st;
    const bool present = lstat(path, &st) == 0;
    if (present && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }

    std::lock_guard<std::mutex> lock(s_mutex);
    removeStaleTemporaries(target);
    std::string temp = target + ".tmpXXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return nullptr;
    // A file being replaced keeps its read, write and execute permissions
    // (never set-user-id, set-group-id, sticky or others' right to write);
    // anything else there lends the new file nothing: a link above all, and a
    // file with other names, whose rights are whoever made the other names'.
    // The new file gets what a new file of the folder gets.
    mode_t perms;
    if (present && S_ISREG(st.st_mode) && st.st_nlink == 1) {
        perms = st.st_mode & 0775;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        perms = 0666 & ~mask;
    }
    fchmod(fd, perms);
    std::FILE* f = fdopen(fd, mode);
    if (!f) {
        const int error = errno;
        close(fd);
        unlink(temp.c_str());
        errno = error;
        return nullptr;
    }
    s_open[f] = Pending{target, temp};
    return f;
}

namespace {

int closeAtomic(std::FILE* stream, bool sync, bool replace)
{
    if (!stream) return EOF;
    Pending p;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        auto it = s_open.find(stream);
        if (it == s_open.end()) return std::fclose(stream);
        p = it->second;
        s_open.erase(it);
    }
    // The first step that failed gives errno its reason (a stream already in
    // error from a write reads as an input/output error).
    int error = 0;
    if (std::fflush(stream) != 0)
        error = errno;
    else if (std::ferror(stream))
        error = EIO;
    if (!error && sync && fsync(fileno(stream)) != 0) error = errno;
    if (std::fclose(stream) != 0 && !error) error = errno;
    if (!error &&
        (replace ? rename(p.temp.c_str(), p.target.c_str()) : renameNoReplace(p.temp.c_str(), p.target.c_str())) != 0)
        error = errno;
    if (error) {
        unlink(p.temp.c_str());
        errno = error;
        return EOF;
    }
    if (sync) syncFolder(folderOf(p.target));
    return 0;
}

} // namespace

extern "C" int fcloseAtomic(std::FILE* stream)
{
    return closeAtomic(stream, true, true);
}

extern "C" int fcloseAtomicUnsynced(std::FILE* stream)
{
    return closeAtomic(stream, false, true);
}

extern "C" int fcloseAtomicNew(std::FILE* stream, int sync)
{
    return closeAtomic(stream, sync != 0, false);
}

extern "C" int renameNoReplace(const char* from, const char* to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
    // A file system that refuses the flag: a second name, which link makes
    // only where nothing stands (EEXIST otherwise), then the first removed.
    // Neither step replaces anything; should the second fail, the new name,
    // the same file, goes again.
    if (link(from, to) != 0) return -1;
    if (unlink(from) != 0) {
        const int error = errno;
        unlink(to);
        errno = error;
        return -1;
    }
    return 0;
}

extern "C" int fcleanAtomic(const char* path)
{
    if (!path || !*path) return 0;
    std::lock_guard<std::mutex> lock(s_mutex);
    return removeStaleTemporaries(path);
}
