/*
 * Drives a Button that has no animset through presses, disabling, scaling and highlighting. The
 * fixture's EventLog collects (new state, previous state) pairs, and take() hands them over and
 * empties the log, so each check covers just the events since the one before it.
 */
#include "UiTestBase.h"

#include "dslib/ui/Button.h"

namespace legacy_button_test {

using namespace dslib;
using namespace uitest;

namespace {

class LegacyButtonTest : public UiTest {
protected:
    // The body runs after both members are built, so log may be subscribed although it is declared
    // after button.
    LegacyButtonTest() { button.Sender<ButtonEvent>::subscribe(&log); }
    Button button{7, nullptr, false};
    EventLog log;
};

} // namespace

TEST_F(LegacyButtonTest, WithoutArtPassingStatesGoStraightOn)
{
    // A press: GO_DOWN, then DOWN at once because there is no animation to wait for.
    penDown(button);
    EXPECT_EQ(log.take(), (std::vector<Pair>{{State::GO_DOWN, State::UP}, {State::DOWN, State::GO_DOWN}}));
    penUp(button);
    EXPECT_EQ(log.take(), (std::vector<Pair>{{State::GO_UP, State::DOWN}, {State::UP, State::GO_UP}}));
    // The ids are not emptied by take(): two events down and two up leave four entries, each the 7
    // given to the constructor.
    EXPECT_EQ(log.ids, (std::vector<std::uint32_t>(4, 7)));
    // A press on a button still going up first ends the way up.
    button.setState(State::TARGET, false);
    button.setState(State::GO_UP, false);
    EXPECT_EQ(button.getState(), State::UP);
}

TEST_F(LegacyButtonTest, EnablingAndDisablingSendTheirStatesOnce)
{
    button.setEnabled(true);
    EXPECT_TRUE(log.take().empty()) << "already up: nothing happens";
    button.setEnabled(false);
    button.setEnabled(false);
    EXPECT_EQ(log.take(), (std::vector<Pair>{{State::DISABLED_UP, State::UP}}));
    penDown(button);
    EXPECT_TRUE(log.take().empty()) << "a disabled button ignores the pen";
    button.setEnabled(true);
    EXPECT_EQ(log.take(), (std::vector<Pair>{{State::UP, State::DISABLED_UP}}));
}

TEST_F(LegacyButtonTest, WithoutArtTheBoxIsItsOwnAndScaleReachesNothing)
{
    button.setBoundingBox(pxBox(0, 0, 40, 12));
    EXPECT_EQ(button.getBoundingBox(), pxBox(0, 0, 40, 12));
    button.setScale(Vec::fromRaw(8192, 8192, 8192));
    // Raw 4096 is 1.0, so a scale of 2.0 was asked for and 1.0 is read back.
    EXPECT_EQ(button.getScale(), Vec::fromRaw(4096, 4096, 4096));
    button.target();
    EXPECT_TRUE(button.isTarget());
    button.untarget();
    EXPECT_FALSE(button.isTarget());
    EXPECT_NE(button.toString().find("::<Button: [state=UP]>"), std::string::npos);
}

} // namespace legacy_button_test
