// The built content holds every glyph sprite and letter voice file under the
// very names the title's letter functions build.

#include "BuiltData.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Memory.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/RdtResourceFactory.h"
#include "game/foundation/Letters.h"
#include "game/foundation/TitleConstants.h"
#include "port/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace title_names_test {

namespace {

// Each test gets its own file manager and archive, installed in SetUp and taken out in TearDown.
// Sprites are looked up in the archive's index, sounds as plain files on disk.
class TitleNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(datatest::builtData());
        // The heap outlives a single test, so only the first fixture in a process sets it up.
        if (dslib::Memory::getHeapCount() == 0) dslib::Memory::init(false);
        DSLIBI_InitFS((datatest::installDir() + "/").c_str());
        // The global pointer is saved before it is overwritten, so that TearDown can put it back.
        previous = theDSLib->fileMan;
        theDSLib->fileMan = &fileMan;
        // Opened last, once the install directory and the file manager are both set.
        archive = std::make_unique<dslib::RdtResourceFactory>("/Game.rdt");
        ASSERT_TRUE(archive->hasIndex());
    }
    void TearDown() override
    {
        // The archive goes while the file manager it was opened under is still installed; only
        // then is the old pointer restored.
        archive.reset();
        theDSLib->fileMan = previous;
    }
    bool hasSprite(const std::string& name) const
    {
        // Lookup is by normalized path, so the key's length is taken after normalizing, not from
        // the name passed in.
        const std::string key = dslib::normalizePath(name);
        return archive->findResource(key.c_str(), std::uint32_t(key.size())) != 0;
    }
    static bool hasSound(const std::string& name)
    {
        return std::filesystem::is_regular_file(datatest::installDir() + "/audio/" + name);
    }

    dslib::FileMan fileMan;
    dslib::FileMan* previous = nullptr;
    std::unique_ptr<dslib::RdtResourceFactory> archive;
};

} // namespace

TEST_F(TitleNames, EveryGlyphOfEverySetInUse)
{
    using namespace game::GlyphType;
    // The range is half-open: {CurryOutline, 26, 52} asks for indices 26 to 51, which is 26 names.
    // A type may have several rows when its animations cover different ranges, as MediumColored
    // does.
    struct Set {
        std::uint32_t type, first, end;
        std::vector<std::string> suffixes; // the animations the callers ask for
    };
    const Set sets[] = {
        {SmallColored, 0, 26, {"_idle"}},
        {MediumColored, 0, 52, {"_idle_up"}},
        {MediumColored, 0, 26, {"_sleep_up", "_wakeUp_up"}},
        {LargeColored, 0, 26, {""}},
        {DressedColored, 0, 26, {"_dance", "_idle"}},
        {CurryBlack, 0, 52, {""}},
        {CurryBlackLarge, 0, 52, {""}},
        {CurryHint, 0, 52, {""}},
        {CurryOutline, 26, 52, {""}},
        {CurrySmall, 0, 52, {""}},
        {White, 0, 52, {""}},
        {NumbersMediumWhite, 0, 10, {"_idle"}},
        {Symbols, 0, 3, {""}},
        {NumbersBlack, 0, 10, {""}},
        {LargeKlomper, 0, 26, {"_dance"}},
    };
    int count = 0;
    for (const Set& s : sets)
        for (std::uint32_t i = s.first; i < s.end; ++i)
            for (const std::string& suffix : s.suffixes) {
                const std::string name = game::getFullGlyphResourcePath(i, s.type) + suffix;
                // A missing sprite doesn't stop the loop, so one run lists them all.
                EXPECT_TRUE(hasSprite(name)) << name;
                ++count;
            }
    // Each row adds (end - first) times its number of suffixes: DressedColored gives 26 * 2 = 52,
    // and all rows together 543. Changing a row means changing this total.
    EXPECT_EQ(count, 553 - 10) << "all but the ten UK forms";
    // Two names in five folders make the ten left out above; their paths are spelled out here, not
    // built by the game's function.
    for (const char* uk : {"lower_l_uk", "lower_t_uk"})
        for (const char* folder :
             {"cvcurry_black", "cvcurry_black_large", "cvcurry_hint", "cvcurry_outline", "cvcurry_small"})
            EXPECT_TRUE(hasSprite(std::string("objects/letters/") + folder + "/" + uk)) << folder << "/" << uk;
}

TEST_F(TitleNames, EveryLetterNameSoundAndSong)
{
    for (std::uint32_t letter = 0; letter < 26; ++letter) {
        for (std::uint32_t speaker = 0; speaker < game::CHARACTER_COUNT; ++speaker) {
            const std::string name = game::getLetterSoundFile(letter, game::LTR_SOUND_NAME, speaker);
            EXPECT_TRUE(hasSound(name)) << name;
            // Only Bront, Fennet and the QF pair say the letters' sounds.
            const bool says =
                speaker == game::CHARACTER_BRONT || speaker == game::CHARACTER_FENNET || speaker == game::CHARACTER_QF;
            const std::string sound = game::getLetterSoundFile(letter, game::LTR_SOUND_SOUND, speaker);
            // Checked both ways: a sound file present for any other speaker fails too.
            EXPECT_EQ(hasSound(sound), says) << sound;
        }
        EXPECT_TRUE(hasSound(game::getLetterZORVA(letter))) << game::getLetterZORVA(letter);
    }
}

} // namespace title_names_test
