// The picker host state hands the platform's touch records to the engine's
// touch stack.
#include <gtest/gtest.h>

#include <vector>

#include "OdPickerState.h"
#include "app/PlatformHost.h"
#include "port/TouchStack.h"

namespace touch_pump_test {

namespace {

struct Sample {
    int x, y, phase;
    bool operator==(const Sample& o) const { return x == o.x && y == o.y && phase == o.phase; }
};

std::ostream& operator<<(std::ostream& os, const Sample& s)
{
    return os << "{" << s.x << "," << s.y << "," << s.phase << "}";
}

std::vector<Sample> held(int x, int y, int phase)
{
    return std::vector<Sample>{Sample{x, y, phase}};
}

// Takes everything queued on the touch stack, oldest first.
std::vector<Sample> drainTouchStack()
{
    std::vector<Sample> out;
    for (int i = 0; i < g_touchStackDepth; ++i)
        out.push_back({g_touchStack[i][0], g_touchStack[i][1], g_touchStack[i][2]});
    g_touchStackDepth = 0;
    return out;
}

class TouchPumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_touchStackDepth = 0;
        m_state.Enter(nullptr);
    }
    void TearDown() override
    {
        m_state.Exit();
        g_touchStackDepth = 0;
    }
    // One frame of the picker, answering what reached the touch stack.
    std::vector<Sample> frame()
    {
        m_state.Update(nullptr);
        return drainTouchStack();
    }

    OdPickerState m_state;
};

TEST_F(TouchPumpTest, RecordsBecomeSamplesWithNegativeCoordinatesClamped)
{
    struct Case {
        bool down;
        int x, y;
        Sample expected;
    } cases[] = {
        {true, 10, 20, {10, 20, 0}}, {true, -5, 30, {0, 30, 0}},
        {true, 40, -1, {40, 0, 0}},  {true, 400, 300, {400, 300, 0}}, // beyond the screen passes unchanged
        {false, -7, -8, {0, 0, 3}},
    };
    for (const Case& c : cases) {
        platform::PostTouch(c.down, c.x, c.y);
        EXPECT_EQ(std::vector<Sample>{c.expected}, frame()) << c.x << "," << c.y;
    }
}

TEST_F(TouchPumpTest, HeldPenIsSentEveryFrameUntilReleased)
{
    platform::PostTouch(true, 50, 60);
    EXPECT_EQ(held(50, 60, 0), frame());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(held(50, 60, 0), frame()) << "held frame " << i;
    platform::PostTouch(false, 50, 60);
    EXPECT_EQ(held(50, 60, 3), frame());
    EXPECT_TRUE(frame().empty()) << "nothing after the release";
}

TEST_F(TouchPumpTest, ReleaseIsForcedOntoAFullStack)
{
    platform::PostTouch(true, 1, 1);
    platform::PostTouch(true, 2, 2);
    platform::PostTouch(true, 3, 3);
    platform::PostTouch(true, 4, 4); // dropped: the stack holds three
    platform::PostTouch(false, 5, 5);
    const std::vector<Sample> expected{{1, 1, 0}, {2, 2, 0}, {5, 5, 3}};
    EXPECT_EQ(expected, frame());
}

TEST_F(TouchPumpTest, SuspendDropsPendingTouchesAndTheHeldPen)
{
    platform::PostTouch(true, 70, 80);
    EXPECT_EQ(1u, frame().size());
    platform::PostTouch(true, 71, 81); // pending when the title is suspended
    m_state.Suspend();
    platform::PostTouch(true, 72, 82); // not registered while suspended
    EXPECT_TRUE(frame().empty());
    m_state.Resume();
    EXPECT_TRUE(frame().empty()) << "no held pen is re-sent after a resume";
    platform::PostTouch(true, 90, 91);
    EXPECT_EQ(held(90, 91, 0), frame());
}

// The picker outlives a title that exits (the host never leaves it), and the
// next start enters it again: a pen that went down after the last frame of
// the title before is not handed to the new one.
TEST_F(TouchPumpTest, EnteringAgainDropsWhatArrivedBeforeIt)
{
    platform::PostTouch(true, 70, 80);
    EXPECT_EQ(held(70, 80, 0), frame());
    platform::PostTouch(true, 71, 81);
    m_state.Enter(nullptr);
    EXPECT_TRUE(frame().empty()) << "neither the held pen nor the pending record";
    platform::PostTouch(true, 90, 91);
    EXPECT_EQ(held(90, 91, 0), frame());
}

} // namespace

} // namespace touch_pump_test
