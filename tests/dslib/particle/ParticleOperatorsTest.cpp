// The general operators, each by a table of particles before and after one run.

#include "ParticleFixture.h"

#include "dslib/particle/Domains.h"
#include "dslib/particle/ParticleOperators.h"

#include <gtest/gtest.h>

#include <functional>

namespace particle_operators_test {

using namespace dslib::particle;
using namespace particletest;

namespace {

Particle moving(Vec3 velocity, Vec3 position = Vec3())
{
    Particle p = particle(4096, position);
    p.velocity = velocity;
    return p;
}

} // namespace

// Each case makes a fresh action, runs it once over a single particle and checks the result.
// Values are fixed point with 4096 as 1.0, so small numbers such as 9 or 20 are raw fractions of a
// unit.
TEST(Operators, EachChangesOneParticleAsDocumented)
{
    // Two cases capture this by reference, so it has to outlive the table and the actions made
    // from it.
    Vec3 bound = v3(4096, 8192, 0);
    struct Case {
        const char* name;
        std::function<Action*()> make;
        Particle before;
        std::function<void(Particle&)> expect;
    };
    // The less obvious results: bind velocity replaces the old value with bound times factor, so x
    // is 4096 * 2048 / 4096 = 2048 and y stays 8192. Target alpha goes from 4096 towards 0 and
    // reaches 3072 with 1024. The default particle has alpha 4096, which is why stop alpha acts at
    // or above 2048 and not below it. The last two cases place the particle outside the box, so
    // the filter spares it until its inside argument is false.
    const Case cases[] = {
        {"age", [] { return new Age(4096); }, particle(), [](Particle& p) { EXPECT_EQ(p.age, 4096); }},
        {"cap speed scales down", [] { return new CapSpeed(4096); }, moving(v3(8192, 0, 0)),
         [](Particle& p) { EXPECT_EQ(p.velocity, v3(4096, 0, 0)); }},
        {"cap speed leaves slower ones", [] { return new CapSpeed(4096); }, moving(v3(0, 3000, 0)),
         [](Particle& p) { EXPECT_EQ(p.velocity, v3(0, 3000, 0)); }},
        {"cap speed with a negative maximum stops", [] { return new CapSpeed(-5); }, moving(v3(0, 3000, 0)),
         [](Particle& p) { EXPECT_EQ(p.velocity, Vec3()); }},
        {"cap x clamps", [] { return new CapXSpeed(4096); }, moving(v3(-6000, -6000, 0)),
         [](Particle& p) { EXPECT_EQ(p.velocity, v3(-4096, -6000, 0)); }},
        {"cap x at the maximum", [] { return new CapXSpeed(4096); }, moving(v3(4096, 0, 0)),
         [](Particle& p) { EXPECT_EQ(p.velocity, v3(4096, 0, 0)); }},
        {"cap y and z", [] { return new CapYSpeed(10); }, moving(v3(0, 20, 20)),
         [](Particle& p) { EXPECT_EQ(p.velocity, v3(0, 10, 20)); }},
        {"cap z", [] { return new CapZSpeed(10); }, moving(v3(0, 20, -20)),
         [](Particle& p) { EXPECT_EQ(p.velocity, v3(0, 20, -10)); }},
        {"mul speed halves", [] { return new MulSpeed(2048); }, moving(v3(4096, 0, 0)),
         [](Particle& p) { EXPECT_EQ(p.velocity, v3(2048, 0, 0)); }},
        {"mul speed at rest", [] { return new MulSpeed(2048); }, moving(Vec3()),
         [](Particle& p) { EXPECT_EQ(p.velocity, Vec3()); }},
        {"add velocity", [] { return new AddVelocity(v3(1, -2, 3)); }, moving(v3(10, 10, 10)),
         [](Particle& p) { EXPECT_EQ(p.velocity, v3(11, 8, 13)); }},
        {"bind velocity", [&bound] { return new BindVelocity(bound, v3(2048, 4096, 4096)); }, moving(v3(5, 5, 5)),
         [](Particle& p) { EXPECT_EQ(p.velocity, v3(2048, 8192, 0)); }},
        {"target colour", [] { return new TargetColor(v3(0, 4096, 0), 2048); }, particle(),
         [](Particle& p) { EXPECT_EQ(p.color, v3(2048, 4096, 2048)); }},
        {"bound target colour", [&bound] { return new BoundTargetColor(bound, 4096); }, particle(),
         [](Particle& p) { EXPECT_EQ(p.color, v3(4096, 8192, 0)); }},
        {"target alpha", [] { return new TargetAlpha(0, 1024); }, particle(),
         [](Particle& p) { EXPECT_EQ(p.alpha, 3072); }},
        {"stop alpha at or above", [] { return new StopAlpha(2048, true); }, moving(v3(9, 9, 9)),
         [](Particle& p) { EXPECT_EQ(p.velocity, Vec3()); }},
        {"stop alpha below", [] { return new StopAlpha(2048, false); }, moving(v3(9, 9, 9)),
         [](Particle& p) { EXPECT_EQ(p.velocity, v3(9, 9, 9)); }},
        {"stop", [] { return new Stop(); }, moving(v3(9, 9, 9)), [](Particle& p) { EXPECT_EQ(p.velocity, Vec3()); }},
        {"move", [] { return new Move(); }, moving(v3(1, 2, 3), px(5, 5)),
         [](Particle& p) {
             // Velocity is added in raw units, while the birth position stays put because the sway
             // operators measure from it.
             EXPECT_EQ(p.position, px(5, 5) + v3(1, 2, 3));
             EXPECT_EQ(p.startPosition, px(5, 5));
         }},
        {"rotate", [] { return new Rotate(); },
         [] {
             Particle p = particle();
             // One step past a full 4096 shows that the sum is kept as it is: 4095 + 2 gives 4097,
             // not 1.
             p.rotation = v3(4095, 1, 2);
             p.rotationVelocity = v3(2, 2, -2);
             return p;
         }(),
         [](Particle& p) { EXPECT_EQ(p.rotation, v3(4097, 3, 0)); }},
        {"target size", [] { return new TargetSize(v3(8192, 4096, 0), 2048); }, particle(),
         [](Particle& p) { EXPECT_EQ(p.scale, v3(6144, 4096, 2048)); }},
        {"filtered out", [] { return new Stop(Ref<Domain>(new AABox(Box3(px(0, 0), px(1, 1))))); },
         moving(v3(9, 9, 9), px(5, 5)), [](Particle& p) { EXPECT_EQ(p.velocity, v3(9, 9, 9)); }},
        {"filtered in, inside false", [] { return new Stop(Ref<Domain>(new AABox(Box3(px(0, 0), px(1, 1)))), false); },
         moving(v3(9, 9, 9), px(5, 5)), [](Particle& p) { EXPECT_EQ(p.velocity, Vec3()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Action> action(c.make());
        Particle p = c.before;
        // run returns how many particles it removed, and none of these operators removes one. The
        // address of p and the one after it form a range of length one.
        EXPECT_EQ(action->run(&p, &p + 1), 0);
        c.expect(p);
    }
}

// A removing operator does not shrink the list itself: it gathers the doomed at the end of the
// range and returns their count, leaving the caller to cut the tail.
TEST(Operators, RemovingOperatorsSwapTheirDoomedToTheEnd)
{
    struct Case {
        const char* name;
        std::function<Action*()> make;
        std::function<void(Particle&, int)> setUp; // particle i of four
        int removed;
        // Left empty when all four go, which skips the check of the tail.
        std::vector<int> doomedIndices; // by the x the particles were placed at
    };
    // The cases sit on their limits. The box reaches x = 1 and still takes particle 1, so its far
    // edge counts as inside. Ages run 58, 59, 60, 61, and 60 itself is destroyed; speeds run 0,
    // 2048, 4096, 6144, and 4096 itself is kept. For size, particle 1 survives because one axis,
    // 4095, is short of the limit although another is well over it.
    const Case cases[] = {
        {"destroy without filter", [] { return new Destroy(); }, [](Particle&, int) {}, 4, {}},
        {"destroy inside a box",
         [] { return new Destroy(Ref<Domain>(new AABox(Box3(px(0, 0), px(1, 0))))); },
         [](Particle&, int) {},
         2,
         {0, 1}},
        {"destroy age at or above",
         [] { return new DestroyAge(60 * 4096, true); },
         [](Particle& p, int i) { p.age = (58 + i) * 4096; },
         2,
         {2, 3}},
        {"destroy speed below",
         [] { return new DestroySpeed(4096, false); },
         [](Particle& p, int i) { p.velocity = v3(0, 2048 * i, 0); },
         2,
         {0, 1}},
        {"destroy size at or above",
         [] { return new DestroySize(v3(4096, 4096, 4096), true); },
         [](Particle& p, int i) { p.scale = i == 1 ? v3(4096, 4095, 8192) : v3(4096 + i, 4096, 4096); },
         3,
         {0, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Particle> ps;
        for (int i = 0; i < 4; ++i) {
            // The x position serves as the particle's identity after the swaps, so setUp must
            // leave it alone.
            ps.push_back(particle(4096, px(i, 0)));
            c.setUp(ps.back(), i);
        }
        Ref<Action> action(c.make());
        // A wrong count would make the tail below meaningless, so this stops the whole test rather
        // than one case.
        ASSERT_EQ(action->run(ps.data(), ps.data() + 4), c.removed);
        if (c.doomedIndices.empty()) continue;
        std::vector<int> tail;
        // Shifting by 12 turns the raw position back into the whole number it was placed at.
        for (int i = 4 - c.removed; i < 4; ++i)
            tail.push_back(ps[i].position.x.raw() >> 12);
        // Only which particles are doomed is checked, not their order within the tail.
        std::sort(tail.begin(), tail.end());
        EXPECT_EQ(tail, c.doomedIndices);
    }
}

// Both particles get the same push in opposite directions. At distance 1.0 with no softening the
// strength of 4096 arrives undiminished, so the first gains +4096 in x under attraction and the
// second -4096.
TEST(Operators, PairForcesPullTogetherOrPushApart)
{
    struct Case {
        const char* name;
        std::function<Action*()> make;
        int firstVelocityX;
    };
    const Case cases[] = {
        {"attraction", [] { return new Attraction(4096, 0, 8192); }, 4096},
        {"repulsion", [] { return new Repulsion(4096, 0, 8192); }, -4096},
        {"attraction out of range", [] { return new Attraction(4096, 0, 0); }, 0},
        {"repulsion with a zero denominator", [] { return new Repulsion(4096, 0, 8192); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name chooses the layout, so renaming it changes the test. Ten raw units
        // apart, the squared distance is 100 / 4096 of a raw unit, which comes to zero, and with
        // no softening there is nothing to divide by.
        const bool tiny = std::string(c.name).find("zero") != std::string::npos;
        std::vector<Particle> ps{particle(4096, Vec3()), particle(4096, tiny ? v3(10, 0, 0) : px(1, 0))};
        Ref<Action> action(c.make());
        action->run(ps.data(), ps.data() + 2);
        EXPECT_EQ(ps[0].velocity, v3(c.firstVelocityX, 0, 0));
        EXPECT_EQ(ps[1].velocity, v3(-c.firstVelocityX, 0, 0));
        EXPECT_EQ(ps[1].position, tiny ? v3(10, 0, 0) : px(1, 0)) << "positions are not moved";
    }
    // Two particles in the same place have no direction between them.
    std::vector<Particle> same{particle(), particle()};
    // The softening of 1 keeps the denominator above zero, so this case rests on the missing
    // direction alone.
    Attraction(4096, 1, 8192).run(same.data(), same.data() + 2);
    EXPECT_EQ(same[0].velocity, Vec3());
}

TEST(Operators, BaseDomainForcesPullTowardsOrPushFromTheNearestPoint)
{
    // The base's run takes the exponent of the distance as a third argument, and these local
    // classes supply it: 2 here, 0 in Away.
    class Towards : public AttractBase {
    public:
        using AttractBase::AttractBase;
        int run(ParticleIterator first, ParticleIterator last) override { return AttractBase::run(first, last, 2); }
    };
    class Away : public RepelBase {
    public:
        using RepelBase::RepelBase;
        int run(ParticleIterator first, ParticleIterator last) override { return RepelBase::run(first, last, 0); }
    };
    // With no thickness in x, the box is a wall at x = 10. The point nearest to (9, 3) is (10, 3),
    // exactly 1.0 away along x, so y must stay zero.
    Ref<Domain> wall(new AABox(Box3(px(10, -100), px(10, 100))));
    Particle p = particle(4096, px(9, 3));
    Towards(wall, 4096, 0, 8192).run(&p, &p + 1);
    EXPECT_EQ(p.velocity, v3(4096, 0, 0));
    Particle q = particle(4096, px(9, 3));
    // With exponent 0 the distance drops out: 4096 / (1.0 + 1.0) gives 2048, pointing away from
    // the wall.
    Away(wall, 4096, 4096, 8192).run(&q, &q + 1);
    EXPECT_EQ(q.velocity, v3(-2048, 0, 0)) << "exponent 0: 1.0 + softening 1.0";
    // Ten units from the wall, against a range of 8192, or 2.0.
    Particle far = particle(4096, px(0, 3));
    Towards(wall, 4096, 0, 8192).run(&far, &far + 1);
    EXPECT_EQ(far.velocity, Vec3()) << "beyond the range";
}

TEST(Operators, SwaysFollowTheSineAboutTheBirthX)
{
    // An amplitude of 8 and a step of 16384, a quarter of the 65536 in a full turn. The phase is
    // used before it advances, so the four runs see sines of 0, 1, 0 and -1.
    MoveSineX sway(8, 16384);
    Particle p = particle(4096, px(100, 7));
    std::vector<int> xs;
    for (int i = 0; i < 4; ++i) {
        sway.run(&p, &p + 1);
        xs.push_back(p.position.x.raw());
    }
    EXPECT_EQ(xs, (std::vector<int>{100 * 4096, 108 * 4096, 100 * 4096, 92 * 4096}));
    EXPECT_EQ(p.position.y.raw(), 7 * 4096);

    std::vector<Particle> none;
    // After four runs the phase is back at 0. This empty run uses that up, so the next one sees
    // the quarter turn; had it been skipped, x would be 100 rather than 108.
    sway.run(none.data(), none.data());
    sway.run(&p, &p + 1);
    EXPECT_EQ(p.position.x.raw(), 108 * 4096) << "the phase advanced over the empty run too";

    SineAgeX byAge(8);
    Particle q = particle(4096, px(50, 0));
    // The age's whole part is the angle, so here the particle's own age sets the phase instead of
    // a counter in the operator.
    q.age = 16384 * 4096; // a quarter turn of the 16-bit angle
    byAge.run(&q, &q + 1);
    EXPECT_EQ(q.position.x.raw(), 58 * 4096);
}

// Order matters: Age runs first, so the sixtieth update raises the age to 60 and destroys the
// particle in the same pass. With the two swapped, it would last until the sixty-first.
TEST(Operators, AgeingThenDestroyingByAgeEndsAParticleOnItsSixtiethRun)
{
    ParticleSystem system(4, Ref<Renderer>(), 0);
    system.m_particles.push_back(particle());
    system.m_actions.push_back(Ref<Action>(new Age(4096)));
    system.m_actions.push_back(Ref<Action>(new DestroyAge(60 * 4096, true)));
    int run = 0;
    // The limit of 100 ends the loop if the particle is never destroyed.
    while (!system.m_particles.empty() && run < 100) {
        system.update();
        ++run;
    }
    EXPECT_EQ(run, 60);
}

} // namespace particle_operators_test
