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

// How the new file takes the target's name.
enum class Place {
    REPLACE,    // whatever stands there is replaced
    NEW,        // only where nothing stands (renameNoReplace)
    IN_PLACE_OF // only while the file found stands there (replaceIfSame)
};

int replaceIfSame(const char* temp, const char* target, const struct stat& found, struct stat* placed);
int moveNoReplace(const char* from, const char* to, struct stat* placed);

int closeAtomic(std::FILE* stream, bool sync, Place place, const struct stat* found = nullptr,
                struct stat* made = nullptr)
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
    // The new file as it is: nothing changes its size or its last write from
    // here on (a move that copies it tells the copy instead).
    if (!error && made && fstat(fileno(stream), made) != 0) error = errno;
    if (std::fclose(stream) != 0 && !error) error = errno;
    if (!error) {
        int moved = 0;
        switch (place) {
        case Place::REPLACE: moved = rename(p.temp.c_str(), p.target.c_str()); break;
        case Place::NEW: moved = moveNoReplace(p.temp.c_str(), p.target.c_str(), made); break;
        case Place::IN_PLACE_OF: moved = replaceIfSame(p.temp.c_str(), p.target.c_str(), *found, made); break;
        }
        // ESTALE from renameNoReplace: the new file reached the target, and
        // what stands at the temporary's name by then is some other file,
        // which is not this write's to remove.
        if (moved != 0 && !(place == Place::NEW && errno == ESTALE)) error = errno;
    }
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
    return closeAtomic(stream, true, Place::REPLACE);
}

extern "C" int fcloseAtomicUnsynced(std::FILE* stream)
{
    return closeAtomic(stream, false, Place::REPLACE);
}

extern "C" int fcloseAtomicNew(std::FILE* stream, int sync)
{
    return closeAtomic(stream, sync != 0, Place::NEW);
}

extern "C" int fcloseAtomicInPlaceOf(std::FILE* stream, const struct stat* found, int sync, struct stat* made)
{
    if (!found) {
        fcloseAtomicNew(stream, 0);
        errno = EINVAL;
        return EOF;
    }
    return closeAtomic(stream, sync != 0, Place::IN_PLACE_OF, found, made);
}

extern "C" int fcloseAtomicNewAs(std::FILE* stream, int sync, struct stat* made)
{
    return closeAtomic(stream, sync != 0, Place::NEW, nullptr, made);
}

