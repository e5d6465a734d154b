// The listener's sound levels as read from the player's folder: good lines,
// levels out of range, lines that cannot be read, and files far too long; and
// as written there, by the writer of all the player's files: a write killed
// before its rename leaves nothing after the next start, and a link planted
// in the folder is replaced, never followed.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "app/fopenAtomic.h"
#include "dslib/data/Backup.h"
#include "dslib/data/PlayerFiles.h"
#include "game/foundation/SoundLevels.h"
#include "support/TempDir.h"

namespace sound_levels_test {

namespace {

struct Case {
    const char* name;
    std::string text;
    int music;
    int voices;
};

TEST(SoundLevels, ReadsWhatItCanAndKeepsTheLoudestForTheRest)
{
    const Case cases[] = {
        {"both", "music = 2\nvoices = 3\n", 2, 3},
        {"out of range", "music = 9\nvoices = -4\n", 5, 0},
        {"unreadable lines", "music=2\nvoices = loud\nmusic 1\n", 5, 5},
        {"number too big", "music = 99999999999999999999\n", 5, 5},
        {"no line end", "voices = 1", 5, 1},
        // A damaged file of one endless line, a good line after it: only the
        // file's start is read.
        {"endless line", "music = 1\n" + std::string(1 << 20, 'x') + "\nvoices = 2\n", 1, 5},
        {"endless first line", std::string(1 << 20, '7') + "\nvoices = 2\n", 5, 5},
    };
    testsupport::TempDir dir("sound-levels");
    for (const Case& c : cases) {
        const std::string path = dir.write("sound-levels.txt", c.text).string();
        const game::SoundLevels levels = game::loadSoundLevels(path);
        EXPECT_EQ(levels.music, c.music) << c.name;
        EXPECT_EQ(levels.voices, c.voices) << c.name;
    }
    const game::SoundLevels missing = game::loadSoundLevels(dir / "none.txt");
    EXPECT_EQ(missing.music, game::SoundLevels::STEPS);
    EXPECT_EQ(missing.voices, game::SoundLevels::STEPS);
}

TEST(SoundLevels, WrittenLevelsReadBack)
{
    testsupport::TempDir dir("sound-levels");
    const std::string path = dir / "sound-levels.txt";
    ASSERT_TRUE(game::saveSoundLevels({1, 4}, path));
    const game::SoundLevels levels = game::loadSoundLevels(path);
    EXPECT_EQ(levels.music, 1);
    EXPECT_EQ(levels.voices, 4);
}

std::set<std::string> namesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The player's folder for the save device and the sound levels.
class PlayersFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_dir.path() / "data");
        std::snprintf(g_DOCBASE, sizeof g_DOCBASE, "%s/", (m_dir / "data").c_str());
        dslib::Backup::setSyncToDisk(false);
    }
    void TearDown() override
    {
        dslib::Backup::setSyncToDisk(true);
        g_DOCBASE[0] = '\0';
    }
    std::filesystem::path data() const { return m_dir.path() / "data"; }
    testsupport::TempDir m_dir{"players-folder"};
};

