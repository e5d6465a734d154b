#include "game/foundation/SoundLevels.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/CSystemData.h"
#include "dslib/core/BrontSound.h"

namespace game {

namespace {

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
    CSystemData* system = CSystemData::Instance();
    return system ? std::string(system->GetBasePath()) + "sound-levels.txt" : std::string();
}

SoundLevels loadSoundLevels(const std::string& path)
{
    SoundLevels levels;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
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
    if (path.empty()) return false;
    // Written whole beside the file and then put in its place, so that a
    // run stopped half-way leaves the old levels.
    const std::string fresh = path + ".new";
    {
        std::ofstream out(fresh, std::ios::trunc);
        out << "music = " << clampLevel(levels.music) << "\nvoices = " << clampLevel(levels.voices) << "\n";
        if (!out.flush()) return false;
    }
    return std::rename(fresh.c_str(), path.c_str()) == 0;
}

void applySoundLevels(dslib::BrontSound* sound, const SoundLevels& levels)
{
    if (!sound) return;
    sound->setMusicLevel(percent(levels.music));
    sound->setVoiceLevel(percent(levels.voices));
}

} // namespace game
