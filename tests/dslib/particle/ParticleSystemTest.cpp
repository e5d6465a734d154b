// The particle system's update and render passes, removal, and the source.

#include "ParticleFixture.h"

#include "dslib/particle/Domains.h"

#include <gtest/gtest.h>

namespace particle_system_test {

using namespace dslib::particle;
using namespace particletest;

namespace {

// Records the updates in which it runs; removes `remove` particles (from the front) each run.
class Probe : public Action {
public:
    // Notes the length of its range before removing anything, then kills up to `remove` particles
    // and returns the number, which the system uses to cut its list.
    int run(ParticleIterator first, ParticleIterator last) override
    {
        ++runs;
        seen.push_back(int(last - first));
        int n = 0;
        // There is no step in the loop header: killParticle is relied on to change the bounds, and
        // testing against last stops the loop when fewer than `remove` are left.
        for (ParticleIterator it = first; it != last && n < remove;) {
            killParticle(it, last);
            ++n;
        }
        return n;
    }
    int runs = 0;
    int remove = 0;
    std::vector<int> seen;
};

// Stands in for a real renderer without drawing. The system calls its update from the render pass,
// so `updates` counts renders that got through, and the x translation seen at that moment is kept.
class CountingRenderer : public Renderer {
public:
    int update(unsigned int, ParticleIterator first, ParticleIterator last) override
    {
        ++updates;
        translations.push_back(theDSLib->commandBuffer ? theDSLib->commandBuffer->getGlobalModelviewTranslate()[0] : 0);
        // Asks for removals only when there are particles to remove.
        return int(last - first) > 0 ? removeOnUpdate : 0;
    }
    int render(ParticleIterator, ParticleIterator) override { return 0; }
    int updates = 0;
    int removeOnUpdate = 0;
    std::vector<int> translations;
};

// A system of capacity 16 with one probe and a counting renderer. The bare pointers are for
// inspection and are good only while the system holds its Refs to the two objects.
struct SystemWithProbe {
    explicit SystemWithProbe(unsigned delay, unsigned particles = 0)
        : renderer(new CountingRenderer), system(16, Ref<Renderer>(renderer), delay), probe(new Probe)
    {
        system.m_actions.push_back(Ref<Action>(probe));
        for (unsigned i = 0; i < particles; ++i)
            system.m_particles.push_back(particle(4096, px(int(i), 0)));
    }
    // Must stay declared before system: members are initialised in declaration order, and system's
    // initialiser reads this pointer.
    CountingRenderer* renderer;
    ParticleSystem system;
    Probe* probe;
};

} // namespace

// Delays of 0 and 1 both let the first update through, and from 2 on the delay is the number of
// the first update that runs. With a delay of 6, eight updates give 8 - 6 + 1 = 3 runs.
TEST(ParticleSystem, StartDelayHoldsBackTheFirstRun)
{
    struct Case {
        unsigned delay;
        int firstRunningUpdate;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{6, 6}}) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay);
        SystemWithProbe s(c.delay);
        for (int u = 1; u <= 8; ++u) {
            s.system.update();
            EXPECT_EQ(s.probe->runs, std::max(0, u - c.firstRunningUpdate + 1)) << "after update " << u;
        }
        // Updates held back by the delay are counted too.
        EXPECT_EQ(s.system.m_updateCount, 8u);
    }
}

