/*
 * Changes or removes existing particles, one rule per action: ageing, speed limits, forces, fades
 * towards a target, sway and removal by threshold. Most run() methods hand a small function to
 * forEachPassing() or removeWhere(), and those that only modify particles return 0, while the
 * destroying ones return how many they removed. The actions meet only in the particle's fields:
 * forces and limits write velocity, and Move later adds it to position. Their order therefore
 * matters, since a limit run before a force does not restrain what that force adds.
 */
#include "dslib/particle/ParticleOperators.h"

#include "dslib/core/SinCosTable.h"
#include "dslib/particle/ParticleMath.h"

#include <algorithm>

namespace dslib::particle {

namespace {

// Covers a fraction of the remaining gap, with 4096 meaning all of it. From 0 to 4096 at rate 1024
// the value goes to 1024, then 1792, slowing as it nears. The gap is taken in 64 bits so that
// distant raw values cannot overflow.
std::int32_t towards(std::int32_t value, std::int32_t target, std::int32_t rate)
{
    return std::int32_t(std::int64_t(value) + fx::mulRounded(std::int64_t(target) - value, rate));
}

Vec3 towards(const Vec3& value, const Vec3& target, std::int32_t rate)
{
    return particlemath::vec(towards(value.x.raw(), target.x.raw(), rate), towards(value.y.raw(), target.y.raw(), rate),
                             towards(value.z.raw(), target.z.raw(), rate));
}

// The sine of the table at a 16-bit angle (65536 to the turn).
std::int32_t sine16(std::uint32_t angle)
{
    // Dropping the low four bits leaves an index of 0 to 4095, doubled because the sines sit at
    // the even entries. Angle 0x4000, a quarter turn, reads entry 2048; sixteen neighbouring
    // angles share one entry.
    return SinCosTable16[2 * ((angle & 0xFFFF) >> 4)];
}

// Sideways sway about the birth x.
void swayX(Particle& p, std::int32_t offset)
{
    // Replaces x instead of adding to it, so sway does not build up from run to run, and any x
    // movement made earlier by Move is overwritten. Of two sway actions on one particle, the later
    // wins.
    p.position.x = X<int, 12u>::fromRaw(std::int32_t(std::uint32_t(p.startPosition.x.raw()) + std::uint32_t(offset)));
}

} // namespace

Age::Age(int amount, Ref<Domain> filter, bool inside) : Action(filter, inside), m_amount(amount)
{}
int Age::run(ParticleIterator first, ParticleIterator last)
{
    // Adding as unsigned makes an overflowing age wrap, where signed overflow would be undefined.
    forEachPassing(first, last,
                   [this](Particle& p) { p.age = std::int32_t(std::uint32_t(p.age) + std::uint32_t(m_amount)); });
    return 0;
}

CapSpeed::CapSpeed(int maximum, Ref<Domain> filter, bool inside) : Action(filter, inside), m_maximum(maximum)
{}
int CapSpeed::run(ParticleIterator first, ParticleIterator last)
{
    // A negative maximum acts as 0, which stops the particle.
    const std::int32_t maximum = std::max(m_maximum, 0);
    forEachPassing(first, last, [maximum](Particle& p) {
        const std::int32_t len = particlemath::length(p.velocity);
        // Scaling all three components by one ratio keeps the direction. With maximum 4096 and
        // length 8192 the ratio is 2048, so each component is halved.
        if (len > maximum) p.velocity = particlemath::rscale(p.velocity, particlemath::quotient(maximum, len));
    });
    return 0;
}

template <int Axis>
CapAxisSpeed<Axis>::CapAxisSpeed(int maximum, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_maximum(maximum)
{}

template <int Axis>
int CapAxisSpeed<Axis>::run(ParticleIterator first, ParticleIterator last)
{
    // std::clamp needs its lower bound not to exceed the upper one, which a negative maximum would
    // break.
    const std::int32_t maximum = std::max(m_maximum, 0);
    forEachPassing(first, last, [maximum](Particle& p) {
        // A reference, so the clamped value lands in the particle. Limiting one axis can turn the
        // direction, unlike CapSpeed.
        X<int, 12u>& c = Axis == 0 ? p.velocity.x : Axis == 1 ? p.velocity.y : p.velocity.z;
        c = X<int, 12u>::fromRaw(std::clamp(c.raw(), -maximum, maximum));
    });
    return 0;
}

// The template bodies live in this source file, so other sources can link only against the axes
// instantiated here.
template class CapAxisSpeed<0>;
template class CapAxisSpeed<1>;
template class CapAxisSpeed<2>;

MulSpeed::MulSpeed(int factor, Ref<Domain> filter, bool inside) : Action(filter, inside), m_factor(factor)
{}
int MulSpeed::run(ParticleIterator first, ParticleIterator last)
{
    forEachPassing(first, last, [this](Particle& p) {
        // The factor is applied to the length, and the velocity is then scaled by new length over
        // old. Rounding the length shifts the ratio at tiny speeds: length 5 at factor 1024 gives
        // 1, a ratio of 819 rather than 1024.
        const std::int32_t len = particlemath::length(p.velocity);
        if (len == 0) return;
        p.velocity = particlemath::rscale(p.velocity, particlemath::quotient(fx::mulRounded(len, m_factor), len));
    });
    return 0;
}

AddVelocity::AddVelocity(const Vec3& delta, Ref<Domain> filter, bool inside) : Action(filter, inside), m_delta(delta)
{}
int AddVelocity::run(ParticleIterator first, ParticleIterator last)
{
    forEachPassing(first, last, [this](Particle& p) { p.velocity = particlemath::add(p.velocity, m_delta); });
    return 0;
}

BindVelocity::BindVelocity(Vec3& bound, const Vec3& multiplier, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_bound(&bound), m_multiplier(multiplier)
{}
int BindVelocity::run(ParticleIterator first, ParticleIterator last)
{
    // The bound vector belongs to the caller and must outlive this action. It is read afresh on
    // each run, so the caller can steer the particles by changing it; their previous velocity is
    // discarded.
    const Vec3& b = *m_bound;
    const Vec3 v = particlemath::vec(fx::mulRounded(b.x.raw(), m_multiplier.x.raw()),
                                     fx::mulRounded(b.y.raw(), m_multiplier.y.raw()),
                                     fx::mulRounded(b.z.raw(), m_multiplier.z.raw()));
    forEachPassing(first, last, [&v](Particle& p) { p.velocity = v; });
    return 0;
}

TargetColor::TargetColor(const Vec3& target, int rate, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_target(target), m_rate(rate)
{}
int TargetColor::run(ParticleIterator first, ParticleIterator last)
{
    forEachPassing(first, last, [this](Particle& p) { p.color = towards(p.color, m_target, m_rate); });
    return 0;
}

BoundTargetColor::BoundTargetColor(Vec3& target, int rate, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_bound(&target), m_rate(rate)
{}
int BoundTargetColor::run(ParticleIterator first, ParticleIterator last)
{
    // Follows the caller's vector as it changes between runs; that vector must stay alive as long
    // as the action does.
    forEachPassing(first, last, [this](Particle& p) { p.color = towards(p.color, *m_bound, m_rate); });
    return 0;
}

TargetAlpha::TargetAlpha(int target, int rate, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_target(target), m_rate(rate)
{}
int TargetAlpha::run(ParticleIterator first, ParticleIterator last)
{
    // Can stall just short of the target, unlike StepAlpha: at rate 1024 a gap of 1 gives a
    // quarter, which rounds to 0. A threshold placed exactly on the target may therefore never be
    // reached.
    forEachPassing(first, last, [this](Particle& p) { p.alpha = towards(p.alpha, m_target, m_rate); });
    return 0;
}

StopAlpha::StopAlpha(int threshold, bool atOrAbove, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_threshold(threshold), m_atOrAbove(atOrAbove)
{}
int StopAlpha::run(ParticleIterator first, ParticleIterator last)
{
    forEachPassing(first, last, [this](Particle& p) {
        // With atOrAbove false, only alpha strictly below the threshold stops the particle.
        if ((p.alpha >= m_threshold) == m_atOrAbove) p.velocity = Vec3();
    });
    return 0;
}

Destroy::Destroy(Ref<Domain> filter, bool inside) : Action(filter, inside)
{}
int Destroy::run(ParticleIterator first, ParticleIterator last)
{
    // Without a filter the whole range goes, so nothing has to be reordered and its size is the
    // answer.
    if (!m_domain) return int(last - first);
    return removeWhere(first, last, [](const Particle&) { return true; });
}

DestroyAge::DestroyAge(int threshold, bool atOrAbove, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_threshold(threshold), m_atOrAbove(atOrAbove)
{}
int DestroyAge::run(ParticleIterator first, ParticleIterator last)
{
    // At threshold 60, an age of exactly 60 is removed when atOrAbove is true and kept when it is
    // false.
    return removeWhere(first, last, [this](const Particle& p) { return (p.age >= m_threshold) == m_atOrAbove; });
}

DestroySpeed::DestroySpeed(int threshold, bool atOrAbove, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_threshold(threshold), m_atOrAbove(atOrAbove)
{}
int DestroySpeed::run(ParticleIterator first, ParticleIterator last)
{
    return removeWhere(first, last, [this](const Particle& p) {
        // A resting particle has length 0, so threshold 0 with atOrAbove true removes it too.
        return (particlemath::length(p.velocity) >= m_threshold) == m_atOrAbove;
    });
}

DestroySize::DestroySize(const Vec3& threshold, bool atOrAbove, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_threshold(threshold), m_atOrAbove(atOrAbove)
{}
int DestroySize::run(ParticleIterator first, ParticleIterator last)
{
    return removeWhere(first, last, [this](const Particle& p) {
        // All three axes must reach the threshold to count as at or above. With threshold (2, 2,
        // 2), a scale of (3, 3, 1) counts as below, so atOrAbove false removes it.
        const bool atOrAbove = p.scale.x >= m_threshold.x && p.scale.y >= m_threshold.y && p.scale.z >= m_threshold.z;
        return atOrAbove == m_atOrAbove;
    });
}

template <bool Attract>
PairForce<Attract>::PairForce(int strength, int softening, int range, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_strength(strength), m_softening(softening), m_range(range)
{}

// Visits each pair once, with j after i, and gives both particles equal and opposite velocity
// changes. Positions stay untouched, so every distance in a run comes from the same layout. The
// filter is tested on the earlier particle of a pair only. The work grows with the square of the
// particle count.
template <bool Attract>
int PairForce<Attract>::run(ParticleIterator first, ParticleIterator last)
{
    for (ParticleIterator i = first; i != last; ++i) {
        if (!passes(*i)) continue;
        for (ParticleIterator j = i + 1; j != last; ++j) {
            const Vec3 d = particlemath::sub(j->position, i->position);
            const std::int32_t len = particlemath::length(d);
            // Particles at the same point have no direction between them, so they exert no force.
            if (len == 0 || len > m_range) continue;
            // Attraction falls with the square of the distance, repulsion with the cube. At
            // distance 2.0, strength 1.0 and softening 0, the change is 0.25 for attraction and
            // 0.125 for repulsion.
            std::int64_t power = fx::mulRounded(len, len);
            if (!Attract) power = fx::mulRounded(power, len);
            const std::int64_t denominator = m_softening + power;
            // Reached with softening 0 when particles nearly touch: a raw length of 10 squares to
            // 100/4096, which rounds to 0. A negative softening can also cancel the power.
            if (denominator == 0) continue;
            const Vec3 f = particlemath::rscale(particlemath::rscale(d, particlemath::reciprocal(len)),
                                                particlemath::quotient(m_strength, denominator));
            i->velocity = Attract ? particlemath::add(i->velocity, f) : particlemath::sub(i->velocity, f);
            j->velocity = Attract ? particlemath::sub(j->velocity, f) : particlemath::add(j->velocity, f);
        }
    }
    return 0;
}

template class PairForce<true>;
template class PairForce<false>;

template <bool Attract>
BaseForce<Attract>::BaseForce(Ref<Domain> base, int strength, int softening, int range, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_base(base), m_strength(strength), m_softening(softening), m_range(range)
{}

// Pulls particles towards, or pushes them away from, the nearest point of the base domain; only
// the particle's velocity changes. Without a base there is no force.
template <bool Attract>
int BaseForce<Attract>::run(ParticleIterator first, ParticleIterator last, unsigned int exponent)
{
    if (!m_base) return 0;
    forEachPassing(first, last, [&](Particle& p) {
        const Vec3 d = particlemath::sub(m_base->pointNearest(p.position), p.position);
        const std::int32_t len = particlemath::length(d);
        if (len == 0 || len > m_range) return;
        // Starts at 1.0 and multiplies by the distance once per exponent step: at distance 2.0,
        // exponents 0, 1, 2 and 3 give 1, 2, 4 and 8. Exponent 0 thus makes the force independent
        // of distance within the range.
        std::int64_t power = fx::ONE;
        for (unsigned k = 0; k < exponent; ++k)
            power = fx::mulRounded(power, len);
        const std::int64_t denominator = power + m_softening;
        if (denominator == 0) return;
        const Vec3 f = particlemath::rscale(particlemath::rscale(d, particlemath::reciprocal(len)),
                                            particlemath::quotient(m_strength, denominator));
        p.velocity = Attract ? particlemath::add(p.velocity, f) : particlemath::sub(p.velocity, f);
    });
    return 0;
}

template class BaseForce<true>;
template class BaseForce<false>;

Stop::Stop(Ref<Domain> filter, bool inside) : Action(filter, inside)
{}
int Stop::run(ParticleIterator first, ParticleIterator last)
{
    forEachPassing(first, last, [](Particle& p) { p.velocity = Vec3(); });
    return 0;
}

Move::Move(Ref<Domain> filter, bool inside) : Action(filter, inside)
{}
int Move::run(ParticleIterator first, ParticleIterator last)
{
    // Adds one full velocity per run, so velocity is distance per run, not per second.
    forEachPassing(first, last, [](Particle& p) { p.position = particlemath::add(p.position, p.velocity); });
    return 0;
}

MoveSineX::MoveSineX(int amplitude, unsigned short step, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_amplitude(fx::fromPixels(amplitude)), m_step(step)
{}
int MoveSineX::run(ParticleIterator first, ParticleIterator last)
{
    const std::int32_t s = sine16(m_phase);
    // Advances once per run, not per particle, so all passing particles sway together. The 16-bit
    // wrap closes the circle: with step 0x4000, phase 0xC000 returns to 0 and a sway takes four
    // runs.
    m_phase = std::uint16_t(m_phase + m_step);
    const std::int32_t offset = fx::mulRounded(s, m_amplitude);
    forEachPassing(first, last, [offset](Particle& p) { swayX(p, offset); });
    return 0;
}

Rotate::Rotate(Ref<Domain> filter, bool inside) : Action(filter, inside)
{}
int Rotate::run(ParticleIterator first, ParticleIterator last)
{
    forEachPassing(first, last, [](Particle& p) { p.rotation = particlemath::add(p.rotation, p.rotationVelocity); });
    return 0;
}

SineAgeX::SineAgeX(int amplitude, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_amplitude(fx::fromPixels(amplitude))
{}
int SineAgeX::run(ParticleIterator first, ParticleIterator last)
{
    forEachPassing(first, last, [this](Particle& p) {
        // Takes the angle from each particle's own age, so particles of different ages are at
        // different points of the sway. Raw age 0x04000000 times 16 is 0x40000000, giving angle
        // 0x4000, a quarter turn; the unsigned product wraps after a full turn.
        const std::uint32_t angle = (std::uint32_t(p.age) * 16u) >> 16;
        swayX(p, fx::mulRounded(m_amplitude, sine16(angle)));
    });
    return 0;
}

TargetSize::TargetSize(const Vec3& target, int rate, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_target(target), m_rate(rate)
{}
int TargetSize::run(ParticleIterator first, ParticleIterator last)
{
    // One rate serves all three axes, so each closes the same fraction of its own gap and they
    // approach the target together.
    forEachPassing(first, last, [this](Particle& p) { p.scale = towards(p.scale, m_target, m_rate); });
    return 0;
}

} // namespace dslib::particle
