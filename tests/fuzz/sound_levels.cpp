// The listener's sound levels (sound-levels.txt in the player's folder) on any
// bytes: every level read is one of the six steps, and the levels written
// back read again as the same.

#include "FuzzHarness.h"

#include "dslib/data/Backup.h"
#include "game/foundation/SoundLevels.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace fuzz_sound_levels {

namespace {

bool inRange(int level)
{
    return level >= 0 && level <= game::SoundLevels::STEPS;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = fuzz::scratchFolder();
    dslib::Backup::setSyncToDisk(false);
    const std::string path = folder + "/sound-levels.txt";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const game::SoundLevels levels = game::loadSoundLevels(path);
    if (!inRange(levels.music) || !inRange(levels.voices)) std::abort();
    if (!game::saveSoundLevels(levels, path)) std::abort();
    const game::SoundLevels again = game::loadSoundLevels(path);
    if (again.music != levels.music || again.voices != levels.voices) std::abort(); // the write-back changed them
    return 0;
}

} // namespace fuzz_sound_levels
