/*
 * Checks how a batch transition spreads delays, moves, springs and fades over a list of objects. A
 * call to transition() may place objects or change their opacity at once, but the effects it adds
 * only wait in each object's queue; passAll() then runs them pass by pass, so the tests can count
 * passes exactly. The listener counts finish events, and cancelTransition() is tried on both
 * running and queued effects. Most tests give each scenario an object of its own, so that earlier
 * effects don't disturb the later ones.
 */
#include "SceneTestBase.h"

#include "dslib/scene/BatchTransition.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "port/Display.h"

#include <cstdlib>
#include <memory>

namespace batch_transition_test {

using namespace dslib;
using namespace scenetest;

namespace {

class FinishCount : public Listener<TemplateEffectFinishEvent<Object>> {
public:
    void receive(const Event<TemplateEffectFinishEvent<Object>>&) override { ++count; }
    int count = 0;
};

class BatchTransitionTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The screen size is global, so it is saved here and put back in TearDown. At 320 by 240,
        // with the 50 passed to each BatchTransition, an off-screen place lies 320 + 50 = 370
        // pixels across or 240 + 50 = 290 pixels up or down, the distances expected below.
        savedWidth = LCD_WIDTH;
        savedHeight = LCD_HEIGHT;
        LCD_WIDTH = 320;
        LCD_HEIGHT = 240;
        for (int i = 0; i < 4; ++i) {
            // Each object is held by its own unique_ptr, so the raw pointers collected below stay
            // valid when the vector grows.
            objects.push_back(std::make_unique<Object>());
            objects.back()->setPosition(px(10 * i, 100));
            pointers.push_back(objects.back().get());
        }
    }
    void TearDown() override
    {
        LCD_WIDTH = savedWidth;
        LCD_HEIGHT = savedHeight;
        SceneTest::TearDown();
    }
    void passAll(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            for (auto& o : objects)
                o->runEffects();
    }
    int savedWidth = 0, savedHeight = 0;
    std::vector<std::unique_ptr<Object>> objects;
    std::vector<Object*> pointers;
    FinishCount listener;
};

} // namespace

TEST_F(BatchTransitionTest, MainMenuDropInWithRandomDelaysAndASpring)
{
    std::srand(7);
    std::vector<unsigned> delays;
    // Predicts the delays the transition will draw: with a maximum of 15 and a minimum of 10,
    // rand() % 5 + 10 gives 10 to 14. This holds only while the transition calls rand() once per
    // object, in list order.
    for (int i = 0; i < 4; ++i)
        delays.push_back(unsigned(std::rand()) % 5 + 10);
    std::size_t longest = 0;
    // The strict comparison keeps the first of equal delays, matching the object that transition()
    // should return.
    for (std::size_t i = 1; i < delays.size(); ++i)
        if (delays[i] > delays[longest]) longest = i;

    // Seeding again with the same value makes the transition draw the numbers just predicted.
    std::srand(7);
    auto batch = std::make_unique<BatchTransition>(20, 50, 15, 10, &listener);
    Object* last = batch->transition(pointers, BatchTransition::TRANSITION_MOVE_IN,
                                     BatchTransition::FLAG_ABOVE | BatchTransition::FLAG_SPRING |
                                         BatchTransition::FLAG_RANDOM_DELAY);
    batch.reset(); // the effects outlive the transition object
    EXPECT_EQ(last, pointers[longest]) << "the longest delay, first of equals";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(objects[std::size_t(i)]->getPosition(), px(10 * i, 100 - 290)) << "placed above at once";

    Object& o = *objects[0];
    // The pass counts below follow objects[0] alone; the other objects have their own delays and
    // may be at another stage.
    const int d = int(delays[0]);
    passAll(d + 1);
    EXPECT_EQ(o.getPosition().y.toInt(), -190) << "still waiting out its delay";
    passAll(12); // the glide starts and takes its 11 steps
    EXPECT_EQ(o.getPosition(), px(0, 85)) << "15 pixels short of its place";
    passAll(2 + 11); // the glide finishes and leaves, the spring starts and takes its 11 steps
    // A pixel is 4096 raw units, so 2037 is just under half a pixel. By now d + 1 + 12 + 13 = d +
    // 26 passes have run.
    EXPECT_EQ(o.getPosition().y.raw(), px(0, 100).y.raw() - 2037) << "half a pixel off, ended by its range";
    // Delays differ by at most 14 - 10 = 4 passes, so 40 more leave ample room for the slowest
    // object to finish.
    passAll(40);
    EXPECT_EQ(listener.count, 4 * 3) << "a delay, a glide and a spring each";
    for (auto& obj : objects)
        EXPECT_TRUE(obj->getRunningEffects().empty() && obj->getQueuedEffects().empty());
}

