#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "app/fopenAtomic.h"
#include "support/MovePaths.h"

namespace atomic_file_test {

using platformtest::readFile;
using platformtest::TempDir;
using platformtest::writeFile;

namespace {

int filesIn(const std::string& dir)
{
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        (void)e, ++n;
    return n;
}

// The close that does not wait for the disk replaces the file the same way.
TEST(AtomicFile, CloseReplacesTheFileAndLeavesNoTemporary)
{
    const struct {
        const char* name;
        int (*close)(std::FILE*);
    } closes[] = {{"synced", fcloseAtomic}, {"unsynced", fcloseAtomicUnsynced}};
    for (const auto& c : closes) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir / "SAVE.DAT";
        writeFile(path, "old contents");
        std::FILE* f = fopenAtomic(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("new", f);
        // Until the close the old file is what readers see.
        EXPECT_EQ(readFile(path), "old contents");
        EXPECT_EQ(c.close(f), 0);
        EXPECT_EQ(readFile(path), "new");
        EXPECT_EQ(filesIn(dir.path()), 1);
    }
}

TEST(AtomicFile, CreatesAMissingFile)
{
    TempDir dir;
    std::string path = dir / "gameData";
    std::FILE* f = fopenAtomic(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(" level=1\n", f);
    EXPECT_EQ(fcloseAtomic(f), 0);
    EXPECT_EQ(readFile(path), " level=1\n");
}

TEST(AtomicFile, RefusesReadModesMissingFoldersAndFolders)
{
    TempDir dir;
    std::string path = dir / "x";
    EXPECT_EQ(fopenAtomic(path.c_str(), "rb"), nullptr);
    EXPECT_EQ(fopenAtomic(path.c_str(), "a"), nullptr);
    EXPECT_EQ(fopenAtomic((dir / "no/such/x").c_str(), "wb"), nullptr);
    EXPECT_EQ(fopenAtomic(dir.path().c_str(), "wb"), nullptr);
    EXPECT_EQ(fopenAtomic(nullptr, "wb"), nullptr);
    EXPECT_EQ(filesIn(dir.path()), 0);
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile)
{
    TempDir dir;
    std::string path = dir / "SAVE.DAT";
    writeFile(path, "old contents");
    std::FILE* f = fopenAtomic(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Make the writes fail: the file may not grow beyond 4 KiB.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    std::vector<char> block(64 * 1024, 'x');
    std::fwrite(block.data(), 1, block.size(), f);
    int rc = fcloseAtomic(f);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(rc, EOF);
    EXPECT_EQ(readFile(path), "old contents");
    EXPECT_EQ(filesIn(dir.path()), 1) << "the temporary file is removed";
}

TEST(AtomicFile, AnAbandonedWriteKeepsTheOldFile)
{
    TempDir dir;
    std::string path = dir / "SAVE.DAT";
    writeFile(path, "old contents");
    // A process that dies in the middle of its write.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::FILE* f = fopenAtomic(path.c_str(), "wb");
        if (f) {
            std::fputs("half", f);
            std::fflush(f);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(readFile(path), "old contents");
    // The next whole write still replaces it.
    std::FILE* f = fopenAtomic(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("whole", f);
    EXPECT_EQ(fcloseAtomic(f), 0);
    EXPECT_EQ(readFile(path), "whole");
    EXPECT_EQ(filesIn(dir.path()), 1) << "the dead writer's temporary is gone";
}

TEST(AtomicFile, TheNextOpenRemovesOnlyStaleTemporariesOfTheSameTarget)
{
    TempDir dir;
    std::string path = dir / "SAVE.DAT";
    writeFile(path, "old");
    const char* stale[] = {"SAVE.DAT.tmpAbC123", "SAVE.DAT.tmp000000"};
    const char* kept[] = {"SAVE.DAT.tmpshort", "SAVE.DAT.tmpAbC1234", "OTHER.DAT.tmpAbC123", "SAVE.DAT.bak",
                          "xSAVE.DAT.tmpAbC123"};
    for (const char* name : stale)
        writeFile(dir / name, "left by a killed writer");
    for (const char* name : kept)
        writeFile(dir / name, "not ours");
    // A write still in progress in this process keeps its temporary.
    std::FILE* first = fopenAtomic(path.c_str(), "wb");
    ASSERT_NE(first, nullptr);
    std::FILE* second = fopenAtomic(path.c_str(), "wb");
    ASSERT_NE(second, nullptr);
    for (const char* name : stale)
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    for (const char* name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    std::fputs("first", first);
    EXPECT_EQ(fcloseAtomic(first), 0) << "its temporary survived the second open";
    EXPECT_EQ(readFile(path), "first");
    std::fputs("second", second);
    EXPECT_EQ(fcloseAtomic(second), 0);
    EXPECT_EQ(readFile(path), "second");
    EXPECT_EQ(filesIn(dir.path()), 1 + int(std::size(kept)));
}

TEST(AtomicFile, KeepsThePermissionsOfTheReplacedFile)
{
    TempDir dir;
    std::string path = dir / "p";
    writeFile(path, "a");
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    std::FILE* f = fopenAtomic(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fcloseAtomic(f), 0);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all, std::filesystem::perms(0640));
}

// Whatever stands at the name, the write replaces it and reaches nothing
// else: a link to a file (whose set-id and other bits the new file must not
// take), to a folder or to nothing, or a second name of an outside file,
// gives way to a plain file with the rights a new file of the folder gets; a
// file being replaced lends only its rwx bits, never the right of all others
// to write. A real folder is refused, with errno saying so.
TEST(AtomicFile, ReplacesALinkAtTheNameWhateverItLeadsTo)
{
    const mode_t mask = umask(0);
    umask(mask);
    const mode_t fresh = 0666 & ~mask;
    enum Leads { FILE_, FOLDER, NOWHERE, SECOND_NAME, REGULAR };
    const struct {
        const char* name;
        Leads leads;
        mode_t expected;
        mode_t regular = 0; // the replaced file's own rights
    } cases[] = {
        {"a link to a file", FILE_, fresh},
        {"a link to a folder", FOLDER, fresh},
        {"a link to nothing", NOWHERE, fresh},
        {"a second name of an outside file", SECOND_NAME, fresh},
        {"a set-user-id file of the folder", REGULAR, 0750, 04750},
        {"a file of the folder that all may write", REGULAR, 0755, 0757},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "SAVE.DAT", outside = dir / "outside";
        switch (c.leads) {
        case FILE_:
            writeFile(outside, "not ours");
            ASSERT_EQ(chmod(outside.c_str(), 06757), 0);
            std::filesystem::create_symlink(outside, path);
            break;
        case FOLDER:
            std::filesystem::create_directory(outside);
            std::filesystem::create_symlink(outside, path);
            break;
        case NOWHERE: std::filesystem::create_symlink(outside, path); break;
        case SECOND_NAME:
            writeFile(outside, "not ours");
            ASSERT_EQ(chmod(outside.c_str(), 06757), 0);
            std::filesystem::create_hard_link(outside, path);
            break;
        case REGULAR:
            writeFile(path, "old");
            ASSERT_EQ(chmod(path.c_str(), c.regular), 0);
            break;
        }
        struct stat before = {};
        const bool outsideThere = lstat(outside.c_str(), &before) == 0;
        std::FILE* f = fopenAtomic(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << std::strerror(errno);
        std::fputs("new", f);
        ASSERT_EQ(fcloseAtomic(f), 0);

        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << st.st_mode;
        EXPECT_EQ(readFile(path), "new");
        struct stat after = {};
        EXPECT_EQ(lstat(outside.c_str(), &after) == 0, outsideThere);
        if (outsideThere) {
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
        if (c.leads == FILE_ || c.leads == SECOND_NAME) {
            EXPECT_EQ(readFile(outside), "not ours");
        }
        if (c.leads == FOLDER) {
            EXPECT_TRUE(std::filesystem::is_empty(outside));
        }
    }
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    errno = 0;
    EXPECT_EQ(fopenAtomic((dir / "folder").c_str(), "wb"), nullptr);
    EXPECT_EQ(errno, EISDIR);
}

// The names in a folder.
std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Where the file system refuses RENAME_NOREPLACE (the move is a hard link,
// then the old name removed), and where it refuses hard links too (a copy
// into a file made by an exclusive create, with the file's rights), the move
// goes through to a free name, and never replaces what stands at the new
// name (a file, or a link to nothing, which an exclusive create would not
// follow): EEXIST, both names as they were.
TEST(AtomicFile, RenameNoReplaceMovesWhateverTheFileSystemRefusesAndReplacesNothing)
{
    const struct {
        const char* name;
        int flag, link;
    } refusals[] = {
        {"every step made", 0, 0},
        {"RENAME_NOREPLACE refused", EINVAL, 0},
        {"RENAME_NOREPLACE and hard links refused", EOPNOTSUPP, EPERM},
    };
    enum Stands { NOTHING, A_FILE, A_LINK_TO_NOTHING };
    for (const auto& r : refusals)
        for (const Stands stands : {NOTHING, A_FILE, A_LINK_TO_NOTHING}) {
            SCOPED_TRACE(std::string(r.name) + ", " + std::to_string(int(stands)));
            TempDir dir;
            const std::string from = dir / "SAVE.DAT", to = dir / "SAVE.DAT.bak", missing = dir / "missing";
            writeFile(from, "the file that moves");
            ASSERT_EQ(chmod(from.c_str(), 0640), 0);
            if (stands == A_FILE) writeFile(to, "a save that stands there");
            if (stands == A_LINK_TO_NOTHING) std::filesystem::create_symlink(missing, to);
            refuseRenameNoReplaceSteps(r.flag, r.link);
            errno = 0;
            const int result = renameNoReplace(from.c_str(), to.c_str());
            const int error = errno;
            refuseRenameNoReplaceSteps(0, 0);
            struct stat st;
            ASSERT_EQ(lstat(to.c_str(), &st), 0);
            if (stands == NOTHING) {
                EXPECT_EQ(result, 0) << std::strerror(error);
                EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(from)));
                EXPECT_EQ(readFile(to), "the file that moves");
                EXPECT_EQ(st.st_mode, S_IFREG | 0640);
                EXPECT_EQ(st.st_nlink, 1u);
                EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"SAVE.DAT.bak"});
            } else {
                EXPECT_EQ(result, -1);
                EXPECT_EQ(error, EEXIST);
                EXPECT_EQ(readFile(from), "the file that moves");
                if (stands == A_FILE) {
                    EXPECT_EQ(readFile(to), "a save that stands there");
                } else {
                    EXPECT_TRUE(S_ISLNK(st.st_mode));
                    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(missing)));
                }
                EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"SAVE.DAT", "SAVE.DAT.bak"}));
            }
        }
}

