#pragma once
// Particle effects: a system keeps a list of particle records (at most its
// capacity), an ordered list of actions that create, change or remove them
// once per update, and one renderer that animates and draws them.
//
// Removal contract: an action or renderer never erases a record. Given the
// range [first, last) it swaps every doomed particle to the end of the range
// and returns how many it moved; the system then drops that many records from
// the end of its list before anything else looks at it.
//
// Units: positions, velocities, scales and colour channels are 20.12 (4096 is
// 1.0; a position unit of 4096 is one pixel); alpha runs from 0 (transparent)
// to 4096 (opaque); angles take 4096 steps to the full turn; time counts
// updates.

#include "dslib/core/Ref.h"
#include "dslib/core/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dslib {
class PropertyManager;
}

namespace dslib::particle {

using Vec3 = basic_uVector<int>;

// A plain record: a new particle is a zero-filled record that a source fills.
struct Particle {
    enum Flags : std::uint8_t {
        FLIP_X = 0x01,
        FLIP_Y = 0x02,
        BACKWARDS = 0x04,
        LOOP = 0x08,
        KILL_AT_END = 0x10,
    };
    static constexpr std::uint8_t FRAME_NOT_SHOWN = 255;

    Vec3 position;
    Vec3 startPosition; // where it was born; the sideways-sway operators sway about its x
    Vec3 velocity;      // per update
    Vec3 rotation;      // low 12 bits index the sine table
    Vec3 rotationVelocity;
    Vec3 scale;
    Vec3 color; // red, green, blue
    std::int32_t alpha;
    std::int32_t age;
    std::uint8_t frame;      // FRAME_NOT_SHOWN until the first frame is shown
    std::uint8_t frameTicks; // updates left on this frame, tested as a signed byte
    std::uint8_t animation;  // index of the renderer's animation
    std::uint8_t flags;
};

using ParticleIterator = Particle*;

// A region that answers whether it holds a point, its point nearest to a
// point, a random point of its own, and how large it is.
class Domain {
public:
    virtual ~Domain();
    virtual bool contains(const Vec3& point) const = 0;
    virtual Vec3 pointNearest(const Vec3& point) const = 0;
    virtual Vec3 generate() const = 0;
    // Debug drawing, immediate, in whole pixels.
    virtual void draw() const = 0;
    virtual void addProperties(PropertyManager& manager, const std::string& name);
    // A measure of the extent in 20.12 (0 for a point); the weight of a union member.
    virtual int size() const = 0;
    // How many dimensions the domain spans, 0 to 3.
    virtual int dimensions() const = 0;
};

class Renderer {
public:
    virtual ~Renderer();
    // Steps the animations of [first, last) and queues their drawing; answers
    // the number of particles moved to the end of the range for removal.
    virtual int update(unsigned int capacity, ParticleIterator first, ParticleIterator last) = 0;
    virtual int render(ParticleIterator first, ParticleIterator last) = 0;
    virtual void clear();
};

class Action {
public:
    explicit Action(Ref<Domain> filter = Ref<Domain>(), bool inside = true);
    virtual ~Action();
    // One update's work over [first, last); answers the removal count.
    virtual int run(ParticleIterator first, ParticleIterator last) = 0;
    // Draws the filter domain, when there is one.
    virtual void draw() const;
    virtual void addProperties(PropertyManager& manager, const std::string& name);
    virtual void reset();

    // Moves last back by one record and swaps it with it (unless they are
    // now the same). The caller counts one removal and looks at *it again.
    static void killParticle(ParticleIterator it, ParticleIterator& last);

