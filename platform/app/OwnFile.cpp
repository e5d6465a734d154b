#include "app/OwnFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

Kind kindOf(int fd, bool& folder)
{
    struct stat st;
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

std::FILE* OpenOwnFileToWrite(const std::string& path, bool append, bool& link)
{
    link = false;
    const int mode = O_WRONLY | (append ? O_APPEND : 0) | kOwnFlags;
    // Not truncated at the open: a file with other names is found out first,
    // and replaced as a link is, so that a write through this name reaches
    // no other.
    int fd = open(path.c_str(), mode | O_CREAT, 0666);
    // A pipe with no reader (or a socket) refuses a writer that will not wait.
    if (fd < 0 && errno == ENXIO) errno = EINVAL;
    bool replace = fd < 0 && errno == ELOOP;
    if (fd < 0 && !replace) return nullptr;
    if (fd >= 0) {
        bool folder = false;
        switch (kindOf(fd, folder)) {
        case Kind::SOLE: break;
        case Kind::SHARED:
            close(fd);
            fd = -1;
            replace = true;
            break;
        case Kind::OTHER: fail(fd, EINVAL); return nullptr;
        case Kind::UNKNOWN: fail(fd, errno); return nullptr;
        }
    }
    if (replace) {
        link = true;
        // Unlinking a link removes the link, never what it points at. The new
        // file must be new: should something appear at the name meanwhile,
        // the open fails rather than follow it.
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
    bool folder = false;
    switch (kindOf(fd, folder)) {
    case Kind::SOLE:
    case Kind::SHARED: // another name of the same file: its bytes are this file's
        return fd;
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
                       bool link, int error)
{
    if (opened) return link ? what + " " + path + " was a link, which is not followed: a new log takes its place" : "";
    const std::string why =
        link ? "a link, which is not followed, and cannot be replaced: " + OwnFileError(error) : OwnFileError(error);
    return cannot + " " + what + " " + path + " (" + why + "); the title plays on without it";
}

std::string OwnFileError(int error)
{
    switch (error) {
    case ELOOP: return "a link, which is not followed";
    case EISDIR: return "a folder";
    case EINVAL: return "not a regular file";
    default: return std::strerror(error);
    }
}

} // namespace platform
