/*
 * Keeps a table of allocations keyed by address and turns it into byte totals per function. The
 * add functions store size, caller and a stack handle; stats() walks the table, charges each
 * allocation to the addresses in its stack and prints the sums. Handles are counted references
 * into one process-wide set, so allocations with equal stacks share a record, which is freed with
 * its last handle. The counts are plain integers, so threads sharing records must take turns.
 */
#include "dslib/tools/MemoryTracker.h"

#include "port/Print.h"

#include <list>
#include <set>

namespace dslib {

int MemoryTrackerLock::ms_lockLevel = 0;

struct StackFlyweight::Record {
    int count;
    std::vector<std::uint32_t> frames;
};

namespace {

// Address by address, unsigned; a prefix orders first.
struct RecordOrder {
    // Comparing contents, not pointers, lets a search find the stored record of an equal list. The
    // frames of a stored record must therefore never change.
    bool operator()(const StackFlyweight::Record* a, const StackFlyweight::Record* b) const
    {
        return a->frames < b->frames;
    }
};

std::set<StackFlyweight::Record*, RecordOrder>& storage()
{
    static std::set<StackFlyweight::Record*, RecordOrder> s_sfStorage;
    return s_sfStorage;
}

} // namespace

StackFlyweight::StackFlyweight(const StackFlyweight& other) : m_record(other.m_record)
{
    if (m_record) ++m_record->count;
}

StackFlyweight& StackFlyweight::operator=(const StackFlyweight& other)
{
    // The copy takes its reference before the old record is let go: after the swap it holds the
    // old record and releases it on return. Assigning a handle to itself thus leaves the count as
    // it was.
    StackFlyweight copy(other);
    swap(copy);
    return *this;
}

StackFlyweight::~StackFlyweight()
{
    release();
}

void StackFlyweight::recordStack(int)
{
    release();
}

StackFlyweight StackFlyweight::fromFrames(const std::vector<std::uint32_t>& frames)
{
    StackFlyweight handle;
    // The probe lives on the stack and serves only as a search key; its count is never read.
    Record probe{0, frames};
    auto it = storage().find(&probe);
    if (it != storage().end()) {
        handle.m_record = *it;
        ++handle.m_record->count;
    } else {
        handle.m_record = new Record{1, frames};
        storage().insert(handle.m_record);
    }
    return handle;
}

void StackFlyweight::swap(StackFlyweight& other)
{
    std::swap(m_record, other.m_record);
}

void StackFlyweight::release()
{
    if (!m_record) return;
    if (--m_record->count <= 0) {
        auto it = storage().find(m_record);
        // The record must leave the set before it is deleted, because the set's ordering reads its
        // frames. The pointer check keeps an equal but different record from being erased.
        if (it != storage().end() && *it == m_record) storage().erase(it);
        delete m_record;
    }
    m_record = nullptr;
}

const std::vector<std::uint32_t>* StackFlyweight::frames() const
{
    return m_record ? &m_record->frames : nullptr;
}

int StackFlyweight::useCount() const
{
    return m_record ? m_record->count : 0;
}

std::size_t StackFlyweight::storedCount()
{
    return storage().size();
}

MemoryTracker::~MemoryTracker() = default;

MemoryTracker::MemoryTrackerImpl& MemoryTracker::impl()
{
    // Created on first need by add() or a setter; the other functions treat a missing table as
    // empty.
    if (!m_impl) m_impl = std::make_unique<MemoryTrackerImpl>();
    return *m_impl;
}

void MemoryTracker::add(const void* address, unsigned size, unsigned caller)
{
    StackFlyweight stack;
    stack.recordStack(0);
    add(address, size, caller, stack);
}

void MemoryTracker::add(const void* address, unsigned size, unsigned caller, const StackFlyweight& stack)
{
    // Adding an address that is already tracked overwrites its entry, and the assignment of the
    // stack releases the old one.
    AllocationInfo& info = impl().allocations[address];
    info.size = size;
    info.caller = caller;
    info.stack = stack;
}

void MemoryTracker::remove(const void* address)
{
    if (m_impl) m_impl->allocations.erase(address);
}

void MemoryTracker::clear()
{
    if (m_impl) m_impl->allocations.clear();
}

void MemoryTracker::setClear(bool clear)
{
    impl().clearOnReport = clear;
}

void MemoryTracker::setDump(bool dump, bool detail)
{
    impl().dumpOnReport = dump;
    impl().dumpDetail = detail;
}

void MemoryTracker::reportDefault()
{
    if (!m_impl) return;
    if (m_impl->dumpOnReport) dump();
    if (m_impl->statsOnReport) stats(m_impl->clearOnReport);
    // Comes last because the dump and the statistics need the entries; it also empties the table
    // when no statistics ran.
    if (m_impl->clearOnReport) clear();
}

void MemoryTracker::stats(bool clearAfter)
{
    struct AllocStats {
        std::uint32_t selfCount = 0, selfBytes = 0, totalCount = 0, totalBytes = 0;
    };
    struct Lock {
        Lock() { ++MemoryTrackerLock::ms_lockLevel; }
        ~Lock() { --MemoryTrackerLock::ms_lockLevel; }
    } lock;

    std::map<std::uint32_t, AllocStats> byFunction;
    if (m_impl) {
        auto& allocations = m_impl->allocations;
        for (auto it = allocations.begin(); it != allocations.end();) {
            const std::uint32_t size = it->second.size;
            const std::uint32_t caller = it->second.caller;
            // This copy keeps the record, and so the frames read below, alive when the next line
            // erases the entry that held it.
            const StackFlyweight stack = it->second.stack; // held for this step
            it = clearAfter ? allocations.erase(it) : std::next(it);

            bool owned = false;
            if (const std::vector<std::uint32_t>* frames = stack.frames()) {
                // Walks from the last frame to the first, skipping zeros. The first non-zero one
                // met owns the bytes; the rest get them only in their totals. For 16 bytes with
                // frames {A, B, 0}, B gains 16 own and 16 total bytes, A only 16 total.
                for (auto f = frames->rbegin(); f != frames->rend(); ++f) {
                    if (*f == 0) continue;
                    AllocStats& s = byFunction[*f];
                    ++s.totalCount;
                    s.totalBytes += size;
                    if (!owned) {
                        ++s.selfCount;
                        s.selfBytes += size;
                        owned = true;
                    }
                }
            }
            // Reached with an empty handle or with frames that are all zero; the caller then
            // stands in as the owner, so every allocation has exactly one.
            if (!owned) {
                OSi_Printf("No owning frame found for alloc, adding as address 0x%08X", caller);
                AllocStats& s = byFunction[caller];
                ++s.selfCount;
                ++s.totalCount;
                s.selfBytes += size;
                s.totalBytes += size;
            }
        }
    }

    // Each entry goes before the first listed one with no more own bytes, so
    // equal own bytes list the higher address first.
    std::list<std::pair<std::uint32_t, AllocStats>> ordered;
    // Own bytes of 8, 16 and 8 at addresses 1, 2 and 3 come out in the order 2, 3, 1.
    for (const auto& entry : byFunction) {
        auto at = ordered.begin();
        while (at != ordered.end() && at->second.selfBytes > entry.second.selfBytes)
            ++at;
        ordered.insert(at, entry);
    }

    OSi_Printf("%s", "\n---- ALLOCATION STATS ----");
    OSi_Printf("\n%u records total.", static_cast<unsigned>(ordered.size()));
    OSi_Printf("%s", "\nself bytes\tself#\ttotal bytes\ttotal#\tfunction");
    for (const auto& [function, s] : ordered)
        OSi_Printf("\n%9u\t%7u\t%9u\t%7u\t0x%08X", s.selfBytes, s.selfCount, s.totalBytes, s.totalCount, function);
    OSi_Printf("%s", "\n=======================================================\n");
}

} // namespace dslib
