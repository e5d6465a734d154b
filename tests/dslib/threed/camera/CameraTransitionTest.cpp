// Timed transitions on an injected clock, the smooth curve, reversible runs
// and the focus switch's curves.

#include "CameraRigFixture.h"

namespace camera_transition_test {

using namespace dslib;
using cameratest::CameraRig;
using Fx = X<int, 12u>;

namespace {

// The point must be registered with this manager, because the lookup result is dereferenced
// unchecked. Weights are raw 12-bit fixed point, so 4096 is full weight.
int weightOf(CameraManager& manager, const boost::shared_ptr<UnchangingCameraPoint>& p)
{
    return manager.findVector(p->getVectorId())->percent.raw();
}

} // namespace

TEST(CameraTransitionCurves, SmoothPercentFollowsTheCosineTable)
{
    // The curve is (1 - cos(pi * t)) / 2. For 1024, t is 0.25 and the result 0.1464, or 600 raw;
    // -1024 gives the same because cosine is even.
    const std::pair<int, int> cases[] = {{0, 0}, {1024, 600}, {2048, 2048}, {4096, 4096}, {-1024, 600}};
    for (auto [in, out] : cases)
        EXPECT_EQ(turnIntoSmoothPercent(Fx::fromRaw(in)).raw(), out) << in;
}

TEST(CameraTransitionCurves, BezierEndsAtItsOuterControlValues)
{
    // The last four fields are the control values. At the halfway point they weigh 1/8, 3/8, 3/8
    // and 1/8, so 0, 0, 4096, 4096 gives 1536 + 512 = 2048.
    const CameraFocus rising{1, 1, Fx(), Fx(), Fx::fromRaw(4096), Fx::fromRaw(4096)};
    EXPECT_EQ(focusBezier(rising, Fx()).raw(), 0);
    EXPECT_EQ(focusBezier(rising, Fx::fromRaw(4096)).raw(), 4096);
    EXPECT_EQ(focusBezier(rising, Fx::fromRaw(2048)).raw(), 2048);
    const CameraFocus falling{1, 1, Fx::fromRaw(4096), Fx::fromRaw(4096), Fx(), Fx()};
    EXPECT_EQ(focusBezier(falling, Fx::fromRaw(2048)).raw(), 2048);
    EXPECT_EQ(focusBezier(falling, Fx()).raw(), 4096);
}

class Transitions : public CameraRig {
protected:
    void SetUp() override
    {
        // Must run first: createPoint is static and has no manager argument, so the rig's manager
        // has to be in the service table before the points are made.
        CameraRig::SetUp();
        // createPoint hands back a weak pointer; locking it keeps the point alive for as long as
        // the fixture holds it.
        a = CameraManager::createPoint<UnchangingCameraPoint>(raw(0, 0, 0), CameraPointType::POSITION, CameraType::BOTH)
                .lock();
        b = CameraManager::createPoint<UnchangingCameraPoint>(raw(4096, 0, 0), CameraPointType::POSITION,
                                                              CameraType::BOTH)
                .lock();
        c = CameraManager::createPoint<UnchangingCameraPoint>(raw(0, 4096, 0), CameraPointType::POSITION,
                                                              CameraType::BOTH)
                .lock();
    }
    boost::shared_ptr<UnchangingCameraPoint> a, b, c;
};

TEST_F(Transitions, ReversibleRunsWaitForDirectionAndRestartFromTheFarEnd)
{
    auto rev = CameraManager::createTransition<ReversibleSmoothCameraTransition>(a->getVectorId(), b->getVectorId(),
                                                                                 timer::Milliseconds(1000))
                   .lock();
    // Time that passes before a direction is given must not count towards the run.
    advanceMs(600);
    manager.update();
    EXPECT_EQ(weightOf(manager, a), 4096); // never started: all on from
    rev->goForward();
    advanceMs(1000);
    manager.update();
    EXPECT_EQ(weightOf(manager, b), 4096);
    rev->goBackward();
    manager.update();
    EXPECT_EQ(weightOf(manager, b), 4096); // backward begins with all weight on to
    // Half of the 1000 ms, where the smooth curve crosses 2048 exactly, so the weight is the same
    // whichever way the run goes.
    advanceMs(500);
    manager.update();
    EXPECT_EQ(weightOf(manager, b), 2048);
    advanceMs(500);
    manager.update();
    EXPECT_EQ(weightOf(manager, a), 4096);
    EXPECT_TRUE(manager.hasTransition()); // never dropped by itself
}

TEST_F(Transitions, FrozenTimersHoldThePercent)
{
    auto linear = CameraManager::createTransition<LinearCameraTransition>(a->getVectorId(), b->getVectorId(),
                                                                          timer::Milliseconds(1000))
                      .lock();
    advanceMs(500);
    manager.update();
    timers.freezeAll();
    // These 300 ms must be lost to the transition. If they counted, the later total would be 1050
    // ms and the run would be over with b at 4096.
    advanceMs(300);
    manager.update();
    EXPECT_EQ(weightOf(manager, b), 2048);
    timers.unfreezeAll();
    // Running time is now 500 + 250 = 750 ms of 1000, and 0.75 * 4096 is 3072.
    advanceMs(250);
    manager.update();
    EXPECT_EQ(weightOf(manager, b), 3072);
}

TEST_F(Transitions, DurationsAreKeptInsideTheirLimits)
{
    EXPECT_EQ(TimedCameraTransition::clampDuration(timer::Milliseconds(0)).value, 1u);
    EXPECT_EQ(TimedCameraTransition::clampDuration(timer::Milliseconds(4000000)).value, 524287u);
    auto longOne = CameraManager::createTransition<LinearCameraTransition>(a->getVectorId(), b->getVectorId(),
                                                                           timer::Milliseconds(4000000))
                       .lock();
    // Half of the clamped duration gives a weight of about 2048. Had the constructor kept
    // 4,000,000 ms, the weight would be only about 268, so this shows that the clamp is applied
    // there too.
    advanceMs(524287 / 2);
    manager.update();
    EXPECT_NEAR(weightOf(manager, b), 2048, 1);
}

TEST_F(Transitions, TheFirstFocusRaisesOnlyItsTarget)
{
    auto focus = CameraManager::createTransition<CameraFocusSwitchTransition>().lock();
    focus->add(10, a->getVectorId());
    focus->add(20, boost::weak_ptr<BaseCameraPoint>(b));
    focus->add(30, boost::weak_ptr<BaseCameraPoint>()); // expired: nothing
    ASSERT_EQ(focus->getFocusList().size(), 2u);

    // Nothing was in focus before, so no falling curve is needed: b rises from 0 while a stays at
    // 0 throughout.
    focus->focusOn(20, timer::Milliseconds(1000));
    EXPECT_FALSE(focus->isSettled());
    advanceMs(500);
    manager.update();
    EXPECT_EQ(weightOf(manager, b), 2048);
    EXPECT_EQ(weightOf(manager, a), 0);
    advanceMs(500);
    manager.update(); // reaches the end: settled from the next update
    EXPECT_TRUE(focus->isSettled());
    // One more update after the end, to show that a settled switch goes on holding its weights.
    manager.update();
    EXPECT_EQ(weightOf(manager, b), 4096);
    EXPECT_EQ(weightOf(manager, a), 0);

    // A restart would make the switch unsettled again, so isSettled() staying true shows that the
    // call was ignored.
    focus->focusOn(20, timer::Milliseconds(1000)); // already in focus: nothing
    EXPECT_TRUE(focus->isSettled());
    focus->focusOn(99, timer::Milliseconds(1000)); // unknown key: nothing
    EXPECT_TRUE(focus->isSettled());
}

TEST_F(Transitions, ASwitchDuringASwitchStartsFromThePresentWeights)
{
    auto focus = CameraManager::createTransition<CameraFocusSwitchTransition>().lock();
    focus->add(1, a->getVectorId());
    focus->add(2, b->getVectorId());
    focus->add(3, c->getVectorId());
    // Takes the focus without a run: the next update gives a full weight although no time has
    // passed.
    focus->snapTo(1);
    manager.update();
    EXPECT_EQ(weightOf(manager, a), 4096);

    focus->focusOn(2, timer::Milliseconds(1000));
    advanceMs(500);
    manager.update();
    // Kept for comparison with the weights just after the second switch.
    const int aMid = weightOf(manager, a);
    const int bMid = weightOf(manager, b);
    EXPECT_EQ(aMid, 2048);
    EXPECT_EQ(bMid, 2048);

    // Interrupts the first switch halfway. The current id changes at once, while the weights of a
    // and b must go on from 2048 each instead of jumping to 0 or 4096.
    focus->focusOn(3, timer::Milliseconds(1000));
    EXPECT_EQ(focus->getCurrentId(), c->getVectorId());
    manager.update(); // new curves start where the weights were
    // The small tolerance leaves room for fixed-point rounding in the new curves.
    EXPECT_NEAR(weightOf(manager, a), aMid, 4);
    EXPECT_NEAR(weightOf(manager, b), bMid, 4);
    EXPECT_EQ(weightOf(manager, c), 0);
    advanceMs(1000);
    manager.update();
    EXPECT_EQ(weightOf(manager, c), 4096);
    EXPECT_EQ(weightOf(manager, a), 0);
    EXPECT_EQ(weightOf(manager, b), 0);
}

TEST_F(Transitions, ACollectionOfNothingSetsNothingAndStays)
{
    auto empty = CameraManager::createTransition<CollectionTransition>(std::list<std::uint32_t>{}).lock();
    manager.update();
    // With no ids to share the weight among, the update must leave other vectors unmarked, and the
    // transition is not dropped for being empty.
    EXPECT_EQ(manager.findVector(a->getVectorId())->percentSet, 0);
    EXPECT_TRUE(manager.hasTransition());
}

} // namespace camera_transition_test
