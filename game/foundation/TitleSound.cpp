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

void queueVoice(dslib::BrontSound* sound, const char* name, bool interrupt)
{
    if (sound) sound->queueVO(name, interrupt);
}

bool voicePlaying(const dslib::BrontSound* sound)
{
    return sound && sound->isVOPlaying();
}

} // namespace game
