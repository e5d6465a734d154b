#include "port/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "app/OwnFile.h"
#include "app/fopenAtomic.h"

namespace {
char sBASEDIR[1024];

// Paths below the root that were looked for and are not there. The install
// folder does not change while the title runs, and the engine asks for the
// same absent names again and again (optional art, a language's own copy of
// a file), each time costing a trip to the disk. Forgotten when the root
// changes or a written file is closed; bounded, so names from data cannot
// grow it without end.
std::unordered_set<std::string> sMissing;
constexpr size_t kMaxMissing = 4096;

void rememberMissing(const char* path)
{
    if (sMissing.size() >= kMaxMissing) sMissing.clear();
    sMissing.emplace(path);
}

bool isWriteMode(const DSLIBI_FileInfo* info)
{
    return (info->flags & DSLIBI_FILE_WRITE) != 0;
}

// Reading and writing differ only in the call that moves the bytes: a stream
// call in write mode, a handle call otherwise. Both count the position.
template <class OnStream, class OnHandle>
int transfer(DSLIBI_FileInfo* info, OnStream onStream, OnHandle onHandle)
{
    if (!info->valid) return 0;
    int n;
    if (isWriteMode(info)) {
        if (!info->stream) return 0;
        n = static_cast<int>(onStream(info->stream));
    } else {
        n = static_cast<int>(onHandle(info->handle));
    }
    if (n > 0) info->position += static_cast<uint32_t>(n);
    return n;
}

// A path that came from data is joined below the root: it must not climb out
// of it, name another root, or carry separators the device never used.
bool isSafeRelativePath(const char* path)
{
    if (path[0] == '/') return false;
    if (std::strchr(path, '\\')) return false;
    const char* segment = path;
    for (;;) {
        const char* end = std::strchr(segment, '/');
        const size_t len = end ? static_cast<size_t>(end - segment) : std::strlen(segment);
        if (len == 2 && segment[0] == '.' && segment[1] == '.') return false;
        if (!end) return true;
        segment = end + 1;
    }
}

// Reads the whole of a file that is open for reading into a new buffer.
// Fails rather than hand back a partial copy.
bool readAll(int fd, size_t length, unsigned char** out)
{
    *out = nullptr;
    unsigned char* buffer = static_cast<unsigned char*>(std::calloc(length ? length : 1, 1));
    if (!buffer) return false;
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, buffer + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::free(buffer);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    *out = buffer;
    return true;
}

// A file of the player's folder opens only as a regular file, never through
// a link at its name.
int openToRead(const DSLIBI_FileInfo* info)
{
    if (info->flags & DSLIBI_FILE_OWN) return platform::OpenOwnFileToRead(info->path);
    return ::open(info->path, O_RDONLY | O_CLOEXEC);
}

int openForWriting(DSLIBI_FileInfo* info)
{
    unsigned char* old = nullptr;
    size_t oldLength = 0;
    const int fd = openToRead(info);
    if (fd >= 0) {
        struct stat st;
        bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= UINT32_MAX;
        if (ok) {
            oldLength = static_cast<size_t>(st.st_size);
            ok = readAll(fd, oldLength, &old);
        }
        ::close(fd);
        if (!ok) {
            // Opening would replace the file with a partial copy on close.
            info->valid = 0;
            return 0;
        }
    } else if (errno != ENOENT) {
        info->valid = 0;
        return 0;
    }

    FILE* stream = fopenAtomic(info->path, "wb");
    if (!stream) {
        info->valid = 0;
        std::free(old);
        return 0;
    }
    if (old) {
        const bool copied = std::fwrite(old, 1, oldLength, stream) == oldLength;
        std::free(old);
        if (!copied || std::fseek(stream, 0, SEEK_SET) != 0) {
            // The stream is in error, so its close does not replace the file.
            fcloseAtomic(stream);
            info->valid = 0;
            return 0;
        }
    }
    info->stream = stream;
    info->position = 0;
    info->length = static_cast<uint32_t>(oldLength);
    return 1;
}

// A record that names nothing and opens nothing, as every look-up starts.
void clearInfo(DSLIBI_FileInfo* info)
{
    info->flags = 0;
    info->handle = -1;
    info->stream = nullptr;
    info->valid = 0;
    info->path[0] = 0;
}

} // namespace

