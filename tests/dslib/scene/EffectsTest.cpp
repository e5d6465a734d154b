#include "SceneTestBase.h"

#include "dslib/scene/effects/EffectMath.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/scene/effects/ScaleRotateEffects.h"
#include "dslib/scene/effects/ShakeSpringEffects.h"

#include <functional>
#include <vector>

namespace effects_test {

using namespace dslib;
using namespace scenetest;

namespace {

// Hears finish events and remembers which effects ended, in order.
class FinishLog : public Listener<TemplateEffectFinishEvent<Object>> {
public:
    void receive(const Event<TemplateEffectFinishEvent<Object>>& event) override
    {
        finished.push_back(event.getData().effect);
    }
    std::vector<const void*> finished;
};

class EffectsTest : public SceneTest {
protected:
    // Queues the effect, starts it (one pass) and then records `read` after
    // each of `steps` further passes; the finish log hears the effect.
    template <typename E>
    std::vector<int> steps(E* effect, int count, const std::function<int()>& read)
    {
        watch(effect);
        object.pushEffect(effect);
        pass(object);
        std::vector<int> seen;
        for (int i = 0; i < count; ++i) {
            pass(object);
            seen.push_back(read());
        }
        return seen;
    }
    // Subscribes the log to a new effect. An effect that finished is deleted,
    // and the next one may be made at its address: that address's earlier
    // finish is forgotten, or the new effect would count as finished.
    template <typename E>
    void watch(E* effect)
    {
        std::erase(log.finished, static_cast<const void*>(effect));
        effect->subscribe(&log);
    }
    bool finished(const void* effect) const
    {
        return std::find(log.finished.begin(), log.finished.end(), effect) != log.finished.end();
    }
    Probe object;
    FinishLog log;
};

std::vector<int> range(std::initializer_list<int> v)
{
    return v;
}

} // namespace

TEST_F(EffectsTest, FadeTweensFromWhereTheObjectStands)
{
    object.setOpacity(0);
    auto* fade = new FadeEffect(20, 4096, 0, -1);
    const auto seen = steps(fade, 21, [&] { return object.getOpacity(); });
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 4), range({0, 204, 409, 614}));
    EXPECT_EQ(seen[20], 4096);
    EXPECT_FALSE(finished(fade));
    pass(object);
    EXPECT_TRUE(finished(fade)) << "the finish follows on the tick after the end frame";

    // A range that starts late leaves the opacity alone until then.
    object.setOpacity(3000);
    auto* late = new FadeEffect(5, 0, 5, -1);
    const auto lateSeen = steps(late, 7, [&] { return object.getOpacity(); });
    EXPECT_EQ(lateSeen, range({3000, 3000, 3000, 3000, 3000, 0, 0}));
    EXPECT_TRUE(finished(late));

    // A start opacity of 0 or more is set when the effect starts; an endless
    // fade lands on its target instead of dividing by a meaningless length.
    object.pushEffect(new FadeEffect(TemplateEffect<Object>::NEVER_ENDS, 1000, 0, 2500));
    pass(object);
    EXPECT_EQ(object.getOpacity(), 2500);
    pass(object);
    EXPECT_EQ(object.getOpacity(), 1000);
}

TEST_F(EffectsTest, DelaysBlockWhatIsQueuedBehindThem)
{
    auto* delay = new DelayEffect(60);
    auto* fade = new FadeEffect(0, 0, 0, -1);
    watch(delay);
    watch(fade);
    object.pushEffect(delay);
    object.pushEffect(fade);
    pass(object);
    EXPECT_EQ(object.getRunningEffects().size(), 1u) << "the blocking delay stops the queue";
    int passes = 0;
    while (!finished(delay)) {
        pass(object);
        ++passes;
    }
    EXPECT_EQ(passes, 60);
    EXPECT_EQ(object.getOpacity(), 4096);
    pass(object); // the delay leaves and the fade starts
    EXPECT_EQ(object.getOpacity(), 4096);
    pass(object); // its first step
    EXPECT_EQ(object.getOpacity(), 0);

    // A pause of 0 ticks ends on its first step.
    auto* none = new DelayEffect(0);
    steps(none, 1, [] { return 0; });
    EXPECT_TRUE(finished(none));
}

