#pragma once

#include <cstdint>
#include <list>

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Ref.h"

namespace dslib {

class TimerObject;
class Timers;

namespace timer {

// A duration in whole milliseconds; arithmetic wraps modulo 2^32.
struct Milliseconds {
    uint32_t value = 0;
    constexpr Milliseconds() = default;
    constexpr explicit Milliseconds(uint32_t ms) : value(ms) {}
    constexpr Milliseconds operator+(Milliseconds o) const { return Milliseconds(value + o.value); }
    constexpr Milliseconds operator-(Milliseconds o) const { return Milliseconds(value - o.value); }
    constexpr bool operator==(const Milliseconds&) const = default;
};

// n frames of 60 Hz.
constexpr Milliseconds Jiffies(uint32_t n)
{
    return Milliseconds(n * 1000u / 60u);
}
constexpr Milliseconds Seconds(uint32_t n)
{
    return Milliseconds(n * 1000u);
}
// s seconds in 20.12 fixed point, rounded down to a whole millisecond.
Milliseconds Seconds(X<int, 12u> s);
constexpr Milliseconds Minutes(uint32_t n)
{
    return Milliseconds(n * 60000u);
}
constexpr Milliseconds Hours(uint32_t n)
{
    return Milliseconds(n * 3600000u);
}
constexpr Milliseconds Time(uint32_t h, uint32_t m, uint32_t s, uint32_t ms)
{
    return Milliseconds(h * 3600000u + m * 60000u + s * 1000u + ms);
}

inline constexpr Milliseconds ZERO_MILLISECONDS{0};

enum FreezableStatus { NOT_FREEZABLE = 0, FREEZABLE = 1 };
enum LoopStatus { ONCE = 0, LOOP = 1 };

struct Entry {
    uint64_t due;
    TimerObject* timer;
};

using Callback = void (*)(void*);

// A new, unscheduled timer.
Ref<TimerObject> create(Callback callback, void* data, Milliseconds period, FreezableStatus freezable, LoopStatus loop);

} // namespace timer

// No paused remainder.
inline constexpr timer::Milliseconds NOT_PAUSED{0xFFFFFFFFu};

// Calls a function after a given time, once or repeatedly, on the service
// table's timer service.
class TimerObject {
public:
    TimerObject(timer::Callback callback, void* data, timer::Milliseconds period, timer::FreezableStatus freezable,
                timer::LoopStatus loop);
    virtual ~TimerObject();
    TimerObject(const TimerObject&) = delete;
    TimerObject& operator=(const TimerObject&) = delete;

    void set();
    void set(timer::Milliseconds t);
    void pause();
    void unpause();
    void clearWithClearPause(bool clearPause);
    timer::Milliseconds getTimeUntil() const;
    bool isPaused() const { return !(m_pausedRemainder == NOT_PAUSED); }
    bool isScheduled() const { return m_scheduled; }
    void setFreezable(bool freezable);
    void setLoop(bool loop) { m_loop = loop ? timer::LOOP : timer::ONCE; }
    void setCallbackFunction(timer::Callback fn) { m_callback = fn; }
    void setAssociatedData(void* data) { m_data = data; }
    void activateStrictAccumulatedTimeMode() { m_strictPeriod = m_period; }

    uint32_t getId() const { return m_id; }
    timer::Milliseconds getPeriod() const { return m_period; }
    bool isFreezable() const { return m_freezable == timer::FREEZABLE; }

    static uint32_t ms_nextId;

private:
    friend class Timers;

    uint32_t m_id;
    bool m_scheduled = false;
    Timers* m_owner = nullptr; // the service whose list holds the entry
    std::list<timer::Entry>::iterator m_position;
    timer::Callback m_callback;
    void* m_data;
    timer::Milliseconds m_period;
    timer::FreezableStatus m_freezable;
    timer::LoopStatus m_loop;
    timer::Milliseconds m_strictPeriod{0};
    timer::Milliseconds m_pausedRemainder = NOT_PAUSED;
};

// The timer service. It measures time with a monotonic microsecond clock
// (1000 ticks per millisecond), so changes of the wall clock never fire or
// hold back a timer.
class Timers {
public:
    using Clock = uint64_t (*)();

    // The monotonic clock in microseconds.
    static uint64_t monotonicTicks();

    explicit Timers(Clock clock = &monotonicTicks);
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // Fires every timer that is due.
    void update();
    void freezeAll();
    void unfreezeAll();
    bool areFrozen() const { return !m_running; }

    uint64_t now() const { return m_clock(); }

private:
    friend class TimerObject;

    std::list<timer::Entry>& listOf(const TimerObject* t)
    {
        return m_lists[t->m_freezable == timer::FREEZABLE ? 1 : 0];
    }
    void baseSet(timer::Milliseconds t, TimerObject* timer);
    void unlink(TimerObject* timer);
    void refreshNextDue(int which);
    void trigger(int which, uint64_t now);

    Clock m_clock;
    std::list<timer::Entry> m_lists[2];
    uint64_t m_nextDue[2] = {~0ull, ~0ull};
    uint64_t m_freezeStart = 0;
    bool m_running = true;
};

} // namespace dslib
