#include "game/foundation/TitleSound.h"

#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"

namespace game {

dslib::BrontSound* engineSound()
{
    return theDSLib ? theDSLib->brontSound : nullptr;
}

std::int32_t playEffect(dslib::BrontSound* sound, const char* name)
{
    return sound ? sound->playSFX(name, EFFECT_VOLUME, true, false) : dslib::BrontSound::NO_ID;
}

std::int32_t playEffect(dslib::BrontSound* sound, const char* name, std::uint8_t volume)
{
    return sound ? sound->playSFX(name, volume, true, false) : dslib::BrontSound::NO_ID;
}

void stopEffect(dslib::BrontSound* sound, std::int32_t id)
{
    if (sound && id >= 0) sound->stopSFX(id);
}

bool effectPlaying(dslib::BrontSound* sound, std::int32_t id)
{
    return sound && sound->isSFXPlaying(id);
}

namespace {

// The one call of the engine's voice queue. A name without ".wav" or ".ogg"
// is an ".ogg" file.
void queueFile(dslib::BrontSound* sound, const std::string& name, bool interrupt)
{
    if (!sound) return;
    const std::string tail = name.size() > 4 ? name.substr(name.size() - 4) : std::string();
    sound->queueVO((tail == ".wav" || tail == ".ogg" ? name : name + ".ogg").c_str(), interrupt);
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
    if (sound) sound->queueVO(file.c_str(), false);
}

bool voicePlaying(const dslib::BrontSound* sound)
{
    return sound && sound->isVOPlaying();
}

} // namespace game
