#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include <glibmm/ustring.h>

namespace Corvane {
namespace Halvex {
class CAudioKSV;
}
} // namespace Corvane

namespace game {
class SoundGate;
}
namespace testsupport {
struct SoundByName;
}

namespace dslib {

// The sound service: effects, one music stream and voice-over with a queue,
// all named by file name (with extension) and played by the platform's audio
// module.
//
// What starts a sound takes a file name, and a file name can be any voice
// line, said with no speaker: those calls are private. The title plays its
// sounds typed (game/foundation/TitleSound.h), through the one class that
// turns them into files, defined in TitleSound.cpp alone; the tests' access
// is tests/support/SoundByName.h. The rest (stopping, asking, levels) is
// everyone's.
class BrontSound {
public:
    static constexpr int32_t NO_ID = -1;

    BrontSound();
    ~BrontSound();
    BrontSound(const BrontSound&) = delete;
    BrontSound& operator=(const BrontSound&) = delete;

    // Effects.
    void stopSFX(int32_t id);
    bool isSFXPlaying(int32_t id);
    void stopAllSFX();

    // Music: one stream.
    void stopMusic();
    bool isMusicPlaying();

    // Voice-over: one at a time; the rest wait in a queue.
    void stopVO();
    bool isVOPlaying() const { return m_voId != NO_ID; }
    // Whether the voice-over now playing is name + ".ogg".
    bool isVOPlaying(const std::string& name) const;

    // The listener's levels, in percent of the volumes the callers ask for
    // (100, the start, plays them as asked). A new music level restarts the
    // music that plays at once at its new volume; a new voice level holds
    // from the next voice line.
    void setMusicLevel(uint8_t percent);
    void setVoiceLevel(uint8_t percent);
    uint8_t getMusicLevel() const { return m_musicLevel; }
    uint8_t getVoiceLevel() const { return m_voiceLevel; }

    void stopAll();
    // Once per frame: notices ended sounds and starts the next voice-over.
    void update();

    int32_t getMusicId() const { return m_musicId; }
    int32_t getVOId() const { return m_voId; }
    const std::string& getVOName() const { return m_voName; }
    const std::list<std::string>& getVOQueue() const { return m_voQueue; }
    const std::list<int32_t>& getSFXIds() const { return m_sfxIds; }
    // The name of the music started last, or null after stopMusic.
    const char* getMusicName() const { return m_hasMusicName ? m_musicName.c_str() : nullptr; }

private:
    friend class game::SoundGate;
    friend struct testsupport::SoundByName;

    // An effect. Answers the platform's id, or -1 when it refused the sound.
    int32_t playSFX(const char* name, uint8_t volume, bool important = false, bool loop = false);
    // The music; the same name is not restarted while it is recorded.
    void playMusic(const char* name, uint8_t volume, bool loop);
    // A voice-over, queued behind the one that plays unless `interrupt`.
    void queueVO(const char* name, bool interrupt);
    // Starts an effect or voice-over through the path cache; answers the id or -1.
    int32_t playSoundInternal(const char* name, uint8_t volume, uint8_t priority, bool loop);

    const Glib::ustring& findCached(const char* name);

    int32_t m_musicId = NO_ID;
    int32_t m_voId = NO_ID;
    std::string m_voName;
    std::list<std::string> m_voQueue;
    std::list<int32_t> m_sfxIds; // newest first
    // The music name is kept as a copy, so callers may pass temporary text.
    std::string m_musicName;
    bool m_hasMusicName = false;
    // The music's volume as asked and whether it loops, for a restart at a
    // new level.
    uint8_t m_musicVolume = 0;
    bool m_musicLoops = false;
    uint8_t m_musicLevel = 100;
    uint8_t m_voiceLevel = 100;

    std::unique_ptr<Corvane::Halvex::CAudioKSV> m_audio;
    // Paths found by the platform, keyed by the exact sound name (a name the
    // platform could not find is cached with an empty path).
    std::map<std::string, Glib::ustring> m_pathCache;
};

} // namespace dslib
