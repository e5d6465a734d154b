#pragma once
// The listener's sound levels, set on the options screen: the music's and
// the voices' loudness in six steps (0 silent to 5 as recorded). They are the
// device's settings, not the child's progress, so they live beside the
// profile in the player's data folder ("sound-levels.txt", lines
// "music = N" and "voices = N"), outside the save record.
#include <string>

namespace dslib {
class BrontSound;
}

namespace game {

struct SoundLevels {
    static constexpr int STEPS = 5;
    int music = STEPS;
    int voices = STEPS;
};

// The file in the player's data folder; "" before the folder is known.
std::string soundLevelsPath();
// The levels kept; the loudest for a missing file (or no path) or a line it
// cannot read.
SoundLevels loadSoundLevels(const std::string& path = soundLevelsPath());
// Writes the levels as a whole new file, by the writer of all the player's
// files (dslib/data/PlayerFiles.h); false when it cannot be written, the file
// then left as it was.
bool saveSoundLevels(const SoundLevels& levels, const std::string& path = soundLevelsPath());
// Sets the sound service's music and voice levels (the music that plays
// follows at once).
void applySoundLevels(dslib::BrontSound* sound, const SoundLevels& levels);
// The levels the sound service plays at (the loudest without one): what the
// options screen shows and steps from, whether or not the file could be
// written.
SoundLevels playingSoundLevels(const dslib::BrontSound* sound);

} // namespace game