TEST_F(BatchTransitionTest, ChoicesOfObjectsDelaysAndPlaces)
{
    // The third number is the maximum delay and the fourth the minimum, so here the maximum, 10,
    // is below the minimum, 12.
    BatchTransition batch(20, 50, 10, 12, nullptr);
    // No random delays: the first eligible object ends last; nulls and excluded ones are skipped.
    std::vector<Object*> withGaps = {nullptr, pointers[0], pointers[1]};
    std::vector<Object*> excluded = {pointers[0]};
    EXPECT_EQ(batch.transition(withGaps, excluded, BatchTransition::TRANSITION_FADE_OUT, 0), pointers[1]);
    EXPECT_TRUE(pointers[0]->getQueuedEffects().empty());
    std::vector<Object*> empty;
    EXPECT_EQ(batch.transition(empty, BatchTransition::TRANSITION_FADE_OUT, 0), nullptr);

    // A maximum delay not above the minimum: every object waits the minimum.
    std::vector<Object*> one = {pointers[2]};
    batch.transition(one, BatchTransition::TRANSITION_FADE_IN, BatchTransition::FLAG_RANDOM_DELAY);
    int passes = 0;
    // Stops at the first pass after which the delay has gone and the fade alone is running. The
    // size is tested before front() is called, so front() never sees an empty list. The delay
    // takes 12 passes, and the fade joins two passes later than that count, hence 14.
    while (!pointers[2]->getQueuedEffects().empty() || pointers[2]->getRunningEffects().size() != 1 ||
           !dynamic_cast<FadeEffect*>(pointers[2]->getRunningEffects().front())) {
        objects[2]->runEffects();
        ++passes;
    }
    EXPECT_EQ(passes, 12 + 2) << "a 12-tick delay";

    struct Place {
        const char* name;
        unsigned flags;
        BatchTransition::TransitionType type;
        Vec expected;
    };
    // Both uniform places are set before the whole table runs, so the rows without a uniform flag
    // also show that these places are ignored unless asked for.
    batch.setUniformStartPos(px(1, 2));
    batch.setUniformEndPos(px(3, 4));
    const Place places[] = {
        {"above wins over right", BatchTransition::FLAG_ABOVE | BatchTransition::FLAG_RIGHT,
         BatchTransition::TRANSITION_MOVE_IN, px(50, 50 - 290)},
        {"right", BatchTransition::FLAG_RIGHT, BatchTransition::TRANSITION_MOVE_OUT, px(50 + 370, 50)},
        {"below", BatchTransition::FLAG_BELOW, BatchTransition::TRANSITION_MOVE_OUT, px(50, 50 + 290)},
        {"left", BatchTransition::FLAG_LEFT, BatchTransition::TRANSITION_MOVE_IN, px(50 - 370, 50)},
        {"uniform start for a move in", BatchTransition::FLAG_UNIFORM_START, BatchTransition::TRANSITION_MOVE_IN,
         px(1, 2)},
        {"uniform start ignored for a move out", BatchTransition::FLAG_UNIFORM_START,
         BatchTransition::TRANSITION_MOVE_OUT, px(50, 50)},
        {"uniform end for a move out", BatchTransition::FLAG_UNIFORM_END, BatchTransition::TRANSITION_MOVE_OUT,
         px(3, 4)},
    };
    for (const Place& p : places) {
        // This only computes a place from the flags and the move type; no object is involved. A
        // direction shifts one axis, so "above" turns (50, 50) into (50, -240) and leaves x alone
        // even with "right" set.
        SCOPED_TRACE(p.name);
        EXPECT_EQ(batch.getModifiedPosition(px(50, 50), p.flags, p.type), p.expected);
    }
}