TEST_F(EffectsTest, KillMarksItsObjectAfterWhatBlocksIt)
{
    for (bool blocking : {true, false}) {
        SCOPED_TRACE(blocking ? "behind a blocking fade" : "beside a fade");
        Object parent;
        auto* child = new Probe();
        parent.add(child);
        auto* fade = new FadeEffect(3, 0, 0, -1);
        fade->setBlocking(blocking);
        child->pushEffect(fade);
        child->pushEffect(new KillEffect());
        child->runEffects();
        EXPECT_TRUE(child->hasFlag(Object::FLAG_OWNED) != blocking);
        int passes = 1;
        while (!child->hasFlag(Object::FLAG_REMOVE_PENDING)) {
            child->runEffects();
            ++passes;
        }
        EXPECT_EQ(passes, blocking ? 8 : 2);
        parent.updateTree();
        EXPECT_TRUE(parent.getChildren().empty());
    }
}

TEST_F(EffectsTest, ColourVisibilityAndPulse)
{
    object.setColor(0x7FFF);
    auto* colour = new ColorChangeEffect(0x0000, 0x001F, 0, 3);
    const auto reds = steps(colour, 4, [&] { return object.getColor() & 0x1F; });
    EXPECT_EQ(reds, range({0, 10, 20, 30}));
    pass(object, 2);
    EXPECT_EQ(object.getColor(), 0x001F) << "the end colour is set on removal";

    auto* hide = new VisibleEffect(false);
    steps(hide, 1, [] { return 0; });
    EXPECT_FALSE(object.isVisible());
    pass(object);
    EXPECT_FALSE(finished(hide));
    pass(object);
    EXPECT_TRUE(finished(hide));

    const auto pulse = steps(new FadePulseEffect(1024, 1000, 2000), 17, [&] { return object.getOpacity(); });
    EXPECT_EQ(pulse[0], 2000);
    EXPECT_EQ(pulse[16], 3000) << "a quarter turn after 16 steps of 1024";
}

TEST_F(EffectsTest, LinearMoves)
{
    object.setPosition(Vec());
    auto* move = new MoveLinearEffect(uraw(40960, 0), true, 0, 10);
    const auto xs = steps(move, 12, [&] { return object.getPosition().x.raw(); });
    EXPECT_EQ(std::vector<int>(xs.begin(), xs.begin() + 4), range({0, 4090, 8190, 12280}));
    EXPECT_EQ(xs[10], 40960);
    EXPECT_EQ(xs[11], 40960);
    EXPECT_TRUE(finished(move));

    // From-current false starts at the origin.
    object.setPosition(px(50, 50));
    steps(new MoveLinearEffect(uraw(4096, 0), false, 0, 4), 1, [] { return 0; });
    EXPECT_EQ(object.getPosition(), Vec());
    object.clearEffects(nullptr);

    // Endless: one pixel per tick for as long as it lives.
    object.setPosition(px(3, 0));
    const auto endless = steps(new MoveLinearEffect(uraw(4 * 4096, 0), true, 0, TemplateEffect<Object>::NEVER_ENDS), 4,
                               [&] { return object.getPosition().x.toInt(); });
    EXPECT_EQ(endless, range({3, 4, 5, 6}));
    object.clearEffects(nullptr);

    // A bounded move whose range is empty lands on its target.
    steps(new MoveLinearEffect(uraw(8192, 4096), true, 2, 2), 3, [] { return 0; });
    EXPECT_EQ(object.getPosition(), raw(8192, 4096));
    object.clearEffects(nullptr);

    // Looping: the end frame shows the loop start, the count goes on at 1.
    object.setPosition(Vec());
    auto* loop = new MoveLoopingLinearEffect(uraw(-4096, 0), uraw(30 * 4096, 0), true, 0, 30);
    const auto loopXs = steps(loop, 33, [&] { return object.getPosition().x.raw(); });
    EXPECT_EQ(loopXs[29], 118770); // t = 3959 at counter 29
    EXPECT_EQ(loopXs[30], -4096);
    EXPECT_EQ(loopXs[31], 4080) << "counter 1 again (t = 136), interpolated from the first start";
    EXPECT_EQ(loop->getFrameCounter(), 3u);
    EXPECT_FALSE(finished(loop));
}

