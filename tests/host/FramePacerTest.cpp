// The 60 Hz pacing on top of the host's refresh, on a substituted clock.
#include <gtest/gtest.h>

#include <cstdint>

#include "FramePacer.h"
#include "app/PlatformHost.h"

namespace frame_pacer_test {

namespace {

timespec s_now{};

void fakeClock(timespec* now)
{
    *now = s_now;
}

class FramePacerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FramePacer::setClock(fakeClock);
        s_now = {100, 500000000};
    }
    void TearDown() override
    {
        FramePacer::setClock(nullptr);
        platform::SetClock(nullptr);
    }

    // A pacer past its warm-up whose last frame ran at s_now.
    FramePacer warmPacer()
    {
        FramePacer pacer;
        pacer.enter();
        for (int i = 0; i < FramePacer::kWarmUpCalls; ++i)
            pacer.next();
        s_now.tv_sec += 1;
        EXPECT_EQ(FramePacer::Run, pacer.next());
        return pacer;
    }
};

TEST_F(FramePacerTest, FirstTwentyNineCallsAreWarmUpWhateverTheClock)
{
    FramePacer pacer;
    pacer.enter();
    for (int call = 1; call <= 29; ++call) {
        s_now.tv_sec += 7; // even a new second does not run the engine
        EXPECT_EQ(FramePacer::WarmUp, pacer.next()) << "call " << call;
    }
    s_now.tv_sec += 1;
    EXPECT_EQ(FramePacer::Run, pacer.next()) << "call 30 is the first that can run";
    pacer.enter();
    EXPECT_EQ(FramePacer::WarmUp, pacer.next()) << "entering again restarts the warm-up";
}

TEST_F(FramePacerTest, CallCountStopsAtItsMaximumInsteadOfWrapping)
{
    EXPECT_EQ(1, FramePacer::countAfter(0));
    EXPECT_EQ(30, FramePacer::countAfter(29));
    EXPECT_EQ(0x7fffffff, FramePacer::countAfter(0x7ffffffe));
    EXPECT_EQ(0x7fffffff, FramePacer::countAfter(0x7fffffff));
}

TEST_F(FramePacerTest, PacingTable)
{
    struct Case {
        const char* what;
        long lastNanos;  // the last frame ran at 100 s + this
        long nowSeconds; // the call comes at this second ...
        long nowNanos;   // ... and nanosecond
        FramePacer::Step expected;
    } cases[] = {
        {"same instant", 500000000, 100, 500000000, FramePacer::Skip},
        {"10 ms later in the same second", 500000000, 100, 510000000, FramePacer::Skip},
        {"16,666,665 ns later", 500000000, 100, 516666665, FramePacer::Skip},
        {"16,666,666 ns later", 500000000, 100, 516666666, FramePacer::Run},
        {"a full period later", 500000000, 100, 516666667, FramePacer::Run},
        {"10 ms later across a change of second", 995000000, 101, 5000000, FramePacer::Run},
        {"1 ns later across a change of second", 999999999, 101, 0, FramePacer::Run},
        {"same nanoseconds in the next second", 500000000, 101, 500000000, FramePacer::Run},
    };
    for (const Case& c : cases) {
        s_now = {99, c.lastNanos};
        FramePacer pacer = warmPacer();
        s_now = {100, c.lastNanos};
        pacer.resume(); // the last frame time is now exactly 100 s + lastNanos
        s_now = {c.nowSeconds, c.nowNanos};
        EXPECT_EQ(c.expected, pacer.next()) << c.what;
        const long expectedLast = c.expected == FramePacer::Skip ? c.lastNanos : c.nowNanos;
        EXPECT_EQ(expectedLast, pacer.lastTime().tv_nsec) << c.what << ": only a frame that runs moves the last time";
    }
}

TEST_F(FramePacerTest, SkippedCallsDoNotMoveThePeriod)
{
    FramePacer pacer = warmPacer();
    for (int i = 1; i <= 3; ++i) {
        s_now.tv_nsec += 5000000;
        EXPECT_EQ(FramePacer::Skip, pacer.next());
    }
    s_now.tv_nsec += 1666666; // 16,666,666 ns after the last run
    EXPECT_EQ(FramePacer::Run, pacer.next());
}

TEST_F(FramePacerTest, ResumeRepacesFromThatMoment)
{
    FramePacer pacer = warmPacer();
    s_now.tv_nsec += 100000000; // a long pause, then a resume
    pacer.resume();
    s_now.tv_nsec += 16666665;
    EXPECT_EQ(FramePacer::Skip, pacer.next()) << "within a period of the resume";
    s_now.tv_nsec += 1;
    EXPECT_EQ(FramePacer::Run, pacer.next());
}

// A run kept by refreshes (apphost --fast) runs a frame on every refresh
// after the warm-up, within a second and across a new one.
TEST_F(FramePacerTest, OnTheRefreshClockEveryRefreshRuns)
{
    FramePacer::setClock(nullptr); // the platform's clock
    std::uint64_t refreshes = 0;
    platform::SetClock([&refreshes] { return platform::RefreshClockNs(refreshes); });
    FramePacer pacer;
    pacer.enter();
    for (refreshes = 0; refreshes < 200; ++refreshes)
        ASSERT_EQ(refreshes < FramePacer::kWarmUpCalls ? FramePacer::WarmUp : FramePacer::Run, pacer.next())
            << "refresh " << refreshes;
}

} // namespace

} // namespace frame_pacer_test
