/*
 * Steps a frame number through an animation, with a delay for each frame. play picks the direction
 * and the starting frame; each call of update then counts the timer down, and moves on when it
 * finds it at zero. Frame count and delays come from virtual getters that answer zero here, so
 * play does nothing until a derived kind supplies them.
 */
#include "dslib/render/Sprite.h"

namespace dslib {

Sprite::Sprite(Type type) : m_scale(basic_sVector<int>::fromRaw(fx::ONE, fx::ONE, fx::ONE)), m_type(type)
{}

Sprite::~Sprite() = default;

void Sprite::setMainEngine(bool main)
{
    m_flags = static_cast<std::uint8_t>(main ? m_flags | FLAG_MAIN_ENGINE : m_flags & ~FLAG_MAIN_ENGINE);
}

bool Sprite::hasAnimation(unsigned) const
{
    return false;
}
void Sprite::setAnimation(unsigned)
{}
unsigned Sprite::getAnimation() const
{
    return 0;
}
void Sprite::setFrame(unsigned frame)
{
    m_frame = static_cast<std::uint8_t>(frame);
}
unsigned Sprite::getTriggerEvent() const
{
    return 0;
}
unsigned Sprite::getFrameCount() const
{
    return 0;
}
int Sprite::getFrameDelay(unsigned) const
{
    return 0;
}
basic_sVector<int> Sprite::getCenter() const
{
    return basic_sVector<int>();
}

void Sprite::play(bool backwards)
{
    const unsigned count = getFrameCount();
    if (count < 2) return;
    m_frameTimer = static_cast<std::int8_t>(getFrameDelay(m_frame));
    m_playState = static_cast<std::uint8_t>(m_playState & ~PLAY_PAUSED);
    // The direction goes into both bytes, but update reads only the play state bit.
    if (backwards) {
        m_flags |= FLAG_BACKWARDS;
        m_playState |= PLAY_BACKWARDS;
        setFrame(count - 1);
    } else {
        m_flags = static_cast<std::uint8_t>(m_flags & ~FLAG_BACKWARDS);
        m_playState = static_cast<std::uint8_t>(m_playState & ~PLAY_BACKWARDS);
        setFrame(0);
    }
}

void Sprite::pause()
{
    m_playState |= PLAY_PAUSED;
}
void Sprite::resume()
{
    m_playState = static_cast<std::uint8_t>(m_playState & ~PLAY_PAUSED);
}

// A delay of 3 shows a frame for three updates: the one that enters it sets the timer to 3 and
// counts it to 2, the next two bring it to 0, and the fourth moves on. A delay of 0 lasts one
// update, like 1. Without looping, the end frame stays and the sprite pauses itself.
void Sprite::update()
{
    if (m_playState & PLAY_PAUSED) return;
    if (m_frameTimer == 0) {
        const unsigned count = getFrameCount();
        const bool loop = (m_playState & PLAY_LOOP) != 0;
        int next = m_frame;
        if (m_playState & PLAY_BACKWARDS) {
            next = m_frame - 1;
            if (next < 0) {
                if (loop) {
                    next = count ? static_cast<int>(count) - 1 : 0;
                } else {
                    next = 0;
                    pause();
                }
            }
        } else {
            next = m_frame + 1;
            if (next >= static_cast<int>(count)) {
                if (loop) {
                    next = 0;
                } else {
                    // With no frames at all this stays at 0 instead of going to -1.
                    next = count ? static_cast<int>(count) - 1 : 0;
                    pause();
                }
            }
        }
        m_frameTimer = static_cast<std::int8_t>(getFrameDelay(static_cast<unsigned>(next)));
        setFrame(static_cast<unsigned>(next));
    }
    if (m_frameTimer != 0) --m_frameTimer;
}

// The base kind has no boxes: the getters from here on give null, and the counts 0 to match.
const Sprite::Box* Sprite::getBoundingBox() const
{
    return nullptr;
}
const Sprite::Box* Sprite::getAttackBoxes() const
{
    return nullptr;
}
const Sprite::Box* Sprite::getAttackBox() const
{
    return nullptr;
}
unsigned Sprite::getAttackBoxCount() const
{
    return 0;
}
const Sprite::Box* Sprite::getVulnerableBoxes() const
{
    return nullptr;
}
const Sprite::Box* Sprite::getVulnerableBox() const
{
    return nullptr;
}
unsigned Sprite::getVulnerableBoxCount() const
{
    return 0;
}
const Sprite::Box* Sprite::getVisibleBox() const
{
    return nullptr;
}
void Sprite::setScale(const basic_sVector<int>& scale)
{
    m_scale = scale;
}
void Sprite::setUniformScale(Fx scale)
{
    m_scale = basic_sVector<int>::fromRaw(scale.raw(), scale.raw(), scale.raw());
}

} // namespace dslib
