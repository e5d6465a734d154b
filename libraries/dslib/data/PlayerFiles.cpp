#include "dslib/data/PlayerFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "app/OwnFile.h"
#include "app/fopenAtomic.h"
#include "dslib/data/Backup.h"
#include "port/Print.h"

namespace dslib {

namespace {

const char* const kNames[] = {"SAVE.DAT", "SAVE.DAT.bak", "sound-levels.txt"};

bool s_syncToDisk = true;
bool s_failureTold = false;
std::string s_failedPath;          // the file the failure line named
std::set<std::string> s_linksTold; // the paths whose link was said

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a file that is not written means for the child.
const char* consequence(const std::string& path)
{
    const std::string name = nameOf(path);
    if (name == kNames[0]) return "the child's progress is not being kept";
    if (name == kNames[1]) return "the damaged save is not being kept aside";
    if (name == kNames[2]) return "the sound levels are not being kept";
    return "it keeps nothing it cannot write";
}

// The reason a write failed, in words for a line.
std::string failureWords(int error, platform::NotOwn notOwn)
{
    const std::string why = error ? platform::OwnFileError(error) : std::string("a short write");
    const char* stood = notOwn == platform::NotOwn::LINK          ? "a link, which is not followed, and cannot be "
                                                                    "replaced: "
                        : notOwn == platform::NotOwn::OTHER_NAMES ? "a file with other names, which cannot be "
                                                                    "replaced: "
                                                                  : "";
    return stood + why;
}

// Said once a run: the child plays on either way, and the reason is the same
// for every write that follows.
void tellFailure(const std::string& path, const std::string& why)
{
    if (s_failureTold) return;
    s_failureTold = true;
    s_failedPath = path;
    std::fprintf(stderr, "%s: cannot be written (%s); the title plays on, but %s\n", path.c_str(), why.c_str(),
                 consequence(path));
}

// What stands at path in place of the folder's own file, if anything.
platform::NotOwn notOwnAt(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return platform::NotOwn::NOTHING;
    if (S_ISLNK(st.st_mode)) return platform::NotOwn::LINK;
    if (S_ISREG(st.st_mode) && st.st_nlink > 1) return platform::NotOwn::OTHER_NAMES;
    return platform::NotOwn::NOTHING;
}

// Whether the title may change what stands at path: a name in a folder it
// holds (a folder another title runs on is that title's to change; the
// claim said so once). errno says why not.
bool mayChange(const std::string& path)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (!platform::ClaimFolderOf(path)) {
        errno = EBUSY;
        return false;
    }
    return true;
}

} // namespace

void tellPlayerFileLink(const std::string& path, bool otherNames)
{
    if (!platform::ClaimFolderOf(path) || !s_linksTold.insert(path).second) return;
    // What stands at the aside name is never replaced unless it is a file
    // read whole that holds no save (Backup::setAside).
    const bool aside = nameOf(path) == kNames[static_cast<int>(PlayerFile::SAVE_ASIDE)];
    std::fprintf(stderr, "%s: %s: nothing is read or written through it, and %s\n", path.c_str(),
                 otherNames ? "a file with other names, which is not the folder's own"
                            : "a link, which is not followed",
                 aside ? "it is left as it is" : "the title's own file takes its place when it next writes one");
}

void notePlayerFileLinkTold(const std::string& path)
{
    s_linksTold.insert(path);
}

int tellPlayerFileLinks(bool withAside)
{
    int links = 0;
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (!withAside && static_cast<PlayerFile>(i) == PlayerFile::SAVE_ASIDE) continue;
        const std::string path = playerFilePath(static_cast<PlayerFile>(i));
        const platform::NotOwn notOwn = path.empty() ? platform::NotOwn::NOTHING : notOwnAt(path);
        if (notOwn == platform::NotOwn::NOTHING) continue;
        tellPlayerFileLink(path, notOwn == platform::NotOwn::OTHER_NAMES);
        ++links;
    }
    return links;
}

bool playerFileFailureTold(const std::string& path)
{
    return s_failureTold && s_failedPath == path;
}

std::string playerFilePath(PlayerFile file)
{
    const std::size_t folder = strnlen(g_DOCBASE, sizeof g_DOCBASE);
    const char* name = kNames[static_cast<int>(file)];
    if (folder == 0 || folder == sizeof g_DOCBASE || folder + std::strlen(name) >= sizeof g_DOCBASE) return {};
    return std::string(g_DOCBASE, folder) + name;
}

