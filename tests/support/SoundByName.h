#pragma once
// The sound service's calls that take a file name, for tests: they start
// sounds the title may only start typed (game/foundation/TitleSound.h).

#include <cstdint>

#include "dslib/core/BrontSound.h"

namespace testsupport {

struct SoundByName {
    static std::int32_t playSFX(dslib::BrontSound& sound, const char* name, std::uint8_t volume, bool important = false,
                                bool loop = false)
    {
        return sound.playSFX(name, volume, important, loop);
    }
    static void playMusic(dslib::BrontSound& sound, const char* name, std::uint8_t volume, bool loop)
    {
        sound.playMusic(name, volume, loop);
    }
    static void queueVO(dslib::BrontSound& sound, const char* name, bool interrupt) { sound.queueVO(name, interrupt); }
    static std::int32_t playSoundInternal(dslib::BrontSound& sound, const char* name, std::uint8_t volume,
                                          std::uint8_t priority, bool loop)
    {
        return sound.playSoundInternal(name, volume, priority, loop);
    }
};

} // namespace testsupport