// A kill between a write's last byte and its rename (the writer's file whole
// beside the old one) leaves the old file, and the next start clears what the
// kill left, for each of the files the writer writes.
TEST_F(PlayersFolder, AWriteKilledAtItsRenameLeavesNoFileAfterTheNextStart)
{
    ASSERT_TRUE(dslib::Backup::init());
    ASSERT_TRUE(game::saveSoundLevels({2, 3}));
    ASSERT_TRUE(dslib::writePlayerFile(dslib::playerFilePath(dslib::PlayerFile::SAVE_ASIDE), "old", 3));
    const std::set<std::string> kept = namesIn(data());
    ASSERT_EQ(kept, (std::set<std::string>{"SAVE.DAT", "SAVE.DAT.bak", "sound-levels.txt"}));
    for (dslib::PlayerFile file :
         {dslib::PlayerFile::SOUND_LEVELS, dslib::PlayerFile::SAVE, dslib::PlayerFile::SAVE_ASIDE}) {
        const std::string path = dslib::playerFilePath(file);
        SCOPED_TRACE(path);
        const std::string before = contents(path);
        std::fflush(nullptr);
        const pid_t writer = fork();
        ASSERT_NE(writer, -1);
        if (writer == 0) {
            std::FILE* stream = fopenAtomic(path.c_str(), "wb");
            if (stream) {
                std::fputs("music = 0\nvoices = 0\n", stream);
                std::fflush(stream);
            }
            raise(SIGKILL);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(namesIn(data()).size(), kept.size() + 1) << "the kill left its new file";
        EXPECT_EQ(contents(path), before);

        ASSERT_TRUE(dslib::Backup::init()); // the next start
        EXPECT_EQ(namesIn(data()), kept);
        EXPECT_EQ(contents(path), before);
    }
    const game::SoundLevels levels = game::loadSoundLevels();
    EXPECT_EQ(levels.music, 2);
    EXPECT_EQ(levels.voices, 3);
}

// The sound levels' earlier writer renamed "sound-levels.txt.new" into place;
// what a kill at that rename left is cleared at the next start too.
TEST_F(PlayersFolder, TheEarlierWritersLeftoverIsClearedAtStart)
{
    ASSERT_TRUE(game::saveSoundLevels({2, 3}));
    std::ofstream(data() / "sound-levels.txt.new") << "music = 0\nvoices = 0\n";
    ASSERT_TRUE(dslib::Backup::init());
    EXPECT_EQ(namesIn(data()), (std::set<std::string>{"SAVE.DAT", "sound-levels.txt"}));
    EXPECT_EQ(contents(data() / "sound-levels.txt"), "music = 2\nvoices = 3\n");
}

// Links planted in the player's folder at the file's name and at the name a
// temporary might have lead outside it: the write replaces the file's link
// with the file and leaves what they point at as it was.
TEST_F(PlayersFolder, ALinkPlantedInTheFolderIsReplacedNotFollowed)
{
    const std::filesystem::path outside = m_dir.path() / "outside.txt", other = m_dir.path() / "other.txt";
    for (const auto& victim : {outside, other})
        std::ofstream(victim) << "not the title's\n";
    std::filesystem::create_symlink(outside, data() / "sound-levels.txt");
    std::filesystem::create_symlink(other, data() / "sound-levels.txt.new");
    std::filesystem::create_symlink(other, data() / "sound-levels.txt.tmp");

    ASSERT_TRUE(game::saveSoundLevels({1, 4}));
    for (const auto& victim : {outside, other})
        EXPECT_EQ(contents(victim), "not the title's\n") << victim;
    EXPECT_FALSE(std::filesystem::is_symlink(data() / "sound-levels.txt"));
    EXPECT_EQ(contents(data() / "sound-levels.txt"), "music = 1\nvoices = 4\n");
}

// Links planted at each of the writer's files before the start, leading to a
// file, a folder or nothing outside the folder: the start replaces the save's
// with a new save, the sound levels read as their defaults, not through the
// link, later writes replace the links, and nothing outside changes.
TEST_F(PlayersFolder, LinksAtThePlayersFilesAreNeitherReadNorWrittenThrough)
{
    const std::filesystem::path outside = m_dir.path() / "outside";
    std::filesystem::create_directories(outside / "folder");
    for (const char* leads : {"file", "folder", "nothing"}) {
        SCOPED_TRACE(leads);
        for (const char* name : {"SAVE.DAT", "SAVE.DAT.bak", "sound-levels.txt"}) {
            std::filesystem::remove(data() / name);
            const std::filesystem::path target = std::string(leads) == "file"     ? outside / name
                                                 : std::string(leads) == "folder" ? outside / "folder"
                                                                                  : outside / "missing";
            if (std::string(leads) == "file") std::ofstream(target) << "music = 0\nvoices = 0\n";
            std::filesystem::create_symlink(target, data() / name);
        }
        ASSERT_TRUE(dslib::Backup::init());
        EXPECT_FALSE(std::filesystem::is_symlink(data() / "SAVE.DAT"));
        EXPECT_EQ(contents(data() / "SAVE.DAT"), std::string(1024, '\0')) << "a new save";
        const game::SoundLevels levels = game::loadSoundLevels(game::soundLevelsPath());
        EXPECT_EQ(levels.music, game::SoundLevels().music) << "not read through the link";
        EXPECT_EQ(levels.voices, game::SoundLevels().voices);
        ASSERT_TRUE(game::saveSoundLevels({2, 1}));
        ASSERT_TRUE(dslib::writePlayerFile(dslib::playerFilePath(dslib::PlayerFile::SAVE_ASIDE), "old", 3));
        for (const char* name : {"SAVE.DAT", "SAVE.DAT.bak", "sound-levels.txt"})
            EXPECT_FALSE(std::filesystem::is_symlink(data() / name)) << name;
        EXPECT_EQ(contents(data() / "sound-levels.txt"), "music = 2\nvoices = 1\n");
        if (std::string(leads) == "file") {
            for (const char* name : {"SAVE.DAT", "SAVE.DAT.bak", "sound-levels.txt"})
                EXPECT_EQ(contents(outside / name), "music = 0\nvoices = 0\n") << name;
        }
        EXPECT_TRUE(std::filesystem::is_empty(outside / "folder"));
        EXPECT_FALSE(std::filesystem::exists(outside / "missing"));
    }
}

} // namespace

} // namespace sound_levels_test