namespace {

// Writes the bytes to a new file beside path and hands it to close, which
// puts it at the name or removes it. 0 when it is there; else the error, and
// `atClose` whether the open and the writes went through first.
template <class Close>
int writeNewFile(const std::string& path, const void* bytes, std::size_t size, Close close, bool& atClose)
{
    atClose = false;
    errno = 0;
    std::FILE* stream = fopenAtomic(path.c_str(), "wb");
    if (!stream) return errno;
    const std::size_t written = size ? std::fwrite(bytes, 1, size, stream) : 0;
    const int writeError = written == size ? 0 : errno;
    // The close puts the new file at the name only when every write and the
    // flush went through; otherwise it removes it.
    errno = 0;
    const int closed = close(stream);
    if (written != size) return writeError ? writeError : EIO;
    atClose = true;
    return closed == 0 ? 0 : errno ? errno : EIO;
}

} // namespace

bool writePlayerFileQuietly(const std::string& path, const void* bytes, std::size_t size, bool replace,
                            std::string& why)
{
    why.clear();
    if (!mayChange(path)) return false;
    // The atomic write replaces a link, or a file with other names, at the
    // name, never writes through it.
    const platform::NotOwn notOwn = notOwnAt(path);
    if (replace && notOwn != platform::NotOwn::NOTHING)
        tellPlayerFileLink(path, notOwn == platform::NotOwn::OTHER_NAMES);
    // Not replacing, the new file takes the name only where nothing stands
    // there by then.
    bool atClose = false;
    const int error = writeNewFile(
        path, bytes, size,
        [replace](std::FILE* stream) {
            return !replace       ? fcloseAtomicNew(stream, s_syncToDisk)
                   : s_syncToDisk ? fcloseAtomic(stream)
                                  : fcloseAtomicUnsynced(stream);
        },
        atClose);
    if (error == 0) return true;
    why = failureWords(error, notOwn);
    errno = error;
    return false;
}

bool writePlayerFileInPlaceOf(const std::string& path, const void* bytes, std::size_t size, const struct stat* found,
                              struct stat& made, std::string& why)
{
    why.clear();
    if (!mayChange(path)) return false;
    bool atClose = false;
    const int error = writeNewFile(
        path, bytes, size,
        [found, &made](std::FILE* stream) {
            return found ? fcloseAtomicInPlaceOf(stream, found, s_syncToDisk, &made)
                         : fcloseAtomicNewAs(stream, s_syncToDisk, &made);
        },
        atClose);
    if (error == 0) return true;
    if (atClose && (error == ESTALE || error == EEXIST))
        why = "another file was put there meanwhile, and it is kept";
    else if (atClose && error == ENOENT && found)
        why = "the file it replaces was taken away meanwhile";
    else
        why = failureWords(error, platform::NotOwn::NOTHING);
    errno = error;
    return false;
}

bool writePlayerFile(const std::string& path, const void* bytes, std::size_t size)
{
    std::string why;
    if (writePlayerFileQuietly(path, bytes, size, true, why)) return true;
    const int error = errno;
    if (!why.empty()) tellFailure(path, why);
    errno = error;
    return false;
}

void tellPlayerFileWriteFailure(const std::string& path, const std::string& why)
{
    if (!why.empty()) tellFailure(path, why);
}

void tellPlayerFileFailure(const std::string& path, const std::string& line)
{
    s_failureTold = true;
    s_failedPath = path;
    std::fprintf(stderr, "%s\n", line.c_str());
}

bool movePlayerFile(const std::string& from, const std::string& to)
{
    if (!mayChange(from) || !mayChange(to)) return false;
    if (renameNoReplace(from.c_str(), to.c_str()) != 0) return false;
    // The move is on the disk before anything is written at the old name.
    if (s_syncToDisk) {
        const std::size_t slash = to.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : to.substr(0, slash + 1);
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }
    return true;
}

bool removePlayerFileAsFound(const std::string& path, const struct stat& found)
{
    if (!mayChange(path)) return false;
    struct stat now;
    if (::lstat(path.c_str(), &now) != 0) return false;
    // The removal's own rule (sameFileAsFound), and a file of that one name.
    if (now.st_nlink != 1 || !sameFileAsFound(&now, &found)) {
        errno = ESTALE;
        return false;
    }
    // What stands at the name may change between that look and the
    // removal: the removal takes only what it moves away from the name, and
    // only when that is the file found.
    return removeIfSame(path.c_str(), &found) == 0;
}

