/*
 * Changes an object's opacity, colour, visibility and removal flag step by step, and holds effects
 * back with pauses. The tweens settle their start state in init, then run works out each value
 * afresh from the frame counter, so rounding does not pile up from step to step. The pauses and
 * the removal end themselves through finish instead of an end frame.
 */
#include "dslib/scene/effects/FadeEffects.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Object.h"
#include "dslib/render/Wiper.h"
#include "dslib/scene/effects/EffectMath.h"

namespace dslib {

DelayEffect::DelayEffect(unsigned ticks) : EffectObject(0, NEVER_ENDS), m_remaining(ticks)
{
    m_blocking = true;
}

void DelayEffect::run()
{
    // A pause of 0 would otherwise count down from 0xFFFFFFFF: it ends at once.
    if (m_remaining > 0) --m_remaining;
    // A pause of 3 counts 2, 1, 0 and finishes on its third step.
    if (m_remaining == 0) finish();
}

DelayForWipeEffect::DelayForWipeEffect(unsigned screenMask) : EffectObject(0, NEVER_ENDS), m_screenMask(screenMask)
{}

void DelayForWipeEffect::run()
{
    // The step at counter 0 does not end the pause, even without a wiper, so the wiper is first
    // asked on a later step.
    if (m_frameCounter == 0) return;
    const Wiper* wiper = theDSLib ? theDSLib->wiper : nullptr;
    if (wiper && (m_screenMask & 1) && !wiper->isReady(true)) return;
    if (wiper && (m_screenMask & 2) && !wiper->isReady(false)) return;
    finish();
}

FadeEffect::FadeEffect(unsigned endFrame, int targetOpacity, unsigned startFrame, int startOpacity)
    : EffectObject(startFrame, endFrame), m_startOpacity(static_cast<std::int16_t>(startOpacity)),
      m_targetOpacity(static_cast<std::int16_t>(targetOpacity))
{}

std::int16_t takeStartOpacity(Object* target, std::int16_t start)
{
    if (start < 0) return static_cast<std::int16_t>(target->getOpacity());
    target->setOpacity(start);
    return start;
}

int fadedOpacity(unsigned counter, unsigned startFrame, unsigned endFrame, int start, int target)
{
    // Fading 4096 to 0 over frames 0 to 4, counter 1 gives the fraction 1024, a product of -1024
    // and an opacity of 3072.
    return start + fx::mulRounded(effectmath::tweenFraction(counter, startFrame, endFrame), target - start);
}

void FadeEffect::init()
{
    m_startOpacity = takeStartOpacity(m_target, m_startOpacity);
}

void FadeEffect::run()
{
    // The fraction goes on growing past 4096 after the end frame, so from there on the target is
    // set directly instead of being overshot.
    if (m_frameCounter >= m_endFrame) {
        m_target->setOpacity(m_targetOpacity);
        return;
    }
    m_target->setOpacity(fadedOpacity(m_frameCounter, m_startFrame, m_endFrame, m_startOpacity, m_targetOpacity));
}

FadePulseEffect::FadePulseEffect(unsigned speed, int amplitude, int baseOpacity)
    : EffectObject(0, NEVER_ENDS), m_speed(speed), m_amplitude(static_cast<std::int16_t>(amplitude)),
      m_base(static_cast<std::int16_t>(baseOpacity))
{}

void FadePulseEffect::run()
{
    // The low 16 bits are one full turn, so the swing stays continuous even when the product wraps
    // in 32 bits. A speed of 256 repeats every 256 steps.
    const unsigned angle = (m_frameCounter * m_speed) & 0xFFFFu;
    m_target->setOpacity(m_base + fx::mul(effectmath::sine(angle), m_amplitude));
}

KillEffect::KillEffect() : EffectObject(0, NEVER_ENDS)
{}

void KillEffect::setTarget(Object* target)
{
    if (target) target->setFlags(target->getFlags() | Object::FLAG_OWNED);
    m_target = target;
}

void KillEffect::run()
{
    if (m_target) m_target->setFlags(m_target->getFlags() | Object::FLAG_REMOVE_PENDING);
    finish();
}

VisibleEffect::VisibleEffect(bool visible) : EffectObject(0, 1), m_visible(visible)
{}

void VisibleEffect::run()
{
    m_target->setVisible(m_visible);
}

namespace {

int channel(unsigned colour, int index)
{
    // Index 0 is the lowest five bits, 1 the next five and 2 bits 10 to 14.
    return static_cast<int>((colour >> (5 * index)) & 0x1F);
}

} // namespace

ColorChangeEffect::ColorChangeEffect(unsigned short startColor, unsigned short endColor, unsigned startFrame,
                                     unsigned endFrame)
    : EffectObject(startFrame, endFrame), m_startColor(startColor), m_endColor(endColor)
{}

void ColorChangeEffect::init()
{
    m_target->setColor(m_startColor);
    if (effectmath::degenerateRange(m_startFrame, m_endFrame)) return;
    const std::int64_t duration = fx::fromPixels64(m_endFrame - m_startFrame);
    for (int c = 0; c < 3; ++c) {
        const std::int64_t d = fx::fromPixels64(channel(m_endColor, c) - channel(m_startColor, c));
        // Both operands are in 20.12, so the quotient is too. A channel going from 0 to 31 over 10
        // ticks gives 126976 over 40960, a step of 12697 (about 3.1 units).
        m_step[c] = d != 0 ? static_cast<std::int32_t>(effectmath::quotient(d, duration)) : 0;
    }
}

void ColorChangeEffect::run()
{
    if (effectmath::degenerateRange(m_startFrame, m_endFrame)) {
        m_target->setColor(m_endColor);
        return;
    }
    const std::int64_t u = fx::fromPixels64(m_frameCounter - m_startFrame);
    unsigned colour = 0;
    for (int c = 0; c < 3; ++c) {
        const int value =
            channel(m_startColor, c) + static_cast<int>(fx::toPixels64(fx::roundProduct64(u * m_step[c])));
        colour |= static_cast<unsigned>(value) << (5 * c);
    }
    m_target->setColor(static_cast<unsigned short>(colour));
}

void ColorChangeEffect::deinit()
{
    // The floored steps can stop short: ten steps of 12697 make 126970, which is channel value 30
    // and not 31. Setting the end colour here closes that gap.
    if (m_target) m_target->setColor(m_endColor);
}

} // namespace dslib
