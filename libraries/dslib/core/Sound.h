/*
 * Declares a manager that answers questions about songs, effects and volumes from its own fields.
 * Song changes come in through setSong or setSongOnTransition and settle in updateSong, which
 * postFrame and onTransition call. Playback queries have fixed answers: no song or effect is
 * reported as playing, so updateSong does not wait for one to end.
 */
#pragma once

#include <cstdint>
#include <map>

#include "dslib/core/Manager.h"

namespace dslib {

// Chooses what wake resumes: songs and effects, or the song alone.
enum SoundSleepBehaviour { SOUND_SLEEP_ALL = 0, SOUND_SLEEP_SONG = 1 };

// The numbered sound layer: songs and effects addressed by number, master
// volumes, pause and sleep behaviour. Its drivers are silent on this device,
// so it keeps its bookkeeping and plays nothing.
class Sound : public Manager {
public:
    Sound() = default;
    ~Sound() override;

    void init(const char* sfxFile, const char* musicFile);
    void deinit();

    void playSound(int id, int a, int b, int c, int d);
    bool isSndPlaying(int id, int handle) const;
    void stopSound(int id, int handle);
    void stopAllSfx();

    void setSoundVolume(uint16_t v);
    void setMusicVolume(uint16_t v);
    uint16_t getMusicVolume() const { return m_musicVolume; }
    uint16_t getSoundVolume() const { return m_soundVolume; }

    void setSong(int song, int value, bool force);
    void setSongOnTransition(int song, int value, bool force);
    void playJingle(int n);
    int getSong() const { return m_song; }
    int getRequestedSong() const { return m_requestedSong; }
    void updateSong(bool onTransition);
    void onTransition() { updateSong(true); }
    void postFrame();
    bool isSongPlaying() const { return false; }
    bool isSongPaused() const { return !isSongPlaying(); }
    void stopSong() {}

    // For this and the five calls below, keepFlags true leaves the running and paused marks
    // untouched; false sets them as opposites.
    void pauseSong(bool keepFlags);
    void resumeSong(bool keepFlags);
    void pauseAllSfx(bool keepFlags);
    void resumeAllSfx(bool keepFlags);
    void pauseAllSounds(bool keepFlags);
    void resumeAllSounds(bool keepFlags);

    void setSleepBehaviour(SoundSleepBehaviour b) { m_sleepBehaviour = b; }
    void sleep() {}
    void wake();

    void initVO(uint32_t count) { m_voCount = count; }
    // Keyed by language, so a second call for the same language replaces its set.
    void addVOLanguage(uint32_t set, uint32_t language) { m_voLanguages[language] = set; }

    void registerSfxSet() {}
    void registerSfxFilenames() {}
    void loadSoundFxData() {}
    void playVO() {}
    void preFrame() {}
    void updateMixer() {}

    // Driver-level requests seen (the drivers are silent; kept for diagnostics).
    int getPlayRequests() const { return m_playRequests; }
    bool effectsRunning() const { return m_effectsRunning; }
    bool songRunning() const { return m_songRunning; }

private:
    bool m_songSetOnTransition = false;
    bool m_effectsRunning = false;
    bool m_effectsPaused = false;
    bool m_songRunning = false;
    bool m_songPaused = false;
    uint16_t m_musicVolume = 127;
    uint16_t m_soundVolume = 127;
    // -1 means no song is current, which also holds while a requested one waits for a state
    // change.
    int m_song = -1;
    int m_requestedSong = -1;
    int m_songValue = 0;
    uint32_t m_voCount = 0;
    SoundSleepBehaviour m_sleepBehaviour = SOUND_SLEEP_ALL;
    std::map<uint32_t, uint32_t> m_voLanguages;
    int m_playRequests = 0;
    // Set by the first postFrame, so the volume below is captured once and later changes leave it
    // alone.
    bool m_postFrameSeen = false;
    uint16_t m_firstPostFrameMusicVolume = 0;
};

} // namespace dslib