bool playerFolderHeld()
{
    const std::string save = playerFilePath(PlayerFile::SAVE);
    return !save.empty() && !platform::ClaimFolderOf(save);
}

bool readPlayerFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes, bool& longer)
{
    if (path.empty()) {
        bytes.clear();
        longer = false;
        errno = ENOENT;
        return false;
    }
    if (platform::ReadOwnFile(path, maxBytes, bytes, longer)) return true;
    const int error = errno;
    if (error == ELOOP || error == EMLINK) tellPlayerFileLink(path, error == EMLINK);
    errno = error;
    return false;
}

void setPlayerFilesSyncToDisk(bool sync)
{
    s_syncToDisk = sync;
}

namespace {

// The suffixes of a private name: ".tmp" (a write's temporary), ".removing"
// (removeIfSame's) and ".replacing" (the file a write in place of it took
// the name from), each with six characters of mkstemp's. The suffix cut, or
// none.
const char* cutSuffix(std::string& name)
{
    static const std::size_t kSix = 6;
    for (const char* suffix : {".tmp", ".removing", ".replacing"}) {
        const std::size_t length = std::strlen(suffix) + kSix;
        if (name.size() <= length) continue;
        const std::size_t at = name.size() - length;
        if (name.compare(at, std::strlen(suffix), suffix) != 0) continue;
        bool six = true;
        for (std::size_t i = name.size() - kSix; i < name.size(); ++i)
            six = six && std::isalnum(static_cast<unsigned char>(name[i]));
        if (!six) continue;
        name.resize(at);
        return suffix;
    }
    return nullptr;
}

// The player's file a private name was made from (a ".removing" or
// ".replacing" name, perhaps of a temporary or of another private name), or
// "" when the name is none of those. `replacing`: its last suffix is
// ".replacing".
std::string privateNameOf(const std::string& name, bool* replacing = nullptr)
{
    std::string base = name;
    bool taken = false;
    bool first = true;
    while (const char* suffix = cutSuffix(base)) {
        taken = taken || std::strcmp(suffix, ".tmp") != 0;
        if (first && replacing) *replacing = std::strcmp(suffix, ".replacing") == 0;
        first = false;
    }
    if (!taken) return {};
    for (const char* player : kNames)
        if (base == player) return base;
    return {};
}

// What a private name left by a kill (or by a put-back that found its name
// taken again) holds, judged as the aside rule judges any file: kept
// elsewhere already, nothing at all, or something that may be a save.
enum class Leftover { KEPT_ELSEWHERE, NOTHING, SOMETHING };

// A private name that could not go back to its name (that name taken, or the
// move refused), until the load judges it.
struct Stranded {
    std::string path, home;
    int error;
};
std::vector<Stranded> s_stranded;

Leftover judgeLeftover(const std::string& folder, const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Leftover::SOMETHING;
    // A second name of a player's file (a hard link the move made): nothing
    // of it is lost with this name.
    for (const char* player : kNames) {
        struct stat kept;
        if (::lstat((folder + player).c_str(), &kept) == 0 && S_ISREG(kept.st_mode) && kept.st_dev == st.st_dev &&
            kept.st_ino == st.st_ino)
            return Leftover::KEPT_ELSEWHERE;
    }
    // No more than a save is read of it: a larger file, like one that cannot
    // be read (or has other names still), may be a save.
    std::vector<std::uint8_t> bytes;
    bool longer = false;
    if (!platform::ReadOwnFile(path, Backup::kMaxSaveSize, bytes, longer) || longer) return Leftover::SOMETHING;
    if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; })) return Leftover::NOTHING;
    // A copy of a player's file byte for byte (the copy the move made).
    for (const char* player : kNames) {
        std::vector<std::uint8_t> kept;
        bool keptLonger = false;
        if (platform::ReadOwnFile(folder + player, bytes.size(), kept, keptLonger) && !keptLonger && kept == bytes)
            return Leftover::KEPT_ELSEWHERE;
    }
    return Leftover::SOMETHING;
}

} // namespace

