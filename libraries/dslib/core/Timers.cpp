/*
 * Keeps scheduled timers in two lists sorted by due tick, list 1 for freezable timers and list 0
 * for the others, and fires those that are due when update() is called. The due tick at the front
 * of each list is cached in m_nextDue, so a pass with nothing due walks no list. Freezing leaves
 * the entries alone; unfreezing moves the freezable ones later by the frozen time. A timer and its
 * list entry point at each other, and baseSet() and unlink() keep both sides in step.
 */
#include "dslib/core/Timers.h"

#include "app/PlatformHost.h"
#include "dslib/core/GlobalTable.h"

namespace dslib {

namespace timer {

Milliseconds Seconds(X<int, 12u> s)
{
    // Multiplied unsigned because signed overflow would be undefined; the product must stay below
    // 2^31, so s below about 524 seconds. 1.5 s is raw 6144, giving 6144000 and, divided by 4096,
    // 1500 ms.
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(s.raw()) * 1000u);
    return Milliseconds(static_cast<uint32_t>(fx::toPixels(product)));
}

Ref<TimerObject> create(Callback callback, void* data, Milliseconds period, FreezableStatus freezable, LoopStatus loop)
{
    return Ref<TimerObject>(new TimerObject(callback, data, period, freezable, loop));
}

} // namespace timer

namespace {

constexpr uint64_t kNever = ~0ull;
constexpr uint64_t kTicksPerMs = 1000;

Timers* service()
{
    return theDSLib ? theDSLib->timers : nullptr;
}

} // namespace

uint32_t TimerObject::ms_nextId = 1;

TimerObject::TimerObject(timer::Callback callback, void* data, timer::Milliseconds period,
                         timer::FreezableStatus freezable, timer::LoopStatus loop)
    : m_id(ms_nextId++), m_callback(callback), m_data(data), m_period(period), m_freezable(freezable), m_loop(loop)
{}

TimerObject::~TimerObject()
{
    clearWithClearPause(true);
}

void TimerObject::set()
{
    set(m_period);
}

void TimerObject::set(timer::Milliseconds t)
{
    Timers* timers = service();
    if (!timers) return;
    if (isFreezable() && timers->areFrozen()) return;
    timers->baseSet(t, this);
}

void TimerObject::pause()
{
    if (!m_scheduled) return;
    Timers* timers = m_owner;
    if (isFreezable() && timers->areFrozen()) return;
    const uint64_t now = timers->now();
    // Read before unlink(), which erases the entry m_position points to.
    const uint64_t due = m_position->due;
    // A timer paused after it fell due but before the update fired it has
    // nothing left to wait for.
    const uint64_t left = due > now ? (due - now) / kTicksPerMs : 0;
    timers->unlink(this);
    m_pausedRemainder = timer::Milliseconds(static_cast<uint32_t>(left));
}

void TimerObject::unpause()
{
    Timers* timers = service();
    if (!timers || !isPaused()) return;
    if (isFreezable() && timers->areFrozen()) return;
    // baseSet() stores its argument as the period, so the full one is put back: a 100 ms loop
    // paused with 30 ms left waits 30 ms, then 100 again.
    const timer::Milliseconds period = m_period;
    timers->baseSet(m_pausedRemainder, this);
    m_period = period;
    m_pausedRemainder = NOT_PAUSED;
}

void TimerObject::clearWithClearPause(bool clearPause)
{
    if (m_scheduled) m_owner->unlink(this);
    if (clearPause) m_pausedRemainder = NOT_PAUSED;
}

timer::Milliseconds TimerObject::getTimeUntil() const
{
    if (!m_scheduled) return isPaused() ? m_pausedRemainder : timer::ZERO_MILLISECONDS;
    const Timers* timers = m_owner;
    const uint64_t now = timers->now();
    int64_t left = static_cast<int64_t>(m_position->due - now);
    // Due ticks are shifted only on unfreezing, so the frozen time so far is added to hold the
    // result still: due 5000, frozen at 2000, read at 4000 gives 1000 + 2000 ticks, 3 ms.
    if (isFreezable() && timers->areFrozen()) left += static_cast<int64_t>(now - timers->m_freezeStart);
    if (left < 0) left = 0;
    return timer::Milliseconds(static_cast<uint32_t>(static_cast<uint64_t>(left) / kTicksPerMs));
}

