/*
 * Keeps the live particles in one contiguous vector and takes them through each update and draw.
 * update hands the range to the actions in list order; render hands it to the renderer twice,
 * first to step and then to draw. Both get removals back as a count, and removeTail does the
 * dropping. appendParticle adds a blank record, which Source::generate can fill from its domains.
 */
#include "dslib/particle/ParticleSystem.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/particle/Domains.h"
#include "dslib/render/CommandBufferGLES.h"
#include "port/Print.h"

#include <algorithm>
#include <utility>

namespace dslib::particle {

namespace {
// Far above any effect of the title; a capacity beyond it is a caller's
// mistake (a negative number passed as unsigned, most often) and would
// reserve gigabytes.
constexpr std::uint32_t kMaxCapacity = 1u << 16;

std::uint32_t checkedCapacity(unsigned int capacity)
{
    // A negative int arrives above 0x7FFFFFFF: -1 comes in as 0xFFFFFFFF and gives 0. This test
    // has to precede the cap, which would otherwise turn it into 65536.
    if (capacity > 0x7FFFFFFFu) {
        OSi_Printf("ParticleSystem: negative capacity %d taken as 0\n", int(capacity));
        return 0;
    }
    if (capacity > kMaxCapacity) {
        OSi_Printf("ParticleSystem: capacity %u cut to %u\n", capacity, kMaxCapacity);
        return kMaxCapacity;
    }
    return capacity;
}
} // namespace

Domain::~Domain() = default;
void Domain::addProperties(PropertyManager&, const std::string&)
{}

Renderer::~Renderer() = default;
void Renderer::clear()
{}

Action::Action(Ref<Domain> filter, bool inside) : m_domain(std::move(filter)), m_inside(inside)
{}
Action::~Action() = default;

void Action::draw() const
{
    if (m_domain) m_domain->draw();
}

void Action::addProperties(PropertyManager&, const std::string&)
{}
void Action::reset()
{}

void Action::killParticle(ParticleIterator it, ParticleIterator& last)
{
    // last is the caller's own variable, so its range shrinks. With A B C D and B doomed, the
    // order becomes A D C B and last points at B. The range must not be empty, or last would step
    // before its start.
    --last;
    if (it != last) std::swap(*it, *last);
}

bool ParticleSystem::ms_showDomains = false;

ParticleSystem::ParticleSystem(unsigned int capacity, Ref<Renderer> renderer, unsigned int startDelay)
    : m_renderer(std::move(renderer)), m_capacity(checkedCapacity(capacity)), m_startDelay(startDelay)
{
    // Taking the full room now keeps appendParticle from reallocating while an action holds raw
    // pointers into the list.
    m_particles.reserve(m_capacity);
}

ParticleSystem::~ParticleSystem()
{
    // Particles first, then the actions in list order, then the renderer.
    std::vector<Particle>().swap(m_particles);
    for (Ref<Action>& action : m_actions)
        action.dereference();
    m_actions.clear();
    m_renderer.dereference();
}

Particle* ParticleSystem::appendParticle()
{
    if (m_particles.size() >= m_capacity) return nullptr;
    m_particles.push_back(Particle{});
    return &m_particles.back();
}

void ParticleSystem::update()
{
    if (m_flags & FROZEN) return;
    // A frozen system does not count towards the delay; an inactive one does. With a delay of 3
    // the first two updates do nothing, while 0 and 1 both start at once.
    if (++m_updateCount < m_startDelay) return;
    if (m_flags & INACTIVE) return;
    // Indexing stays valid if an action's run adds to m_actions, where an iterator could dangle.
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        Action* action = m_actions[i].get();
        if (!action) continue;
        // Taken before run, which may append. With 10 particles, 2 doomed and 3 added, the list
        // holds 13: records 8 and 9 go, and the new ones slide down to 8, 9 and 10.
        const std::size_t rangeEnd = m_particles.size();
        const int n = action->run(begin(), end());
        // An action that both emitted and removed (a conditional holding both)
        // left its doomed records before the new ones: drop exactly those.
        if (n > 0)
            removeTail(rangeEnd, unsigned(n));
        else if (n < 0)
            OSi_Printf("ParticleSystem: ignored a removal count of %d\n", n);
    }
}

void ParticleSystem::killLastNParticles(unsigned int n)
{
    removeTail(m_particles.size(), n);
}

void ParticleSystem::removeTail(std::size_t rangeEnd, unsigned int n)
{
    rangeEnd = std::min(rangeEnd, m_particles.size());
    if (n > rangeEnd) {
        OSi_Printf("ParticleSystem: asked to remove %u of %u particles\n", n, unsigned(rangeEnd));
        n = unsigned(rangeEnd);
    }
    // The records are still in the list here, so the callback can look one up by its index:
    // rangeEnd 10 and n 2 give 9, then 8.
    if (m_killCallback)
        for (std::size_t i = rangeEnd; i-- > rangeEnd - n;)
            m_killCallback(this, int(i));
    if (rangeEnd >= m_particles.size()) {
        // The callback may have appended particles; never go below zero.
        const std::size_t now = m_particles.size();
        m_particles.resize(now > n ? now - n : 0);
    } else
        m_particles.erase(m_particles.begin() + std::ptrdiff_t(rangeEnd - n),
                          m_particles.begin() + std::ptrdiff_t(rangeEnd));
}

void ParticleSystem::render()
{
    if (m_flags & (FROZEN | HIDDEN)) return;
    if (Renderer* renderer = m_renderer.get()) {
        // The range is read afresh for the second call, so render does not see particles that
        // update has just given up.
        dropFromEnd(renderer->update(m_capacity, begin(), end()));
        dropFromEnd(renderer->render(begin(), end()));
    }
    if (ms_showDomains)
        for (const Ref<Action>& action : m_actions)
            if (action) action->draw();
}

