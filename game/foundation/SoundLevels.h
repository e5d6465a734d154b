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

// The file in the player's data folder.
std::string soundLevelsPath();
// The levels kept; the loudest for a missing file or a line it cannot read.
SoundLevels loadSoundLevels(const std::string& path = soundLevelsPath());
// Writes the levels (a whole new file); false when it cannot be written.
bool saveSoundLevels(const SoundLevels& levels, const std::string& path = soundLevelsPath());
// Sets the sound service's music and voice levels (the music that plays
// follows at once).
void applySoundLevels(dslib::BrontSound* sound, const SoundLevels& levels);

} // namespace game
