#pragma once
// The console's sound and music driver entry points. Sound goes through the
// engine's sound service on this device, so they only keep the music volume.

#include <cstdint>

extern "C" {
void DSLIBI_SoundDriverInit(void);
void DSLIBI_SoundDriverShutdown(void);
void DSLIBI_SoundDriverSetSound(unsigned slot, unsigned id, const void* data);
void DSLIBI_SoundDriverPlaySound(unsigned slot, unsigned id, unsigned volume, int pan, unsigned flags);
void DSLIBI_SoundDriverStopSound(unsigned slot);
void DSLIBI_SoundDriverStopAllSounds(void);
bool DSLIBI_SoundDriverIsSoundPlaying(unsigned slot);
void DSLIBI_SoundDriverSetMasterVolume(unsigned volume);
void DSLIBI_MusicDriverInit(void);
void DSLIBI_MusicDriverShutdown(void);
void DSLIBI_MusicDriverSetSong(const void* bytes, uint32_t length);
void DSLIBI_MusicDriverPlaySong(bool loop);
void DSLIBI_MusicDriverStopSong(void);
void DSLIBI_MusicDriverPauseSong(void);
void DSLIBI_MusicDriverResumeSong(void);
bool DSLIBI_MusicDriverIsPlaying(void);
void DSLIBI_MusicDriverSetVolume(uint32_t volume);
uint32_t DSLIBI_MusicDriverGetVolume(void);
}