    Ref<Domain> m_domain; // filter; empty: every particle is treated
    bool m_inside;        // treat the particles whose contains() equals this

protected:
    // Whether a particle passes the filter.
    bool passes(const Particle& p) const { return !m_domain || m_domain->contains(p.position) == m_inside; }
    template <typename F>
    void forEachPassing(ParticleIterator first, ParticleIterator last, F f) const
    {
        for (ParticleIterator p = first; p != last; ++p)
            if (passes(*p)) f(*p);
    }
    // Removal by swap with the last of every particle that passes the filter
    // and meets the condition; answers how many were moved.
    template <typename Doomed>
    int removeWhere(ParticleIterator first, ParticleIterator last, Doomed doomed) const
    {
        int n = 0;
        ParticleIterator it = first;
        while (it != last) {
            if (passes(*it) && doomed(*it)) {
                ++n;
                killParticle(it, last);
            } else
                ++it;
        }
        return n;
    }
};

class ParticleSystem {
public:
    enum Flags : std::uint8_t {
        FROZEN = 0x01,   // update returns at once, render draws nothing
        INACTIVE = 0x02, // update counts but runs no action
        HIDDEN = 0x04,   // render draws nothing; update goes on
    };
    using KillCallback = void (*)(ParticleSystem* system, int index);

    // A capacity of 0 is allowed (the system then never holds a particle).
    ParticleSystem(unsigned int capacity, Ref<Renderer> renderer, unsigned int startDelay);
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    void update();
    void render();
    // render() with the command buffer's global translation moved by the
    // offset's x and y for the duration; the depth is not used.
    void render(const Vec3& offset, int depth);
    // Drops the last n particles (all of them when n is larger), calling the
    // kill callback for each, highest index first.
    void killLastNParticles(unsigned int n);
    // Brings the reserved room in line with m_capacity.
    void resizeParticleList();
    void addProperties(PropertyManager& manager, const std::string& name);
    void delProperties(PropertyManager& manager, const std::string& name);

    ParticleIterator begin() { return m_particles.data(); }
    ParticleIterator end() { return m_particles.data() + m_particles.size(); }

    // Appends one zero-filled record; null when the list is at capacity.
    Particle* appendParticle();

    Ref<Renderer> m_renderer;
    std::vector<Ref<Action>> m_actions; // run in order
    std::vector<Particle> m_particles;  // live, in no particular order
    std::uint32_t m_capacity;
    std::uint32_t m_startDelay;
    std::uint32_t m_updateCount = 0;
    std::uint8_t m_flags = 0;
    KillCallback m_killCallback = nullptr;

    static bool ms_showDomains;

private:
    void dropFromEnd(int n);
    // Drops the n records before rangeEnd (the end of the range an action
    // was given), keeping any appended after it.
    void removeTail(std::size_t rangeEnd, unsigned int n);
};

// The domains a new particle's values are drawn from, one per property.
class Source {
public:
    // Empty handles take the defaults: position, velocity, rotation and
    // rotation velocity (0, 0, 0); scale and colour (1.0, 1.0, 1.0); alpha
    // 4096; no flips.
    Source(Ref<Domain> position, Ref<Domain> velocity, Ref<Domain> rotation, Ref<Domain> rotationVelocity,
           Ref<Domain> scale, Ref<Domain> color, Ref<Domain> alpha, Ref<Domain> flipX, Ref<Domain> flipY);

    // Fills every field, drawing from the domains in a fixed order: position,
    // velocity, rotation, rotation velocity, age, scale, colour, alpha,
    // animation, then the five flags.
    void generate(Particle& particle) const;
    void addProperties(PropertyManager& manager, const std::string& name);

    Ref<Domain> m_position;
    Ref<Domain> m_velocity;
    Ref<Domain> m_rotation;
    Ref<Domain> m_rotationVelocity;
    Ref<Domain> m_scale;
    Ref<Domain> m_color;
    Ref<Domain> m_alpha;
    Ref<Domain> m_age;
    Ref<Domain> m_flipX;
    Ref<Domain> m_flipY;
    Ref<Domain> m_backwards;
    Ref<Domain> m_loop;
    Ref<Domain> m_killAtEnd;
    Ref<Domain> m_animation;
};

} // namespace dslib::particle
