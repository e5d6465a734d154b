#include <cerrno>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "port/Files.h"
#include "support/TempDir.h"

namespace files_test {

namespace fs = std::filesystem;

namespace {
class PortFiles : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        DSLIBI_InitFS(root.c_str());
    }
    void put(const std::string& name, const std::string& bytes)
    {
        std::ofstream(root + name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name)
    {
        std::ifstream in(root + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    testsupport::TempDir folder{"portfiles"};
    const std::string root = folder.str() + "/";
};
} // namespace

TEST_F(PortFiles, ReadsLengthPositionAndSeeks)
{
    put("data/x.bin", "");
    fs::create_directories(root + "data");
    put("data/x.bin", "0123456789");
    DSLIBI_FileInfo info;
    ASSERT_EQ(DSLIBI_InitFileInfo("data/x.bin", &info, 0), 1);
    EXPECT_EQ(std::string(info.path), root + "data/x.bin");
    EXPECT_TRUE(DSLIBI_IsFile(&info));
    EXPECT_FALSE(DSLIBI_IsDir(&info));
    ASSERT_EQ(DSLIBI_OpenFile(&info), 1);
    EXPECT_EQ(DSLIBI_GetFileLength(&info), 10u);
    char buffer[8] = {};
    EXPECT_EQ(DSLIBI_ReadFile(&info, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(DSLIBI_GetPosition(&info), 4u);

    const struct {
        int offset, origin, position;
    } seeks[] = {{2, 0, 2}, {3, 1, 5}, {-1, 2, 9}, {0, 2, 10}, {-20, 0, -1}};
    for (const auto& s : seeks)
        EXPECT_EQ(DSLIBI_SetPosition(&info, s.offset, s.origin), s.position) << s.offset << "/" << s.origin;
    EXPECT_EQ(DSLIBI_GetPosition(&info), 10u); // a refused seek keeps the position
    EXPECT_EQ(DSLIBI_ReadFile(&info, buffer, 4), 0);
    DSLIBI_FlushFile(&info);
    EXPECT_EQ(DSLIBI_CloseFile(&info), 0);
    EXPECT_EQ(DSLIBI_CloseFile(&info), -1);
    // A closed record can be opened again.
    ASSERT_EQ(DSLIBI_OpenFile(&info), 1);
    EXPECT_EQ(DSLIBI_CloseFile(&info), 0);
}

TEST_F(PortFiles, ReadModeIsReadOnly)
{
    put("r.bin", "abc");
    DSLIBI_FileInfo info;
    ASSERT_EQ(DSLIBI_InitFileInfo("r.bin", &info, 0), 1);
    ASSERT_EQ(DSLIBI_OpenFile(&info), 1);
    EXPECT_EQ(DSLIBI_WriteFile(&info, "zz", 2), -1);
    EXPECT_EQ(DSLIBI_GetPosition(&info), 0u);
    DSLIBI_CloseFile(&info);
    EXPECT_EQ(get("r.bin"), "abc");

    put("ro.bin", "xyz");
    chmod((root + "ro.bin").c_str(), 0400);
    ASSERT_EQ(DSLIBI_InitFileInfo("ro.bin", &info, 0), 1);
    EXPECT_EQ(DSLIBI_OpenFile(&info), 1);
    DSLIBI_CloseFile(&info);
}

TEST_F(PortFiles, WriteModeStartsAsCopyAndReplacesOnClose)
{
    std::string old(100, 'o');
    put("save.dat", old);
    DSLIBI_FileInfo info;
    ASSERT_EQ(DSLIBI_InitFileInfo("save.dat", &info, 0), 1);
    info.flags = DSLIBI_FILE_WRITE;
    ASSERT_EQ(DSLIBI_OpenFile(&info), 1);
    EXPECT_EQ(DSLIBI_GetFileLength(&info), 100u);
    EXPECT_EQ(DSLIBI_GetPosition(&info), 0u);
    EXPECT_EQ(DSLIBI_WriteFile(&info, "NNNNNNNNNN", 10), 10);
    // Nothing reaches the file before the close.
    EXPECT_EQ(get("save.dat"), old);
    EXPECT_EQ(DSLIBI_SetPosition(&info, 0, 2), 100);
    EXPECT_EQ(DSLIBI_WriteFile(&info, "TAIL", 4), 4);
    EXPECT_EQ(DSLIBI_GetFileLength(&info), 100u); // writes do not change it
    EXPECT_EQ(DSLIBI_CloseFile(&info), 0);
    EXPECT_EQ(get("save.dat"), std::string(10, 'N').append(90, 'o').append("TAIL"));
    EXPECT_EQ(DSLIBI_CloseFile(&info), 0); // no stream left
}

TEST_F(PortFiles, WriteModeCreatesAMissingFileOnClose)
{
    DSLIBI_FileInfo info;
    // A missing path leaves the record invalid and unopenable ...
    EXPECT_EQ(DSLIBI_InitFileInfo("new.dat", &info, 0), 0);
    EXPECT_EQ(DSLIBI_OpenFile(&info), 0);
    info.valid = 1; // ... unless its owner marks it found itself
    info.flags = DSLIBI_FILE_WRITE;
    ASSERT_EQ(DSLIBI_OpenFile(&info), 1);
    EXPECT_EQ(DSLIBI_GetFileLength(&info), 0u);
    EXPECT_FALSE(fs::exists(root + "new.dat"));
    EXPECT_EQ(DSLIBI_WriteFile(&info, "hello", 5), 5);
    EXPECT_EQ(DSLIBI_CloseFile(&info), 0);
    EXPECT_EQ(get("new.dat"), "hello");
}

TEST_F(PortFiles, WriteModeRefusesWhenOldContentsCannotBeRead)
{
    fs::create_directories(root + "folder");
    DSLIBI_FileInfo folder;
    ASSERT_EQ(DSLIBI_InitFileInfo("folder", &folder, 0), 1);
    folder.flags |= DSLIBI_FILE_WRITE;
    EXPECT_EQ(DSLIBI_OpenFile(&folder), 0);
    EXPECT_TRUE(fs::is_directory(root + "folder"));

    put("locked.dat", "keep me");
    chmod((root + "locked.dat").c_str(), 0200); // writable, not readable
    DSLIBI_FileInfo info;
    ASSERT_EQ(DSLIBI_InitFileInfo("locked.dat", &info, 0), 1);
    info.flags = DSLIBI_FILE_WRITE;
    if (geteuid() != 0) {
        EXPECT_EQ(DSLIBI_OpenFile(&info), 0);
        EXPECT_EQ(info.valid, 0);
    } else {
        // Root reads every file: the refusal is checked in a child that
        // becomes an ordinary user, whose folder and file these then are.
        const uid_t nobody = 65534;
        ASSERT_EQ(chown(root.c_str(), nobody, nobody), 0);
        ASSERT_EQ(chown((root + "locked.dat").c_str(), nobody, nobody), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
            const std::string path = root + "locked.dat";
            if (access(path.c_str(), W_OK) != 0 || access(path.c_str(), R_OK) == 0) _exit(3);
            _exit(DSLIBI_OpenFile(&info) == 0 && info.valid == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 2) << "the child could not become an ordinary user";
        EXPECT_NE(WEXITSTATUS(status), 3)
            << "as an ordinary user the file is not writable-only (is the folder reachable?)";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a file whose contents cannot be read was opened for writing";
    }
    chmod((root + "locked.dat").c_str(), 0600);
    EXPECT_EQ(get("locked.dat"), "keep me");
}

TEST_F(PortFiles, RawPathsDirectoriesAndMissingPaths)
{
    fs::create_directories(root + "dir");
    put("abs.bin", "1");
    DSLIBI_FileInfo info;
    ASSERT_EQ(DSLIBI_InitFileInfo((root + "abs.bin").c_str(), &info, 1), 1);
    EXPECT_EQ(std::string(info.path), root + "abs.bin");

    ASSERT_EQ(DSLIBI_InitFileInfo("dir", &info, 0), 1);
    EXPECT_TRUE(DSLIBI_IsDir(&info));
    EXPECT_FALSE(DSLIBI_IsFile(&info));

    ASSERT_EQ(DSLIBI_InitFileInfo("missing", &info, 0), 0);
    EXPECT_FALSE(DSLIBI_IsDir(&info));
    EXPECT_FALSE(DSLIBI_IsFile(&info));
    char b[4];
    EXPECT_EQ(DSLIBI_ReadFile(&info, b, 4), 0);
    EXPECT_EQ(DSLIBI_WriteFile(&info, b, 4), 0);
    EXPECT_EQ(DSLIBI_GetFileLength(&info), 0u);
    EXPECT_EQ(DSLIBI_GetPosition(&info), 0u);
    EXPECT_EQ(DSLIBI_CloseFile(&info), 0);
}

TEST_F(PortFiles, RefusesUnsafeOrOverlongRelativePaths)
{
    fs::create_directories(root + "sub");
    put("sub/ok.bin", "1");
    put("..dots", "1");
    const struct {
        std::string path;
        int found;
    } cases[] = {
        {"sub/ok.bin", 1},
        {"sub/./ok.bin", 1},
        {"..dots", 1}, // a name that merely starts with dots
        {"../etc/passwd", 0},
        {"sub/../sub/ok.bin", 0},
        {"sub/..", 0},
        {"/etc/passwd", 0},
        {"sub\\ok.bin", 0},
        {std::string(1100, 'a'), 0},
        {std::string(1023 - 0, 'b'), 0}, // joined with the root it no longer fits
    };
    for (const auto& c : cases) {
        DSLIBI_FileInfo info;
        EXPECT_EQ(DSLIBI_InitFileInfo(c.path.c_str(), &info, 0), c.found) << c.path.substr(0, 40);
        if (!c.found) {
            EXPECT_EQ(info.valid, 0);
        }
    }
    DSLIBI_FileInfo info;
    EXPECT_EQ(DSLIBI_InitFileInfo(std::string(1024, '/').c_str(), &info, 1), 0);
}

TEST_F(PortFiles, MissingInstallPathsAreRememberedUntilTheRootChangesOrAFileIsWritten)
{
    DSLIBI_FileInfo info;
    ASSERT_EQ(DSLIBI_InitFileInfo("late.bin", &info, 0), 0);
    // The install folder is taken not to change behind the title's back ...
    put("late.bin", "1");
    EXPECT_EQ(DSLIBI_InitFileInfo("late.bin", &info, 0), 0);
    // ... but a raw path is always looked for on disk,
    EXPECT_EQ(DSLIBI_InitFileInfo((root + "late.bin").c_str(), &info, 1), 1);
    // and setting the root again forgets what was missing.
    DSLIBI_InitFS(root.c_str());
    EXPECT_EQ(DSLIBI_InitFileInfo("late.bin", &info, 0), 1);

    // A file written through these calls is found once it is closed, even when
    // it was looked for while it was being written.
    DSLIBI_FileInfo written;
    EXPECT_EQ(DSLIBI_InitFileInfo("made.dat", &written, 0), 0);
    written.valid = 1;
    written.flags = DSLIBI_FILE_WRITE;
    ASSERT_EQ(DSLIBI_OpenFile(&written), 1);
    EXPECT_EQ(DSLIBI_WriteFile(&written, "new", 3), 3);
    EXPECT_EQ(DSLIBI_InitFileInfo("made.dat", &info, 0), 0);
    EXPECT_EQ(DSLIBI_CloseFile(&written), 0);
    EXPECT_EQ(DSLIBI_InitFileInfo("made.dat", &info, 0), 1);
}

// A file of the player's folder is never reached through a link at its
// name, nor is a second name of an outside file taken for it: not when the
// record is filled, whatever the link leads to, nor when a link takes the
// file's place between the filling and the open.
TEST_F(PortFiles, AFileOfThePlayersFolderIsNeverReadThroughALink)
{
    put("outside.dat", "outside");
    fs::create_directories(root + "outside");
    for (const char* leads : {"outside.dat", "outside", "missing.dat", "outside.dat as a second name"}) {
        SCOPED_TRACE(leads);
        fs::remove(root + "SAVE.DAT");
        const bool secondName = std::string(leads).find(' ') != std::string::npos;
        if (secondName)
            fs::create_hard_link(root + "outside.dat", root + "SAVE.DAT");
        else
            fs::create_symlink(root + leads, root + "SAVE.DAT");
        DSLIBI_FileInfo info;
        errno = 0;
        EXPECT_EQ(DSLIBI_InitOwnFileInfo((root + "SAVE.DAT").c_str(), &info), 0);
        EXPECT_EQ(errno, secondName ? EMLINK : ELOOP);
        EXPECT_EQ(DSLIBI_OpenFile(&info), 0);
    }
    fs::remove(root + "SAVE.DAT");
    put("SAVE.DAT", "own");
    DSLIBI_FileInfo info;
    ASSERT_EQ(DSLIBI_InitOwnFileInfo((root + "SAVE.DAT").c_str(), &info), 1);
    char bytes[8] = {};
    ASSERT_EQ(DSLIBI_OpenFile(&info), 1);
    EXPECT_EQ(DSLIBI_ReadFile(&info, bytes, sizeof bytes), 3);
    EXPECT_EQ(std::string(bytes), "own");
    EXPECT_EQ(DSLIBI_CloseFile(&info), 0);
    // A link, or a second name, swapped in after the record was filled.
    fs::remove(root + "SAVE.DAT");
    fs::create_symlink(root + "outside.dat", root + "SAVE.DAT");
    EXPECT_EQ(DSLIBI_OpenFile(&info), 0);
    fs::remove(root + "SAVE.DAT");
    fs::create_hard_link(root + "outside.dat", root + "SAVE.DAT");
    info.valid = 1;
    EXPECT_EQ(DSLIBI_OpenFile(&info), 0);
    DSLIBI_FileInfo writing;
    fs::remove(root + "SAVE.DAT");
    put("SAVE.DAT", "own");
    ASSERT_EQ(DSLIBI_InitOwnFileInfo((root + "SAVE.DAT").c_str(), &writing), 1);
    fs::remove(root + "SAVE.DAT");
    fs::create_symlink(root + "outside.dat", root + "SAVE.DAT");
    writing.flags |= DSLIBI_FILE_WRITE;
    EXPECT_EQ(DSLIBI_OpenFile(&writing), 0) << "the old contents would be the outside file's";
    EXPECT_EQ(get("outside.dat"), "outside");
}

} // namespace files_test
