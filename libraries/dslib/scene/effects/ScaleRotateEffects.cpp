/*
 * Drives an object's scale, rotation and opacity. Tweens and pulses work out the whole value from
 * the frame counter, so a run does not build on the one before; the endless spin adds to the
 * rotation it reads back, and the wobble advances a phase of its own. Effects that start from the
 * object's present state read it in init, which must come before the first run.
 */
#include "dslib/scene/effects/ScaleRotateEffects.h"

#include "dslib/core/Object.h"
#include "dslib/scene/effects/EffectMath.h"
#include "dslib/scene/effects/FadeEffects.h"

namespace dslib {

namespace {

int component(const basic_sVector<int>& v, int axis)
{
    switch (axis) {
    case 0: return v.x.raw();
    case 1: return v.y.raw();
    case 2: return v.z.raw();
    default: return 0;
    }
}

// Writes whole units of value on the axis of the object's rotation.
void writeAxis(Object* target, int axis, int value)
{
    if (axis < 0 || axis > 2) return;
    basic_sVector<int> r = target->getRotation();
    // The fraction of value is dropped before it is written; the other two axes keep what the
    // object reports.
    const auto whole = X<int, 12u>::fromRaw(fx::fromPixels(fx::toPixels(value)));
    (axis == 0 ? r.x : axis == 1 ? r.y : r.z) = whole;
    target->setRotation(r);
}

} // namespace

ScaleEffect::ScaleEffect(unsigned startFrame, unsigned endFrame, const basic_uVector<int>& from,
                         const basic_uVector<int>& to)
    : EffectObject(startFrame, endFrame), m_from(from), m_to(to)
{}

basic_sVector<int> ScaleEffect::currentScale() const
{
    return effectmath::lerp(m_from, m_to, effectmath::tweenFraction(m_frameCounter, m_startFrame, m_endFrame));
}

void ScaleEffect::run()
{
    m_target->setScale(currentScale());
}

FadeScaleEffect::FadeScaleEffect(unsigned startFrame, unsigned endFrame, const basic_uVector<int>& from,
                                 const basic_uVector<int>& to, int targetOpacity, int startOpacity)
    : ScaleEffect(startFrame, endFrame, from, to), m_startOpacity(static_cast<std::int16_t>(startOpacity)),
      m_targetOpacity(static_cast<std::int16_t>(targetOpacity))
{}

void FadeScaleEffect::init()
{
    // Stored back, so the fade starts from one fixed value even though run then changes the
    // object's opacity.
    m_startOpacity = takeStartOpacity(m_target, m_startOpacity);
}

void FadeScaleEffect::run()
{
    m_target->setOpacity(fadedOpacity(m_frameCounter, m_startFrame, m_endFrame, m_startOpacity, m_targetOpacity));
    m_target->setScale(currentScale());
}

ScalePulseEffect::ScalePulseEffect(int amplitude, unsigned speed, int base)
    : EffectObject(0, NEVER_ENDS), m_amplitude(static_cast<std::int16_t>(amplitude)),
      m_speed(static_cast<std::uint16_t>(speed)), m_base(static_cast<std::int16_t>(base))
{}

void ScalePulseEffect::apply(unsigned angle)
{
    const int v = m_base + fx::mul(effectmath::sine(angle), m_amplitude);
    m_target->setScale(effectmath::vec(v, v, fx::ONE));
}

void ScalePulseEffect::run()
{
    // A full turn is 65536: with a speed of 1024 the pulse repeats every 64 steps.
    apply((m_frameCounter * m_speed) & 0xFFFFu);
}

void ScaleBounceEffect::run()
{
    // Masking to 15 bits jumps back to angle 0 at half a turn, so at a speed of 1024 the bounce
    // repeats every 32 steps.
    apply((m_frameCounter * m_speed) & 0x7FFFu);
}

RotateEffect::RotateEffect(int angle, Axis axis, unsigned startFrame, unsigned endFrame, bool relative)
    : EffectObject(startFrame, endFrame), m_targetRotation(fx::fromPixels(angle)),
      m_axis(static_cast<std::int8_t>(axis)), m_relative(relative)
{}

int RotateEffect::getRotation() const
{
    return component(m_target->getRotation(), m_axis);
}

void RotateEffect::setRotation(int value)
{
    writeAxis(m_target, m_axis, value);
}

void RotateEffect::init()
{
    m_startRotation = getRotation();
    // The list starts an effect and its first step calls init again: the
    // relative angle counts once.
    if (m_relative && !m_relativeApplied) {
        // From 30 units a relative 90 gives a target of 120; a second addition would make it 150.
        m_targetRotation = effectmath::add(m_targetRotation, m_startRotation);
        m_relativeApplied = true;
    }
}

void RotateEffect::run()
{
    const int t = effectmath::tweenFraction(m_frameCounter, m_startFrame, m_endFrame);
    // The difference is taken in 64 bits because two far-apart 32-bit rotations could overflow.
    // From 30 to 120, a fraction of one half gives 75.
    setRotation(effectmath::add(m_startRotation, fx::mulRounded(t, std::int64_t(m_targetRotation) - m_startRotation)));
}

RotateForeverEffect::RotateForeverEffect(int speed, Axis axis)
    : EffectObject(0, NEVER_ENDS), m_speed(speed), m_axis(axis)
{}

void RotateForeverEffect::init()
{}

int RotateForeverEffect::getRotation() const
{
    return component(m_target->getRotation(), m_axis);
}

void RotateForeverEffect::setRotation(int value)
{
    writeAxis(m_target, m_axis, value);
}

void RotateForeverEffect::run()
{
    // Multiplying by the counter's advance makes up for skipped ticks and adds nothing when run
    // twice on one tick: from counter 7 to 9 a speed of 5 units turns by 10. Unsigned arithmetic
    // lets the sum wrap without undefined overflow.
    const unsigned turned = static_cast<unsigned>(m_speed) * (m_frameCounter - m_lastCounter);
    setRotation(static_cast<int>(turned + static_cast<unsigned>(getRotation())));
    m_lastCounter = m_frameCounter;
}

BaseRotateEffect::BaseRotateEffect(const basic_uVector<int>& amplitude, bool fromCurrent, unsigned startFrame,
                                   unsigned endFrame)
    : EffectObject(startFrame, endFrame), m_amplitude(amplitude), m_fromCurrent(fromCurrent)
{}

void BaseRotateEffect::init()
{
    if (m_fromCurrent) m_baseRotation = m_target->getRotation();
}

RotateSineEffect::RotateSineEffect(const basic_uVector<int>& amplitude, bool fromCurrent, unsigned startFrame,
                                   unsigned endFrame, unsigned short speed, unsigned short phase)
    : BaseRotateEffect(amplitude, fromCurrent, startFrame, endFrame), m_speed(speed), m_phase(phase)
{}

void RotateSineEffect::run()
{
    const int s = effectmath::sine(m_phase);
    // The phase moves on after it is used, so the first run shows the starting phase. It wraps at
    // 16 bits, one full turn: 0xFF00 plus 0x0200 gives 0x0100.
    m_phase = static_cast<std::uint16_t>(m_phase + m_speed);
    m_target->setRotation(m_baseRotation + effectmath::scaled(m_amplitude, s));
}

} // namespace dslib