int clearUnfinishedWrites()
{
    s_stranded.clear();
    // What stands part way in a folder another title runs on may be that
    // title's write under way.
    const std::string save = playerFilePath(PlayerFile::SAVE);
    if (!platform::ClaimFolderOf(save)) return 0;
    int removed = 0;
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        const std::string path = playerFilePath(static_cast<PlayerFile>(i));
        if (!path.empty()) removed += fcleanAtomic(path.c_str());
    }
    // The sound levels were once written beside their file as ".new" and
    // renamed; a run killed at that rename left it behind. Unlinking a link
    // planted there removes the link, never what it points at.
    const std::string levels = playerFilePath(PlayerFile::SOUND_LEVELS);
    if (!levels.empty() && std::remove((levels + ".new").c_str()) == 0) ++removed;

    // The private names a removal or a move takes a file to (removeIfSame,
    // renameNoReplace's fallbacks), left by a kill between its steps, or by
    // a put-back that found the name taken again, and the old file a write
    // in place took its name from (fcloseAtomicInPlaceOf). One that is only
    // another name, or a copy, of a player's file, or holds nothing, goes,
    // and so does a write in place's old file where its name holds the new
    // one; one that holds anything else may hold a save: it goes back to the
    // name it was taken from where that is free, and else stays, judged by
    // the load.
    if (save.empty()) return removed;
    const std::string folder = save.substr(0, save.size() - std::strlen(kNames[0]));
    struct Found {
        std::string name;
        std::int64_t written; // its last write, in nanoseconds
    };
    std::vector<Found> leftovers;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            struct stat st;
            if (privateNameOf(e->d_name).empty()) continue;
            const bool seen = ::lstat((folder + e->d_name).c_str(), &st) == 0;
            leftovers.push_back(
                {e->d_name, seen ? std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0});
        }
        ::closedir(d);
    }
    // The longest first: a private name of a private name is looked at
    // before the one it was taken from could be brought back over it. Of two
    // as long, the one last written first: where both were taken from one
    // name, the newer goes back to it.
    std::sort(leftovers.begin(), leftovers.end(), [](const Found& a, const Found& b) {
        if (a.name.size() != b.name.size()) return a.name.size() > b.name.size();
        return a.written != b.written ? a.written > b.written : a.name < b.name;
    });
    for (const Found& left : leftovers) {
        const std::string& name = left.name;
        const std::string path = folder + name;
        bool replacing = false;
        const std::string home = folder + privateNameOf(name, &replacing);
        switch (judgeLeftover(folder, path)) {
        case Leftover::KEPT_ELSEWHERE:
        case Leftover::NOTHING:
            if (::unlink(path.c_str()) == 0) ++removed;
            continue;
        case Leftover::SOMETHING: break;
        }
        // The old file of a write in place, stopped after the new file took
        // its name: replaced, as the write meant.
        struct stat there;
        if (replacing && ::lstat(home.c_str(), &there) == 0) {
            if (::unlink(path.c_str()) == 0) ++removed;
            continue;
        }
        if (renameNoReplace(path.c_str(), home.c_str()) == 0 || errno == ESTALE) {
            OSi_Printf("PlayerFiles: %s was brought back to %s\n", path.c_str(), home.c_str());
            ++removed;
            continue;
        }
        // Whether it holds a save is told by the title's magic, which the
        // load knows: it judges this one (settleStrandedLeftovers).
        const int error = errno;
        s_stranded.push_back({path, home, error});
    }
    return removed;
}

int settleStrandedLeftovers(std::uint32_t magic)
{
    int removed = 0;
    for (const Stranded& left : s_stranded) {
        // A regular file whose head could be read and is not the magic holds
        // no save: it goes, as such a file at the aside name would be
        // replaced. Anything else stays as it is, named.
        std::vector<std::uint8_t> head;
        bool longer = false;
        if (platform::ReadOwnFile(left.path, 4, head, longer)) {
            if (!Backup::startsWithMagic(head, magic)) {
                if (::unlink(left.path.c_str()) == 0) ++removed;
                continue;
            }
        } else if (errno == ENOENT) {
            continue; // gone since the start looked
        }
        std::fprintf(stderr,
                     "%s: left by a write that was stopped, and holds what stood at %s (it may be a save); %s, so "
                     "it is left as it is under this name\n",
                     left.path.c_str(), left.home.c_str(),
                     left.error == EEXIST
                         ? (left.home + " holds another file").c_str()
                         : (left.home + " cannot be brought back (" + std::strerror(left.error) + ")").c_str());
    }
    s_stranded.clear();
    return removed;
}

} // namespace dslib
