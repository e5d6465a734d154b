#pragma once
// The general particle operators: ageing, moving and steering, speed caps and
// scaling, colour, alpha and size targets, pairwise and base-domain forces,
// sideways sway, and removal by age, speed, size or region. Each treats only
// the particles that pass its filter domain (all of them without one) and
// answers 0 from run unless it removes particles, which it does by swapping
// them to the end of the range.
//
// Zero lengths are skipped, never divided by; so is a force whose denominator
// rounds to 0.

#include "dslib/particle/ParticleSystem.h"

namespace dslib::particle {

class Age : public Action {
public:
    Age(int amount, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    std::int32_t m_amount;
};

// Scales the velocity down to the maximum speed, keeping its direction.
class CapSpeed : public Action {
public:
    CapSpeed(int maximum, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    std::int32_t m_maximum;
};

// Clamps one velocity component to [-maximum, maximum].
template <int Axis>
class CapAxisSpeed : public Action {
public:
    CapAxisSpeed(int maximum, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    std::int32_t m_maximum;
};
using CapXSpeed = CapAxisSpeed<0>;
using CapYSpeed = CapAxisSpeed<1>;
using CapZSpeed = CapAxisSpeed<2>;

// Multiplies the speed by factor, keeping the direction.
class MulSpeed : public Action {
public:
    MulSpeed(int factor, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    std::int32_t m_factor;
};

class AddVelocity : public Action {
public:
    AddVelocity(const Vec3& delta, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    Vec3 m_delta;
};

// Sets every velocity to the caller's vector times multiplier, read once per run.
// The vector must outlive the action.
class BindVelocity : public Action {
public:
    BindVelocity(Vec3& bound, const Vec3& multiplier, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    const Vec3* m_bound;
    Vec3 m_multiplier;
};

class TargetColor : public Action {
public:
    TargetColor(const Vec3& target, int rate, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    Vec3 m_target;
    std::int32_t m_rate;
};

// As TargetColor with the caller's target vector, which must outlive the action.
class BoundTargetColor : public Action {
public:
    BoundTargetColor(Vec3& target, int rate, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    const Vec3* m_bound;
    std::int32_t m_rate;
};

class TargetAlpha : public Action {
public:
    TargetAlpha(int target, int rate, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    std::int32_t m_target;
    std::int32_t m_rate;
};

// Stops the particles whose (alpha >= threshold) equals atOrAbove.
class StopAlpha : public Action {
public:
    StopAlpha(int threshold, bool atOrAbove, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    std::int32_t m_threshold;
    bool m_atOrAbove;
};

class Destroy : public Action {
public:
    explicit Destroy(Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
};

class DestroyAge : public Action {
public:
    DestroyAge(int threshold, bool atOrAbove, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    std::int32_t m_threshold;
    bool m_atOrAbove;
};

class DestroySpeed : public Action {
public:
    DestroySpeed(int threshold, bool atOrAbove, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    std::int32_t m_threshold;
    bool m_atOrAbove;
};

// Doomed when (scale >= threshold on all three axes) equals atOrAbove.
class DestroySize : public Action {
public:
    DestroySize(const Vec3& threshold, bool atOrAbove, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    Vec3 m_threshold;
    bool m_atOrAbove;
};

// Pairwise forces between the particles closer than range: strength /
// (softening + distance^2) pulling each pair together (Attraction), or
// strength / (softening + distance^3) pushing it apart (Repulsion). Only
// particles that pass the filter start pairs.
template <bool Attract>
class PairForce : public Action {
public:
    PairForce(int strength, int softening, int range, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    std::int32_t m_strength;
    std::int32_t m_softening;
    std::int32_t m_range;
};
using Attraction = PairForce<true>;
using Repulsion = PairForce<false>;

// Forces towards (AttractBase) or away from (RepelBase) the nearest point of
// a base domain: strength / (distance^exponent + softening). A subclass
// chooses the exponent and calls the three-argument run from its own run.
template <bool Attract>
class BaseForce : public Action {
public:
    BaseForce(Ref<Domain> base, int strength, int softening, int range, Ref<Domain> filter = Ref<Domain>(),
              bool inside = true);
    int run(ParticleIterator first, ParticleIterator last, unsigned int exponent);
    using Action::run;
    Ref<Domain> m_base;
    std::int32_t m_strength;
    std::int32_t m_softening;
    std::int32_t m_range;
};
using AttractBase = BaseForce<true>;
using RepelBase = BaseForce<false>;

class Stop : public Action {
public:
    explicit Stop(Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
};

// position += velocity.
class Move : public Action {
public:
    explicit Move(Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
};

// Sways x about the birth x by amplitude (whole units) times the sine of a
// phase shared by all particles, which advances by step (65536 to the turn)
// on every run.
class MoveSineX : public Action {
public:
    MoveSineX(int amplitude, unsigned short step, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    std::int32_t m_amplitude;
    std::uint16_t m_step;
    std::uint16_t m_phase = 0;
};

// rotation += rotation velocity.
class Rotate : public Action {
public:
    explicit Rotate(Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
};

// Sways x about the birth x by amplitude (whole units) times the sine of the
// particle's age, whose whole part is taken as a 16-bit angle.
class SineAgeX : public Action {
public:
    SineAgeX(int amplitude, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    std::int32_t m_amplitude;
};

class TargetSize : public Action {
public:
    TargetSize(const Vec3& target, int rate, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;
    Vec3 m_target;
    std::int32_t m_rate;
};

} // namespace dslib::particle