// Where the move copies, a kill part way leaves the copy short; its head is
// written last, so such a copy never starts as the file it copies does (a
// save's magic there would make junk pass for a save), and the file moved
// stays whole at its old name.
TEST(AtomicFile, ACopyAKillCutShortNeverStartsAsTheFileItCopies)
{
    std::string big(16 << 20, 'x');
    std::memcpy(big.data(), "KLOM", 4);
    bool cutShort = false;
    for (int attempt = 0; attempt < 5 && !cutShort; ++attempt) {
        TempDir dir;
        const std::string from = dir / "SAVE.DAT", to = dir / "SAVE.DAT.bak";
        writeFile(from, big);
        // The child copies on this process's one processor at the lowest
        // priority, so that this process, looking, catches the copy part way
        // however fast the machine is.
        cpu_set_t all, one;
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (nice(19) == -1) {
                // Copied all the same, only sooner.
            }
            refuseRenameNoReplaceSteps(EINVAL, EPERM);
            _exit(renameNoReplace(from.c_str(), to.c_str()) == 0 ? 0 : 1);
        }
        // Killed as soon as the copy has begun and before it is whole.
        struct stat st;
        int status = 0;
        for (;;) {
            if (lstat(to.c_str(), &st) == 0 && st.st_size > 0 && st.st_size < off_t(big.size())) {
                kill(child, SIGKILL);
                cutShort = true;
                break;
            }
            if (waitpid(child, &status, WNOHANG) == child) break;
        }
        if (cutShort) waitpid(child, &status, 0);
        sched_setaffinity(0, sizeof all, &all);
        EXPECT_EQ(readFile(from), big) << "the file moved stays whole at its name";
        if (cutShort && lstat(to.c_str(), &st) == 0) {
            const std::string copy = readFile(to);
            EXPECT_EQ(copy.compare(0, 4, std::string(4, '\0')), 0) << "the short copy starts with zeros";
        }
    }
    EXPECT_TRUE(cutShort) << "no copy was caught part way";
}

