// Files of the player's folder opened without following what is planted at
// their names: links to a file, a folder or nothing, a second name of an
// outside file, a pipe, a folder; and the folder claimed by one process.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "app/OwnFile.h"

namespace own_file_test {

using platformtest::readFile;
using platformtest::TempDir;
using platformtest::writeFile;

namespace fs = std::filesystem;

namespace {

enum class At {
    NOTHING,
    OWN_FILE,
    SET_ID_FILE,
    LINK_TO_FILE,
    LINK_TO_FOLDER,
    LINK_TO_NOTHING,
    SECOND_NAME,
    PIPE,
    FOLDER
};

const struct Planted {
    const char* name;
    At at;
} kPlanted[] = {
    {"nothing", At::NOTHING},
    {"the folder's own file", At::OWN_FILE},
    {"the folder's own file, set-user-id and set-group-id", At::SET_ID_FILE},
    {"a link to a file", At::LINK_TO_FILE},
    {"a link to a folder", At::LINK_TO_FOLDER},
    {"a link to nothing", At::LINK_TO_NOTHING},
    {"a second name of an outside file", At::SECOND_NAME},
    {"a pipe", At::PIPE},
    {"a folder", At::FOLDER},
};

// The rights of the file outside the folder: set-user-id, set-group-id and
// more than a file of the folder has, none of which a new file may take.
constexpr mode_t kOutsideMode = 06757;

// Plants `at` at dir/log.txt, with what it leads to in dir/outside*.
void plant(const TempDir& dir, At at)
{
    const std::string path = dir / "log.txt";
    writeFile(dir / "outside.txt", "outside\n");
    ASSERT_EQ(chmod((dir / "outside.txt").c_str(), kOutsideMode), 0);
    fs::create_directory(dir / "outside");
    switch (at) {
    case At::NOTHING: break;
    case At::OWN_FILE: writeFile(path, "old\n"); break;
    case At::SET_ID_FILE:
        writeFile(path, "old\n");
        ASSERT_EQ(chmod(path.c_str(), 06640), 0);
        break;
    case At::LINK_TO_FILE: fs::create_symlink(dir / "outside.txt", path); break;
    case At::LINK_TO_FOLDER: fs::create_symlink(dir / "outside", path); break;
    case At::LINK_TO_NOTHING: fs::create_symlink(dir / "missing.txt", path); break;
    case At::SECOND_NAME: fs::create_hard_link(dir / "outside.txt", path); break;
    case At::PIPE: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
    case At::FOLDER: fs::create_directory(path); break;
    }
}

platform::NotOwn notOwn(At at)
{
    switch (at) {
    case At::LINK_TO_FILE:
    case At::LINK_TO_FOLDER:
    case At::LINK_TO_NOTHING: return platform::NotOwn::LINK;
    case At::SECOND_NAME: return platform::NotOwn::OTHER_NAMES;
    default: return platform::NotOwn::NOTHING;
    }
}

// Written anew or appended to, a log reaches only its own file: a link or a
// second name gives way to a new file of the folder's own rights (and says
// which stood there), the folder's own file keeps its contents but not its
// set-id bits, a pipe or a folder is refused with its reason, and nothing
// outside changes.
TEST(OwnFile, ALogIsWrittenOnlyToItsOwnFile)
{
    const mode_t mask = umask(0);
    umask(mask);
    for (const bool append : {false, true}) {
        for (const Planted& p : kPlanted) {
            SCOPED_TRACE(std::string(p.name) + (append ? ", appended to" : ", made anew"));
            TempDir dir;
            plant(dir, p.at);
            const std::string path = dir / "log.txt";
            platform::NotOwn found = platform::NotOwn::LINK;
            errno = 0;
            std::FILE* f = platform::OpenOwnFileToWrite(path, append, found);
            const int error = errno;
            EXPECT_EQ(found, notOwn(p.at));
            if (p.at == At::PIPE || p.at == At::FOLDER) {
                EXPECT_EQ(f, nullptr);
                EXPECT_EQ(error, p.at == At::PIPE ? EINVAL : EISDIR);
                EXPECT_NE(platform::OwnLogNote("cannot open", "the log", path, false, found, error)
                              .find(p.at == At::PIPE ? "(not a regular file)" : "(a folder)"),
                          std::string::npos);
            } else {
                ASSERT_NE(f, nullptr) << std::strerror(error);
                std::fputs("new\n", f);
                std::fclose(f);
                EXPECT_FALSE(fs::is_symlink(path));
                const bool kept = p.at == At::OWN_FILE || p.at == At::SET_ID_FILE;
                EXPECT_EQ(readFile(path), append && kept ? "old\nnew\n" : "new\n");
                struct stat st;
                ASSERT_EQ(stat(path.c_str(), &st), 0);
                EXPECT_EQ(st.st_nlink, 1u);
                EXPECT_EQ(st.st_mode & 07777, p.at == At::SET_ID_FILE ? 0640 : 0666 & ~mask) << std::oct << st.st_mode;
                const std::string note = platform::OwnLogNote("cannot open", "the log", path, true, found, 0);
                EXPECT_EQ(note.empty(), found == platform::NotOwn::NOTHING) << note;
                if (found == platform::NotOwn::OTHER_NAMES) {
                    EXPECT_NE(note.find("a file with other names"), std::string::npos) << note;
                }
            }
            EXPECT_EQ(readFile(dir / "outside.txt"), "outside\n");
            EXPECT_EQ(fs::status(dir / "outside.txt").permissions(), fs::perms(kOutsideMode));
            EXPECT_TRUE(fs::is_empty(dir / "outside"));
            EXPECT_FALSE(fs::exists(dir / "missing.txt"));
        }
    }
}

// A read opens the folder's own file only, and says why not otherwise; a
// pipe does not hold it.
TEST(OwnFile, AReadOpensOnlyARegularFileAtTheName)
{
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        plant(dir, p.at);
        errno = 0;
        const int fd = platform::OpenOwnFileToRead(dir / "log.txt");
        const int error = errno;
        if (fd >= 0) close(fd);
        switch (p.at) {
        case At::OWN_FILE:
        case At::SET_ID_FILE: EXPECT_GE(fd, 0) << std::strerror(error); break;
        case At::SECOND_NAME: // its bytes are the outside file's
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(error, EMLINK);
            EXPECT_EQ(platform::OwnFileError(error), "a file with other names, which is not the folder's own");
            break;
        case At::NOTHING:
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(error, ENOENT);
            break;
        case At::LINK_TO_FILE:
        case At::LINK_TO_FOLDER:
        case At::LINK_TO_NOTHING:
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(error, ELOOP);
            EXPECT_EQ(platform::OwnFileError(error), "a link, which is not followed");
            break;
        case At::PIPE:
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(error, EINVAL);
            break;
        case At::FOLDER:
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(error, EISDIR);
            break;
        }
    }
}

// A folder is one process's at a time: while another holds it (here another
// open of the folder, which its lock tells apart as it does another
// process), a claim finds it in use, by whatever path, and says so in one
// line; the answer holds for the run. A folder free when asked is claimed
// and then held against others for the run, whatever other folders are
// asked about after it.
TEST(OwnFile, AFolderIsClaimedByOneProcessAtATime)
{
    TempDir dir;
    const std::string data = dir / "data", elsewhere = dir / "elsewhere";
    fs::create_directory(data);
    fs::create_directory(elsewhere);
    fs::create_directory_symlink(data, dir / "way");
    const int holder = open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::ClaimOwnFolder(data));
    EXPECT_FALSE(platform::ClaimOwnFolder(dir / "way/"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "platform: the player's folder " + data +
                        " is in use by another title: this one plays on, but writes and clears nothing there (its "
                        "progress, profile, sound levels and logs are not kept)\n");
    testing::internal::CaptureStderr();
    close(holder);
    EXPECT_FALSE(platform::ClaimOwnFolder(data)) << "the claim's answer holds for the run";

    // A folder claimed stays claimed, whatever is asked about after it.
    EXPECT_TRUE(platform::ClaimOwnFolder(elsewhere));
    const auto held = [](const std::string& folder) {
        const int other = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool locked = other >= 0 && flock(other, LOCK_EX | LOCK_NB) != 0;
        if (other >= 0) close(other);
        return locked;
    };
    EXPECT_TRUE(held(elsewhere)) << "held while this process runs";
    const std::string third = dir / "third";
    fs::create_directory(third);
    EXPECT_TRUE(platform::ClaimOwnFolder(third));
    EXPECT_TRUE(platform::ClaimOwnFolder(dir / "missing")) << "nothing there to hold";
    EXPECT_TRUE(held(elsewhere)) << "asking about other folders lets no claim go";
    EXPECT_TRUE(held(third));
    EXPECT_TRUE(platform::ClaimOwnFolder(elsewhere));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once";
}

// Only a claimed folder since removed is let go: nothing can be written
// there again, and a process that makes and removes many folders holds no
// more than it uses.
TEST(OwnFile, AClaimOfARemovedFolderIsLetGo)
{
    TempDir dir;
    const std::string gone = dir / "gone", kept = dir / "kept", next = dir / "next";
    fs::create_directory(gone);
    fs::create_directory(kept);
    fs::create_directory(next);
    EXPECT_TRUE(platform::ClaimOwnFolder(gone));
    EXPECT_TRUE(platform::ClaimOwnFolder(kept));
    fs::remove(gone);
    const auto openFiles = [] {
        int n = 0;
        for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
            (void)e;
            ++n;
        }
        return n;
    };
    const int before = openFiles();
    EXPECT_TRUE(platform::ClaimOwnFolder(next));
    EXPECT_EQ(openFiles(), before) << "the removed folder's claim made room for the new one";
    const int other = open(kept.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the folder still there is still held";
    close(other);
}

} // namespace

} // namespace own_file_test