void TimerObject::setFreezable(bool freezable)
{
    Timers* timers = service();
    // The flag picks the list, so changing it on a scheduled timer would make unlink() erase from
    // the wrong one.
    if (m_scheduled || (timers && timers->areFrozen())) return;
    m_freezable = freezable ? timer::FREEZABLE : timer::NOT_FREEZABLE;
}

uint64_t Timers::monotonicTicks()
{
    return static_cast<uint64_t>(platform::NowNs()) / 1000u;
}

Timers::Timers(Clock clock) : m_clock(clock ? clock : &monotonicTicks)
{}

Timers::~Timers()
{
    // Timers outlive the service through their handles: leave none pointing
    // into the lists that go now.
    for (auto& list : m_lists) {
        for (timer::Entry& e : list) {
            e.timer->m_scheduled = false;
            e.timer->m_owner = nullptr;
        }
        list.clear();
    }
}

void Timers::refreshNextDue(int which)
{
    m_nextDue[which] = m_lists[which].empty() ? kNever : m_lists[which].front().due;
}

void Timers::unlink(TimerObject* timer)
{
    if (!timer->m_scheduled) return;
    // The entry may sit in another service's list, whose own m_nextDue must then be refreshed.
    if (timer->m_owner != this) {
        timer->m_owner->unlink(timer);
        return;
    }
    const int which = timer->isFreezable() ? 1 : 0;
    m_lists[which].erase(timer->m_position);
    timer->m_scheduled = false;
    timer->m_owner = nullptr;
    refreshNextDue(which);
}

void Timers::baseSet(timer::Milliseconds t, TimerObject* timer)
{
    const uint64_t due = now() + static_cast<uint64_t>(t.value) * kTicksPerMs;
    unlink(timer);
    const int which = timer->isFreezable() ? 1 : 0;
    std::list<timer::Entry>& list = m_lists[which];
    // Later entries first when the new one is due no earlier than the end:
    // equal due ticks keep the order in which they were scheduled.
    auto pos = list.end();
    while (pos != list.begin()) {
        auto prev = std::prev(pos);
        if (prev->due <= due) break;
        pos = prev;
    }
    timer->m_position = list.insert(pos, timer::Entry{due, timer});
    timer->m_scheduled = true;
    timer->m_owner = this;
    if (due < m_nextDue[which]) m_nextDue[which] = due;
    timer->m_period = t;
    timer->m_pausedRemainder = NOT_PAUSED;
}

void Timers::trigger(int which, uint64_t now)
{
    std::list<timer::Entry>& list = m_lists[which];
    TimerObject* fired = list.front().timer;
    // The callback may clear, reschedule or destroy the timer, so the id is copied first and fired
    // is not used afterwards; the timer is rearmed only if its entry still heads the list and is
    // still due.
    const uint32_t id = fired->m_id;
    if (fired->m_callback) fired->m_callback(fired->m_data);

    if (!list.empty() && list.front().timer->m_id == id && list.front().due <= now) {
        TimerObject* t = list.front().timer;
        if (t->m_loop == timer::ONCE) {
            unlink(t);
        } else if (t->m_strictPeriod.value == 0) {
            baseSet(t->m_period, t);
        } else {
            // Lateness is taken off the next wait, with a floor of 1 ms: strict 100 fired 30 ms
            // late waits 69. m_strictPeriod is separate because baseSet() overwrites m_period.
            const uint64_t late = (now - list.front().due) / kTicksPerMs;
            const uint64_t strict = t->m_strictPeriod.value;
            const uint32_t next = strict > late + 1 ? static_cast<uint32_t>(strict - (late + 1)) : 1u;
            baseSet(timer::Milliseconds(next), t);
        }
    }
    refreshNextDue(which);
}

void Timers::update()
{
    // Read once, so a loop rearmed in this pass for 1 ms or more falls due after t and waits for a
    // later update.
    const uint64_t t = now();
    while (t >= m_nextDue[0])
        trigger(0, t);
    if (m_running) {
        while (t >= m_nextDue[1])
            trigger(1, t);
    }
}

void Timers::freezeAll()
{
    if (!m_running) return;
    m_running = false;
    m_freezeStart = now();
}

void Timers::unfreezeAll()
{
    if (m_running) return;
    const uint64_t frozenFor = now() - m_freezeStart;
    // The same shift for every entry keeps the list sorted.
    for (timer::Entry& e : m_lists[1])
        e.due += frozenFor;
    refreshNextDue(1);
    m_running = true;
    m_freezeStart = 0;
}

} // namespace dslib
