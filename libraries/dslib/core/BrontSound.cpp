/*
 * Starts sounds by name through the audio module and keeps the ids it answers, so that they can be
 * stopped or asked about later. Effects and voices share playSoundInternal and its path cache,
 * while music looks its path up at each start. Ended effects and voices stay recorded until update
 * notices them, so queued voices advance only while update keeps being called. The music and voice
 * levels scale the volume handed over at a start; effects play as asked.
 */
#include "dslib/core/BrontSound.h"

#include "app/CSystemData.h"
#include "devices/CAudioKSV.h"
#include "port/Print.h"

namespace dslib {

namespace {

constexpr uint8_t kPriorityEffect = 128;
constexpr uint8_t kPriorityImportant = 192;
constexpr uint8_t kPriorityMusic = 224;
constexpr uint8_t kPriorityVoice = 255;
constexpr uint8_t kVolumeVoiceAtOnce = 100;
constexpr uint8_t kVolumeVoiceQueued = 128;
constexpr uint32_t kLoopPayload = 0x40000000;
constexpr uint32_t kLoopFlags = 2;

// A volume at a level in percent.
uint8_t atLevel(uint8_t volume, uint8_t percent)
{
    // Rounds down: 128 at 50 percent gives 64, and 255 at 33 gives 84. With the percentage held to
    // 100 by the setters, the result fits in a byte.
    return static_cast<uint8_t>(unsigned{volume} * percent / 100);
}

} // namespace

BrontSound::BrontSound() : m_audio(std::make_unique<Corvane::Halvex::CAudioKSV>(nullptr))
{}

BrontSound::~BrontSound()
{
    // The stops below go through m_audio, so they have to come before its reset.
    if (isMusicPlaying()) m_audio->StopAudio(m_musicId, false);
    stopAllSFX();
    stopVO();
    m_audio.reset();
    m_pathCache.clear();
}

const Glib::ustring& BrontSound::findCached(const char* name)
{
    auto it = m_pathCache.find(name);
    if (it == m_pathCache.end()) {
        // The platform is asked once per name; later calls take the stored answer, even an empty
        // one.
        it = m_pathCache.emplace(name, CSystemData::Instance()->FindAudio(name)).first;
    }
    return it->second;
}

int32_t BrontSound::playSoundInternal(const char* name, uint8_t volume, uint8_t priority, bool loop)
{
    if (!name) return NO_ID;
    const Glib::ustring path = findCached(name);
    return m_audio->StartAudio(path, volume, priority, 0, nullptr, loop ? kLoopPayload : 0, loop ? kLoopFlags : 0);
}

int32_t BrontSound::playSFX(const char* name, uint8_t volume, bool important, bool loop)
{
    const int32_t id = playSoundInternal(name, volume, important ? kPriorityImportant : kPriorityEffect, loop);
    // A refused sound stays out of the list, so stopAllSFX and update work on ids the module gave
    // out.
    if (id != NO_ID) m_sfxIds.push_front(id);
    return id;
}

void BrontSound::stopSFX(int32_t id)
{
    // Zero is turned away like NO_ID, so an id variable that was only zeroed stops nothing.
    if (id == 0 || id == NO_ID) return;
    if (m_audio->IsAudioPlaying(id)) m_audio->StopAudio(id, false);
    for (auto it = m_sfxIds.begin(); it != m_sfxIds.end(); ++it) {
        if (*it == id) {
            m_sfxIds.erase(it);
            break;
        }
    }
}

bool BrontSound::isSFXPlaying(int32_t id)
{
    if (id == 0 || id == NO_ID) return false;
    return m_audio->IsAudioPlaying(id);
}

void BrontSound::stopAllSFX()
{
    for (int32_t id : m_sfxIds)
        m_audio->StopAudio(id, false);
    m_sfxIds.clear();
}

void BrontSound::playMusic(const char* name, uint8_t volume, bool loop)
{
    if (!name) return;
    // The same music is never restarted, even when it has ended meanwhile.
    if (m_hasMusicName && m_musicName == name) return;
    // This also forgets the old name, so when the new start is refused no music name is recorded
    // and the same name can be tried again.
    stopMusic();
    const Glib::ustring path = CSystemData::Instance()->FindAudio(name);
    m_musicId = m_audio->StartAudio(path, atLevel(volume, m_musicLevel), kPriorityMusic, 0, nullptr,
                                    loop ? kLoopPayload : 0, kLoopFlags);
    if (m_musicId != NO_ID) {
        m_musicName = name;
        m_hasMusicName = true;
        // The volume is kept as asked, before the level, so repeated level changes do not
        // compound: 200 plays at 100 under a level of 50, and at 200 again under 100.
        m_musicVolume = volume;
        m_musicLoops = loop;
    }
}

void BrontSound::setMusicLevel(uint8_t percent)
{
    percent = percent > 100 ? 100 : percent;
    if (percent == m_musicLevel) return;
    m_musicLevel = percent;
    // With nothing playing, the new level is just stored, and the next playMusic applies it.
    if (!isMusicPlaying()) return;
    // stopMusic clears m_musicName, so the restart needs its own copy. The stop cannot be left out
    // either: playMusic returns early while the same name is recorded.
    const std::string name = m_musicName;
    stopMusic();
    playMusic(name.c_str(), m_musicVolume, m_musicLoops);
}

void BrontSound::setVoiceLevel(uint8_t percent)
{
    m_voiceLevel = percent > 100 ? 100 : percent;
}

void BrontSound::stopMusic()
{
    if (m_musicId == NO_ID) return;
    if (m_audio->IsAudioPlaying(m_musicId)) m_audio->StopAudio(m_musicId, false);
    m_musicName.clear();
    m_hasMusicName = false;
}

bool BrontSound::isMusicPlaying()
{
    return m_musicId != NO_ID && m_audio->IsAudioPlaying(m_musicId);
}

void BrontSound::queueVO(const char* name, bool interrupt)
{
    OSi_Printf("$$$ queueVO\n");
    if (!name) return;
    // This empties the queue too, so an interrupting line drops all those waiting, not just the
    // one being spoken.
    if (interrupt) stopVO();
    // m_voId stays set until update sees the voice end, so a line queued between the two still
    // waits its turn.
    if (m_voId == NO_ID) {
        m_voId = playSoundInternal(name, atLevel(kVolumeVoiceAtOnce, m_voiceLevel), kPriorityVoice, false);
        m_voName = name;
        return;
    }
    m_voQueue.emplace_back(name);
}

void BrontSound::stopVO()
{
    if (m_voId != NO_ID) m_audio->StopAudio(m_voId, false);
    m_voId = NO_ID;
    m_voQueue.clear();
}

bool BrontSound::isVOPlaying(const std::string& name) const
{
    return m_voId != NO_ID && m_voName == name + ".ogg";
}

void BrontSound::stopAll()
{
    stopAllSFX();
    stopVO();
    stopMusic();
    m_audio->StopAllAudio();
}

void BrontSound::update()
{
    // Clearing the ended voice first lets the next queued line start in this same call.
    if (m_voId != NO_ID && !m_audio->IsAudioPlaying(m_voId)) m_voId = NO_ID;

    for (auto it = m_sfxIds.begin(); it != m_sfxIds.end();) {
        if (m_audio->IsAudioPlaying(*it))
            ++it;
        else
            it = m_sfxIds.erase(it);
    }

    // One voice-over start per frame; a refused one leaves the next name for
    // the next frame.
    if (m_voId == NO_ID && !m_voQueue.empty()) {
        m_voName = m_voQueue.front();
        m_voQueue.pop_front();
        m_voId = playSoundInternal(m_voName.c_str(), atLevel(kVolumeVoiceQueued, m_voiceLevel), kPriorityVoice, false);
    }
}

} // namespace dslib
