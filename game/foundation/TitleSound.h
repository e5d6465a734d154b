#pragma once
// The title's sound effects: the one volume every effect plays at, and
// starting, stopping and asking after an effect through a sound service that
// may be missing (before start-up), which then plays nothing and answers
// BrontSound::NO_ID or false.
#include <cstdint>
#include <string>

#include "game/foundation/VoiceLine.h"

namespace dslib {
class BrontSound;
}

namespace game {

namespace ics {
class Cutscene;
}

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

// Queues on the voice queue, cutting into the line that plays when
// `interrupt`, a sound said with no character talking: a narrator's line, an
// effect, a letter's name or sound, a machine's word, a letter's song. This
// is the title's only way onto the engine's voice queue, and it takes no
// name: a character's line given here (vo::Global_Fennet_Right) does not
// compile, so each goes through the cutscene queue's dialog, held to its
// speaker's voice.
void queueVoice(dslib::BrontSound* sound, const vo::VoiceLine<vo::voice::Nar>& line, bool interrupt);
void queueVoice(dslib::BrontSound* sound, const vo::Effect& effect, bool interrupt);
template <class V>
void queueVoice(dslib::BrontSound* sound, const vo::LetterLine<V>& line, bool interrupt);
void queueVoice(dslib::BrontSound* sound, const vo::WordLine& line, bool interrupt);
void queueVoice(dslib::BrontSound* sound, const vo::LetterSong& song, bool interrupt);

// Only the cutscene queue, whose steps keep by name the lines its dialog took
// in their speakers' voices, queues a file by name.
class CutsceneVoiceKey {
    friend class ics::Cutscene;
    constexpr CutsceneVoiceKey() = default;
};
void queueVoice(dslib::BrontSound* sound, const std::string& file, CutsceneVoiceKey);

// Whether a voice line plays.
bool voicePlaying(const dslib::BrontSound* sound);

} // namespace game
