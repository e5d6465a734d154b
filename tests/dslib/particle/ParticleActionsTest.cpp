// Emitter schedules and capacity, the conditional action, and the alpha and
// move-to operators.

#include "ParticleFixture.h"

#include "dslib/particle/Domains.h"
#include "dslib/particle/ParticleActions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace particle_actions_test {

using namespace dslib::particle;
using namespace particletest;

namespace {

// Runs emitters and operators directly on a particle range, or puts them in a ParticleSystem and
// calls update(). An emitter appends to its system's list, while a removing operator moves the
// doomed particles to the end of its range and returns their count, leaving the erasing to its
// caller. The conditional tests depend on how these two meet inside one gate. The helpers supply a
// source with nine empty arguments, a list of the runs that added particles, and domains of one
// fixed value.
Source plainSource()
{
    return Source({}, {}, {}, {}, {}, {}, {}, {}, {});
}

// The runs (counted from 1) in which the action added particles.
std::vector<int> emittingRuns(ParticleSystem& system, Action& action, int runs,
                              const std::function<void(int)>& beforeRun = nullptr)
{
    std::vector<int> out;
    for (int run = 1; run <= runs; ++run) {
        if (beforeRun) beforeRun(run);
        const std::size_t before = system.m_particles.size();
        // The range is fetched anew for each run, since the run before may have lengthened the
        // list.
        action.run(system.begin(), system.end());
        if (system.m_particles.size() > before) out.push_back(run);
    }
    return out;
}

// The value is raw, so point(2048) is a half and point(4096) is one.
Ref<Domain> point(int x)
{
    return Ref<Domain>(new Point(x, 0, 0));
}

struct AlwaysTrue {
    bool operator()() const { return true; }
};
// The pointer lets a test flip the predicate after the action has been built with it.
struct Switch {
    bool* on;
    bool operator()() const { return *on; }
};

} // namespace

