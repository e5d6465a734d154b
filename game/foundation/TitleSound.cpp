/*
 * Turns typed sounds into file names and passes them to the engine's sound service. The overloads
 * for effects, lines and songs take the name the value carries, complete it to a file name and go
 * through one private gate to the service; tunes and the cutscene queue's files skip the
 * completing step. Nothing is stored here: the caller passes the service in on each call, and a
 * null one makes the call do nothing or answer NO_ID or false.
 */
#include "game/foundation/TitleSound.h"

#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"

namespace game {

// The one door onto the sound service's calls that take a file name (a friend
// of BrontSound), defined here alone: only this file turns a typed sound into
// the file it plays.
class SoundGate {
public:
    static std::int32_t playSFX(dslib::BrontSound& sound, const char* file, std::uint8_t volume)
    {
        // The service's last two arguments are set here for every effect: true marks it important,
        // false keeps it from looping.
        return sound.playSFX(file, volume, true, false);
    }
    static void playMusic(dslib::BrontSound& sound, const char* file, std::uint8_t volume, bool loop)
    {
        sound.playMusic(file, volume, loop);
    }
    static void queueVO(dslib::BrontSound& sound, const char* file, bool interrupt) { sound.queueVO(file, interrupt); }
};

namespace {

// A name without ".wav" or ".ogg" is an ".ogg" file.
std::string fileOf(const std::string& name)
{
    // The length test comes first because size() - 4 would wrap round on a shorter name and make
    // substr throw. "Click.wav" stays as it is and "Click" becomes "Click.ogg"; the match is
    // case-sensitive.
    const std::string tail = name.size() > 4 ? name.substr(name.size() - 4) : std::string();
    return tail == ".wav" || tail == ".ogg" ? name : name + ".ogg";
}

} // namespace

dslib::BrontSound* engineSound()
{
    return theDSLib ? theDSLib->brontSound : nullptr;
}

std::int32_t playEffect(dslib::BrontSound* sound, const vo::Effect& effect)
{
    return playEffect(sound, effect, EFFECT_VOLUME);
}

std::int32_t playEffect(dslib::BrontSound* sound, const vo::Effect& effect, std::uint8_t volume)
{
    // The string fileOf returns lives only until the end of this statement, so the pointer is good
    // for the call itself and no longer.
    return sound ? SoundGate::playSFX(*sound, fileOf(effect.name()).c_str(), volume) : dslib::BrontSound::NO_ID;
}

std::int32_t playEffect(dslib::BrontSound* sound, const vo::VoiceLine<vo::voice::Nar>& line)
{
    return sound ? SoundGate::playSFX(*sound, fileOf(line.name()).c_str(), EFFECT_VOLUME) : dslib::BrontSound::NO_ID;
}

template <class V>
std::int32_t playEffect(dslib::BrontSound* sound, const vo::LetterLine<V>& line)
{
    return sound ? SoundGate::playSFX(*sound, fileOf(line.name()).c_str(), EFFECT_VOLUME) : dslib::BrontSound::NO_ID;
}

// The template's body is visible only in this source, so a voice links only if it is instantiated
// here; a letter played as an effect in another voice needs a line of its own.
template std::int32_t playEffect(dslib::BrontSound*, const vo::LetterLine<vo::voice::QF>&);

std::int32_t playEffect(dslib::BrontSound* sound, const std::string& file, CutsceneVoiceKey)
{
    // The name goes on unchanged: fileOf is not applied, so no extension is added.
    return sound ? SoundGate::playSFX(*sound, file.c_str(), EFFECT_VOLUME) : dslib::BrontSound::NO_ID;
}

void playMusic(dslib::BrontSound* sound, const vo::Tune& tune, std::uint8_t volume, bool loop)
{
    // A tune's name is already its file's, so it skips fileOf, unlike an effect played as music.
    if (sound) SoundGate::playMusic(*sound, tune.name(), volume, loop);
}

void playMusic(dslib::BrontSound* sound, const vo::Effect& effect, std::uint8_t volume, bool loop)
{
    if (sound) SoundGate::playMusic(*sound, fileOf(effect.name()).c_str(), volume, loop);
}

void stopEffect(dslib::BrontSound* sound, std::int32_t id)
{
    // Negative ids stop here, so a caller may pass on the result of a refused playEffect without
    // testing it.
    if (sound && id >= 0) sound->stopSFX(id);
}

bool effectPlaying(dslib::BrontSound* sound, std::int32_t id)
{
    return sound && sound->isSFXPlaying(id);
}

namespace {

// The one call of the engine's voice queue.
void queueFile(dslib::BrontSound* sound, const std::string& name, bool interrupt)
{
    if (sound) SoundGate::queueVO(*sound, fileOf(name).c_str(), interrupt);
}

} // namespace

void queueVoice(dslib::BrontSound* sound, const vo::VoiceLine<vo::voice::Nar>& line, bool interrupt)
{
    queueFile(sound, line.name(), interrupt);
}

void queueVoice(dslib::BrontSound* sound, const vo::Effect& effect, bool interrupt)
{
    queueFile(sound, effect.name(), interrupt);
}

template <class V>
void queueVoice(dslib::BrontSound* sound, const vo::LetterLine<V>& line, bool interrupt)
{
    queueFile(sound, line.name(), interrupt);
}

// One line for each voice whose letters may be queued; a voice not listed compiles at the call but
// fails to link.
template void queueVoice(dslib::BrontSound*, const vo::LetterLine<vo::voice::Nar>&, bool);
template void queueVoice(dslib::BrontSound*, const vo::LetterLine<vo::voice::Bront>&, bool);
template void queueVoice(dslib::BrontSound*, const vo::LetterLine<vo::voice::Nubbo>&, bool);
template void queueVoice(dslib::BrontSound*, const vo::LetterLine<vo::voice::Fennet>&, bool);
template void queueVoice(dslib::BrontSound*, const vo::LetterLine<vo::voice::QF>&, bool);

void queueVoice(dslib::BrontSound* sound, const vo::WordLine& line, bool interrupt)
{
    queueFile(sound, line.name(), interrupt);
}

void queueVoice(dslib::BrontSound* sound, const vo::LetterSong& song, bool interrupt)
{
    queueFile(sound, song.name(), interrupt);
}

void queueVoice(dslib::BrontSound* sound, const std::string& file, CutsceneVoiceKey)
{
    // Uses the name as given, and always waits its turn: this overload has no way to cut into the
    // line that plays.
    if (sound) SoundGate::queueVO(*sound, file.c_str(), false);
}

bool voicePlaying(const dslib::BrontSound* sound)
{
    return sound && sound->isVOPlaying();
}

} // namespace game