TEST_F(BatchTransitionTest, MovesInPlaceFadesAndGrowth)
{
    BatchTransition batch(20, 50, 15, 10, nullptr);
    std::vector<Object*> one = {pointers[0]};
    batch.transition(one, BatchTransition::TRANSITION_MOVE_IN, 0);
    EXPECT_EQ(pointers[0]->getQueuedEffects().size(), 1u) << "a linear move from its place to its place";
    std::vector<Object*> two = {pointers[1]};
    batch.transition(two, BatchTransition::TRANSITION_MOVE_IN, BatchTransition::FLAG_SPRING);
    EXPECT_TRUE(pointers[1]->getQueuedEffects().empty()) << "no direction: no springing move at all";

    // The current opacity, 2000, becomes the target of the fade, while the object itself drops to
    // 0 at once. The transition therefore has to read the opacity before clearing it.
    pointers[2]->setOpacity(2000);
    std::vector<Object*> three = {pointers[2]};
    batch.transition(three, BatchTransition::TRANSITION_FADE_IN, BatchTransition::FLAG_FADE_TO_OWN_OPACITY);
    EXPECT_EQ(pointers[2]->getOpacity(), 0);
    passAll(22);
    EXPECT_EQ(pointers[2]->getOpacity(), 2000);
}

TEST_F(BatchTransitionTest, CancelSnapsMovesAndLeavesQueuedEffectsHarmless)
{
    BatchTransition batch(20, 50, 15, 10, &listener);
    std::vector<Object*> one = {pointers[0]};
    batch.transition(one, BatchTransition::TRANSITION_MOVE_OUT, BatchTransition::FLAG_LEFT);
    // Five passes leave the move under way, so the snap to x = 0 - 370 = -370 can only come from
    // the cancel.
    passAll(5);
    batch.cancelTransition(true);
    EXPECT_EQ(pointers[0]->getPosition(), px(-370, 100)) << "snapped onto its off-screen destination";
    EXPECT_EQ(listener.count, 1);

    // Delayed moves still queued have no object yet: stopping them writes nowhere.
    std::vector<Object*> rest = {pointers[1], pointers[2]};
    // No pass runs between this call and the cancel, so the delay, glide and spring of both
    // objects are all still queued. The objects already stand at their start places above the
    // screen.
    batch.transition(rest, BatchTransition::TRANSITION_MOVE_IN,
                     BatchTransition::FLAG_ABOVE | BatchTransition::FLAG_SPRING | BatchTransition::FLAG_RANDOM_DELAY);
    batch.cancelTransition(true);
    EXPECT_EQ(pointers[1]->getPosition(), px(10, 100 - 290));
    passAll(4); // each blocking effect leaves one pass after it joined
    EXPECT_EQ(pointers[1]->getPosition(), px(10, 100 - 290)) << "nothing moves after the cancel";
    EXPECT_TRUE(pointers[1]->getRunningEffects().empty() && pointers[1]->getQueuedEffects().empty());

    // Cancelling without finish only ends them, without finish events.
    const int heard = listener.count;
    // The count is compared with the value taken just before, so the result does not depend on how
    // many events the earlier cancels sent.
    std::vector<Object*> last = {pointers[3]};
    batch.transition(last, BatchTransition::TRANSITION_MOVE_OUT, BatchTransition::FLAG_BELOW);
    passAll(3);
    // Taken after three passes, part of the way through the move; the same place after three more
    // passes shows that this cancel neither snaps the object nor lets it move on.
    const Vec stopped = pointers[3]->getPosition();
    batch.cancelTransition(false);
    passAll(3);
    EXPECT_EQ(pointers[3]->getPosition(), stopped);
    EXPECT_EQ(listener.count, heard);
}

} // namespace batch_transition_test
