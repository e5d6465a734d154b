#pragma once
// The small timing and look effects of one scene object: a blocking pause, a
// pause until the screen wipes are over, an opacity tween and an endless
// opacity pulse, a removal, a visibility switch and a colour tween. Each is
// queued on its object's effect list, which then owns it.
//
// Ranges that give no tween fraction (end frame equal to the start frame, or
// endless) set the end value instead of interpolating; a pause of 0 ticks
// ends on its first step.

#include "dslib/core/EffectObject.h"

#include <cstdint>

namespace dslib {

// The start opacity a fade works from: a negative value becomes the object's
// opacity (so a second init changes nothing); any other value is set on it.
std::int16_t takeStartOpacity(Object* target, std::int16_t start);

// start + rounded(t * (target - start)) for the tween fraction of the step.
int fadedOpacity(unsigned counter, unsigned startFrame, unsigned endFrame, int start, int target);

// Holds back every effect queued behind it for the given number of steps.
class DelayEffect : public EffectObject {
public:
    explicit DelayEffect(unsigned ticks);
    void run() override;

private:
    std::uint32_t m_remaining;
};

// Ends once no wipe runs on the screens of its mask (bit 0: screen true,
// bit 1: screen false). Without a wiper nothing is wiping.
class DelayForWipeEffect : public EffectObject {
public:
    explicit DelayForWipeEffect(unsigned screenMask);
    void run() override;

private:
    std::uint32_t m_screenMask;
};

// Opacity from the start value (negative: wherever the object stands when the
// effect starts) to the target over the frame range.
class FadeEffect : public EffectObject {
public:
    FadeEffect(unsigned endFrame, int targetOpacity, unsigned startFrame, int startOpacity);
    void init() override;
    void run() override;

    int getTargetOpacity() const { return m_targetOpacity; }

private:
    std::int16_t m_startOpacity;
    std::int16_t m_targetOpacity;
};

// Opacity swinging endlessly around a base by a sine of the step count.
class FadePulseEffect : public EffectObject {
public:
    FadePulseEffect(unsigned speed, int amplitude, int baseOpacity);
    void run() override;

private:
    std::uint32_t m_speed;
    std::int16_t m_amplitude;
    std::int16_t m_base;
};

// Marks its object owned when it starts and for removal on its first step;
// the parent deletes the object at its next tree update.
class KillEffect : public EffectObject {
public:
    KillEffect();
    void setTarget(Object* target) override;
    void run() override;
};

// Shows or hides its object on its first two steps.
class VisibleEffect : public EffectObject {
public:
    explicit VisibleEffect(bool visible);
    void run() override;

private:
    bool m_visible;
};

// Colour from one 15-bit colour to another over the frame range, channel by
// channel; the exact end colour is set when the list removes the effect.
class ColorChangeEffect : public EffectObject {
public:
    ColorChangeEffect(unsigned short startColor, unsigned short endColor, unsigned startFrame, unsigned endFrame);
    void init() override;
    void deinit() override;
    void run() override;

private:
    std::uint16_t m_startColor;
    std::uint16_t m_endColor;
    std::int32_t m_step[3] = {0, 0, 0}; // red, green, blue in 20.12 channel units per tick
};

} // namespace dslib
