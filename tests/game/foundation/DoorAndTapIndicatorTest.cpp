// The engine's door and its state handler (a door the player never comes near
// stays closed; opening and closing wait for their animation), and the
// blinking stylus hint that can be shown over something to tap.
#include <gtest/gtest.h>

#include <memory>

#include "ActorFixture.h"
#include "dslib/render/Screens.h"
#include "game/foundation/Flasher.h"
#include "game/foundation/LevelObjects.h"

namespace door_and_tap_indicator_test {

namespace {

using game::DoorBasic;
using game::DoorBasicStateHandler;

// Steps a door and a tap indicator one update at a time and reads back state, frame and
// visibility. The door's state sits in its handler, while door.update() runs the animation as well
// as the handler, so a move set on the handler comes to rest only through updates of the door. The
// indicator attaches itself to the bottom screen's root when it is built, so the fixture must put
// the screens into the service table first.
class DoorAndTapIndicator : public actortest::ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        table.screens = new dslib::Screens();
    }
    void TearDown() override
    {
        delete table.screens;
        table.screens = nullptr;
        ActorTest::TearDown();
    }
};

TEST_F(DoorAndTapIndicator, ADoorStaysClosedAndItsMovesWaitForTheirAnimation)
{
    sprite("objects/door/closed", {3, 3});
    sprite("objects/door/open", {3, 3});
    // The door is built from a record that points to these parameters, so both are declared ahead
    // of it and outlive it. The 7 comes back as the door value.
    const game::DoorParams params{7, "objects/door/"};
    const dslib::SpawnObject record{136, 0, 0, &params};
    DoorBasic door(&record);
    EXPECT_EQ(door.getDoorValue(), 7u);
    DoorBasicStateHandler& handler = door.handler();
    ASSERT_EQ(handler.getCurrentState(), DoorBasicStateHandler::CLOSED_IDLE);
    // The player is never reported near a door.
    for (int i = 0; i < 120; ++i)
        door.update();
    EXPECT_EQ(handler.getCurrentState(), DoorBasicStateHandler::CLOSED_IDLE);

    struct Case {
        const char* name;
        unsigned move, rest;
    };
    // The order matters: opening leaves the door at rest open, which is where closing then starts.
    for (const Case& c : {Case{"opening", DoorBasicStateHandler::OPENING, DoorBasicStateHandler::OPEN_IDLE},
                          Case{"closing", DoorBasicStateHandler::CLOSING, DoorBasicStateHandler::CLOSED_IDLE}}) {
        SCOPED_TRACE(c.name);
        handler.setNewState(c.move);
        ASSERT_TRUE(door.isPlaying());
        int updates = 0;
        // The cap of 60 ends the loop if the door never leaves its move; the state check below
        // then fails.
        while (handler.getCurrentState() == c.move && updates < 60) {
            door.update();
            ++updates;
        }
        EXPECT_EQ(handler.getCurrentState(), c.rest);
        // 2 frames x 3 updates = 6; the upper bound of 8 leaves two updates for the change of
        // state.
        EXPECT_GE(updates, 6) << "the move lasts its animation: two frames of three updates each";
        EXPECT_LE(updates, 8);
        for (int i = 0; i < 30; ++i)
            door.update();
        EXPECT_EQ(handler.getCurrentState(), c.rest) << "a door at rest stays there";
    }
}

TEST_F(DoorAndTapIndicator, TheTapIndicatorStartsHiddenOnTheBottomScreenAndBlinksOnlyWhenShown)
{
    sprite(game::TappableIndicator::RESOURCE, {2, 2, 2});
    auto indicator = std::make_unique<game::TappableIndicator>(42);
    EXPECT_EQ(indicator->getParent(), table.screens->getBottomRoot());
    EXPECT_EQ(indicator->getPriority(), 42);
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_FALSE(indicator->isAnimPlaying());

    // Each frame lasts two updates, so three updates would have carried a running animation past
    // frame 0.
    for (int i = 0; i < 3; ++i)
        indicator->update();
    EXPECT_EQ(indicator->getFrame(), 0u) << "a hidden indicator does not animate";

    indicator->setVisible(true);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_TRUE(indicator->isAnimPlaying());
    EXPECT_EQ(indicator->getFrame(), 0u);
    // Looping: after all three frames it is back at the first and still playing.
    unsigned seen = 0;
    // 3 frames x 2 updates = 6, exactly one round of the loop.
    for (int i = 0; i < 6; ++i) {
        indicator->update();
        // One bit for each frame number seen: frames 0, 1 and 2 together give binary 111.
        seen |= 1u << indicator->getFrame();
    }
    EXPECT_EQ(seen, 0b111u);
    EXPECT_TRUE(indicator->isAnimPlaying());

    indicator->setVisible(false);
    EXPECT_FALSE(indicator->isAnimPlaying());
    // The frame is whatever the loop had reached; what counts is that an update while hidden
    // leaves it there.
    const unsigned held = indicator->getFrame();
    indicator->update();
    EXPECT_EQ(indicator->getFrame(), held);
    indicator->setVisible(true);
    EXPECT_EQ(indicator->getFrame(), 0u) << "shown again from the first frame";
}

} // namespace

} // namespace door_and_tap_indicator_test
