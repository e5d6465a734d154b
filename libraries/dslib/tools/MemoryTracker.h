#pragma once

// An allocation tracker for the engine's memory layer and the shared call
// stacks it attributes allocations to. This device records no call stacks and
// the memory layer reports nothing to the tracker; the report works on what
// add() has been given.
//
// Call-stack records are shared and unique: equal frame lists share one
// counted record, kept in one process-wide set ordered by their addresses.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace dslib {

class StackFlyweight {
public:
    StackFlyweight() = default;
    StackFlyweight(const StackFlyweight& other);
    StackFlyweight& operator=(const StackFlyweight& other);
    ~StackFlyweight();

    // No call stacks can be read here: the handle becomes empty.
    void recordStack(int depth);
    // The shared record of these return addresses (a new one, or the stored
    // equal one with one more reference).
    static StackFlyweight fromFrames(const std::vector<std::uint32_t>& frames);
    void swap(StackFlyweight& other);
    void release();

    bool empty() const { return m_record == nullptr; }
    const std::vector<std::uint32_t>* frames() const;
    int useCount() const;
    static std::size_t storedCount();

    struct Record;

private:
    Record* m_record = nullptr;
};

struct AllocationInfo {
    std::uint32_t word = 0;
    std::uint32_t size = 0;
    std::uint32_t caller = 0;
    StackFlyweight stack;
    std::uint64_t time = 0;
};

class MemoryTrackerLock {
public:
    static int ms_lockLevel;
};

class MemoryTracker {
public:
    MemoryTracker() = default;
    ~MemoryTracker();
    MemoryTracker(const MemoryTracker&) = delete;
    MemoryTracker& operator=(const MemoryTracker&) = delete;

    // Records an allocation of size bytes made from caller, with its call stack.
    void add(const void* address, unsigned size, unsigned caller);
    void add(const void* address, unsigned size, unsigned caller, const StackFlyweight& stack);
    void remove(const void* address);
    void dump(const void*) const {}
    void dump() const {}
    void clear();
    void registerWithPropertyManager() {}
    bool size(const void*, unsigned&) const { return false; }
    unsigned getNumAllocations() const { return 0; }

    void setClear(bool clear);
    void setDump(bool dump, bool detail);
    void reportDefault();
    // Per-function totals of the tracked allocations, largest own bytes first.
    void stats(bool clearAfter);

    struct MemoryTrackerImpl {
        std::map<const void*, AllocationInfo> allocations;
        bool dumpOnReport = false;
        bool statsOnReport = false;
        bool clearOnReport = false;
        bool dumpDetail = false;
    };

private:
    MemoryTrackerImpl& impl();

    std::unique_ptr<MemoryTrackerImpl> m_impl;
};

} // namespace dslib
