#include "dslib/data/Backup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dslib/data/BufferedForwardBackupStream.h"
#include "dslib/data/PlayerFiles.h"
#include "port/Files.h"
#include "port/Print.h"

char g_DOCBASE[1024];

namespace dslib {

namespace {

char configPath[1024];
Backup::ErrorFunction s_errorCallback = nullptr;
bool sInitOK = false;
bool s_found = false;           // init found something at the save's name
const char* s_initFailure = ""; // why init failed, in words

struct PendingWrite {
    std::uint32_t offset;
    std::vector<std::uint8_t> bytes;
};

bool s_batching = false;
std::vector<PendingWrite> s_pending;

// What init writes when there is no save file yet: zeros.
constexpr std::size_t kNewFileSize = 1024;

static_assert(Backup::kMaxSaveSize == BufferedForwardBackupStream::kDeviceSize, "a save is the device's size");

// Reads the whole save file, never through a link at its name, and never
// more of it than a save can hold. False when it is missing, a link, cannot
// be read in full, or holds more than a save.
bool readWholeFile(std::vector<std::uint8_t>& contents)
{
    bool longer = false;
    return readPlayerFile(configPath, Backup::kMaxSaveSize, contents, longer) && !longer;
}

bool allZeros(const std::vector<std::uint8_t>& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// The save file's size as it stands; -1 when there is no regular file.
long long sizeOnDisk()
{
    struct stat st;
    if (::lstat(configPath, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

} // namespace

bool Backup::init()
{
    sInitOK = false;
    s_found = false;
    s_initFailure = "";
    const std::string path = playerFilePath(PlayerFile::SAVE);
    if (path.empty() || path.size() >= sizeof configPath) {
        OSi_Printf("Backup: the save path is too long\n");
        s_initFailure = "the path is too long";
        configPath[0] = '\0';
        return false;
    }
    std::memcpy(configPath, path.c_str(), path.size() + 1);

    // A write killed before its close leaves its temporary beside its file
    // until the next write of that file, which may never come: what any of
    // the player's files was left with is cleared at start.
    const int unfinished = clearUnfinishedWrites();
    if (unfinished > 0)
        OSi_Printf("Backup: removed %d unfinished write%s in %s\n", unfinished, unfinished == 1 ? "" : "s", g_DOCBASE);
    // A link planted at any of the player's files is said once, here; none is
    // followed. One at the save is replaced below by a new save.
    tellPlayerFileLinks();

    DSLIBI_FileInfo info;
    if (DSLIBI_InitOwnFileInfo(configPath, &info)) {
        s_found = true;
        // A folder, or a pipe or device that would hold every read, is no
        // save device; it is left as it is.
        if (sizeOnDisk() < 0) {
            OSi_Printf("Backup: %s is not a file\n", configPath);
            s_initFailure = DSLIBI_IsDir(&info) ? "a folder" : "not a regular file";
            return false;
        }
    } else {
        static const std::uint8_t zeros[kNewFileSize] = {};
        errno = 0;
        if (!writePlayerFile(configPath, zeros, sizeof zeros)) {
            OSi_Printf("Backup: cannot create %s\n", configPath);
            s_initFailure = errno ? std::strerror(errno) : "it cannot be made";
            return false;
        }
    }

    // A device that was (re)initialised holds nothing the page cache knows.
    BufferedForwardBackupStream::forgetCRCs();
    s_batching = false;
    s_pending.clear();
    sInitOK = true;
    return sInitOK;
}

bool Backup::isInitialized()
{
    return sInitOK;
}

void Backup::setSyncToDisk(bool sync)
{
    setPlayerFilesSyncToDisk(sync);
}

void Backup::deinit()
{}

const char* Backup::getName()
{
    return nullptr;
}

const char* Backup::getPath()
{
    return configPath;
}

bool Backup::foundSaveFile()
{
    return s_found;
}

const char* Backup::initFailure()
{
    return s_initFailure;
}

void Backup::setErrorCallback(ErrorFunction function)
{
    s_errorCallback = function;
}

void Backup::errorCallback(std::uint32_t code, bool flag)
{
    if (s_errorCallback) s_errorCallback(code, flag);
}

std::uint32_t Backup::fail(const char* what, std::uint32_t offset, std::uint32_t size)
{
    OSi_Printf("Backup: %s (%u bytes at %u) in %s\n", what, size, offset, configPath);
    errorCallback(1, false);
    return 1;
}

Backup::ReadResult Backup::readRange(std::uint32_t offset, void* buffer, std::uint32_t size)
{
    std::uint8_t* out = static_cast<std::uint8_t*>(buffer);
    if (size && !out) {
        fail("read into no buffer", offset, size);
        return READ_FAILED;
    }
    // Whatever goes wrong below, the caller never sees stale bytes.
    if (size) std::memset(out, 0, size);

    DSLIBI_FileInfo info;
    if (!DSLIBI_InitOwnFileInfo(configPath, &info) || DSLIBI_IsDir(&info)) {
        fail("read failed: no save file", offset, size);
        return READ_FAILED;
    }
    if (!DSLIBI_OpenFile(&info)) {
        fail("read failed: cannot open", offset, size);
        return READ_FAILED;
    }
    const std::uint32_t length = DSLIBI_GetFileLength(&info);
    if (length < offset) {
        DSLIBI_CloseFile(&info);
        fail("read past the end of the file", offset, size);
        return READ_PAST_END;
    }
    if (offset > 0x7FFFFFFFu ||
        DSLIBI_SetPosition(&info, static_cast<std::int32_t>(offset), 0) != static_cast<int>(offset)) {
        DSLIBI_CloseFile(&info);
        fail("read failed: cannot seek", offset, size);
        return READ_FAILED;
    }
    std::uint32_t got = 0;
    bool error = false;
    while (got < size) {
        const int n = DSLIBI_ReadFile(&info, out + got, size - got);
        if (n < 0) {
            error = true;
            break;
        }
        if (n == 0) break; // the end of the file: the rest reads as zeros
        got += static_cast<std::uint32_t>(n);
    }
    DSLIBI_CloseFile(&info);
    if (error) {
        std::memset(out, 0, size);
        fail("read failed", offset, size);
        return READ_FAILED;
    }
    return READ_OK;
}

std::uint32_t Backup::read(std::uint32_t offset, void* buffer, std::uint32_t size)
{
    return readRange(offset, buffer, size) == READ_OK ? 0 : 1;
}

std::uint32_t Backup::readAsync(std::uint32_t offset, void* buffer, std::uint32_t size)
{
    return read(offset, buffer, size);
}

namespace {

// Applies the writes, in order, to the current contents and replaces the file
// with the result in one atomic rewrite. Nothing reaches the file unless all
// of it does.
std::uint32_t rewrite(const std::vector<PendingWrite>& writes, std::uint32_t& failOffset, std::uint32_t& failSize,
                      const char*& what)
{
    failOffset = writes.empty() ? 0 : writes.front().offset;
    failSize = writes.empty() ? 0 : static_cast<std::uint32_t>(writes.front().bytes.size());

    std::vector<std::uint8_t> image;
    if (!readWholeFile(image)) {
        what = "write failed: cannot read the save file, or it holds more than a save";
        return 1;
    }
    std::uint64_t size = image.size();
    for (const PendingWrite& w : writes)
        size = std::max<std::uint64_t>(size, std::uint64_t(w.offset) + w.bytes.size());
    if (size > Backup::kMaxSaveSize) {
        what = "write refused: past the end of the device";
        return 1;
    }
    image.resize(static_cast<std::size_t>(size), 0);
    for (const PendingWrite& w : writes)
        if (!w.bytes.empty()) std::memcpy(image.data() + w.offset, w.bytes.data(), w.bytes.size());

    if (!writePlayerFile(configPath, image.data(), image.size())) {
        what = "write failed: the new file was not written";
        return 1;
    }
    return 0;
}

} // namespace

std::uint32_t Backup::write(std::uint32_t offset, const void* bytes, std::uint32_t size)
{
    if (size && !bytes) return fail("write from no buffer", offset, size);
    PendingWrite w;
    w.offset = offset;
    if (size) {
        const std::uint8_t* in = static_cast<const std::uint8_t*>(bytes);
        w.bytes.assign(in, in + size);
    }
    if (s_batching) {
        s_pending.push_back(std::move(w));
        return 0;
    }
    std::vector<PendingWrite> one;
    one.push_back(std::move(w));
    std::uint32_t failOffset = 0, failSize = 0;
    const char* what = nullptr;
    if (rewrite(one, failOffset, failSize, what)) return fail(what, failOffset, failSize);
    return 0;
}

std::uint32_t Backup::writeAsync(std::uint32_t offset, const void* bytes, std::uint32_t size)
{
    return write(offset, bytes, size);
}

void Backup::beginBatch()
{
    s_batching = true;
}

bool Backup::isBatching()
{
    return s_batching;
}

std::uint32_t Backup::commitBatch()
{
    s_batching = false;
    std::vector<PendingWrite> writes;
    writes.swap(s_pending);
    if (writes.empty()) return 0;
    std::uint32_t failOffset = 0, failSize = 0;
    const char* what = nullptr;
    if (rewrite(writes, failOffset, failSize, what)) return fail(what, failOffset, failSize);
    return 0;
}

std::string Backup::asidePath()
{
    return std::string(configPath) + ".bak";
}

namespace {

// Why nothing may be put at the aside name, in words; null when it is free
// (nothing there, a file holding no readable save, or a link, which is
// replaced and never followed).
const char* asideTaken(const std::string& aside, bool asideHoldsASave)
{
    if (asideHoldsASave) return "holds a readable save, which is kept";
    struct stat st;
    if (::lstat(aside.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "is a folder";
    return nullptr;
}

} // namespace

bool Backup::keepAside(bool asideHoldsASave)
{
    // Another title's folder is its own to change; the claim said so.
    if (playerFolderHeld()) return false;
    std::vector<std::uint8_t> contents;
    if (!readWholeFile(contents)) {
        OSi_Printf("Backup: cannot read %s to keep it aside\n", configPath);
        return false;
    }
    if (allZeros(contents)) return true;
    const std::string aside = asidePath();
    if (const char* taken = asideTaken(aside, asideHoldsASave)) {
        OSi_Printf("Backup: %s %s; the damaged save is not copied there\n", aside.c_str(), taken);
        std::fprintf(stderr,
                     "%s: damaged; %s %s, so no copy of it is kept, and what was damaged starts again from its "
                     "defaults\n",
                     configPath, aside.c_str(), taken);
        return true;
    }
    if (!writePlayerFile(aside, contents.data(), contents.size())) {
        OSi_Printf("Backup: cannot keep the old save as %s\n", aside.c_str());
        return false;
    }
    OSi_Printf("Backup: the old save was kept as %s\n", aside.c_str());
    std::fprintf(stderr, "%s: damaged; a copy is kept as %s, and what was damaged starts again from its defaults\n",
                 configPath, aside.c_str());
    return true;
}

bool Backup::isOversized()
{
    return sizeOnDisk() > static_cast<long long>(kMaxSaveSize);
}

bool Backup::setAside(const char* why, bool asideHoldsASave)
{
    // Another title's folder is its own to change; the claim said so.
    if (playerFolderHeld()) return false;
    const long long size = sizeOnDisk();
    const std::string aside = asidePath();
    std::vector<std::uint8_t> contents;
    // A file no larger than a save is read to see whether it holds anything.
    const bool keep = size > static_cast<long long>(kMaxSaveSize) || !readWholeFile(contents) || !allZeros(contents);
    const char* taken = keep ? asideTaken(aside, asideHoldsASave) : nullptr;
    const bool move = keep && !taken;
    if (move && !movePlayerFile(configPath, aside)) {
        const int error = errno;
        OSi_Printf("Backup: cannot move %s aside: %s\n", configPath, std::strerror(error));
        std::fprintf(stderr,
                     "%s: %s (%lld bytes) and cannot be moved aside (%s), so it is left as it is; the title plays "
                     "on, but the child's progress is not being kept\n",
                     configPath, why, size, std::strerror(error));
        return false;
    }
    if (move) OSi_Printf("Backup: the old save was moved to %s\n", aside.c_str());
    // What was read from the old file tells nothing of the new one.
    BufferedForwardBackupStream::forgetCRCs();
    static const std::uint8_t zeros[kNewFileSize] = {};
    const bool made = writePlayerFile(configPath, zeros, sizeof zeros);
    if (!made) OSi_Printf("Backup: cannot create %s\n", configPath);
    // Said once it is so; a new save that could not be made said why itself.
    const char* after = made ? ", and a new save takes its place" : "";
    if (move) {
        std::fprintf(stderr, "%s: %s (%lld bytes); it was moved to %s%s\n", configPath, why, size, aside.c_str(),
                     after);
    } else if (taken) {
        std::fprintf(stderr, "%s: %s (%lld bytes); %s %s, so this file is not kept%s\n", configPath, why, size,
                     aside.c_str(), taken, after);
    } else {
        std::fprintf(stderr, "%s: %s (%lld bytes, all zeros)%s\n", configPath, why, size,
                     made ? "; a new save takes its place" : "");
    }
    return made;
}

bool Backup::isBlank()
{
    std::vector<std::uint8_t> contents;
    return readWholeFile(contents) && contents.size() == kNewFileSize && allZeros(contents);
}

bool Backup::handleResult(bool)
{
    return false;
}

void Backup::printResult(std::uint32_t)
{}

bool Backup::isBusyReading()
{
    return false;
}

bool Backup::isBusyWriting()
{
    return false;
}

} // namespace dslib
