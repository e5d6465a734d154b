#pragma once

// Profiling aids. No clock or cycle counter is read on this device: the cost
// profilers keep only their bookkeeping, and the timer profiler counts
// start/stop pairs of named, nested timers and prints its banner.

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace dslib {

std::uint32_t getCycleCount();

class CostProfiler {
public:
    static constexpr std::size_t BUFFER_BYTES = 1600000;

    CostProfiler() = default;
    ~CostProfiler() = default;
    CostProfiler(const CostProfiler&) = delete;
    CostProfiler& operator=(const CostProfiler&) = delete;

    // Allocates the sample buffer once.
    void start(bool);
    void end(bool record, bool calculate);
    void calc(bool) {}
    void clear() {}
    void dump(unsigned) const {}
    const std::uint8_t* getBuffer() const { return m_buffer.get(); }

private:
    std::unique_ptr<std::uint8_t[]> m_buffer;
};

class CustomCostProfiler {
public:
    enum Request : std::uint8_t {
        DUMP_QUEUED = 1,
        STATS_QUEUED = 2,
        CLEAR_QUEUED = 4,
        STATS_FLAG = 8,
    };

    void queueDump() { m_requests |= DUMP_QUEUED; }
    void queueStats(bool flag);
    void queueClear() { m_requests |= CLEAR_QUEUED; }
    void dump(bool clearAfter);
    void stats(bool clearAfter);
    bool isPaused() const { return true; }
    bool pause() { return false; }
    void init(unsigned) {}
    void registerWithPropertyManager() {}
    void start() {}
    void stop() {}
    void resume() {}
    void calc(bool) {}
    void clear() {}
    std::uint8_t getRequests() const { return m_requests; }

private:
    [[maybe_unused]] std::uint32_t m_words[2] = {0, 0};
    std::uint8_t m_requests = 0;
};

class TimerProfiler {
public:
    struct TimerData {
        std::string name;
        std::uint32_t word = 0;
        std::uint32_t count = 0;
        std::uint64_t time = 0;
        std::map<std::string, std::unique_ptr<TimerData>> children; // by name
    };

    TimerProfiler();
    ~TimerProfiler() = default;
    TimerProfiler(const TimerProfiler&) = delete;
    TimerProfiler& operator=(const TimerProfiler&) = delete;

    void start(const std::string& name);
    // A stop without a matching start leaves the root in place.
    void stop();
    // Only with no timer running; a clear while timers run drops them too.
    void clear();
    void dump() const;
    static void dumpData(std::ostream& out, const TimerData& timer, int depth);

    const TimerData& getRoot() const { return *m_root; }
    std::size_t getDepth() const { return m_stack.size(); }

private:
    std::unique_ptr<TimerData> m_root;
    std::vector<TimerData*> m_stack;
};

} // namespace dslib
