/*
 * Tracks which song is current and which is wanted, along with volumes and pause marks.
 * m_requestedSong holds the wanted number and m_song the current one; updateSong brings the second
 * into line with the first, tried by postFrame and, for songs held back until a state change, by
 * onTransition.
 */
#include "dslib/core/Sound.h"

#include <algorithm>

namespace dslib {

Sound::~Sound()
{
    deinit();
}

void Sound::init(const char*, const char*)
{
    setInitialized(true);
}

void Sound::deinit()
{
    if (!isInitialized()) return;
    setInitialized(false);
}

void Sound::playSound(int id, int, int, int, int)
{
    if (id == -1) return;
    ++m_playRequests;
}

bool Sound::isSndPlaying(int, int) const
{
    return false;
}

void Sound::stopSound(int, int)
{}

void Sound::stopAllSfx()
{}

void Sound::setSoundVolume(uint16_t v)
{
    m_soundVolume = v;
}

void Sound::setMusicVolume(uint16_t v)
{
    m_musicVolume = std::min<uint16_t>(v, 127);
}

void Sound::setSong(int song, int value, bool force)
{
    if (!force && song == m_requestedSong) return;
    m_songSetOnTransition = false;
    m_songValue = value;
    m_song = song;
}

void Sound::setSongOnTransition(int song, int value, bool force)
{
    if (!force && song == m_requestedSong) return;
    m_songSetOnTransition = true;
    m_songValue = value;
    m_song = -1;
    m_requestedSong = song;
}

// Drops m_song to -1 while the request stays: with song 7 current and requested, the next
// postFrame sees -1 against 7 and makes 7 current again.
void Sound::playJingle(int)
{
    setSong(-1, 0, false);
}

void Sound::updateSong(bool onTransition)
{
    if (m_song == m_requestedSong) return;
    if (isSongPlaying() && !(m_songSetOnTransition && onTransition)) return;
    // After setSongOnTransition(7, 0, false), postFrame stops here with m_song at -1; onTransition
    // gets past and makes it 7.
    if (m_songSetOnTransition && !onTransition) return;
    m_song = m_requestedSong;
    m_songSetOnTransition = false;
    // Forced, because the number equals m_requestedSong and setSong would otherwise return at
    // once.
    setSong(m_requestedSong, 0, true);
}

void Sound::postFrame()
{
    if (!m_postFrameSeen) {
        m_postFrameSeen = true;
        m_firstPostFrameMusicVolume = m_musicVolume;
    }
    updateSong(false);
}

void Sound::pauseSong(bool keepFlags)
{
    if (keepFlags) return;
    m_songRunning = false;
    m_songPaused = true;
}

void Sound::resumeSong(bool keepFlags)
{
    if (keepFlags) return;
    m_songRunning = true;
    m_songPaused = false;
}

void Sound::pauseAllSfx(bool keepFlags)
{
    if (keepFlags) return;
    m_effectsRunning = false;
    m_effectsPaused = true;
}

void Sound::resumeAllSfx(bool keepFlags)
{
    if (keepFlags) return;
    m_effectsRunning = true;
    m_effectsPaused = false;
}

void Sound::pauseAllSounds(bool keepFlags)
{
    pauseSong(keepFlags);
    pauseAllSfx(keepFlags);
}

void Sound::resumeAllSounds(bool keepFlags)
{
    resumeSong(keepFlags);
    resumeAllSfx(keepFlags);
}

// keepFlags is true on both paths, so pause marks set before the sleep survive it.
void Sound::wake()
{
    if (m_sleepBehaviour == SOUND_SLEEP_SONG)
        resumeSong(true);
    else
        resumeAllSounds(true);
}

} // namespace dslib
