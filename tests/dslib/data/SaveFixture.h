#pragma once
// A temporary player data folder for the save device tests, and small file
// helpers. Each test gets a fresh folder as the document base.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dslib/data/Backup.h"
#include "dslib/data/BufferedForwardBackupStream.h"
#include "support/TempDir.h"

namespace savetest {

typedef std::vector<std::uint8_t> Bytes;

inline Bytes readFile(const std::string& path)
{
    // In one read: the tests' own code is not optimised, and a file of a
    // megabyte read a character at a time takes a noticeable while there.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return Bytes();
    Bytes bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every name in the folder, but the two of the save.
inline std::vector<std::string> strays(const std::string& dir)
{
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name != "SAVE.DAT" && name != "SAVE.DAT.bak") names.push_back(name);
    }
    return names;
}

inline bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The inode changes with every atomic rewrite, so it tells whether a file was written.
inline std::uint64_t inode(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? std::uint64_t(st.st_ino) : 0;
}

inline std::uint32_t le32(const Bytes& bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

class SaveFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        useFolder(dir);
    }

    void TearDown() override { dslib::Backup::setErrorCallback(nullptr); }

    // Points the document base at a folder (without creating anything).
    static void useFolder(const std::string& folder)
    {
        std::snprintf(g_DOCBASE, sizeof g_DOCBASE, "%s/", folder.c_str());
    }

    std::string path() const { return dir + "/SAVE.DAT"; }
    std::string aside() const { return dir + "/SAVE.DAT.bak"; }

    // Makes the save file unreadable and unwritable for a while by putting a
    // folder in its place; restore() puts the file back.
    void breakDevice()
    {
        std::filesystem::rename(path(), dir + "/SAVE.DAT.away");
        std::filesystem::create_directory(path());
    }
    void restoreDevice()
    {
        std::filesystem::remove(path());
        std::filesystem::rename(dir + "/SAVE.DAT.away", path());
    }

    testsupport::TempDir folder{"glyphmill-save"};
    const std::string dir = folder.str();
};

} // namespace savetest
