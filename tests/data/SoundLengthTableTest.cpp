/*
 * Holds the sound length table and the audio folder to each other in both directions: each entry
 * is checked against its file on disk, then the folder is walked for sounds that no entry names.
 */
#include "BuiltData.h"

#include "devices/SoundLengths.h"
#include "platform/PlatformFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace sound_length_table_test {

// The built table lists every built sound with the length the decoder's probe
// gives it now, and the size and modification time the file has now.
TEST(SoundLengthTable, EveryBuiltSoundIsListedWithTheProbesLength)
{
    ASSERT_TRUE(datatest::builtData());
    const std::string folder = datatest::installDir() + "/audio/";
    std::vector<soundlengths::Entry> entries;
    std::string why;
    ASSERT_TRUE(soundlengths::ParseTable(platformtest::readFile(folder + soundlengths::kTableName), entries, why))
        << why;
    std::set<std::string> listed;
    for (const soundlengths::Entry& e : entries) {
        SCOPED_TRACE(e.name);
        listed.insert(e.name);
        struct stat st {};
        // Fatal, because the comparisons below would read an unfilled st if the file were missing.
        ASSERT_EQ(::stat((folder + e.name).c_str(), &st), 0);
        EXPECT_EQ(e.size, st.st_size);
        EXPECT_EQ(e.modifiedSeconds, st.st_mtim.tv_sec);
        // Times must match to the nanosecond, so a file rewritten with the same bytes after the
        // table was made still fails here.
        EXPECT_EQ(e.modifiedNanoseconds, st.st_mtim.tv_nsec);
        std::int64_t probed = -1;
        ASSERT_TRUE(soundlengths::Probe(folder + e.name, probed, why)) << why;
        EXPECT_EQ(e.lengthNs, probed);
    }
    std::size_t sounds = 0;
    for (const auto& f : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string ext = f.path().extension().string();
        if (!f.is_regular_file() || (ext != ".ogg" && ext != ".wav")) continue;
        ++sounds;
        // Entry names are paths relative to the folder with forward slashes, so a sound in a
        // subfolder must be listed as, say, en-gb/x.ogg, not x.ogg.
        EXPECT_TRUE(listed.count(f.path().lexically_relative(folder).generic_string())) << f.path();
    }
    // Without this, an empty table beside a folder with no sounds would pass.
    EXPECT_GT(sounds, 0u);
}

} // namespace sound_length_table_test
