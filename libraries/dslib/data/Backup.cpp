#include "dslib/data/Backup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/OwnFile.h"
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

// From the load on, the file the load judged, or the one the last write
// made: a write takes the save's name only while that file stands there.
bool s_judging = false;
bool s_hasJudged = false; // a file stood there (else: only where none does)
struct stat s_judged = {};

bool s_batching = false;
std::vector<PendingWrite> s_pending;

// What the next commit says, once it is so: the line of a damaged save copied
// aside before its repair, and, should the repaired save not be written, what
// comes before "cannot be written" in the line that says so.
std::string s_repairedLine, s_repairFailedBefore;

void tellRepair(bool written, const std::string& why);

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
    s_judging = false;
    s_hasJudged = false;
    s_initFailure = "";
    s_repairedLine.clear();
    s_repairFailedBefore.clear();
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
    // followed. One at the save is replaced below by a new save. One at the
    // aside name is said by the load's line about that name, should one name
    // it, or else once the load is done (Persistence::loadGame): one line.
    tellPlayerFileLinks(false);

    DSLIBI_FileInfo info;
    if (DSLIBI_InitOwnFileInfo(configPath, &info)) {
        s_found = true;
        // A folder, or a pipe or device that would hold every read, is no
        // save device; it is left as it is.
        if (sizeOnDisk() < 0) {
            if (!playerFolderHeld()) OSi_Printf("Backup: %s is not a file\n", configPath);
            s_initFailure = DSLIBI_IsDir(&info) ? "a folder" : "not a regular file";
            return false;
        }
    } else {
        static const std::uint8_t zeros[kNewFileSize] = {};
        errno = 0;
        if (!writePlayerFile(configPath, zeros, sizeof zeros)) {
            // In a folder another title holds nothing more is said: the
            // claim said it.
            if (!playerFolderHeld()) OSi_Printf("Backup: cannot create %s\n", configPath);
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
        tellRepair(false, "it cannot be read whole");
        return 1;
    }
    std::uint64_t size = image.size();
    for (const PendingWrite& w : writes)
        size = std::max<std::uint64_t>(size, std::uint64_t(w.offset) + w.bytes.size());
    if (size > Backup::kMaxSaveSize) {
        what = "write refused: past the end of the device";
        tellRepair(false, "past the end of the device");
        return 1;
    }
    image.resize(static_cast<std::size_t>(size), 0);
    for (const PendingWrite& w : writes)
        if (!w.bytes.empty()) std::memcpy(image.data() + w.offset, w.bytes.data(), w.bytes.size());

    // The first write after a damaged save was kept aside (or not) says what
    // became of it, in one line, once it is so.
    bool written = false;
    if (s_judging) {
        // Only in place of the file the load judged (or this run last
        // wrote): a file put at the name meanwhile is never read and patched,
        // nor replaced; it stays, and this run keeps no progress.
        std::string why;
        struct stat made;
        written = writePlayerFileInPlaceOf(configPath, image.data(), image.size(), s_hasJudged ? &s_judged : nullptr,
                                           made, why);
        if (written) {
            s_judged = made;
            s_hasJudged = true;
        }
        if (s_repairedLine.empty())
            tellPlayerFileWriteFailure(configPath, written ? std::string() : why);
        else
            tellRepair(written, !written && why.empty() ? std::strerror(errno) : why);
    } else if (s_repairedLine.empty()) {
        written = writePlayerFile(configPath, image.data(), image.size());
    } else {
        std::string why;
        written = writePlayerFileQuietly(configPath, image.data(), image.size(), true, why);
        if (!written && why.empty()) why = std::strerror(errno);
        tellRepair(written, why);
    }
    if (!written) {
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

// The one rule for what stands at the aside name. What a look there found.
struct AsideLook {
    enum Verdict {
        FREE,        // nothing stands there
        REPLACEABLE, // a file of the folder's own, read whole, that holds no save
        TAKEN        // anything else: left as it is
    } verdict = FREE;
    std::string taken;      // why it is left, in words after its name
    struct stat found = {}; // what was read, to tell it again before it is removed
    bool link = false;      // a link stands there, which `taken` names
    bool save = false;      // a regular file of one name, the title's magic at its head
};

void (*s_afterAsideLook)() = nullptr;

// Looks at the aside name. What stands there is replaceable only when it is
// a regular file of that one name, read whole (it is no longer than a save)
// and holding no save of any version or length: the title's magic at its
// head is a save, whatever follows. Everything else is left as it is: a save
// (of this version or another, damaged or padded past a save's size: only its
// head is needed to tell), a file larger than a save, one that cannot be
// read (its rights, or it changed while it was read), a link (never
// followed: its target is not looked at), a file with other names, a folder,
// a pipe or any other kind of file.
AsideLook lookAside(const std::string& aside, std::uint32_t magic)
{
    AsideLook look;
    struct stat st;
    if (::lstat(aside.c_str(), &st) != 0) {
        if (errno == ENOENT) return look;
        look.verdict = AsideLook::TAKEN;
        look.taken = std::string("cannot be looked at (") + std::strerror(errno) + ") and is left as it is";
        return look;
    }
    look.verdict = AsideLook::TAKEN;
    if (S_ISLNK(st.st_mode)) {
        look.taken = "is a link, which is not followed, and is left as it is";
        look.link = true;
        return look;
    }
    if (S_ISDIR(st.st_mode)) {
        look.taken = "is a folder";
        return look;
    }
    if (!S_ISREG(st.st_mode)) {
        look.taken = "is not a regular file, and is left as it is";
        return look;
    }
    if (st.st_nlink > 1) {
        look.taken = "is a file with other names, and is left as it is";
        return look;
    }
    const int fd = platform::OpenOwnFileToRead(aside);
    if (fd < 0) {
        look.taken = "cannot be read (" + platform::OwnFileError(errno) + "), and is left as it is";
        return look;
    }
    // No more than a save and one byte: enough to see the magic at the head
    // of any save, and to know a file read whole.
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    int error = 0;
    while (bytes.size() <= Backup::kMaxSaveSize && !Backup::startsWithMagic(bytes, magic)) {
        const std::size_t want = std::min<std::size_t>(sizeof chunk, Backup::kMaxSaveSize + 1 - bytes.size());
        const ssize_t n = ::read(fd, chunk, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    const bool stated = ::fstat(fd, &look.found) == 0;
    ::close(fd);
    const bool save = Backup::startsWithMagic(bytes, magic);
    if (save) {
        look.save = true;
        look.taken = "holds a save, which is kept";
    } else if (error) {
        look.taken = std::string("cannot be read (") + std::strerror(error) + "), and is left as it is";
    } else if (bytes.size() > Backup::kMaxSaveSize) {
        look.taken = "is larger than a save, and is left as it is";
    } else if (!stated || std::uint64_t(look.found.st_size) != bytes.size() || look.found.st_ino != st.st_ino ||
               look.found.st_dev != st.st_dev) {
        look.taken = "changed while it was read, and is left as it is";
    } else {
        look.verdict = AsideLook::REPLACEABLE;
    }
    return look;
}

// What stands at the aside name by the time a file goes there, when it is
// not what the look found: it is kept, as anything the look would have
// found taken, and the file that was to go there is not kept.
void takenSinceTheLook(AsideLook& look, int error)
{
    look.verdict = AsideLook::TAKEN;
    look.taken = error == EEXIST ? "appeared after it was looked at, and is kept"
                                 : "changed after it was looked at, and is kept";
}

// Makes room at the aside name for a file the look found replaceable: only
// the very file it read is removed. False, with the reason in words, when it
// cannot be removed; false, the look now taken, when something else (or the
// same file changed) stands there by then.
bool clearAside(const std::string& aside, AsideLook& look, std::string& why)
{
    if (look.verdict != AsideLook::REPLACEABLE || removePlayerFileAsFound(aside, look.found)) return true;
    if (errno == ENOENT) return true; // gone since the look: the name is free
    if (errno == ESTALE)
        takenSinceTheLook(look, ESTALE);
    else
        why = aside + " cannot be removed: " + std::strerror(errno);
    return false;
}

// A line that names a link at the aside name says it: it is not said again.
void noteLinkSaid(bool link)
{
    if (link) notePlayerFileLinkTold(Backup::asidePath());
}

// Whether the regular file of one name at path holds exactly these bytes.
bool holdsBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> there;
    bool longer = false;
    return platform::ReadOwnFile(path, bytes.size(), there, longer) && !longer && there == bytes;
}

void tellRepair(bool written, const std::string& why)
{
    if (s_repairedLine.empty()) return;
    if (written)
        std::fprintf(stderr, "%s\n", s_repairedLine.c_str());
    else
        tellPlayerFileFailure(configPath, std::string(configPath) + ": " + s_repairFailedBefore +
                                              "cannot be written (" + why +
                                              "), so it is left as it is; the title plays on, but the child's "
                                              "progress is not being kept");
    s_repairedLine.clear();
    s_repairFailedBefore.clear();
}

const char kNotKept[] = "; the title plays on, but the child's progress is not being kept";

} // namespace

void Backup::beginLoad()
{
    s_judging = true;
    s_hasJudged = ::lstat(configPath, &s_judged) == 0;
}

void Backup::setAfterAsideLook(void (*hook)())
{
    s_afterAsideLook = hook;
}

bool Backup::keepAside(std::uint32_t magic)
{
    // Another title's folder is its own to change; the claim said so.
    if (playerFolderHeld()) return false;
    const std::string path = configPath;
    std::vector<std::uint8_t> contents;
    if (!readWholeFile(contents)) {
        OSi_Printf("Backup: cannot read %s to keep it aside\n", configPath);
        tellPlayerFileFailure(path, path +
                                        ": damaged, and cannot be read whole to be copied aside, so it is left as it "
                                        "is" +
                                        kNotKept);
        return false;
    }
    if (allZeros(contents)) return true;
    const std::string aside = asidePath();
    AsideLook look = lookAside(aside, magic);
    if (s_afterAsideLook) s_afterAsideLook();
    std::string why;
    int error = 0;
    if (look.verdict != AsideLook::TAKEN) {
        if (!clearAside(aside, look, why)) {
            error = errno;
        } else if (!writePlayerFileQuietly(aside, contents.data(), contents.size(), false, why)) {
            error = errno;
            if (error == EEXIST)
                takenSinceTheLook(look, EEXIST);
            else if (why.empty())
                why = std::strerror(error);
        }
    }
    // A folder that refuses writes takes no repair either: the file stays as
    // it is, and the run keeps no progress.
    if (look.verdict != AsideLook::TAKEN && !why.empty() && (error == EACCES || error == EROFS)) {
        OSi_Printf("Backup: cannot keep the old save as %s\n", aside.c_str());
        tellPlayerFileFailure(path, path + ": damaged, and cannot be copied to " + aside + " (" + why +
                                        "), so it is left as it is" + kNotKept);
        return false;
    }
    // The repair writes over only what was damaged, so it goes on where no
    // copy can be kept: what stands at the aside name stays as it is, and a
    // child whose save was damaged once keeps the progress made after it.
    std::string said;
    if (look.verdict == AsideLook::TAKEN && !(look.save && holdsBytes(aside, contents))) {
        OSi_Printf("Backup: %s %s; the damaged save is repaired without a copy\n", aside.c_str(), look.taken.c_str());
        said = "damaged; " + aside + " " + look.taken + ", so no copy of this file is kept, and ";
        noteLinkSaid(look.link);
    } else if (look.verdict != AsideLook::TAKEN && !why.empty()) {
        OSi_Printf("Backup: cannot keep the old save as %s; it is repaired without a copy\n", aside.c_str());
        said = "damaged, and cannot be copied to " + aside + " (" + why + "), so no copy of it is kept, and ";
    } else {
        // Copied now, or by a run stopped before its repair was written.
        OSi_Printf("Backup: the old save was kept as %s\n", aside.c_str());
        s_repairedLine =
            path + ": damaged; a copy is kept as " + aside + ", and what was damaged starts again from its defaults";
        s_repairFailedBefore = "damaged; a copy is kept as " + aside + ", but the repaired save ";
        return true;
    }
    s_repairedLine = path + ": " + said + "what was damaged starts again from its defaults";
    s_repairFailedBefore = said + "the repaired save ";
    return true;
}

bool Backup::isOversized()
{
    return sizeOnDisk() > static_cast<long long>(kMaxSaveSize);
}

bool Backup::setAside(const char* why, std::uint32_t magic)
{
    // Another title's folder is its own to change; the claim said so.
    if (playerFolderHeld()) return false;
    const std::string path = configPath;
    // The file judged: the one the load read, or else the one here now.
    struct stat judged = s_judged;
    const bool hasJudged = s_judging ? s_hasJudged : ::lstat(configPath, &judged) == 0;
    const long long size = sizeOnDisk();
    const std::string aside = asidePath();
    std::vector<std::uint8_t> contents;
    // A file no larger than a save is read to see whether it holds anything.
    const bool keep = size > static_cast<long long>(kMaxSaveSize) || !readWholeFile(contents) || !allZeros(contents);
    // A save of this title, of whatever version or length, is never replaced
    // or removed: where it cannot go aside, it stays as it is. Nor is a file
    // whose head cannot be read, which may be one.
    std::string unread;
    const bool save = keep && readHead(magic, unread) != HEAD_OTHER;
    AsideLook look;
    if (keep) {
        look = lookAside(aside, magic);
        if (s_afterAsideLook) s_afterAsideLook();
    }
    char head[512];
    std::snprintf(head, sizeof head, "%s: %s (%lld bytes%s)", path.c_str(), why, size, keep ? "" : ", all zeros");
    if (keep && look.verdict != AsideLook::TAKEN) {
        std::string reason;
        // ESTALE: moved, and a file put at the name meanwhile stands there,
        // which the new save below does not replace.
        if (clearAside(aside, look, reason) && !movePlayerFile(path, aside) && errno != ESTALE) {
            if (errno == EEXIST)
                takenSinceTheLook(look, EEXIST);
            else
                reason = std::strerror(errno);
        }
        if (!reason.empty()) {
            OSi_Printf("Backup: cannot move %s aside: %s\n", configPath, reason.c_str());
            tellPlayerFileFailure(path, std::string(head) + " and cannot be moved aside (" + reason +
                                            "), so it is left as it is" + kNotKept);
            return false;
        }
    }
    // A name taken since the look keeps what stands there: this file is then
    // replaced as where the look found it taken, unless it is a save.
    const bool move = keep && look.verdict != AsideLook::TAKEN;
    if (save && !move) {
        OSi_Printf("Backup: %s holds a save that cannot go aside; it is left as it is\n", configPath);
        tellPlayerFileFailure(path, std::string(head) + "; " + aside + " " + look.taken +
                                        ", so this file cannot go aside and is left as it is" + kNotKept);
        noteLinkSaid(look.link);
        return false;
    }
    if (move) OSi_Printf("Backup: the old save was moved to %s\n", aside.c_str());
    // What was read from the old file tells nothing of the new one.
    BufferedForwardBackupStream::forgetCRCs();
    static const std::uint8_t zeros[kNewFileSize] = {};
    std::string failure;
    // The new save takes the name only where the old file left it free, or
    // in place of the very file judged: a file put at the name meanwhile
    // stays, and this run keeps no progress.
    struct stat newFile;
    const bool made =
        writePlayerFileInPlaceOf(path, zeros, sizeof zeros, move || !hasJudged ? nullptr : &judged, newFile, failure);
    if (made) {
        s_judged = newFile;
        s_hasJudged = true;
    } else {
        OSi_Printf("Backup: cannot create %s\n", configPath);
    }
    // One line, once it is so.
    std::string line = head;
    if (move)
        line += "; it was moved to " + aside + ", and a new save ";
    else if (keep)
        line += "; " + aside + " " + look.taken + ", so this file " +
                (made ? "is not kept, and a new save " : "cannot go aside and is left as it is: a new save ");
    else
        line += made ? "; a new save " : ", and is left as it is: a new save ";
    if (made) {
        std::fprintf(stderr, "%s\n", (line + "takes its place").c_str());
    } else {
        if (failure.empty()) failure = std::strerror(errno);
        tellPlayerFileFailure(path, line + "cannot be written in its place (" + failure + ")" + kNotKept);
    }
    noteLinkSaid(keep && !move && look.link);
    return made;
}

Backup::Head Backup::readHead(std::uint32_t magic, std::string& why)
{
    why.clear();
    std::vector<std::uint8_t> head;
    bool longer = false;
    if (!readPlayerFile(configPath, 4, head, longer)) {
        const int error = errno;
        // Nothing there, a link or a file with other names: no save of the
        // folder's own stands there. Anything else kept the head unread.
        if (error == ENOENT || error == ELOOP || error == EMLINK) return HEAD_OTHER;
        why = platform::OwnFileError(error);
        return HEAD_UNREADABLE;
    }
    return startsWithMagic(head, magic) ? HEAD_MAGIC : HEAD_OTHER;
}

bool Backup::startsWithMagic(const std::vector<std::uint8_t>& bytes, std::uint32_t magic)
{
    return bytes.size() >= 4 && (std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                 std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24) == magic;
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
