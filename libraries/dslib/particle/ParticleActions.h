#pragma once
// Particle actions that create particles (the four emitters), gate other
// actions behind a predicate (the conditional), and the three operators the
// title's effects use: stepping alpha towards a target, removing by alpha and
// moving towards a point.
//
// Emitters append zero-filled records at the end of their system's list and
// fill them from their own copy of a source; they never go past the system's
// capacity (a full system gets fewer particles, or none). They never remove
// particles, and they do not own the system they fill.
//
// Counts and periods are unsigned; a negative number passed in is taken as a
// count of 0 or a period of 1, with a debug line.

#include "dslib/particle/ParticleSystem.h"

#include <vector>

namespace dslib::particle {

// Periodic emission: count particles on every period-th run.
class Create : public Action {
public:
    Create(const Source& source, ParticleSystem* system, unsigned int period, unsigned int count);
    int run(ParticleIterator first, ParticleIterator last) override;
    void draw() const override;

    std::uint32_t m_counter = 0;
    Source m_source;
    ParticleSystem* m_system;
    std::uint32_t m_period;
    std::uint32_t m_count;
};

// Create's emission for runs 1 to duration + 1 only; the first run always emits.
class CreateForDuration : public Create {
public:
    CreateForDuration(const Source& source, ParticleSystem* system, unsigned int period, unsigned int count,
                      unsigned int duration);
    int run(ParticleIterator first, ParticleIterator last) override;

    std::uint32_t m_elapsed = 0;
    std::uint32_t m_duration;
};

// One burst of count particles; reset() arms it for one more.
class BurstCreate : public Action {
public:
    BurstCreate(const Source& source, ParticleSystem* system, unsigned int count, bool fireNow);
    int run(ParticleIterator first, ParticleIterator last) override;
    void draw() const override;
    void reset() override { m_fired = false; }

    Source m_source;
    ParticleSystem* m_system;
    std::uint32_t m_count;
    bool m_fired;
};

// Emits a random count after a random delay, both drawn as whole numbers
// (the whole part of a domain's x); an empty domain means one update or one particle.
class RandomCreate : public Action {
public:
    RandomCreate(const Source& source, ParticleSystem* system, Ref<Domain> delay, Ref<Domain> count);
    int run(ParticleIterator first, ParticleIterator last) override;
    void draw() const override;
    void generateCurrentDelayAndNumber();

    Source m_source;
    ParticleSystem* m_system;
    Ref<Domain> m_delayDomain;
    Ref<Domain> m_countDomain;
    std::int32_t m_counter = 0;
    std::int32_t m_currentDelay = 0;
    std::int32_t m_currentCount = 0;
};

// Runs its sub-actions, in order, only while a predicate holds. Each removing
// sub-action works on the range left after the earlier ones' removals, so
// their doomed particles gather in one tail and the sum is a true count.
class ConditionalBase : public Action {
public:
    ConditionalBase() = default;
    void addSubAction(Ref<Action> action) { m_subActions.push_back(action); }
    // Removes every entry that refers to the same action object.
    void delSubAction(Ref<Action> action);
    int getNumSubActions() const { return int(m_subActions.size()); }

    std::vector<Ref<Action>> m_subActions;

protected:
    int runSubActions(ParticleIterator first, ParticleIterator last);
};

// P: a function object called without arguments, answering bool.
template <typename P>
class ConditionalAction : public ConditionalBase {
public:
    explicit ConditionalAction(const P& predicate = P()) : m_predicate(predicate) {}
    int run(ParticleIterator first, ParticleIterator last) override
    {
        return m_predicate() ? runSubActions(first, last) : 0;
    }

    P m_predicate;
};

// Steps alpha by step towards target, landing on it exactly.
class StepAlpha : public Action {
public:
    StepAlpha(int target, int step, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;

    std::int32_t m_target;
    std::int32_t m_step;
};

// Removes the particles whose (alpha >= threshold) equals atOrAbove.
class DestroyAlpha : public Action {
public:
    DestroyAlpha(int threshold, bool atOrAbove, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;

    std::int32_t m_threshold;
    bool m_atOrAbove;
};

// Covers the per-axis fraction rate (4096 = all) of the distance to target per run.
class MoveTo : public Action {
public:
    MoveTo(const Vec3& target, const Vec3& rate, Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    int run(ParticleIterator first, ParticleIterator last) override;

    Vec3 m_target;
    Vec3 m_rate;
};

} // namespace dslib::particle
