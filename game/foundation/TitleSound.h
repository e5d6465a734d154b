#pragma once
// The title's sounds: the one volume every effect plays at, and starting,
// stopping and asking after an effect, the music and the voice queue through
// a sound service that may be missing (before start-up), which then plays
// nothing and answers BrontSound::NO_ID or false. Every sound is typed (an
// effect of effects.txt, a tune of tunes.txt, a line of lines.txt): the
// engine's calls that take a file name are out of the title's reach, and
// this file's source is the one place that turns a typed sound into its file.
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

// Starts an effect (vo::fx::) at EFFECT_VOLUME, as an important sound that
// does not loop; answers its id, or BrontSound::NO_ID when there is no
// service or it refused the sound.
std::int32_t playEffect(dslib::BrontSound* sound, const vo::Effect& effect);
// The same at a volume of its own (0 to 127), for an effect that swells and
// fades with distance.
std::int32_t playEffect(dslib::BrontSound* sound, const vo::Effect& effect, std::uint8_t volume);
// A narrator's line or a letter's name or sound played as an effect, beside
// the voice queue: the prompt to play on, the hub's toys saying a letter.
std::int32_t playEffect(dslib::BrontSound* sound, const vo::VoiceLine<vo::voice::Nar>& line);
template <class V>
std::int32_t playEffect(dslib::BrontSound* sound, const vo::LetterLine<V>& line);
// Stops the effect with that id; NO_ID stops nothing.
void stopEffect(dslib::BrontSound* sound, std::int32_t id);
// Whether the effect with that id is still playing.
bool effectPlaying(dslib::BrontSound* sound, std::int32_t id);

// Starts a tune (vo::music::) as the music, or an effect played as the music
// (a stinger that takes the music's place).
void playMusic(dslib::BrontSound* sound, const vo::Tune& tune, std::uint8_t volume, bool loop);
void playMusic(dslib::BrontSound* sound, const vo::Effect& effect, std::uint8_t volume, bool loop);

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
// in their speakers' voices and the effects its playSFX took, queues or plays
// a file by name. Its key is made where it is given, in the call itself: it
// cannot be copied, so no key is kept or passed on, nor made of bytes (its
// destructor of its own makes it no trivially copyable type, which a cast
// of bytes refuses).
class CutsceneVoiceKey final {
    friend class ics::Cutscene;
    CutsceneVoiceKey() = default;

public:
    ~CutsceneVoiceKey() {}
    CutsceneVoiceKey(const CutsceneVoiceKey&) = delete;
    CutsceneVoiceKey& operator=(const CutsceneVoiceKey&) = delete;
};
void queueVoice(dslib::BrontSound* sound, const std::string& file, CutsceneVoiceKey);
std::int32_t playEffect(dslib::BrontSound* sound, const std::string& file, CutsceneVoiceKey);

// Whether a voice line plays.
bool voicePlaying(const dslib::BrontSound* sound);

} // namespace game
