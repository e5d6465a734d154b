// Files of the player's folder opened without following what is planted at
// their names: links to a file, a folder or nothing, a second name of an
// outside file, a pipe, a folder.
#include <cerrno>
#include <cstdio>
#include <filesystem>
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

enum class At { NOTHING, OWN_FILE, LINK_TO_FILE, LINK_TO_FOLDER, LINK_TO_NOTHING, SECOND_NAME, PIPE, FOLDER };

const struct Planted {
    const char* name;
    At at;
} kPlanted[] = {
    {"nothing", At::NOTHING},
    {"the folder's own file", At::OWN_FILE},
    {"a link to a file", At::LINK_TO_FILE},
    {"a link to a folder", At::LINK_TO_FOLDER},
    {"a link to nothing", At::LINK_TO_NOTHING},
    {"a second name of an outside file", At::SECOND_NAME},
    {"a pipe", At::PIPE},
    {"a folder", At::FOLDER},
};

// Plants `at` at dir/log.txt, with what it leads to in dir/outside*.
void plant(const TempDir& dir, At at)
{
    const std::string path = dir / "log.txt";
    writeFile(dir / "outside.txt", "outside\n");
    fs::create_directory(dir / "outside");
    switch (at) {
    case At::NOTHING: break;
    case At::OWN_FILE: writeFile(path, "old\n"); break;
    case At::LINK_TO_FILE: fs::create_symlink(dir / "outside.txt", path); break;
    case At::LINK_TO_FOLDER: fs::create_symlink(dir / "outside", path); break;
    case At::LINK_TO_NOTHING: fs::create_symlink(dir / "missing.txt", path); break;
    case At::SECOND_NAME: fs::create_hard_link(dir / "outside.txt", path); break;
    case At::PIPE: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
    case At::FOLDER: fs::create_directory(path); break;
    }
}

bool isLink(At at)
{
    return at == At::LINK_TO_FILE || at == At::LINK_TO_FOLDER || at == At::LINK_TO_NOTHING || at == At::SECOND_NAME;
}

// Written anew or appended to, a log reaches only its own file: a link or a
// second name gives way to a new file (and says so), a pipe or a folder is
// refused with its reason, and nothing outside changes.
TEST(OwnFile, ALogIsWrittenOnlyToItsOwnFile)
{
    for (const bool append : {false, true}) {
        for (const Planted& p : kPlanted) {
            SCOPED_TRACE(std::string(p.name) + (append ? ", appended to" : ", made anew"));
            TempDir dir;
            plant(dir, p.at);
            const std::string path = dir / "log.txt";
            bool link = true;
            errno = 0;
            std::FILE* f = platform::OpenOwnFileToWrite(path, append, link);
            const int error = errno;
            EXPECT_EQ(link, isLink(p.at));
            if (p.at == At::PIPE || p.at == At::FOLDER) {
                EXPECT_EQ(f, nullptr);
                EXPECT_EQ(error, p.at == At::PIPE ? EINVAL : EISDIR);
                EXPECT_NE(platform::OwnLogNote("cannot open", "the log", path, false, link, error)
                              .find(p.at == At::PIPE ? "(not a regular file)" : "(a folder)"),
                          std::string::npos);
            } else {
                ASSERT_NE(f, nullptr) << std::strerror(error);
                std::fputs("new\n", f);
                std::fclose(f);
                EXPECT_FALSE(fs::is_symlink(path));
                EXPECT_EQ(readFile(path), append && p.at == At::OWN_FILE ? "old\nnew\n" : "new\n");
                EXPECT_EQ(platform::OwnLogNote("cannot open", "the log", path, true, link, 0).empty(), !link);
            }
            EXPECT_EQ(readFile(dir / "outside.txt"), "outside\n");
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
        case At::SECOND_NAME: // its bytes are this file's own
            EXPECT_GE(fd, 0) << std::strerror(error);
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

} // namespace

} // namespace own_file_test
