#include "app/OwnFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// O_NOFOLLOW refuses a link at the last name (ELOOP), and with O_CREAT a
// dangling one too, instead of creating what it points at. O_NONBLOCK keeps
// a pipe planted at the name from holding the open; on a regular file it
// changes nothing.
constexpr int kOwnFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// What a descriptor opened at a name is: a regular file of that one name
// (the usual case), a regular file with other names too, or something else.
enum class Kind { SOLE, SHARED, OTHER, UNKNOWN };

Kind kindOf(int fd, bool& folder, struct stat& st)
{
    folder = false;
    if (fstat(fd, &st) != 0) return Kind::UNKNOWN;
    folder = S_ISDIR(st.st_mode);
    if (!S_ISREG(st.st_mode)) return Kind::OTHER;
    return st.st_nlink <= 1 ? Kind::SOLE : Kind::SHARED;
}

// Closes fd and answers -1 with errno set to error.
int fail(int fd, int error)
{
    close(fd);
    errno = error;
    return -1;
}

} // namespace

std::FILE* OpenOwnFileToWrite(const std::string& path, bool append, NotOwn& notOwn)
{
    notOwn = NotOwn::NOTHING;
    const int mode = O_WRONLY | (append ? O_APPEND : 0) | kOwnFlags;
    // Not truncated at the open: a file with other names is found out first,
    // and replaced as a link is, so that a write through this name reaches
    // no other.
    int fd = open(path.c_str(), mode | O_CREAT, 0666);
    // A pipe with no reader (or a socket) refuses a writer that will not wait.
    if (fd < 0 && errno == ENXIO) errno = EINVAL;
    bool replace = fd < 0 && errno == ELOOP;
    if (replace) notOwn = NotOwn::LINK;
    if (fd < 0 && !replace) return nullptr;
    if (fd >= 0) {
        struct stat st;
        bool folder = false;
        switch (kindOf(fd, folder, st)) {
        case Kind::SOLE:
            // A log is no program: it keeps its rights to read and write but
            // never runs as its owner or group. Taken off here, or the file
            // replaced by a plain new one where they cannot be.
            if ((st.st_mode & (S_ISUID | S_ISGID)) != 0 && fchmod(fd, st.st_mode & 0777) != 0) {
                close(fd);
                fd = -1;
                replace = true;
            }
            break;
        case Kind::SHARED:
            close(fd);
            fd = -1;
            replace = true;
            notOwn = NotOwn::OTHER_NAMES;
            break;
        case Kind::OTHER: fail(fd, EINVAL); return nullptr;
        case Kind::UNKNOWN: fail(fd, errno); return nullptr;
        }
    }
    if (replace) {
        // Unlinking a link removes the link, never what it points at, and
        // unlinking one name of a file leaves its other names as they are.
        // The new file must be new: should something appear at the name
        // meanwhile, the open fails rather than follow it.
        if (unlink(path.c_str()) != 0) return nullptr;
        fd = open(path.c_str(), mode | O_CREAT | O_EXCL, 0666);
        if (fd < 0) return nullptr;
    }
    if (!append && ftruncate(fd, 0) != 0) {
        fail(fd, errno);
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, append ? "a" : "w");
    if (!stream) fail(fd, errno);
    return stream;
}

int OpenOwnFileToRead(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | kOwnFlags);
    if (fd < 0) return -1;
    struct stat st;
    bool folder = false;
    switch (kindOf(fd, folder, st)) {
    case Kind::SOLE: return fd;
    case Kind::SHARED: return fail(fd, EMLINK); // its bytes are another name's as well
    case Kind::OTHER: return fail(fd, folder ? EISDIR : EINVAL);
    case Kind::UNKNOWN: return fail(fd, errno);
    }
    return fail(fd, EINVAL);
}

bool ReadOwnFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes, bool& longer)
{
    bytes.clear();
    longer = false;
    const int fd = OpenOwnFileToRead(path);
    if (fd < 0) return false;
    // One byte past the most asked for tells a longer file from one that
    // fits.
    const std::size_t limit = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(std::min<std::uint64_t>(std::uint64_t(st.st_size) + 1, limit));
    std::uint8_t chunk[16384];
    int error = 0;
    while (bytes.size() < limit) {
        const ssize_t n = read(fd, chunk, std::min(sizeof chunk, limit - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    close(fd);
    if (error) {
        bytes.clear();
        errno = error;
        return false;
    }
    longer = bytes.size() > maxBytes;
    if (longer) bytes.resize(maxBytes);
    return true;
}

std::string OwnLogNote(const std::string& cannot, const std::string& what, const std::string& path, bool opened,
                       NotOwn notOwn, int error)
{
    const char* const stood = notOwn == NotOwn::LINK ? "a link, which is not followed"
                                                     : "a file with other names, which is not written through";
    if (opened)
        return notOwn == NotOwn::NOTHING ? "" : what + " " + path + " was " + stood + ": a new log takes its place";
    const std::string why = notOwn == NotOwn::NOTHING
                                ? OwnFileError(error)
                                : std::string(stood) + ", and cannot be replaced: " + OwnFileError(error);
    return cannot + " " + what + " " + path + " (" + why + "); the title plays on without it";
}

std::string OwnFileError(int error)
{
    switch (error) {
    case ELOOP: return "a link, which is not followed";
    case EMLINK: return "a file with other names, which is not the folder's own";
    case EISDIR: return "a folder";
    case EINVAL: return "not a regular file";
    default: return std::strerror(error);
    }
}

namespace {

// Each folder this process claimed: the descriptor holding its lock (or only
// pinning it, when another process holds the lock), which the folder is. A
// claim holds for the run: asking about another folder makes a claim of its
// own beside it. Only a claim whose folder was removed is let go (nothing
// can be written there again), so that a process that makes and removes
// many folders, a test program, holds no more than it uses.
struct Claim {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    bool ours = true;
};

std::mutex s_claimLock;
std::vector<Claim> s_claims;

bool removed(const Claim& claim)
{
    struct stat st;
    return fstat(claim.fd, &st) != 0 || st.st_nlink == 0;
}

} // namespace

bool ClaimOwnFolder(const std::string& folder)
{
    // The folder, whatever path names it: two spellings, or a link on the
    // way, reach the same lock.
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true; // no folder: whatever is written there fails on its own
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return true;
    }
    std::lock_guard<std::mutex> guard(s_claimLock);
    for (const Claim& claim : s_claims)
        if (claim.device == st.st_dev && claim.inode == st.st_ino) {
            close(fd);
            return claim.ours;
        }
    // Folders removed since they were claimed are let go (their descriptors
    // pin them, so none of them is the folder asked about).
    for (auto it = s_claims.begin(); it != s_claims.end();)
        if (removed(*it)) {
            close(it->fd);
            it = s_claims.erase(it);
        } else {
            ++it;
        }
    s_claims.push_back(Claim{fd, st.st_dev, st.st_ino, true});
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return true;
    s_claims.back().ours = false;
    std::fprintf(stderr,
                 "platform: the player's folder %s is in use by another title: this one plays on, but writes and "
                 "clears nothing there (its progress, profile, sound levels and logs are not kept)\n",
                 folder.c_str());
    return false;
}

bool ClaimFolderOf(const std::string& path)
{
    if (path.empty()) return true;
    const std::size_t slash = path.rfind('/');
    return ClaimOwnFolder(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

} // namespace platform
