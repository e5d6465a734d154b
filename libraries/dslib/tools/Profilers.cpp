/*
 * Keeps the bookkeeping of the profilers. The timer profiler holds a tree of named timers and a
 * stack of pointers into it, whose top is the timer now running; start() goes down one level and
 * stop() comes back up.
 */
#include "dslib/tools/Profilers.h"

#include "port/Print.h"

#include <sstream>

namespace dslib {

std::uint32_t getCycleCount()
{
    return 0;
}

void CostProfiler::start(bool)
{
    // A later start keeps the existing buffer, so pointers from getBuffer() stay valid.
    if (!m_buffer) m_buffer.reset(new std::uint8_t[BUFFER_BYTES]);
}

void CostProfiler::end(bool record, bool calculate)
{
    if (record) calc(calculate);
}

void CustomCostProfiler::queueStats(bool flag)
{
    m_requests |= STATS_QUEUED;
    // The latest call decides the flag: true gives 2 + 8 = 10, and a following false brings it
    // back to 2.
    if (flag)
        m_requests |= STATS_FLAG;
    else
        m_requests &= static_cast<std::uint8_t>(~STATS_FLAG);
}

void CustomCostProfiler::dump(bool clearAfter)
{
    if (clearAfter) clear();
}

void CustomCostProfiler::stats(bool clearAfter)
{
    if (clearAfter) clear();
}

TimerProfiler::TimerProfiler()
{
    clear();
}

void TimerProfiler::clear()
{
    // The stack points into the tree that the next line destroys, so it is emptied first.
    m_stack.clear();
    m_root = std::make_unique<TimerData>();
    m_root->name = "root";
    m_stack.push_back(m_root.get());
}

void TimerProfiler::start(const std::string& name)
{
    // The name is looked up only under the running timer, so one name under two parents makes two
    // timers.
    auto& children = m_stack.back()->children;
    auto it = children.find(name);
    if (it == children.end()) {
        auto timer = std::make_unique<TimerData>();
        timer->name = name;
        it = children.emplace(name, std::move(timer)).first;
    }
    it->second->time = 0;
    m_stack.push_back(it->second.get());
}

void TimerProfiler::stop()
{
    // The root at the bottom is never popped, which lets start() use the top of the stack
    // unchecked.
    if (m_stack.size() <= 1) return;
    TimerData* timer = m_stack.back();
    m_stack.pop_back();
    ++timer->count;
    timer->time = 0;
}

void TimerProfiler::dumpData(std::ostream& out, const TimerData& timer, int depth)
{
    // No times are measured here, so nothing is written for a timer.
    for (const auto& [name, child] : timer.children)
        dumpData(out, *child, depth + 1);
}

void TimerProfiler::dump() const
{
    const std::string equals(55, '=');
    std::stringstream text;
    text << equals << '\n' << "=================== Timer profiling ===================" << '\n' << equals << '\n';
    dumpData(text, *m_root, 0);
    text << std::string(55, '-') << '\n' << '\n';
    char piece[128];
    // The last, shorter piece makes read() fail, so gcount() is what still gets it printed. One
    // byte is kept free for the terminator.
    while (text.read(piece, sizeof piece - 1) || text.gcount() > 0) {
        piece[text.gcount()] = '\0';
        OSi_Printf("%s", piece);
    }
}

} // namespace dslib
