#pragma once
// The title's sound effects: the one volume every effect plays at, and
// starting, stopping and asking after an effect through a sound service that
// may be missing (before start-up), which then plays nothing and answers
// BrontSound::NO_ID or false.
#include <cstdint>

namespace dslib {
class BrontSound;
}

namespace game {

inline constexpr std::uint8_t EFFECT_VOLUME = 80;

// The engine's sound service, or null before the engine's table is set up.
dslib::BrontSound* engineSound();

// Starts an effect at EFFECT_VOLUME, as an important sound that does not
// loop; answers its id, or BrontSound::NO_ID when there is no service or it
// refused the sound.
std::int32_t playEffect(dslib::BrontSound* sound, const char* name);
// The same at a volume of its own (0 to 127), for an effect that swells and
// fades with distance.
std::int32_t playEffect(dslib::BrontSound* sound, const char* name, std::uint8_t volume);
// Stops the effect with that id; NO_ID stops nothing.
void stopEffect(dslib::BrontSound* sound, std::int32_t id);
// Whether the effect with that id is still playing.
bool effectPlaying(dslib::BrontSound* sound, std::int32_t id);

// Queues a voice line, cutting into the one that plays when `interrupt`.
void queueVoice(dslib::BrontSound* sound, const char* name, bool interrupt);
// Whether a voice line plays.
bool voicePlaying(const dslib::BrontSound* sound);

} // namespace game