std::string g_swapAt;

void swapInAFile(const char* path)
{
    if (g_swapAt != path) return;
    writeFile(g_swapAt + ".new", "swapped in after the look");
    std::filesystem::rename(g_swapAt + ".new", g_swapAt);
}

// The removal takes only the file that was looked at: a file swapped in at
// the name after the look (just before the removal), or the same file
// written since, stays at the name as it stands; nothing there is ENOENT.
// No private name is left behind.
TEST(AtomicFile, RemoveIfSameTakesOnlyTheFileLookedAt)
{
    enum Since { NOTHING_CHANGED, SWAPPED_IN, WRITTEN, REMOVED };
    for (const Since since : {NOTHING_CHANGED, SWAPPED_IN, WRITTEN, REMOVED}) {
        SCOPED_TRACE(int(since));
        TempDir dir;
        const std::string path = dir / "SAVE.DAT.bak";
        writeFile(path, "junk that was looked at");
        struct stat found;
        ASSERT_EQ(lstat(path.c_str(), &found), 0);
        if (since == WRITTEN) writeFile(path, "junk that was looked at, and more");
        if (since == REMOVED) std::filesystem::remove(path);
        g_swapAt = since == SWAPPED_IN ? path : "";
        setBeforeRemoval(&swapInAFile);
        errno = 0;
        const int result = removeIfSame(path.c_str(), &found);
        const int error = errno;
        setBeforeRemoval(nullptr);
        if (since == NOTHING_CHANGED) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(error, since == REMOVED ? ENOENT : ESTALE);
        if (since == REMOVED) {
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
        } else {
            EXPECT_EQ(readFile(path),
                      since == SWAPPED_IN ? "swapped in after the look" : "junk that was looked at, and more");
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"SAVE.DAT.bak"});
        }
    }
}

