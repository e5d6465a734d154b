#pragma once

// The small blocks of JSON values made or copied in code (string bytes,
// array and object storage) come from per-thread free lists, one per block
// size in steps of 16 bytes, so that values made and freed together take the
// same blocks back instead of going through the general heap for each. What
// a thread keeps cached is bounded; beyond that, and for large blocks, the
// general heap serves directly. A block may be freed on any thread. A tree
// the reader makes takes its blocks from an arena instead (below).

#include <cstddef>
#include <new>
#include <utility>

namespace dslib {
namespace Json {

class JsonArena;

class JsonPool {
public:
    // From the pool, or from the arena a reader is filling on this thread.
    static void* allocate(std::size_t bytes);
    // bytes: the size the block was allocated with.
    static void release(void* block, std::size_t bytes) noexcept;

    // Blocks up to this size are recycled.
    static constexpr std::size_t granule = 16;
    static constexpr std::size_t sizeClasses = 32;
    static constexpr std::size_t maxPooledBlock = granule * sizeClasses;
    // What one thread keeps cached at most: enough for a copy of the tree of
    // a layout of a few hundred KB.
    static constexpr std::size_t maxCachedBytes = 2 * 1024 * 1024;

    // While one lives, every block this thread allocates comes from the
    // arena: a reader fills a tree through the values' own allocations.
    class ArenaScope {
    public:
        explicit ArenaScope(JsonArena* arena) noexcept;
        ~ArenaScope();
        ArenaScope(const ArenaScope&) = delete;
        ArenaScope& operator=(const ArenaScope&) = delete;

    private:
        JsonArena* m_outer;
    };
};

// The storage of a tree as the reader made it: blocks taken one after another
// from runs of memory, and handed back together when the tree goes, without
// a walk over the tree (a layout's tree is thousands of blocks; freeing them
// one by one reads every block back). The arena's record stands just before
// its first block, the root's container, so the root finds it from there.
//
// Its rules, which JsonValue and JsonReader keep and debug builds assert:
//  1. Only the reader opens an arena (create is the reader's alone), and
//     fills one at a time on a thread; while it fills, nothing is handed
//     back to the pool.
//  2. A read tree is changed in place, its values staying where the reader
//     put them, but first through its root: the root's first change marks
//     every value of the tree changed. A value inside an unchanged read tree
//     is never changed past its root: what it took would hang in the arena,
//     which is freed without a walk, and leak.
//  3. A value inside an unchanged read tree frees nothing: its blocks go with
//     the arena when the root goes. Those of a changed tree free the blocks
//     of their own that they took since (the root's going walks the tree),
//     never the arena's; an element moved by its container as it grows is
//     relocated as it is (JsonAllocator), any other move out of a changed
//     tree copies the value.
class alignas(std::max_align_t) JsonArena {
public:
    static void destroy(JsonArena* arena) noexcept;
    void* firstBlock() noexcept { return this + 1; }
    static JsonArena* ofFirstBlock(void* block) noexcept { return static_cast<JsonArena*>(block) - 1; }

    void* allocate(std::size_t bytes)
    {
        bytes = (bytes + alignment - 1) & ~(alignment - 1);
        if (bytes > static_cast<std::size_t>(m_limit - m_cursor)) return allocateInNewRun(bytes);
        void* block = m_cursor;
        m_cursor += bytes;
        return block;
    }

    static constexpr std::size_t alignment = alignof(std::max_align_t);
    // Each run after the first is twice as long as the one before, up to
    // this; a block larger than a run gets a run of its own.
    static constexpr std::size_t runBytes = 64 * 1024;

private:
    friend class JsonReader;
    JsonArena() = default;
    // An arena for the tree of a text of that many bytes; its first block
    // has room for firstBlockBytes.
    static JsonArena* create(std::size_t textBytes, std::size_t firstBlockBytes);

    struct alignas(std::max_align_t) Run {
        Run* next;
    };
    void* allocateInNewRun(std::size_t bytes);

    Run* m_runs = nullptr; // the runs after the first, which holds this record
    char* m_cursor = nullptr;
    char* m_limit = nullptr;
    std::size_t m_runRoom = 0; // of the run taken last
};

// The allocator of the containers inside JSON values.
template <class T>
class JsonAllocator {
public:
    using value_type = T;

    JsonAllocator() noexcept = default;
    template <class U>
    JsonAllocator(const JsonAllocator<U>&) noexcept
    {}

    T* allocate(std::size_t n) { return static_cast<T*>(JsonPool::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { JsonPool::release(p, n * sizeof(T)); }

    // A container moves its own elements only as it grows: each is relocated
    // as it is, wherever its blocks stand (relocateElement, beside the value
    // type), where a plain move would copy a value out of a changed read tree.
    template <class U>
    void construct(U* p, U&& from) noexcept
    {
        relocateElement(p, from);
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const JsonAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace Json
} // namespace dslib
