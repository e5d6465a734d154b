// The listener's sound levels as read from the player's folder: good lines,
// levels out of range, lines that cannot be read, and files far too long.
#include <gtest/gtest.h>

#include <string>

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

} // namespace

} // namespace sound_levels_test
