/*
 * Moves an object step by step with state kept between runs. The shake walks from its offset to a
 * goal, then back to zero, then draws a new goal; the spring builds up a velocity toward a fixed
 * target and ends itself through finish. init comes first: it seeds the shake's generator and
 * settles a relative spring target.
 */
#include "dslib/scene/effects/ShakeSpringEffects.h"

#include "dslib/core/Object.h"
#include "dslib/scene/effects/EffectMath.h"
#include "port/Tick.h"

#include <algorithm>

namespace dslib {

ShakeEffect::TickSource ShakeEffect::ms_tickSource = &OS_GetTickLo;

ShakeEffect::ShakeEffect(unsigned startFrame, unsigned endFrame, const basic_uVector<int>& fromAmplitude,
                         const basic_uVector<int>& toAmplitude, int maxStep)
    : EffectObject(startFrame, endFrame), m_maxStep(maxStep), m_fromAmplitude(fromAmplitude), m_toAmplitude(toAmplitude)
{}

void ShakeEffect::init()
{
    m_value = ms_tickSource();
    m_multiplier = 0x5D588B656C078965ull;
    m_increment = 0x269EC3ull;
}

int ShakeEffect::draw(std::uint32_t bound)
{
    m_value = m_value * m_multiplier + m_increment;
    // The high half is used because the low bits of such a generator repeat soonest. Scaling keeps
    // the result below bound: r 0x80000000 with bound 100 gives 50.
    const std::uint64_t r = m_value >> 32;
    return static_cast<int>((std::uint64_t(bound) * r) >> 32);
}

void ShakeEffect::run()
{
    const basic_sVector<int> d = m_goal - m_offset;
    if (!effectmath::isZero(d)) {
        const int dist = effectmath::length(d);
        // A step limit of 0 or less would never arrive (or run away): no limit.
        const int step = m_maxStep > 0 ? std::min(dist, m_maxStep) : dist;
        const basic_sVector<int> move = effectmath::scaled(d, effectmath::quotient(step, dist));
        // m_offset records exactly what is added to the position, so deinit can take it out while
        // movement from elsewhere stays.
        m_offset += move;
        m_target->setPosition(m_target->getPosition() + move);
        return;
    }
    m_goal = basic_sVector<int>();
    if (!effectmath::isZero(m_offset)) return; // at a turn: the next steps lead back to the place
    const basic_sVector<int> amplitude = effectmath::lerp(
        m_fromAmplitude, m_toAmplitude, effectmath::tweenFraction(m_frameCounter, m_startFrame, m_endFrame));
    int goal[3] = {0, 0, 0};
    const int amp[3] = {amplitude.x.raw(), amplitude.y.raw(), amplitude.z.raw()};
    // The amplitude is the full width of the range: 100 gives goals from -50 to 49. An axis of 0
    // or less stays still.
    for (int axis = 0; axis < 3; ++axis)
        if (amp[axis] > 0) goal[axis] = draw(static_cast<std::uint32_t>(amp[axis])) - (amp[axis] >> 1);
    m_goal = effectmath::vec(goal[0], goal[1], goal[2]);
}

void ShakeEffect::deinit()
{
    if (m_target) m_target->setPosition(m_target->getPosition() - m_offset);
}

SpringEffect::SpringEffect(basic_uVector<int> target, bool relative, int stiffness, int damping, unsigned startFrame,
                           unsigned endFrame)
    : EffectObject(startFrame, endFrame), m_targetPos(target), m_stiffness(stiffness), m_damping(damping),
      m_relative(relative)
{}

void SpringEffect::init()
{
    // init runs at the start and again on the first step: the offset counts once.
    if (m_relative && !m_relativeApplied) {
        m_targetPos += m_target->getPosition();
        m_relativeApplied = true;
    }
}

void SpringEffect::run()
{
    const basic_sVector<int> p = m_target->getPosition();
    const basic_sVector<int> d = m_targetPos - p;
    const int dist = effectmath::length(d);
    // The pull comes to about stiffness times d; a dist of 0 leaves no divisor. With distance 100
    // and both factors one half, a resting object gets velocity 50, damped to 25.
    if (dist != 0) m_velocity += effectmath::scaled(d, effectmath::quotient(fx::mulRounded(m_stiffness, dist), dist));
    m_velocity = effectmath::scaled(m_velocity, m_damping);
    // Only speed is tested, not distance: a minimum above the first velocity puts the object on
    // the target at once.
    if (effectmath::length(m_velocity) > m_minVelocity) {
        m_target->setPosition(p + m_velocity);
        return;
    }
    m_target->setPosition(m_targetPos);
    finish();
}

} // namespace dslib
