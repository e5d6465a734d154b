// The sliding page controller: the drag threshold, flicks and slow drags,
// and the rest state once the settling moves end.

#include "WorldFixture.h"

#include <memory>

#include "dslib/world/SlidingObjectController.h"

namespace sliding_object_controller_test {

using namespace dslib;
using namespace worldtest;

namespace {

// Plays touches into the controller one frame at a time. Two objects 50 pixels apart form the row;
// frame() builds the input event from the current touch and the remembered last one, hands it to
// the controller and then runs both objects' effects, so moves started by the controller advance
// with the frames.
class SlidingTest : public ::testing::Test {
protected:
    // The width of 256 is the distance of a page turn: a row starting at 10 settles at -246 or
    // 266. Declared before the controller, so it is constructed first and destroyed last.
    ScreenSize screen{256, 192};
    SlidingObjectController controller{8};
    Object a, b;
    bool m_wasDown = false;
    int m_x = 0;

    void SetUp() override
    {
        a.setPosition(px(10, 20));
        b.setPosition(px(60, 20));
        controller.registerSlidingObject(&a);
        controller.registerSlidingObject(&b);
    }
    void frame(bool down, int x = 0)
    {
        InputEvent e;
        e.touching = down;
        e.touchingLastFrame = m_wasDown;
        // m_x still holds the previous frame's position here; it may be overwritten only after
        // both event fields are filled.
        e.lastX = static_cast<std::uint16_t>(m_x);
        // A lifted finger repeats its last position, so the release itself adds no movement.
        e.x = static_cast<std::uint16_t>(down ? x : m_x);
        if (down) m_x = x;
        m_wasDown = down;
        const Event<InputEvent> event{nullptr, &e, nullptr, 0};
        controller.touchInput(event);
        a.runEffects();
        b.runEffects();
    }
    // Touch down at 200, move by `to` over a few frames, then flick by
    // `flick` in the last frame and lift.
    void drag(int to, int flick)
    {
        frame(true, 200);
        frame(true, 200 + (to > 0 ? 20 : -20)); // past the threshold
        // Stops short by the flick, so that the last step is exactly that long. For -30 with a
        // flick of -12 the positions run 200, 180, 182, 170.
        frame(true, 200 + to - flick);
        frame(true, 200 + to);
        frame(false);
        // Idle frames in which the settling move can end before the test reads positions.
        for (int i = 0; i < 14; ++i)
            frame(false);
    }
    // A pixel is 4096 raw units, so shifting by 12 leaves whole pixels.
    int ax() const { return a.getPosition().x.raw() >> 12; }
    int bx() const { return b.getPosition().x.raw() >> 12; }
};

// The threshold is 8 and must be exceeded: 108 is 8 away from 100 and does not drag, 109 does. The
// row then moves by 115 - 109 = 6, from 10 to 16, and does not catch up the first 9 pixels.
TEST_F(SlidingTest, TheRowFollowsOnlyPastTheThreshold)
{
    frame(true, 100);
    frame(true, 108);
    EXPECT_FALSE(controller.isDragging());
    frame(true, 109);
    EXPECT_TRUE(controller.isDragging());
    frame(true, 115); // follows from the next frame on
    EXPECT_EQ(ax(), 16);
    EXPECT_EQ(bx(), 66);
}

TEST_F(SlidingTest, ReleasesTurnThePageOrGoHome)
{
    struct Case {
        const char* name;
        int to, flick;
        int state;
        int aEnd;
    };
    // Both the distance and the last step decide. The same 200-pixel drag turns the page after a
    // last step of 3 and goes home after one of 10. In the last case the final step runs against
    // the drag, 47 to 50, and the page still turns left.
    const Case cases[] = {
        {"a fast flick left turns left", -30, -12, SlidingObjectController::STATE_LEFT, 10 - 256},
        {"a slow release after 200 pixels turns right", 200, 3, SlidingObjectController::STATE_RIGHT, 10 + 256},
        {"a flick of 10 after 200 pixels goes home", 200, 10, SlidingObjectController::STATE_ELSEWHERE, 10},
        {"a flick of 3 after -150 pixels turns left", -150, 3, SlidingObjectController::STATE_LEFT, 10 - 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the row back by hand, so each expected end is counted from 10, while the controller
        // carries on from the case before.
        a.setPosition(px(10, 20));
        b.setPosition(px(60, 20));
        drag(c.to, c.flick);
        EXPECT_EQ(controller.getState(), c.state);
        EXPECT_EQ(ax(), c.aEnd);
        EXPECT_EQ(bx() - ax(), 50);
        EXPECT_EQ(a.getPosition().y.raw(), 20 * PX);
    }
    // The last case leaves the row a page to the left, so there is a real way back; the idle
    // frames give the return time to finish.
    controller.resetPositions();
    for (int i = 0; i < 22; ++i)
        frame(false);
    EXPECT_TRUE(controller.isRestingAtStartPosition());
}

// With an empty row the calls must do nothing harmful: a touch starts no drag, and the controller
// still counts as resting at its start. Registering null is refused with 0.
TEST(SlidingEmpty, WithoutObjectsOnlyTheTouchIsRecorded)
{
    SlidingObjectController controller(8);
    InputEvent e;
    e.touching = 1;
    e.x = 50;
    const Event<InputEvent> event{nullptr, &e, nullptr, 0};
    controller.touchInput(event);
    controller.checkComplete();
    controller.resetPositions();
    EXPECT_FALSE(controller.isDragging());
    EXPECT_TRUE(controller.isRestingAtStartPosition());
    EXPECT_EQ(controller.getState(), SlidingObjectController::STATE_ELSEWHERE);
    EXPECT_EQ(controller.registerSlidingObject(nullptr), 0);
}

} // namespace

} // namespace sliding_object_controller_test
