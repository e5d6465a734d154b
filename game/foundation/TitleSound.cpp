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

void stopEffect(dslib::BrontSound* sound, std::int32_t id)
{
    if (sound && id >= 0) sound->stopSFX(id);
}

bool effectPlaying(dslib::BrontSound* sound, std::int32_t id)
{
    return sound && sound->isSFXPlaying(id);
}

} // namespace game
