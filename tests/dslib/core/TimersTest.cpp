/*
 * Checks when timers fire, in which order, and what they report while waiting, paused or frozen,
 * using a fake clock so that no test really waits. The fixture puts its own timer service into the
 * global table, where newly created timers find it. A test creates a timer, arms it with set(),
 * then moves the clock and runs one update, during which due callbacks append names to a log.
 * Further tests cover callbacks that change their own timer and a service that is deleted before
 * its timer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Timers.h"

namespace timers_test {

using namespace dslib;
using namespace dslib::timer;

namespace {

uint64_t g_fakeNow = 0;
uint64_t fakeClock()
{
    return g_fakeNow;
}

struct Fired {
    std::vector<std::string> names;
};

struct Tag {
    Fired* log;
    std::string name;
};

void record(void* p)
{
    auto* tag = static_cast<Tag*>(p);
    tag->log->names.push_back(tag->name);
}

class TimersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_fakeNow = 1'000'000'000;
        m_saved = theDSLib->timers;
        theDSLib->timers = &m_timers;
    }
    // The service is a fixture member, so the global pointer must stop referring to it before it
    // is destroyed.
    void TearDown() override { theDSLib->timers = m_saved; }

    void advanceMs(uint64_t ms)
    {
        // The clock counts microseconds. It jumps in one go with a single update after it, so a
        // large step makes timers fire late instead of on time.
        g_fakeNow += ms * 1000;
        m_timers.update();
    }

    Timers m_timers{&fakeClock};
    Timers* m_saved = nullptr;
    Fired m_log;
};

TEST_F(TimersTest, DurationsConvertToMilliseconds)
{
    EXPECT_EQ(Jiffies(60).value, 1000u);
    // 1000 / 60 is cut to 16, not rounded to 17.
    EXPECT_EQ(Jiffies(1).value, 16u);
    // The raw value has 12 fraction bits, so 6144 / 4096 = 1.5 seconds.
    EXPECT_EQ(Seconds(X<int, 12u>::fromRaw(6144)).value, 1500u);        // 1.5
    EXPECT_EQ(Seconds(X<int, 12u>::fromRaw(-6144)).value, 0xFFFFFA24u); // -1500 wraps
    EXPECT_EQ(Seconds(3u).value, 3000u);
    EXPECT_EQ(Minutes(2).value, 120000u);
    EXPECT_EQ(Hours(1).value, 3600000u);
    EXPECT_EQ(Time(1, 2, 3, 4).value, 3723004u);
    EXPECT_EQ((Milliseconds(5) - Milliseconds(7)).value, 0xFFFFFFFEu);
}

TEST_F(TimersTest, FireInDueOrderAndEqualDueInScheduleOrder)
{
    Tag a{&m_log, "a"}, b{&m_log, "b"}, c{&m_log, "c"};
    auto ta = create(record, &a, Milliseconds(50), NOT_FREEZABLE, ONCE);
    auto tb = create(record, &b, Milliseconds(20), NOT_FREEZABLE, ONCE);
    auto tc = create(record, &c, Milliseconds(50), NOT_FREEZABLE, ONCE);
    ta->set();
    tb->set();
    tc->set();
    advanceMs(19);
    EXPECT_TRUE(m_log.names.empty());
    // All three are overdue at 119 ms, so this one update must sort them: b was due at 20 ms, a
    // and c both at 50 ms with a set first.
    advanceMs(100);
    EXPECT_EQ(m_log.names, (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_FALSE(ta->isScheduled());
    EXPECT_GT(tb->getId(), ta->getId());
}

TEST_F(TimersTest, RepeatingTimerRearmsFromTheMomentOfFiring)
{
    Tag a{&m_log, "a"};
    auto t = create(record, &a, Milliseconds(100), NOT_FREEZABLE, LOOP);
    t->set();
    advanceMs(110); // 10 ms late: next one due 100 ms from now
    EXPECT_EQ(t->getTimeUntil().value, 100u);
    advanceMs(99);
    EXPECT_EQ(m_log.names.size(), 1u);
    advanceMs(1);
    EXPECT_EQ(m_log.names.size(), 2u);
}

TEST_F(TimersTest, StrictModeSubtractsTheLateness)
{
    struct Case {
        uint64_t lateMs;
        uint32_t expectedNext;
    };
    // The next wait equals 100 - late - 1 and is at least 1: 10 ms late gives 89, and 150 ms late
    // would go below zero and gives 1. The period itself is rewritten to the same value.
    for (Case c : {Case{10, 89}, Case{150, 1}, Case{0, 99}}) {
        Tag a{&m_log, "a"};
        auto t = create(record, &a, Milliseconds(100), NOT_FREEZABLE, LOOP);
        t->activateStrictAccumulatedTimeMode();
        t->set();
        advanceMs(100 + c.lateMs);
        EXPECT_EQ(t->getTimeUntil().value, c.expectedNext) << "late " << c.lateMs;
        EXPECT_EQ(t->getPeriod().value, c.expectedNext);
    }
}

TEST_F(TimersTest, FreezeHoldsFreezableTimersOnly)
{
    Tag f{&m_log, "freezable"}, n{&m_log, "steady"};
    auto tf = create(record, &f, Milliseconds(300), FREEZABLE, ONCE);
    auto tn = create(record, &n, Milliseconds(300), NOT_FREEZABLE, ONCE);
    tf->set();
    tn->set();
    m_timers.freezeAll();
    EXPECT_TRUE(m_timers.areFrozen());
    const uint32_t before = tf->getTimeUntil().value;
    advanceMs(500);
    EXPECT_EQ(m_log.names, (std::vector<std::string>{"steady"}));
    EXPECT_EQ(tf->getTimeUntil().value, before); // does not run down while frozen

    // set and unpause of a freezable timer are ignored while frozen
    auto other = create(record, &f, Milliseconds(5), FREEZABLE, ONCE);
    other->set();
    EXPECT_FALSE(other->isScheduled());

    // The freezable timer was frozen with its full 300 ms left, so it needs 299 + 1 ms more,
    // whatever time passed during the freeze.
    m_timers.unfreezeAll();
    advanceMs(299);
    EXPECT_EQ(m_log.names.size(), 1u);
    advanceMs(1);
    EXPECT_EQ(m_log.names, (std::vector<std::string>{"steady", "freezable"}));
}

TEST_F(TimersTest, PauseKeepsRemainderAndPeriod)
{
    Tag a{&m_log, "a"};
    auto t = create(record, &a, Milliseconds(100), NOT_FREEZABLE, ONCE);
    t->set();
    advanceMs(40);
    t->pause();
    EXPECT_TRUE(t->isPaused());
    EXPECT_FALSE(t->isScheduled());
    EXPECT_EQ(t->getTimeUntil().value, 60u);
    advanceMs(1000);
    EXPECT_TRUE(m_log.names.empty());
    t->unpause();
    EXPECT_FALSE(t->isPaused());
    EXPECT_EQ(t->getPeriod().value, 100u);
    // Only the 60 ms left at the pause have to pass, although the period still reads 100.
    advanceMs(60);
    EXPECT_EQ(m_log.names.size(), 1u);
    t->set(); // uses the period, not the remainder
    EXPECT_EQ(t->getTimeUntil().value, 100u);
}

TEST_F(TimersTest, PausedAfterItFellDueLeavesNothingToWait)
{
    Tag a{&m_log, "a"};
    auto t = create(record, &a, Milliseconds(10), NOT_FREEZABLE, ONCE);
    t->set();
    // Moves the clock directly because advanceMs would also run an update and fire the timer. The
    // timer is 40 ms overdue, yet the time left reads 0 and does not wrap.
    g_fakeNow += 50'000; // due, but no update ran yet
    EXPECT_EQ(t->getTimeUntil().value, 0u);
    t->pause();
    EXPECT_EQ(t->getTimeUntil().value, 0u);
    t->unpause();
    m_timers.update();
    EXPECT_EQ(m_log.names.size(), 1u);
}

struct Rearm {
    Ref<TimerObject> timer;
    int calls = 0;
};

void rearmSelf(void* p)
{
    auto* r = static_cast<Rearm*>(p);
    // Only the first call arms the timer again, so it fires at 10 ms and 40 ms and then stays
    // idle.
    if (++r->calls == 1) r->timer->set(Milliseconds(30));
}

void dropSelf(void* p)
{
    // Drops the only handle, which destroys the timer while its own callback is still running.
    static_cast<Rearm*>(p)->timer = Ref<TimerObject>();
}

TEST_F(TimersTest, CallbacksMayRearmOrDestroyTheirTimer)
{
    Rearm r;
    r.timer = create(rearmSelf, &r, Milliseconds(10), NOT_FREEZABLE, ONCE);
    r.timer->set();
    advanceMs(10);
    EXPECT_EQ(r.calls, 1);
    EXPECT_TRUE(r.timer->isScheduled());
    advanceMs(30);
    EXPECT_EQ(r.calls, 2);
    EXPECT_FALSE(r.timer->isScheduled());

    Rearm d;
    // A looping timer would be armed again after its callback, so this checks that the service
    // leaves the destroyed one alone.
    d.timer = create(dropSelf, &d, Milliseconds(10), NOT_FREEZABLE, LOOP);
    d.timer->set();
    Tag b{&m_log, "b"};
    // Due at the same moment but set later, so it fires only if the update carries on after the
    // destroyed timer.
    auto later = create(record, &b, Milliseconds(10), NOT_FREEZABLE, ONCE);
    later->set();
    advanceMs(10);
    EXPECT_FALSE(d.timer);
    EXPECT_EQ(m_log.names, (std::vector<std::string>{"b"}));
}

TEST_F(TimersTest, SetFreezableOnlyWhileIdle)
{
    auto t = create(nullptr, nullptr, Milliseconds(10), NOT_FREEZABLE, ONCE);
    t->setFreezable(true);
    EXPECT_TRUE(t->isFreezable());
    t->set();
    // The timer is scheduled now, so the change is ignored and it stays freezable.
    t->setFreezable(false);
    EXPECT_TRUE(t->isFreezable());
    advanceMs(10); // null callback: fires quietly
    EXPECT_FALSE(t->isScheduled());
}

TEST_F(TimersTest, TimersOutlivingTheServiceAreLeftUnscheduled)
{
    auto* service = new Timers(&fakeClock);
    theDSLib->timers = service;
    auto t = create(nullptr, nullptr, Milliseconds(10), NOT_FREEZABLE, ONCE);
    t->set();
    // The global pointer moves back before the delete, so it does not refer to a destroyed
    // service. The timer's handle is released after that, when its service is gone.
    theDSLib->timers = &m_timers;
    delete service;
    EXPECT_FALSE(t->isScheduled());
}

} // namespace

} // namespace timers_test
