#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "app/fopenAtomic.h"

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

} // namespace

} // namespace atomic_file_test
