#include "dslib/data/PlayerFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/fopenAtomic.h"
#include "dslib/data/Backup.h"

namespace dslib {

namespace {

const char* const kNames[] = {"SAVE.DAT", "SAVE.DAT.bak", "sound-levels.txt"};

bool s_syncToDisk = true;
bool s_failureTold = false;

// Said once a run: the child plays on either way, and the reason is the same
// for every write that follows.
void tellFailure(const std::string& path, int error)
{
    if (s_failureTold) return;
    s_failureTold = true;
    std::fprintf(stderr, "%s: cannot be written (%s); the title plays on, but saves nothing it cannot write\n",
                 path.c_str(), error ? std::strerror(error) : "a short write");
}

} // namespace

std::string playerFilePath(PlayerFile file)
{
    const std::size_t folder = strnlen(g_DOCBASE, sizeof g_DOCBASE);
    const char* name = kNames[static_cast<int>(file)];
    if (folder == 0 || folder == sizeof g_DOCBASE || folder + std::strlen(name) >= sizeof g_DOCBASE) return {};
    return std::string(g_DOCBASE, folder) + name;
}

bool writePlayerFile(const std::string& path, const void* bytes, std::size_t size)
{
    if (path.empty()) return false;
    errno = 0;
    std::FILE* stream = fopenAtomic(path.c_str(), "wb");
    if (!stream) {
        tellFailure(path, errno);
        return false;
    }
    const std::size_t written = size ? std::fwrite(bytes, 1, size, stream) : 0;
    const int writeError = written == size ? 0 : errno;
    // The close renames the new file into place only when every write and
    // the flush went through; otherwise it removes it.
    const int closed = s_syncToDisk ? fcloseAtomic(stream) : fcloseAtomicUnsynced(stream);
    if (written != size || closed != 0) {
        tellFailure(path, written != size ? writeError : errno);
        return false;
    }
    return true;
}

void setPlayerFilesSyncToDisk(bool sync)
{
    s_syncToDisk = sync;
}

int clearUnfinishedWrites()
{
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
    return removed;
}

} // namespace dslib