extern "C" {
void DSLIBI_InitFS(const char* root)
{
    std::memset(sBASEDIR, 0, sizeof sBASEDIR);
    sMissing.clear();
    if (root) std::strncpy(sBASEDIR, root, sizeof sBASEDIR - 1);
}

int DSLIBI_InitFileInfo(const char* path, DSLIBI_FileInfo* info, int raw)
{
    clearInfo(info);
    if (!path) return 0;
    const size_t pathLength = std::strlen(path);
    if (raw) {
        if (pathLength >= sizeof info->path) return 0;
        std::memcpy(info->path, path, pathLength + 1);
    } else {
        const size_t baseLength = std::strlen(sBASEDIR);
        if (!isSafeRelativePath(path) || baseLength + pathLength >= sizeof info->path) return 0;
        std::memcpy(info->path, sBASEDIR, baseLength);
        std::memcpy(info->path + baseLength, path, pathLength + 1);
        if (sMissing.count(info->path)) return 0;
    }
    struct stat st;
    if (::stat(info->path, &st) != 0) {
        if (!raw && (errno == ENOENT || errno == ENOTDIR)) rememberMissing(info->path);
        return 0;
    }
    if (S_ISDIR(st.st_mode)) info->flags = DSLIBI_FILE_DIRECTORY;
    info->valid = 1;
    return 1;
}

int DSLIBI_InitOwnFileInfo(const char* path, DSLIBI_FileInfo* info)
{
    clearInfo(info);
    if (!path) return 0;
    const size_t pathLength = std::strlen(path);
    if (pathLength >= sizeof info->path) return 0;
    std::memcpy(info->path, path, pathLength + 1);
    struct stat st;
    if (::lstat(info->path, &st) != 0) return 0;
    if (S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return 0;
    }
    if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
        errno = EMLINK; // its bytes are reached through its other names as well
        return 0;
    }
    info->flags = DSLIBI_FILE_OWN | (S_ISDIR(st.st_mode) ? DSLIBI_FILE_DIRECTORY : 0);
    info->valid = 1;
    return 1;
}

int DSLIBI_OpenFile(DSLIBI_FileInfo* info)
{
    if (!info->valid) return 0;
    if (isWriteMode(info)) return openForWriting(info);

    const int fd = openToRead(info);
    if (fd < 0) {
        info->valid = 0;
        return 0;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || uint64_t(st.st_size) > UINT32_MAX) {
        ::close(fd);
        info->valid = 0;
        return 0;
    }
    info->handle = fd;
    info->length = static_cast<uint32_t>(st.st_size);
    info->position = 0;
    return 1;
}

int DSLIBI_ReadFile(DSLIBI_FileInfo* info, void* buffer, uint32_t count)
{
    return transfer(
        info, [&](std::FILE* f) { return std::fread(buffer, 1, count, f); },
        [&](int fd) { return ::read(fd, buffer, count); });
}

int DSLIBI_WriteFile(DSLIBI_FileInfo* info, const void* data, uint32_t count)
{
    return transfer(
        info, [&](std::FILE* f) { return std::fwrite(data, 1, count, f); },
        [&](int fd) { return ::write(fd, data, count); });
}

int DSLIBI_SetPosition(DSLIBI_FileInfo* info, int32_t offset, int origin)
{
    if (!info->valid) return static_cast<int>(info->position);
    if (isWriteMode(info)) {
        if (!info->stream) return static_cast<int>(info->position);
        if (std::fseek(info->stream, offset, origin) != 0) return -1;
        const long at = std::ftell(info->stream);
        if (at < 0) return -1;
        info->position = static_cast<uint32_t>(at);
        return static_cast<int>(info->position);
    }
    const off_t at = ::lseek(info->handle, offset, origin);
    if (at < 0) return -1;
    info->position = static_cast<uint32_t>(at);
    return static_cast<int>(info->position);
}

uint32_t DSLIBI_GetPosition(const DSLIBI_FileInfo* info)
{
    return info->valid ? info->position : 0;
}

uint32_t DSLIBI_GetFileLength(const DSLIBI_FileInfo* info)
{
    return info->valid ? info->length : 0;
}

bool DSLIBI_IsFile(const DSLIBI_FileInfo* info)
{
    return info->valid && !(info->flags & DSLIBI_FILE_DIRECTORY);
}

bool DSLIBI_IsDir(const DSLIBI_FileInfo* info)
{
    return info->valid && (info->flags & DSLIBI_FILE_DIRECTORY);
}

void DSLIBI_FlushFile(DSLIBI_FileInfo*)
{}

int DSLIBI_CloseFile(DSLIBI_FileInfo* info)
{
    if (!info->valid) return 0;
    if (isWriteMode(info)) {
        if (!info->stream) return 0;
        const int result =
            (info->flags & DSLIBI_FILE_NO_SYNC) ? fcloseAtomicUnsynced(info->stream) : fcloseAtomic(info->stream);
        info->stream = nullptr;
        sMissing.clear(); // the file may be new
        return result;
    }
    if (info->handle == -1) return -1;
    const int result = ::close(info->handle);
    info->handle = -1;
    return result;
}
}
