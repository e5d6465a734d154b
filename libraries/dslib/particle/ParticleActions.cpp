/*
 * Adds particles to a system on a schedule, runs lists of actions behind a condition, and changes
 * or removes particles by alpha or position. The emitters ignore the range given to run(): each
 * decides from its own counter or flag whether to emit, then passes its source and count to
 * emit(), which works on the system directly. Constructors settle negative arguments once, so
 * run() need not test them again. A positive result from run() is a number of removed particles,
 * which is why the emitters return 0.
 */
#include "dslib/particle/ParticleActions.h"

#include "dslib/particle/Domains.h"
#include "dslib/particle/ParticleMath.h"
#include "port/Print.h"

#include <algorithm>

namespace dslib::particle {

namespace {

// A negative int arrives here with its top bit set, so anything above 0x7FFFFFFF is treated as
// negative: -3 comes in as 0xFFFFFFFD and becomes 0.
std::uint32_t checkedCount(unsigned int value, const char* what)
{
    if (value <= 0x7FFFFFFFu) return value;
    OSi_Printf("particle emitter: negative %s %d taken as 0\n", what, int(value));
    return 0;
}

// A period of 0 passes through and acts like 1, because no unsigned counter is below 0.
std::uint32_t checkedPeriod(unsigned int value)
{
    if (value <= 0x7FFFFFFFu) return value;
    OSi_Printf("particle emitter: negative period %d taken as 1\n", int(value));
    return 1;
}

ParticleSystem* checkedSystem(ParticleSystem* system)
{
    if (!system) OSi_Printf("particle emitter: no system to fill; it emits nothing\n");
    return system;
}

// Appends and fills min(wanted, free room) particles.
void emit(ParticleSystem* system, const Source& source, std::int64_t wanted)
{
    if (!system) return;
    // Signed 64-bit room goes negative instead of wrapping should the list exceed the capacity,
    // and the loop then does nothing. With capacity 100, 97 particles and 8 wanted, 3 are added.
    const std::int64_t room = std::int64_t(system->m_capacity) - std::int64_t(system->m_particles.size());
    for (std::int64_t n = std::min(wanted, room); n > 0; --n)
        if (Particle* p = system->appendParticle()) source.generate(*p);
}

void drawSourcePosition(const Source& source)
{
    if (source.m_position) source.m_position->draw();
}

} // namespace

// --- emitters ---

Create::Create(const Source& source, ParticleSystem* system, unsigned int period, unsigned int count)
    : m_source(source), m_system(checkedSystem(system)), m_period(checkedPeriod(period)),
      m_count(checkedCount(count, "count"))
{}

int Create::run(ParticleIterator, ParticleIterator)
{
    if (++m_counter < m_period) return 0;
    m_counter -= m_period;
    emit(m_system, m_source, m_count);
    return 0;
}

void Create::draw() const
{
    drawSourcePosition(m_source);
}

CreateForDuration::CreateForDuration(const Source& source, ParticleSystem* system, unsigned int period,
                                     unsigned int count, unsigned int duration)
    : Create(source, system, period, count), m_duration(checkedCount(duration, "duration"))
{
    // A full counter makes the first run emit. Create::run subtracts one period instead of
    // clearing, so with period 3 a remainder of 1 is left and the next emissions fall on runs 3, 6
    // and 9.
    m_counter = m_period;
}

int CreateForDuration::run(ParticleIterator first, ParticleIterator last)
{
    Create::run(first, last);
    // Tested after the emission and before the increment, so duration 2 still emits on run 3.
    // Zeroing m_count is final, as the original count is not kept.
    if (m_elapsed >= m_duration) m_count = 0;
    ++m_elapsed;
    return 0;
}

BurstCreate::BurstCreate(const Source& source, ParticleSystem* system, unsigned int count, bool fireNow)
    : m_source(source), m_system(checkedSystem(system)), m_count(checkedCount(count, "count")), m_fired(!fireNow)
{}

int BurstCreate::run(ParticleIterator, ParticleIterator)
{
    if (m_fired) return 0;
    emit(m_system, m_source, m_count);
    // Set even if the system was full or null: that burst is lost, not postponed, until reset()
    // arms another.
    m_fired = true;
    return 0;
}

void BurstCreate::draw() const
{
    drawSourcePosition(m_source);
}

RandomCreate::RandomCreate(const Source& source, ParticleSystem* system, Ref<Domain> delay, Ref<Domain> count)
    : m_source(source), m_system(checkedSystem(system)),
      m_delayDomain(delay ? delay : Ref<Domain>(new Point(fx::ONE, 0, 0))),
      m_countDomain(count ? count : Ref<Domain>(new Point(fx::ONE, 0, 0)))
{
    generateCurrentDelayAndNumber();
}

void RandomCreate::generateCurrentDelayAndNumber()
{
    m_currentDelay = m_delayDomain->generate().x.toInt();
    m_currentCount = m_countDomain->generate().x.toInt();
}

int RandomCreate::run(ParticleIterator, ParticleIterator)
{
    // A drawn delay of 0 or less emits on the very next run, and a drawn count of 0 or less adds
    // nothing.
    if (++m_counter < m_currentDelay) return 0;
    m_counter = 0;
    emit(m_system, m_source, m_currentCount);
    generateCurrentDelayAndNumber();
    return 0;
}

void RandomCreate::draw() const
{
    drawSourcePosition(m_source);
}

// --- conditional ---

void ConditionalBase::delSubAction(Ref<Action> action)
{
    std::erase_if(m_subActions, [&](const Ref<Action>& a) { return a.get() == action.get(); });
}

int ConditionalBase::runSubActions(ParticleIterator first, ParticleIterator last)
{
    int removed = 0;
    for (std::size_t i = 0; i < m_subActions.size(); ++i)
        if (Action* action = m_subActions[i].get()) {
            // Shrinking the end keeps a particle from being counted twice: if the first sub-action
            // removes 3 of 10, the second sees only 7.
            const int n = action->run(first, last - removed);
            if (n > 0) removed += std::min(n, int(last - removed - first));
        }
    return removed;
}

// --- operators ---

StepAlpha::StepAlpha(int target, int step, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_target(target), m_step(step)
{
    if (step < 0) {
        OSi_Printf("StepAlpha: negative step %d taken as %d\n", step, -step);
        m_step = -step;
    }
}

int StepAlpha::run(ParticleIterator first, ParticleIterator last)
{
    forEachPassing(first, last, [this](Particle& p) {
        // The 64-bit difference cannot overflow. With target 100 and step 8, alpha 85 goes to 93;
        // the remaining 7 is less than the step, so the next run assigns 100 instead of
        // overshooting.
        const std::int64_t d = std::int64_t(m_target) - p.alpha;
        if (m_step > (d < 0 ? -d : d))
            p.alpha = m_target;
        else
            p.alpha += fx::mulRounded(d > 0 ? fx::ONE : d < 0 ? -fx::ONE : 0, m_step);
    });
    return 0;
}

DestroyAlpha::DestroyAlpha(int threshold, bool atOrAbove, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_threshold(threshold), m_atOrAbove(atOrAbove)
{}

int DestroyAlpha::run(ParticleIterator first, ParticleIterator last)
{
    return removeWhere(first, last, [this](const Particle& p) { return (p.alpha >= m_threshold) == m_atOrAbove; });
}

MoveTo::MoveTo(const Vec3& target, const Vec3& rate, Ref<Domain> filter, bool inside)
    : Action(filter, inside), m_target(target), m_rate(rate)
{}

int MoveTo::run(ParticleIterator first, ParticleIterator last)
{
    forEachPassing(first, last, [this](Particle& p) {
        // The step shrinks with the distance: at rate 1024 a gap of 4096 closes by 1024, then by
        // 768.
        const std::int32_t x = p.position.x.raw(), y = p.position.y.raw(), z = p.position.z.raw();
        p.position = particlemath::vec(x + fx::mulRounded(std::int64_t(m_target.x.raw()) - x, m_rate.x.raw()),
                                       y + fx::mulRounded(std::int64_t(m_target.y.raw()) - y, m_rate.y.raw()),
                                       z + fx::mulRounded(std::int64_t(m_target.z.raw()) - z, m_rate.z.raw()));
    });
    return 0;
}

} // namespace dslib::particle
