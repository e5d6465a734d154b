/*
 * Entry points that mostly do nothing or report that nothing is playing; the music volume alone is
 * stored, and is read back exactly as it was set, with no range check.
 */
#include "port/Drivers.h"

namespace {
// The volume reported until the first set; driver init and shutdown leave it alone.
uint32_t s_musicVolume = 32;
}

extern "C" {
void DSLIBI_SoundDriverInit(void)
{}
void DSLIBI_SoundDriverShutdown(void)
{}
void DSLIBI_SoundDriverSetSound(unsigned, unsigned, const void*)
{}
void DSLIBI_SoundDriverPlaySound(unsigned, unsigned, unsigned, int, unsigned)
{}
void DSLIBI_SoundDriverStopSound(unsigned)
{}
void DSLIBI_SoundDriverStopAllSounds(void)
{}
bool DSLIBI_SoundDriverIsSoundPlaying(unsigned)
{
    // A caller that waits for a sound to end therefore goes on at once.
    return false;
}
void DSLIBI_SoundDriverSetMasterVolume(unsigned)
{}
void DSLIBI_MusicDriverInit(void)
{}
void DSLIBI_MusicDriverShutdown(void)
{}
void DSLIBI_MusicDriverSetSong(const void*, uint32_t)
{}
void DSLIBI_MusicDriverPlaySong(bool)
{}
void DSLIBI_MusicDriverStopSong(void)
{}
void DSLIBI_MusicDriverPauseSong(void)
{}
void DSLIBI_MusicDriverResumeSong(void)
{}
bool DSLIBI_MusicDriverIsPlaying(void)
{
    return false;
}
void DSLIBI_MusicDriverSetVolume(uint32_t volume)
{
    s_musicVolume = volume;
}
uint32_t DSLIBI_MusicDriverGetVolume(void)
{
    return s_musicVolume;
}
}
