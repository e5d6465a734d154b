#include "game/foundation/SoundLevels.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <sstream>
#include <vector>

#include "dslib/core/BrontSound.h"
#include "dslib/data/PlayerFiles.h"

namespace game {

namespace {

constexpr std::size_t MAX_FILE_BYTES = 4096;

int clampLevel(int level)
{
    return std::clamp(level, 0, SoundLevels::STEPS);
}

std::uint8_t percent(int level)
{
    return static_cast<std::uint8_t>(clampLevel(level) * 100 / SoundLevels::STEPS);
}

} // namespace

std::string soundLevelsPath()
{
    return dslib::playerFilePath(dslib::PlayerFile::SOUND_LEVELS);
}

SoundLevels loadSoundLevels(const std::string& path)
{
    SoundLevels levels;
    if (path.empty()) return levels;
    // The file holds two short lines. Only its start is read, so that a
    // damaged file (one endless line, say) costs no more than a good one;
    // never through a link planted at its name.
    std::vector<std::uint8_t> bytes;
    bool longer = false;
    if (!dslib::readPlayerFile(path, MAX_FILE_BYTES, bytes, longer)) return levels;
    std::string text(bytes.begin(), bytes.end());
    if (longer) {
        std::fprintf(stderr, "%s: longer than %zu bytes, damaged; only its whole lines within them are read\n",
                     path.c_str(), MAX_FILE_BYTES);
        text.erase(text.rfind('\n') + 1); // the line cut part way is not read (none is when no line ends)
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key, equals;
        int value = 0;
        if (!(words >> key >> equals >> value) || equals != "=") continue;
        if (key == "music") levels.music = clampLevel(value);
        if (key == "voices") levels.voices = clampLevel(value);
    }
    return levels;
}

bool saveSoundLevels(const SoundLevels& levels, const std::string& path)
{
    std::ostringstream text;
    text << "music = " << clampLevel(levels.music) << "\nvoices = " << clampLevel(levels.voices) << "\n";
    const std::string bytes = text.str();
    return dslib::writePlayerFile(path, bytes.data(), bytes.size());
}

void applySoundLevels(dslib::BrontSound* sound, const SoundLevels& levels)
{
    if (!sound) return;
    sound->setMusicLevel(percent(levels.music));
    sound->setVoiceLevel(percent(levels.voices));
}

SoundLevels playingSoundLevels(const dslib::BrontSound* sound)
{
    SoundLevels levels;
    if (!sound) return levels;
    levels.music = clampLevel(sound->getMusicLevel() * SoundLevels::STEPS / 100);
    levels.voices = clampLevel(sound->getVoiceLevel() * SoundLevels::STEPS / 100);
    return levels;
}

} // namespace game