TEST_F(EffectsTest, SineBobsKeepTheirPeriodAndRestoreTheirStart)
{
    object.setPosition(px(10, 20));
    auto* bob = new MoveSineYEffect(uraw(0, 8192), true, 0, 64, 1024, 0);
    const auto ys = steps(bob, 65, [&] { return object.getPosition().y.raw(); });
    EXPECT_EQ(ys[15], px(0, 22).y.raw()) << "a quarter period after 16 steps";
    EXPECT_EQ(ys[47], px(0, 18).y.raw());
    EXPECT_EQ(ys[63], px(0, 20).y.raw()) << "a full period after 64 steps";
    pass(object);
    EXPECT_TRUE(finished(bob));
    EXPECT_EQ(object.getPosition(), px(10, 20)) << "finished, the bob puts its axis back";

    // Several ticks in one frame advance the phase by one speed each.
    auto* fast = new MoveSineXEffect(uraw(4096, 0), true, 0, TemplateEffect<Object>::NEVER_ENDS, 1024, 0);
    object.pushEffect(fast);
    pass(object);
    RootObject::ms_frameTime = 16;
    pass(object);
    EXPECT_EQ(object.getPosition(), px(11, 20));
}

TEST_F(EffectsTest, SteeringMoves)
{
    // Speed: constant with acceleration 1.0, doubling with 2.0 up to the maximum.
    struct SpeedCase {
        int acceleration;
        std::vector<int> xs;
    };
    // The step factor is a 20.12 quotient, so a pixel step over 400 pixels comes out at 4000.
    const SpeedCase cases[] = {{4096, {4000, 7990, 11970, 15941}}, {8192, {4000, 11980, 28260, 44377}}};
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.acceleration);
        object.setPosition(Vec());
        auto* m = new MoveSpeedEffect(uraw(400 * 4096, 0), false, 0, 100, 4096, c.acceleration, 0, 16384);
        EXPECT_EQ(steps(m, 4, [&] { return object.getPosition().x.raw(); }), c.xs);
        object.clearEffects(nullptr);
    }
    // Speed and ease moves aim at target + start and land on the same point.
    object.setPosition(px(5, 0));
    auto* speed = new MoveSpeedEffect(uraw(2 * 4096, 0), true, 0, 100, 4096, 4096, 0, 4096);
    steps(speed, 3, [] { return 0; });
    EXPECT_EQ(object.getPosition(), px(7, 0));
    const TemplateEffectStopEvent<Object> stop{true};
    speed->receive(Event<TemplateEffectStopEvent<Object>>{nullptr, &stop, nullptr, 0});
    EXPECT_EQ(object.getPosition(), px(7, 0));
    object.clearEffects(nullptr);

    // Difference: halves the distance, snaps under the threshold, then ends.
    object.setPosition(Vec());
    auto* dif = new MoveDifEffect(uraw(8 * 4096, 0), false, 0, 100, 2048, uraw(4096, 4096, 4096));
    const auto xs = steps(dif, 5, [&] { return object.getPosition().x.raw(); });
    EXPECT_EQ(xs, range({4 * 4096, 6 * 4096, 7 * 4096, 7 * 4096 + 2048, 8 * 4096}));
    EXPECT_FALSE(finished(dif));
    pass(object);
    EXPECT_TRUE(finished(dif));
    object.clearEffects(nullptr);

    // A share that rounds to nothing (threshold 0, small factor) snaps too.
    object.setPosition(raw(0, 0));
    auto* tiny = new MoveDifEffect(uraw(1, 0), false, 0, 100, 1024, uraw(0, 0, 0));
    steps(tiny, 2, [] { return 0; });
    EXPECT_EQ(object.getPosition(), raw(1, 0));
    EXPECT_TRUE(finished(tiny));
}

