// The ramped, eased, smart and drifting moves, the sine wobble of the
// rotation and the pause that waits for screen wipes. Expected positions are
// the moves' own fixed-point arithmetic worked out by hand (20.12 quotients and
// rounded products), so a float shortcut or a lost rounding shows.

#include "SceneTestBase.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Interrupts.h"
#include "dslib/render/Wiper.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/scene/effects/ScaleRotateEffects.h"

#include <vector>

namespace steered_and_curved_effects_test {

using namespace dslib;
using namespace scenetest;

namespace {

// Counts the finish events of the one effect it is subscribed to.
class Finishes : public Listener<TemplateEffectFinishEvent<Object>> {
public:
    void receive(const Event<TemplateEffectFinishEvent<Object>>&) override { ++count; }
    int count = 0;
};

class SteeredAndCurvedEffectsTest : public SceneTest {
protected:
    void TearDown() override
    {
        object.clearEffects(nullptr);
        SceneTest::TearDown();
    }
    // Queues the effect and starts it (one pass); then one pass per entry,
    // recording the position after each and the pass on which it finished
    // (-1: not yet).
    struct Run {
        std::vector<Vec> positions;
        int finishedAt = -1;
    };
    Run run(EffectObject* effect, int passes)
    {
        Finishes finishes;
        effect->subscribe(&finishes);
        object.pushEffect(effect);
        pass(object);
        Run r;
        for (int i = 0; i < passes && r.finishedAt < 0; ++i) {
            pass(object);
            r.positions.push_back(object.getPosition());
            if (finishes.count > 0) r.finishedAt = i;
        }
        // Let the list drop the finished effect while the listener lives.
        pass(object);
        object.clearEffects(nullptr);
        return r;
    }
    static std::vector<int> xs(const Run& r)
    {
        std::vector<int> out;
        for (const Vec& v : r.positions)
            out.push_back(v.x.raw());
        return out;
    }
    Probe object;
};

} // namespace

TEST_F(SteeredAndCurvedEffectsTest, TheRampSpeedsUpLeavingTheOriginAndSlowsNearingTheTarget)
{
    // One pixel at least, four at most, a quarter of the distance from the
    // origin and to the target: 4080 first (the 20.12 quotient 102 of one
    // pixel over 40), then growing, capped, shrinking; the step that would
    // overshoot lands on the target and the next one finishes.
    object.setPosition(Vec());
    const Run r = run(new MoveLinearRampEffect(uraw(40 * 4096, 0), false, 0, 1000, 4096, 4 * 4096, 1024), 40);
    EXPECT_EQ(xs(r), (std::vector<int>{4080, 9190, 15571, 23535, 33503, 45945, 61517, 77880, 94249, 110627, 127009,
                                       140308, 150282, 157766, 163380, 163840, 163840}));
    EXPECT_EQ(r.finishedAt, 16);
    for (const Vec& v : r.positions)
        EXPECT_EQ(v.y.raw(), 0);

    // A step too short to show on either axis moves whole steps on both.
    object.setPosition(Vec());
    const Run tiny = run(new MoveLinearRampEffect(uraw(-10 * 4096, 5 * 4096), false, 0, 1000, 1, 1, 0), 3);
    EXPECT_EQ(tiny.positions, (std::vector<Vec>{raw(-1, 1), raw(-2, 2), raw(-3, 3)}));
    EXPECT_EQ(tiny.finishedAt, -1);
}

TEST_F(SteeredAndCurvedEffectsTest, TheEaseDoublesItsSpeedEarlyAndHalvesItLate)
{
    // Speed 1 pixel; doubled after the steps at counters 0-3, kept at 16 until
    // counter 10, halved from then on: the object stalls short of 200 pixels.
    object.setPosition(Vec());
    auto* ease = new MoveEaseEffect(uraw(200 * 4096, 0), false, 0, 100, 4096, 3, 8192, 10, 2048);
    const Run r = run(ease, 20);
    EXPECT_EQ(xs(r),
              (std::vector<int>{4000,   12160,  28514,  61138,  126654, 192087, 257615, 323014, 388429, 453949,
                                519402, 552119, 568486, 576627, 580713, 582751, 583732, 584192, 584422, 584537}));
    EXPECT_EQ(r.finishedAt, -1);

    // Aimed at target + start when it starts from where it stands; it
    // arrives within the hundredth of a pixel and finishes there.
    object.setPosition(px(5, 0));
    const Run near = run(new MoveEaseEffect(uraw(2 * 4096, 0), true, 0, 100, 4096, 0, 4096, 50, 4096), 5);
    EXPECT_EQ(near.positions.back(), px(7, 0));
    EXPECT_EQ(near.finishedAt, 2);
}

TEST_F(SteeredAndCurvedEffectsTest, TheSmartMoveEasesAtTheEndsItIsAskedTo)
{
    struct Case {
        const char* name;
        bool easeIn, easeOut;
        bool smallStart, smallEnd;
    };
    const Case cases[] = {
        {"neither: a straight line", false, false, false, false},
        {"ease in", true, false, true, false},
        {"ease out", false, true, false, true},
        {"both", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object.setPosition(px(77, 77));
        const Run r =
            run(new MoveSmartEffect(uraw(0, 10 * 4096), uraw(100 * 4096, 10 * 4096), 0, 10, c.easeIn, c.easeOut), 12);
        ASSERT_EQ(r.positions.size(), 12u);
        EXPECT_EQ(r.positions[0], px(0, 10)) << "the first step stands on the from position";
        EXPECT_EQ(r.positions[10], px(100, 10)) << "the step at the end frame on the to position";
        EXPECT_EQ(r.finishedAt, 11);
        EXPECT_EQ(r.positions[11], px(100, 10));
        std::vector<int> step;
        for (int i = 1; i <= 10; ++i) {
            step.push_back(r.positions[i].x.raw() - r.positions[i - 1].x.raw());
            EXPECT_GT(step.back(), 0) << i;
            EXPECT_EQ(r.positions[i].y.raw(), 10 * 4096);
        }
        const int mid = step[4];
        if (!c.smallStart && !c.smallEnd) {
            for (int s : step)
                EXPECT_NEAR(s, 10 * 4096, 410) << "steps equal within the curve's rounding";
        }
        if (c.smallStart)
            EXPECT_LT(step.front() * 3, mid);
        else
            EXPECT_GT(step.front() * 3, mid * 2);
        if (c.smallEnd)
            EXPECT_LT(step.back() * 3, mid);
        else
            EXPECT_GT(step.back() * 3, mid * 2);
    }
}

TEST_F(SteeredAndCurvedEffectsTest, TheDriftLeavesWithItsVelocityAndArrivesAtRest)
{
    // From the origin at 3 pixels a tick to the right, to (30, 10) in 30
    // ticks: the second control point is 30 pixels right of the start.
    object.setPosition(px(50, 50));
    const Run r = run(new DriftEffect(uraw(0, 0), uraw(3 * 4096, 0), uraw(30 * 4096, 10 * 4096), 0, 30), 32);
    ASSERT_EQ(r.positions.size(), 32u);
    EXPECT_EQ(r.positions[0], raw(0, 0));
    EXPECT_EQ(r.positions[1], raw(11790, 120)) << "nearly the velocity, barely any y";
    EXPECT_EQ(r.positions[15], raw(107520, 20480));
    EXPECT_EQ(r.positions[29], raw(122640, 40790));
    EXPECT_EQ(r.positions[30], px(30, 10));
    EXPECT_EQ(r.finishedAt, 31);
    EXPECT_EQ(r.positions[31], px(30, 10)) << "the stop snaps onto the to position";
}

TEST_F(SteeredAndCurvedEffectsTest, TheSineWobbleTurnsAroundItsBase)
{
    struct Case {
        const char* name;
        bool fromCurrent;
        Vec base;
    };
    const Case cases[] = {{"from the current rotation", true, raw(100, 200, 300)}, {"from zero", false, raw(0, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object.rotation = raw(100, 200, 300);
        auto* wobble = new RotateSineEffect(uraw(0, 2048, 4096 + 100), c.fromCurrent, 0,
                                            TemplateEffect<Object>::NEVER_ENDS, 1024, 0);
        object.pushEffect(wobble);
        pass(object);
        std::vector<Vec> seen;
        for (int i = 0; i < 65; ++i) {
            pass(object);
            seen.push_back(object.rotation);
        }
        // The first step uses the constructor's phase (sine 0); a quarter
        // period later the full amplitude, fraction bits kept; a period is 64.
        EXPECT_EQ(seen[0], c.base);
        EXPECT_EQ(seen[16], c.base + raw(0, 2048, 4196));
        EXPECT_EQ(seen[32], c.base);
        EXPECT_EQ(seen[48], c.base - raw(0, 2048, 4196));
        EXPECT_EQ(seen[64], c.base);
        EXPECT_EQ(seen[8].y.raw() - c.base.y.raw(), (2896 * 2048 + 2048) >> 12) << "sine of an eighth turn";
        object.clearEffects(nullptr);
    }
}

class WipeDelayTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        Interrupts::removeAllVBlankHandlers();
    }
    void TearDown() override
    {
        object.clearEffects(nullptr);
        delete theDSLib->wiper;
        theDSLib->wiper = nullptr;
        Interrupts::removeAllVBlankHandlers();
        SceneTest::TearDown();
    }
    // Frames until the effect finishes (at most `limit`): the object's
    // effects, then the wiper's start and steps, as the engine's frame runs them.
    int framesToFinish(unsigned mask, int limit, int* wipeDoneAt = nullptr)
    {
        Finishes finishes;
        auto* wait = new DelayForWipeEffect(mask);
        wait->subscribe(&finishes);
        object.pushEffect(wait);
        int frames = 0;
        while (finishes.count == 0 && frames < limit) {
            pass(object);
            if (Wiper* w = theDSLib->wiper) {
                w->postFrame();
                Interrupts::vblankHandler();
                if (wipeDoneAt && *wipeDoneAt < 0 && w->isReady(true)) *wipeDoneAt = frames;
            }
            ++frames;
        }
        pass(object); // dropped while the listener lives
        return finishes.count > 0 ? frames : -1;
    }
    Probe object;
};

TEST_F(WipeDelayTest, WaitsForTheScreensItIsAskedToAndNoLonger)
{
    // Without a wiper, or with no wipe running, it finishes on its second
    // tick (the start pass is its first frame, the counter 0 step does nothing).
    ASSERT_EQ(theDSLib->wiper, nullptr);
    EXPECT_EQ(framesToFinish(3, 10), 3);
    theDSLib->wiper = new Wiper();
    EXPECT_EQ(framesToFinish(3, 10), 3);

    struct Case {
        const char* name;
        unsigned mask;
        bool waits;
    };
    // Wipes run on the top screen only; bit 1 asks for the bottom one.
    const Case cases[] = {{"top", 1, true}, {"both", 3, true}, {"bottom", 2, false}, {"none", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(theDSLib->wiper->wipeOut(Wiper::FADE_BLACK, true, nullptr, 1, 0));
        theDSLib->wiper->postFrame();
        ASSERT_FALSE(theDSLib->wiper->isReady(true));
        int wipeDoneAt = -1;
        const int frames = framesToFinish(c.mask, 200, &wipeDoneAt);
        if (c.waits) {
            ASSERT_GE(wipeDoneAt, 0);
            EXPECT_EQ(frames, wipeDoneAt + 2) << "the tick after the wipe ends";
        } else {
            EXPECT_EQ(frames, 3);
        }
        for (int i = 0; i < 200 && !theDSLib->wiper->isReady(true); ++i) {
            theDSLib->wiper->postFrame();
            Interrupts::vblankHandler();
        }
    }
}

} // namespace steered_and_curved_effects_test