TEST(Emitters, EachEmitterKeepsItsSchedule)
{
    struct Case {
        const char* name;
        std::function<Action*(ParticleSystem*)> make;
        std::vector<int> runs;
    };
    // Period 3 fires in runs 3, 6 and 9, and periods of 0 and -4 behave like 1. The timed emitter
    // also fires in run 1, then in multiples of 3, and with a duration of 5 it is silent after run
    // 6. RandomCreate needs a whole particle: a count of 4095 is just under one and gives none.
    const Case cases[] = {
        {"create, period 3", [](ParticleSystem* s) { return new Create(plainSource(), s, 3, 1); }, {3, 6, 9}},
        {"create, period 1",
         [](ParticleSystem* s) { return new Create(plainSource(), s, 1, 1); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"create, period 0",
         [](ParticleSystem* s) { return new Create(plainSource(), s, 0, 1); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"create, negative period",
         [](ParticleSystem* s) { return new Create(plainSource(), s, unsigned(-4), 1); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"create, negative count", [](ParticleSystem* s) { return new Create(plainSource(), s, 1, unsigned(-4)); }, {}},
        {"for duration 5, period 3",
         [](ParticleSystem* s) { return new CreateForDuration(plainSource(), s, 3, 1, 5); },
         {1, 3, 6}},
        {"for duration 0", [](ParticleSystem* s) { return new CreateForDuration(plainSource(), s, 3, 1, 0); }, {1}},
        {"burst now", [](ParticleSystem* s) { return new BurstCreate(plainSource(), s, 2, true); }, {1}},
        {"burst later", [](ParticleSystem* s) { return new BurstCreate(plainSource(), s, 2, false); }, {}},
        {"random, delay 0.5",
         [](ParticleSystem* s) { return new RandomCreate(plainSource(), s, point(2048), point(4096)); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"random, delay 3",
         [](ParticleSystem* s) { return new RandomCreate(plainSource(), s, point(3 * 4096), point(4096)); },
         {3, 6, 9}},
        {"random, defaults",
         [](ParticleSystem* s) { return new RandomCreate(plainSource(), s, {}, {}); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"random, count below one",
         [](ParticleSystem* s) { return new RandomCreate(plainSource(), s, point(4096), point(4095)); },
         {}},
        {"no system", [](ParticleSystem*) { return new Create(plainSource(), nullptr, 1, 1); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The system comes first so that it outlives the action, which was given a pointer to it.
        ParticleSystem system(100, Ref<Renderer>(), 0);
        Ref<Action> action(c.make(&system));
        EXPECT_EQ(emittingRuns(system, *action, 10), c.runs);
    }
}

TEST(Emitters, BurstsComeBackOnlyWithReset)
{
    ParticleSystem system(100, Ref<Renderer>(), 0);
    BurstCreate burst(plainSource(), &system, 3, false);
    EXPECT_TRUE(emittingRuns(system, burst, 3).empty());
    burst.reset();
    // emittingRuns() counts from 1 in each call, so the burst fires in the first run after reset()
    // and then stays quiet. Two resets at 3 particles make 6.
    EXPECT_EQ(emittingRuns(system, burst, 3), std::vector<int>{1});
    burst.reset();
    EXPECT_EQ(emittingRuns(system, burst, 3), std::vector<int>{1});
    EXPECT_EQ(system.m_particles.size(), 6u);
}

TEST(Emitters, AFullSystemGetsWhatFitsAtTheEndOfItsList)
{
    ParticleSystem system(4, Ref<Renderer>(), 0);
    for (int i = 0; i < 3; ++i)
        system.m_particles.push_back(particle(4096, px(i, 99)));
    // Three of the four places are taken, so one of the five requested particles is added, behind
    // those already there.
    Create create(Source(Ref<Domain>(new Point(px(7, 7))), {}, {}, {}, {}, {}, {}, {}, {}), &system, 1, 5);
    create.run(system.begin(), system.end());
    ASSERT_EQ(system.m_particles.size(), 4u);
    EXPECT_EQ(system.m_particles[3].position, px(7, 7));
    EXPECT_EQ(system.m_particles[0].position, px(0, 99));

    BurstCreate burst(plainSource(), &system, 2, true);
    burst.run(system.begin(), system.end());
    system.m_particles.pop_back();
    burst.run(system.begin(), system.end());
    EXPECT_EQ(system.m_particles.size(), 3u) << "a burst that found no room is spent";
}

TEST(Emitters, RandomCreateDrawsItsNextRoundEvenWhenNothingFits)
{
    ParticleSystem system(0, Ref<Renderer>(), 0);
    ScriptedRandom random({0, 0, 0, 0, 0, 0});
    RandomCreate create(plainSource(), &system, Ref<Domain>(new LineSegment(0, 4096 * 9)),
                        Ref<Domain>(new LineSegment(0, 4096 * 9)));
    // The constructor has already drawn the first delay and count, one number from each segment.
    // The scripted zeros make that delay 0, so a single run is due at once and draws the next
    // pair.
    EXPECT_EQ(random.drawn, 2u);
    create.run(system.begin(), system.end());
    EXPECT_EQ(random.drawn, 4u);
}

TEST(AlphaAndMoveOperators, StepAlphaLandsOnItsTarget)
{
    struct Case {
        int target, step, from, to;
    };
    // A step stops at the target and does not pass it: 50 - 68 gives 0, and 4050 + 68 = 4118 gives
    // 4096. The sign of the step does not matter, since the direction comes from the target.
    const Case cases[] = {{0, 68, 100, 32}, {0, 68, 50, 0},    {4096, 68, 4050, 4096},
                          {0, 68, 68, 0},   {0, -68, 100, 32}, {200, 68, 200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " towards " << c.target << " by " << c.step);
        StepAlpha step(c.target, c.step);
        Particle p = particle(c.from);
        step.run(&p, &p + 1);
        EXPECT_EQ(p.alpha, c.to);
    }
    StepAlpha fade(0, 68);
    Particle p = particle(4096);
    // 60 steps of 68 take off 4080 and leave 16, less than one step.
    for (int i = 0; i < 60; ++i)
        fade.run(&p, &p + 1);
    EXPECT_EQ(p.alpha, 16);
    fade.run(&p, &p + 1);
    EXPECT_EQ(p.alpha, 0);
}

TEST(AlphaAndMoveOperators, DestroyAlphaSwapsTheFadedToTheEnd)
{
    std::vector<Particle> ps{particle(200), particle(127), particle(128), particle(0)};
    DestroyAlpha destroy(128, false);
    EXPECT_EQ(destroy.run(ps.data(), ps.data() + 4), 2);
    std::vector<int> kept{ps[0].alpha, ps[1].alpha}, doomed{ps[2].alpha, ps[3].alpha};
    std::sort(kept.begin(), kept.end());
    std::sort(doomed.begin(), doomed.end());
    EXPECT_EQ(kept, (std::vector<int>{128, 200}));
    EXPECT_EQ(doomed, (std::vector<int>{0, 127}));

    // Outside a box only.
    std::vector<Particle> qs{particle(0, px(1, 1)), particle(0, px(50, 50)), particle(900, px(60, 60))};
    // The last argument limits the removal to particles outside the box. The faded one at (1, 1)
    // is inside and stays, and the one at (60, 60) has alpha 900, so (50, 50) alone goes and
    // trades places with the last.
    DestroyAlpha outside(128, false, Ref<Domain>(new AABox(Box3(px(0, 0), px(10, 10)))), false);
    EXPECT_EQ(outside.run(qs.data(), qs.data() + 3), 1);
    EXPECT_EQ(qs[2].position, px(50, 50));
    EXPECT_EQ(qs[0].position, px(1, 1));
}

TEST(AlphaAndMoveOperators, MoveToCoversItsRateOfTheDistancePerAxis)
{
    // Rates are per axis, with 4096 for the whole way: x arrives at 10, y stays and z goes half
    // way to 5. In the second move -3 x 2048 / 4096 = -1.5 becomes -1, so 3 ends at 2.
    MoveTo move(px(10, 10, 10), v3(4096, 0, 2048));
    Particle p = particle(4096, px(0, 0, 0));
    move.run(&p, &p + 1);
    EXPECT_EQ(p.position, px(10, 0, 5));
    EXPECT_EQ(p.startPosition, px(0, 0, 0));
    Particle q = particle(4096, v3(0, 0, 3));
    MoveTo halve(v3(0, 0, 0), v3(0, 0, 2048));
    halve.run(&q, &q + 1);
    EXPECT_EQ(q.position.z.raw(), 2) << "a step of -1.5 rounds up to -1";
}

TEST(Conditional, RunsItsSubActionsOnlyWhileThePredicateHolds)
{
    ParticleSystem system(100, Ref<Renderer>(), 0);
    bool on = false;
    auto* gate = new ConditionalAction<Switch>(Switch{&on});
    gate->addSubAction(Ref<Action>(new BurstCreate(plainSource(), &system, 4, true)));
    system.m_actions.push_back(Ref<Action>(gate));
    // While the predicate is off the burst is not run at all, so these updates do not use it up.
    system.update();
    system.update();
    EXPECT_TRUE(system.m_particles.empty());
    on = true;
    system.update();
    system.update();
    EXPECT_EQ(system.m_particles.size(), 4u) << "armed until the predicate turned true, then fired once";
}

TEST(Conditional, TwoRemovingSubActionsNeverOverlapTheirTails)
{
    ParticleSystem system(100, Ref<Renderer>(), 0);
    // Alphas 0..5; the first sub-action removes alpha < 2, the second alpha >= 4.
    for (int i = 0; i < 6; ++i)
        system.m_particles.push_back(particle(i));
    // The first removal puts alphas 0 and 1 at the end, and the second must look at just the four
    // in front of them. If it searched the whole range, it could swap a dead particle back among
    // the living, and the summed count would cut off the wrong ones.
    auto* gate = new ConditionalAction<AlwaysTrue>;
    gate->addSubAction(Ref<Action>(new DestroyAlpha(2, false)));
    gate->addSubAction(Ref<Action>(new DestroyAlpha(4, true)));
    system.m_actions.push_back(Ref<Action>(gate));
    system.update();
    std::vector<int> left;
    for (const Particle& p : system.m_particles)
        left.push_back(p.alpha);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<int>{2, 3}));
}

TEST(Conditional, NewParticlesSurviveASiblingsRemovals)
{
    ParticleSystem system(100, Ref<Renderer>(), 0);
    for (int i = 0; i < 3; ++i)
        system.m_particles.push_back(particle(0, px(i, 0)));
    auto* gate = new ConditionalAction<AlwaysTrue>;
    // The burst runs after the removal and adds to the same list, so the gate has to keep new
    // particles apart from the three dead ones; a plain cut of the last three would take the new
    // ones too.
    gate->addSubAction(Ref<Action>(new DestroyAlpha(128, false)));
    gate->addSubAction(Ref<Action>(new BurstCreate(plainSource(), &system, 2, true)));
    system.m_actions.push_back(Ref<Action>(gate));
    system.update();
    ASSERT_EQ(system.m_particles.size(), 2u);
    for (const Particle& p : system.m_particles)
        EXPECT_EQ(p.alpha, 4096) << "only the two new opaque particles are left";
}

TEST(Conditional, DelSubActionRemovesEveryEntryOfThatAction)
{
    ConditionalAction<AlwaysTrue> gate;
    Ref<Action> a(new StepAlpha(0, 1)), b(new StepAlpha(0, 2));
    gate.addSubAction(a);
    gate.addSubAction(b);
    // The same action goes in twice, so one delSubAction() has two entries to drop.
    gate.addSubAction(a);
    gate.delSubAction(a);
    ASSERT_EQ(gate.getNumSubActions(), 1);
    EXPECT_EQ(gate.m_subActions[0].get(), b.get());
    gate.delSubAction(Ref<Action>(new StepAlpha(0, 3)));
    EXPECT_EQ(gate.getNumSubActions(), 1);
    // One reference is left, the test's own, so the gate released both of its own.
    EXPECT_EQ(a.useCount(), 1);
}

} // namespace particle_actions_test