TEST_F(EffectsTest, ScaleAndRotation)
{
    auto* scale = new ScaleEffect(300, 308, uraw(4096, 4096, 4096), uraw(4915, 4915, 4915));
    const auto xs = steps(scale, 309, [&] { return object.scale.x.raw(); });
    EXPECT_EQ(xs[299], 4096);
    EXPECT_EQ(xs[300], 4096);
    EXPECT_EQ(xs[304], 4096 + 410);
    EXPECT_EQ(xs[308], 4915);
    EXPECT_EQ(object.scale, raw(4915, 4915, 4915));
    object.clearEffects(nullptr);

    const auto pulse = steps(new ScalePulseEffect(1024, 550, 4096), 120, [&] { return object.scale.x.raw(); });
    EXPECT_EQ(pulse[0], 4096);
    EXPECT_EQ(pulse[30], 5120);
    EXPECT_EQ(*std::max_element(pulse.begin(), pulse.end()), 5120);
    EXPECT_EQ(object.scale.z.raw(), 4096);
    object.clearEffects(nullptr);

    const auto bounce = steps(new ScaleBounceEffect(1024, 550, 4096), 120, [&] { return object.scale.x.raw(); });
    EXPECT_GE(*std::min_element(bounce.begin(), bounce.end()), 4096);
    object.clearEffects(nullptr);

    // Fade and scale with start opacity -1 keeps the opacity on its first step.
    object.setOpacity(3000);
    const auto opac = steps(new FadeScaleEffect(0, 4, uraw(4096, 4096), uraw(2048, 2048), 0, -1), 5,
                            [&] { return object.getOpacity(); });
    EXPECT_EQ(opac, range({3000, 2250, 1500, 750, 0}));
    EXPECT_EQ(object.scale, raw(2048, 2048));
    object.clearEffects(nullptr);

    // A relative turn counts from where the object stands, once.
    object.rotation = raw(0, 0, 10 * 4096);
    steps(new RotateEffect(90, RotateEffect::AXIS_Z, 0, 4, true), 5, [] { return 0; });
    EXPECT_EQ(object.rotation.z.raw(), 100 * 4096);
    object.clearEffects(nullptr);

    // Spins: whole units only.
    object.rotation = raw(0, 0, 0);
    steps(new RotateForeverEffect(4096, RotateForeverEffect::AXIS_Y), 4, [] { return 0; });
    EXPECT_EQ(object.rotation.y.raw(), 3 * 4096);
    object.clearEffects(nullptr);
    steps(new RotateForeverEffect(2048, RotateForeverEffect::AXIS_Y), 4, [] { return 0; });
    EXPECT_EQ(object.rotation.y.raw(), 3 * 4096);
}

TEST_F(EffectsTest, ShakeWithAFixedSeedReturnsTheObjectToItsPlace)
{
    ShakeEffect::ms_tickSource = [] { return 12345u; };
    object.setPosition(px(40, 40));
    auto* shake = new ShakeEffect(0, 60, uraw(2048, 2048, 0), uraw(8192, 8192, 0), 6144);
    std::vector<Vec> goals;
    std::vector<int> stepLengths;
    Vec last = object.getPosition();
    steps(shake, 61, [&] {
        goals.push_back(shake->getGoal());
        const Vec p = object.getPosition();
        const Vec d = p - last;
        stepLengths.push_back(effectmath::length(d));
        last = p;
        return 0;
    });
    ShakeEffect::ms_tickSource = nullptr;
    // The first step only picks a goal within a quarter pixel, none on z.
    EXPECT_LE(std::abs(goals[0].x.raw()), 1024);
    EXPECT_LE(std::abs(goals[0].y.raw()), 1024);
    EXPECT_EQ(goals[0].z.raw(), 0);
    for (int len : stepLengths)
        EXPECT_LE(len, 6144);
    pass(object, 2);
    EXPECT_EQ(object.getPosition(), px(40, 40));
}

TEST_F(EffectsTest, SpringTrace)
{
    object.setPosition(px(0, -15));
    auto* spring = new SpringEffect(uraw(0, 0), false, 1638, 2458, 0, TemplateEffect<Object>::NEVER_ENDS);
    const auto ys = steps(spring, 11, [&] { return object.getPosition().y.raw(); });
    // Past the target on the fourth step, 3.1 pixels beyond, half a pixel off after eleven.
    EXPECT_EQ(ys, range({-46696, -26642, -8218, 4809, 11473, 12721, 10419, 6537, 2639, -333, -2037}));
    int passes = 0;
    while (!finished(spring) && passes < 200) {
        pass(object);
        ++passes;
    }
    EXPECT_TRUE(finished(spring));
    EXPECT_EQ(object.getPosition(), Vec()) << "settled, it snaps onto the target";

    // Relative springs count their offset once, though init runs twice.
    object.setPosition(px(10, 0));
    auto* relative = new SpringEffect(uraw(0, 0), true, 1638, 2458, 0, 100);
    steps(relative, 1, [] { return 0; });
    EXPECT_EQ(object.getPosition(), px(10, 0)) << "started on its target, it snaps and finishes";
    EXPECT_TRUE(finished(relative));
}

} // namespace effects_test