// A file put at the old name while a move that falls back (a hard link, a
// copy) frees it: the move fails with ESTALE, the file moved stands at the
// new name and the one put there at the old, both whole. The flagged rename
// takes one step, and nothing comes between.
TEST(AtomicFile, AMoveWhoseOldNameGetsAnotherFileFails)
{
    for (const testsupport::MovePath& r : testsupport::kMovePaths) {
        SCOPED_TRACE(std::to_string(r.flag) + "/" + std::to_string(r.link));
        TempDir dir;
        const std::string from = dir / "SAVE.DAT", to = dir / "SAVE.DAT.bak";
        writeFile(from, "the file that moves");
        g_swapAt = from;
        setBeforeRemoval(&swapInAFile);
        refuseRenameNoReplaceSteps(r.flag, r.link);
        errno = 0;
        const int result = renameNoReplace(from.c_str(), to.c_str());
        const int error = errno;
        refuseRenameNoReplaceSteps(0, 0);
        setBeforeRemoval(nullptr);
        EXPECT_EQ(readFile(to), "the file that moves");
        if (r.flag == 0) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"SAVE.DAT.bak"});
            continue;
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(error, ESTALE);
        EXPECT_EQ(readFile(from), "swapped in after the look");
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"SAVE.DAT", "SAVE.DAT.bak"}));
    }
}

// A write in place of the file found takes the name only while that file
// stands there: a file swapped in, or the same file written since, stays
// (ESTALE), none there is ENOENT, and nothing is left beside the name;
// through each of the three ways a file moves.
TEST(AtomicFile, AWriteInPlaceOfTheFileFoundReplacesNothingElse)
{
    enum Since { NOTHING_CHANGED, SWAPPED_IN, WRITTEN, REMOVED };
    for (const testsupport::MovePath& r : testsupport::kMovePaths)
        for (const Since since : {NOTHING_CHANGED, SWAPPED_IN, WRITTEN, REMOVED}) {
            SCOPED_TRACE(std::to_string(r.flag) + "/" + std::to_string(r.link) + ", " + std::to_string(int(since)));
            TempDir dir;
            const std::string path = dir / "SAVE.DAT";
            writeFile(path, "the file judged");
            struct stat found;
            ASSERT_EQ(lstat(path.c_str(), &found), 0);
            if (since == WRITTEN) writeFile(path, "the file judged, written since");
            if (since == REMOVED) std::filesystem::remove(path);
            g_swapAt = since == SWAPPED_IN ? path : "";
            std::FILE* f = fopenAtomic(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs("the new file", f);
            setBeforeRemoval(&swapInAFile);
            refuseRenameNoReplaceSteps(r.flag, r.link);
            struct stat made = {};
            errno = 0;
            const int result = fcloseAtomicInPlaceOf(f, &found, 0, &made);
            const int error = errno;
            refuseRenameNoReplaceSteps(0, 0);
            setBeforeRemoval(nullptr);
            if (since == NOTHING_CHANGED) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(readFile(path), "the new file");
                struct stat now;
                ASSERT_EQ(lstat(path.c_str(), &now), 0);
                EXPECT_TRUE(sameFileAsFound(&now, &made)) << "made tells the new file";
                EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"SAVE.DAT"});
                continue;
            }
            EXPECT_EQ(result, EOF);
            EXPECT_EQ(error, since == REMOVED ? ENOENT : ESTALE);
            if (since == REMOVED) {
                EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
            } else {
                EXPECT_EQ(readFile(path),
                          since == SWAPPED_IN ? "swapped in after the look" : "the file judged, written since");
                EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"SAVE.DAT"});
            }
        }
}

} // namespace

} // namespace atomic_file_test