// Each flag stops a different part: FROZEN everything, even the update count, INACTIVE just the
// actions, and HIDDEN just the renderer.
TEST(ParticleSystem, FrozenInactiveAndHiddenStopTheirOwnPartsOnly)
{
    struct Case {
        const char* name;
        std::uint8_t flags;
        unsigned counted;
        int actionRuns;
        int rendererUpdates;
    };
    const Case cases[] = {
        {"running", 0, 3, 3, 3},
        {"frozen", ParticleSystem::FROZEN, 0, 0, 0},
        {"inactive", ParticleSystem::INACTIVE, 3, 0, 3},
        {"hidden", ParticleSystem::HIDDEN, 3, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemWithProbe s(0, 2);
        s.system.m_flags = c.flags;
        for (int i = 0; i < 3; ++i) {
            s.system.update();
            s.system.render();
        }
        EXPECT_EQ(s.system.m_updateCount, c.counted);
        EXPECT_EQ(s.probe->runs, c.actionRuns);
        EXPECT_EQ(s.renderer->updates, c.rendererUpdates);
    }
}

// Removal by the renderer happens in render, so the flag that stops the actions does not hold it
// back: one call takes the list from 4 to 3.
TEST(ParticleSystem, InactiveSystemsStillLoseParticlesTheRendererRemoves)
{
    SystemWithProbe s(0, 4);
    s.system.m_flags = ParticleSystem::INACTIVE;
    s.renderer->removeOnUpdate = 1;
    s.system.render();
    EXPECT_EQ(s.system.m_particles.size(), 3u);
}

// The list is cut after each action and not once at the end of the update, so the second probe
// gets 10 - 3 = 7 particles.
TEST(ParticleSystem, EachActionSeesTheListThePreviousOnesLeft)
{
    SystemWithProbe s(0, 10);
    s.probe->remove = 3;
    auto* second = new Probe;
    s.system.m_actions.push_back(Ref<Action>(second));
    s.system.update();
    EXPECT_EQ(s.probe->seen, std::vector<int>{10});
    EXPECT_EQ(second->seen, std::vector<int>{7});
    EXPECT_EQ(s.system.m_particles.size(), 7u);
}

namespace {
// The callback receives just the system and an index, so the log is a global and has to be cleared
// before each use.
std::vector<int> g_killed;
void recordKill(ParticleSystem*, int index)
{
    g_killed.push_back(index);
}
} // namespace

TEST(ParticleSystem, RemovalCallsTheKillCallbackHighestIndexFirstAndNeverPassesTheLiveCount)
{
    SystemWithProbe s(0, 5);
    s.system.m_killCallback = recordKill;
    g_killed.clear();
    s.system.killLastNParticles(2);
    EXPECT_EQ(g_killed, (std::vector<int>{4, 3}));
    EXPECT_EQ(s.system.m_particles.size(), 3u);
    EXPECT_EQ(s.system.m_particles[2].position, px(2, 0)) << "the first three stay";

    g_killed.clear();
    // Asking for 9 with 3 left removes 3, and the callback sees no index below 0.
    s.system.killLastNParticles(9);
    EXPECT_EQ(g_killed, (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(s.system.m_particles.empty());
    // On an empty list the call does nothing.
    s.system.killLastNParticles(1);
    EXPECT_TRUE(s.system.m_particles.empty());
}

TEST(ParticleSystem, BadCapacitiesGiveSoundDefaults)
{
    // As unsigned, -5 becomes 4294967291; the system treats it as negative and takes a capacity of
    // 0, so there is no room to append.
    ParticleSystem negative(unsigned(-5), Ref<Renderer>(), 0);
    EXPECT_EQ(negative.m_capacity, 0u);
    EXPECT_EQ(negative.appendParticle(), nullptr);
    // Over a billion particles; the capacity has to be cut down rather than allocated as asked.
    ParticleSystem huge(0x40000000u, Ref<Renderer>(), 0);
    EXPECT_LE(huge.m_capacity, 65536u);
    ParticleSystem none(0, Ref<Renderer>(), 0);
    none.update();
    none.render();
    EXPECT_TRUE(none.m_particles.empty());
}

// Setting m_capacity alone leaves the list as it is; resizeParticleList applies it.
TEST(ParticleSystem, ResizingKeepsTheFirstParticlesUpToTheCapacity)
{
    SystemWithProbe s(0, 6);
    s.system.m_capacity = 4;
    s.system.resizeParticleList();
    ASSERT_EQ(s.system.m_particles.size(), 4u);
    // Dropping elements does not shrink a vector's storage, so an exact 4 shows that the storage
    // was replaced.
    EXPECT_EQ(s.system.m_particles.capacity(), 4u);
    EXPECT_EQ(s.system.m_particles[3].position, px(3, 0));
    s.system.m_capacity = 32;
    s.system.resizeParticleList();
    // Growing may reserve more than was asked for, so only the lower bound is checked, and the
    // four particles stay.
    EXPECT_GE(s.system.m_particles.capacity(), 32u);
    EXPECT_EQ(s.system.m_particles.size(), 4u);
}

TEST(ParticleSystem, RenderWithOffsetShiftsTheTranslationForTheRendererAndRestoresIt)
{
    dslib::CommandBufferGLES cb;
    theDSLib->commandBuffer = &cb;
    cb.setGlobalModelviewTranslate(100, 200, 300);
    SystemWithProbe s(0, 1);
    s.system.render(v3(10, 20, 30), 77);
    // The offset is added to the current translation, 100 + 10, and only for the length of the
    // call: afterwards all three axes are back at their old values.
    EXPECT_EQ(s.renderer->translations, std::vector<int>{110});
    EXPECT_EQ(cb.getGlobalModelviewTranslate()[1], 200);
    EXPECT_EQ(cb.getGlobalModelviewTranslate()[2], 300);
    EXPECT_EQ(cb.getGlobalModelviewTranslate()[0], 100);
    // cb is a local, so the global must let go of it before the test returns. The checks above do
    // not stop the test on failure, so this line is still reached.
    theDSLib->commandBuffer = nullptr;
}

TEST(Source, EmptyArgumentsGiveAnOpaqueWhiteParticleAtTheOrigin)
{
    Source source({}, {}, {}, {}, {}, {}, {}, {}, {});
    Particle p{};
    p.flags = 0xE0; // the bits without meaning keep their value
    source.generate(p);
    EXPECT_EQ(p.position, Vec3());
    EXPECT_EQ(p.startPosition, Vec3());
    EXPECT_EQ(p.velocity, Vec3());
    EXPECT_EQ(p.rotation, Vec3());
    EXPECT_EQ(p.rotationVelocity, Vec3());
    EXPECT_EQ(p.scale, v3(4096, 4096, 4096));
    EXPECT_EQ(p.color, v3(4096, 4096, 4096));
    EXPECT_EQ(p.alpha, 4096);
    EXPECT_EQ(p.age, 0);
    EXPECT_EQ(p.frame, 255);
    EXPECT_EQ(p.frameTicks, 0);
    EXPECT_EQ(p.animation, 0);
    EXPECT_EQ(p.flags, 0xE0);
}

TEST(Source, DrawsFromItsDomainsInAFixedOrder)
{
    // Position from a box (three draws), velocity from a segment (one), then
    // the scale from a segment (one); alpha, colour and the rest are points.
    ScriptedRandom random({4096, 0, 2048, 7, 4095});
    Source source(Ref<Domain>(new AABox(Box3(px(0, 0), px(40, 20)))), Ref<Domain>(new LineSegment(0, 4096 * 100)), {},
                  {}, Ref<Domain>(new LineSegment(8192, 8192 + 4096 * 4)), {}, {}, {}, {});
    // The box spends a draw on z although it has no depth there, so the 2048 is used up without
    // effect. A segment adds its draw to its start: 0 + 7 for the velocity and 8192 + 4095 for the
    // scale.
    Particle p{};
    source.generate(p);
    // Exactly five, so the remaining domains take none; an extra draw would shift the numbers for
    // whatever follows.
    EXPECT_EQ(random.drawn, 5u);
    EXPECT_EQ(p.position, px(40, 0)) << "x at the far edge, y at the near one";
    EXPECT_EQ(p.startPosition, p.position);
    EXPECT_EQ(p.velocity, v3(7, 0, 0));
    EXPECT_EQ(p.scale, v3(8192 + 4095, 0, 0));
}

TEST(Source, FlagAndAnimationDomainsReadTheirX)
{
    struct Case {
        int x;
        bool flag;
        std::uint8_t animation;
    };
    // The whole part of x decides, rounded down: 4095 gives 0 and leaves the flag clear, 10240
    // (2.5) gives 2, and -1 gives -1, which sets the flag and becomes 255 as a byte. Rounding
    // towards zero would turn that last one into 0.
    const Case cases[] = {{4096, true, 1}, {-4096, true, 255}, {4095, false, 0}, {10240, true, 2}, {-1, true, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x = " << c.x);
        Source source({}, {}, {}, {}, {}, {}, {}, Ref<Domain>(new Point(c.x, 0, 0)), {});
        source.m_loop = Ref<Domain>(new Point(c.x, 0, 0));
        source.m_animation = Ref<Domain>(new Point(c.x, 0, 0));
        Particle p{};
        source.generate(p);
        EXPECT_EQ((p.flags & Particle::FLIP_X) != 0, c.flag);
        EXPECT_EQ((p.flags & Particle::LOOP) != 0, c.flag);
        // The ninth argument is empty, so this flag stays clear whatever x is.
        EXPECT_EQ(p.flags & Particle::FLIP_Y, 0);
        EXPECT_EQ(p.animation, c.animation);
    }
}

// The members are emptied after construction, so generate itself has to handle a missing domain;
// defaults filled in by the constructor would not be enough.
TEST(Source, AnEmptiedMemberFallsBackToItsDefault)
{
    Source source({}, {}, {}, {}, {}, {}, {}, {}, {});
    source.m_scale = Ref<Domain>();
    source.m_animation = Ref<Domain>();
    Particle p{};
    source.generate(p);
    EXPECT_EQ(p.scale, v3(4096, 4096, 4096));
    EXPECT_EQ(p.animation, 0);
}

} // namespace particle_system_test