namespace {

// What a test makes the file system refuse (refuseRenameNoReplaceSteps), and
// its call before a removal (setBeforeRemoval).
int s_flagRefusal = 0;
int s_linkRefusal = 0;
void (*s_beforeRemoval)(const char* path) = nullptr;

int renameFlagNoReplace(const char* from, const char* to)
{
    if (s_flagRefusal) {
        errno = s_flagRefusal;
        return -1;
    }
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int linkName(const char* from, const char* to)
{
    if (s_linkRefusal) {
        errno = s_linkRefusal;
        return -1;
    }
    return link(from, to);
}

// Whether an error says that the file system does not do the step at all,
// rather than that it failed here: the flag of renameat2, a hard link.
bool flagRefused(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool linkRefused(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

bool writeAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The second name that the file at from got at to (by a link or a copy)
// makes it moved once from is removed, while it is still that file; none
// there by then leaves the move done. A file put at from meanwhile stays
// there, and the move fails (ESTALE) with the file at to, which is then the
// only name it has (or one of two names of a file written since, where it
// was written through from): neither is lost, and the caller, who meant to
// free from, learns that it holds another file. Any other failure undoes the
// move (to removed while it is still the file made) and fails.
int finishMove(const char* from, const char* to, const struct stat& moved, const struct stat& made)
{
    if (removeIfSame(from, &moved) == 0 || errno == ENOENT) return 0;
    if (errno == ESTALE) return -1;
    const int error = errno;
    removeIfSame(to, &made);
    errno = error;
    return -1;
}

// The move where the file system makes neither the flagged rename nor hard
// links: a copy of the regular file at from into a file that an exclusive
// create makes at to, which refuses anything standing there (EEXIST).
int copyNoReplace(const char* from, const char* to, struct stat* placed)
{
    const int in = open(from, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return -1;
    struct stat moved;
    if (fstat(in, &moved) != 0 || !S_ISREG(moved.st_mode)) {
        // Only a regular file's bytes make the same file again.
        const int error = fstat(in, &moved) != 0 ? errno : EOPNOTSUPP;
        close(in);
        errno = error;
        return -1;
    }
    const int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, moved.st_mode & 0775);
    if (out < 0) {
        const int error = errno;
        close(in);
        errno = error;
        return -1;
    }
    int error = 0;
    // The head goes last: a copy a kill cut short starts with zeros, so it
    // never passes for the file it copies (a save, by its magic) and is
    // judged as the junk it is.
    char head[16];
    std::size_t headSize = 0;
    while (headSize < sizeof head) {
        const ssize_t n = read(in, head + headSize, sizeof head - headSize);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        headSize += static_cast<std::size_t>(n);
    }
    if (!error && lseek(out, static_cast<off_t>(headSize), SEEK_SET) < 0) error = errno;
    char chunk[65536];
    while (!error) {
        const ssize_t n = read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        if (!writeAll(out, chunk, static_cast<std::size_t>(n))) {
            error = errno;
            break;
        }
    }
    if (!error && (lseek(out, 0, SEEK_SET) != 0 || !writeAll(out, head, headSize))) error = errno;
    if (!error && fsync(out) != 0) error = errno;
    struct stat made = {};
    if (fstat(out, &made) != 0 && !error) error = errno;
    if (close(out) != 0 && !error) error = errno;
    close(in);
    if (error) {
        removeIfSame(to, &made);
        errno = error;
        return -1;
    }
    syncFolder(folderOf(to));
    if (placed) *placed = made;
    return finishMove(from, to, moved, made);
}

} // namespace

namespace {

// renameNoReplace; placed (when not null) is left as it is where the file at
// to is the one that was at from, and gets the copy's stat where it is a
// copy.
int moveNoReplace(const char* from, const char* to, struct stat* placed)
{
    if (renameFlagNoReplace(from, to) == 0) return 0;
    if (!flagRefused(errno)) return -1;
    // A file system that refuses the flag: a second name, which link makes
    // only where nothing stands (EEXIST otherwise), then the first removed.
    // Neither step replaces anything; should the second fail, the new name,
    // the same file, goes again.
    if (linkName(from, to) != 0) {
        if (!linkRefused(errno)) return -1;
        return copyNoReplace(from, to, placed);
    }
    struct stat made;
    if (lstat(to, &made) != 0) return -1;
    return finishMove(from, to, made, made);
}

} // namespace

extern "C" int renameNoReplace(const char* from, const char* to)
{
    return moveNoReplace(from, to, nullptr);
}

namespace {

// Takes what stands at path away to a private name beside it (path +
// ".removing" and six characters, made for the purpose) by one rename, which
// takes exactly what stands there at that moment, and keeps it there only
// when it is the file found. Anything else it took goes back to its name by
// a move that replaces nothing; should yet another file stand there by then,
// it stays under the private name. 0, `taken` the private name, when the
// file found was taken; -1 otherwise, errno ESTALE when something else stood
// there, ENOENT when nothing did, or the reason the name could not be moved.
int takeIfSame(const char* path, const struct stat& found, std::string& taken, const char* suffix = ".removing")
{
    taken = std::string(path) + suffix + "XXXXXX";
    const int fd = mkstemp(taken.data());
    if (fd < 0) return -1;
    close(fd);
    if (s_beforeRemoval) s_beforeRemoval(path);
    // The rename takes what stands at the name now, whatever was looked at
    // before, and replaces only the empty file made for it.
    if (rename(path, taken.c_str()) != 0) {
        const int error = errno;
        unlink(taken.c_str());
        errno = error == ENOTDIR || error == EISDIR ? ESTALE : error;
        return -1;
    }
    struct stat now;
    if (lstat(taken.c_str(), &now) == 0 && sameFileAsFound(&now, &found)) return 0;
    // Not the file found: back to its name, or, where something stands there
    // again, left under the private name (the next start says so).
    renameNoReplace(taken.c_str(), path);
    errno = ESTALE;
    return -1;
}

// The new file at temp takes the target's name only while the file found
// stands there: that file is taken away to a private name of its own kind
// (".replacing" and six characters), the new one put at the name by a move
// that replaces nothing, and only then is the old one removed. A kill part
// way leaves the old file whole: at the name, or at the private name, which
// the next start brings back where the name is free and removes where the
// new file took it. Where a file appears at the name between the two steps it
// stays, and the old one goes to removeIfSame's private name (".removing"),
// which the next start judges as any file: EEXIST. Where the new file cannot
// be put there for another reason, the old one goes back.
int replaceIfSame(const char* temp, const char* target, const struct stat& found, struct stat* placed)
{
    std::string taken;
    if (takeIfSame(target, found, taken, ".replacing") != 0) return -1;
    if (moveNoReplace(temp, target, placed) != 0 && errno != ESTALE) {
        const int error = errno;
        if (error == EEXIST) {
            // Not replaced by this write: the old file is judged at the next
            // start, as what stood at a name that another file took.
            std::string kept = std::string(target) + ".removingXXXXXX";
            const int fd = mkstemp(kept.data());
            if (fd >= 0) {
                close(fd);
                if (rename(taken.c_str(), kept.c_str()) != 0) unlink(kept.c_str());
            }
        } else {
            // Where nothing took the name, the old file goes back to it.
            renameNoReplace(taken.c_str(), target);
        }
        errno = error;
        return -1;
    }
    unlink(taken.c_str());
    return 0;
}

} // namespace

extern "C" int sameFileAsFound(const struct stat* now, const struct stat* found)
{
    return now && found && S_ISREG(now->st_mode) && now->st_dev == found->st_dev && now->st_ino == found->st_ino &&
           now->st_size == found->st_size && now->st_mtim.tv_sec == found->st_mtim.tv_sec &&
           now->st_mtim.tv_nsec == found->st_mtim.tv_nsec;
}

extern "C" int removeIfSame(const char* path, const struct stat* found)
{
    if (!path || !*path || !found) {
        errno = EINVAL;
        return -1;
    }
    std::string taken;
    if (takeIfSame(path, *found, taken) != 0) return -1;
    return unlink(taken.c_str());
}

extern "C" void refuseRenameNoReplaceSteps(int flagError, int linkError)
{
    s_flagRefusal = flagError;
    s_linkRefusal = linkError;
}

extern "C" void setBeforeRemoval(void (*hook)(const char* path))
{
    s_beforeRemoval = hook;
}

extern "C" int fcleanAtomic(const char* path)
{
    if (!path || !*path) return 0;
    std::lock_guard<std::mutex> lock(s_mutex);
    return removeStaleTemporaries(path);
}