void ParticleSystem::dropFromEnd(int n)
{
    if (n > 0)
        killLastNParticles(unsigned(n));
    else if (n < 0)
        OSi_Printf("ParticleSystem: ignored a removal count of %d\n", n);
}

void ParticleSystem::render(const Vec3& offset, int)
{
    if (m_flags & (FROZEN | HIDDEN)) return;
    CommandBufferGLES* cb = theDSLib ? theDSLib->commandBuffer : nullptr;
    if (!cb) {
        render();
        return;
    }
    const std::int32_t* t = cb->getGlobalModelviewTranslate();
    // Copied by value, because the pointer may refer to state that the next call changes, and the
    // old translation is needed again at the end.
    const std::int32_t saved[3] = {t[0], t[1], t[2]};
    cb->setGlobalModelviewTranslate(std::int32_t(std::uint32_t(saved[0]) + std::uint32_t(offset.x.raw())),
                                    std::int32_t(std::uint32_t(saved[1]) + std::uint32_t(offset.y.raw())), saved[2]);
    render();
    cb->setGlobalModelviewTranslate(saved[0], saved[1], saved[2]);
}

void ParticleSystem::resizeParticleList()
{
    if (m_capacity > m_particles.capacity())
        m_particles.reserve(m_capacity);
    else if (m_capacity < m_particles.capacity()) {
        // Surplus particles are cut from the end without a kill callback.
        if (m_particles.size() > m_capacity) m_particles.resize(m_capacity);
        // reserve cannot shrink a vector, so the particles move to a new one. Pointers into the
        // old list become invalid, so this must not run while an action or renderer holds a range.
        std::vector<Particle> exact;
        exact.reserve(m_capacity);
        exact.assign(m_particles.begin(), m_particles.end());
        m_particles.swap(exact);
    }
}

void ParticleSystem::addProperties(PropertyManager&, const std::string&)
{}
void ParticleSystem::delProperties(PropertyManager&, const std::string&)
{}

namespace {
Ref<Domain> orPoint(Ref<Domain> given, int x, int y, int z)
{
    return given ? given : Ref<Domain>(new Point(x, y, z));
}

// 4096 or more counts as true, and so does any negative value.
bool isTrue(const Vec3& v)
{
    return std::uint32_t(v.x.raw()) >= std::uint32_t(fx::ONE);
}
} // namespace

// Age, backwards, loop, kill-at-end and animation have no parameter; a builder replaces those
// public members afterwards.
Source::Source(Ref<Domain> position, Ref<Domain> velocity, Ref<Domain> rotation, Ref<Domain> rotationVelocity,
               Ref<Domain> scale, Ref<Domain> color, Ref<Domain> alpha, Ref<Domain> flipX, Ref<Domain> flipY)
    : m_position(orPoint(position, 0, 0, 0)), m_velocity(orPoint(velocity, 0, 0, 0)),
      m_rotation(orPoint(rotation, 0, 0, 0)), m_rotationVelocity(orPoint(rotationVelocity, 0, 0, 0)),
      m_scale(orPoint(scale, fx::ONE, fx::ONE, fx::ONE)),
      m_color(orPoint(color, VECTOR_ONES.x.raw(), VECTOR_ONES.y.raw(), VECTOR_ONES.z.raw())),
      m_alpha(orPoint(alpha, fx::ONE, 0, 0)), m_age(Point::Zero()), m_flipX(flipX ? flipX : Point::False()),
      m_flipY(flipY ? flipY : Point::False()), m_backwards(Point::False()), m_loop(Point::False()),
      m_killAtEnd(Point::False()), m_animation(Point::Zero())
{}

void Source::generate(Particle& p) const
{
    // A builder may have emptied a member; it then gives the constructor's default.
    auto draw = [](const Ref<Domain>& d, int x, int y, int z) { return d ? d->generate() : Vec3::fromRaw(x, y, z); };
    // Each draw may consume random numbers, so changing the order of these statements changes what
    // a repeatable sequence produces.
    p.position = draw(m_position, 0, 0, 0);
    p.startPosition = p.position;
    p.velocity = draw(m_velocity, 0, 0, 0);
    p.rotation = draw(m_rotation, 0, 0, 0);
    p.rotationVelocity = draw(m_rotationVelocity, 0, 0, 0);
    p.age = draw(m_age, 0, 0, 0).x.raw();
    p.scale = draw(m_scale, fx::ONE, fx::ONE, fx::ONE);
    p.color = draw(m_color, fx::ONE, fx::ONE, fx::ONE);
    p.alpha = draw(m_alpha, fx::ONE, 0, 0).x.raw();
    p.frame = Particle::FRAME_NOT_SHOWN;
    p.frameTicks = 0;
    p.animation = std::uint8_t(draw(m_animation, 0, 0, 0).x.toInt());
    // The array order must match the bits of Particle::Flags: index 3 is m_loop and 1 << 3 is
    // LOOP. Both outcomes are written, so a bit left in a reused record is cleared too.
    const Ref<Domain>* flagDomains[5] = {&m_flipX, &m_flipY, &m_backwards, &m_loop, &m_killAtEnd};
    for (int i = 0; i < 5; ++i) {
        const std::uint8_t bit = std::uint8_t(1u << i);
        p.flags = isTrue(draw(*flagDomains[i], 0, 0, 0)) ? (p.flags | bit) : (p.flags & ~bit);
    }
}

void Source::addProperties(PropertyManager&, const std::string&)
{}

} // namespace dslib::particle
