#pragma once

// A per-thread cache of freed blocks, one free list per block size in steps of
// a granule. Families of small blocks that are made and freed together (a
// menu's scene objects, a layout's JSON tree) take the blocks of the last
// family back instead of going through the general heap for each. What a
// thread keeps is bounded; beyond that, and for blocks larger than the largest
// size class, the general heap serves directly. A block may be freed on any
// thread: it joins that thread's cache.
//
// Each user configures its own cache with a shape, a class of its own file:
//   granule, sizeClasses   the size classes: granule, 2 x granule, ...
//   maxCachedBytes         what one thread keeps cached at most
//   prefetchNext           whether taking a block prefetches the next of its
//                          size (for users that take runs of blocks)
//   threadEnding()         hands back to the heap whatever else the user
//                          keeps per thread, once the thread's blocks are
// A shape local to its file keeps the cache's thread-local state local too,
// so that every access stays a plain thread-local one.

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define DSLIB_BLOCK_CACHE_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DSLIB_BLOCK_CACHE_POISONS 1
#endif
#endif
#if defined(DSLIB_BLOCK_CACHE_POISONS)
#include <sanitizer/asan_interface.h>
#endif

namespace dslib {

template <class Shape>
class BlockCache {
public:
    static constexpr std::size_t granule = Shape::granule;
    static constexpr std::size_t sizeClasses = Shape::sizeClasses;
    static constexpr std::size_t maxPooledBlock = granule * sizeClasses;
    static constexpr std::size_t maxCachedBytes = Shape::maxCachedBytes;

    struct FreeBlock {
        FreeBlock* next;
    };
    enum Phase : unsigned char {
        unused, // nothing cached yet; the drain is not registered
        live,
        gone, // the thread is ending: blocks go straight back to the heap
    };
    // Plain data, so that it stays usable while the thread's other objects
    // are destroyed, whatever their order.
    struct State {
        FreeBlock* heads[sizeClasses];
        std::size_t cachedBytes;
        Phase phase;
    };

    static void* allocate(std::size_t bytes)
    {
        const std::size_t sizeClass = bytes ? (bytes - 1) / granule : 0;
        if (sizeClass >= sizeClasses) return ::operator new(bytes);
        State& cache = t_state;
        const std::size_t size = (sizeClass + 1) * granule;
        if (FreeBlock* block = cache.heads[sizeClass]) {
            unpoison(block, size);
            FreeBlock* const next = block->next;
            cache.heads[sizeClass] = next;
            cache.cachedBytes -= size;
            if constexpr (Shape::prefetchNext) __builtin_prefetch(next);
            return block;
        }
        return ::operator new(size);
    }

    // bytes: the size the block was allocated with.
    static void release(void* block, std::size_t bytes) noexcept
    {
        if (!block) return;
        const std::size_t sizeClass = bytes ? (bytes - 1) / granule : 0;
        if (sizeClass < sizeClasses) {
            State& cache = t_state;
            const std::size_t size = (sizeClass + 1) * granule;
            if (mayKeep() && cache.cachedBytes + size <= maxCachedBytes) {
                FreeBlock* freed = static_cast<FreeBlock*>(block);
                freed->next = cache.heads[sizeClass];
                cache.heads[sizeClass] = freed;
                cache.cachedBytes += size;
                // All but the link: the leak check does not follow pointers
                // kept in poisoned memory, and would call every block of the
                // list past its head a leak.
                poison(freed + 1, size - sizeof(FreeBlock));
                return;
            }
        }
        ::operator delete(block);
    }

    // Whether the thread's cache may take something back, starting it on
    // first use; false once the thread is ending.
    static bool mayKeep() noexcept
    {
        if (t_state.phase == live) return true;
        if (t_state.phase == gone) return false;
        return start();
    }

private:
    // Hands the cached blocks, and what else the user keeps, back to the
    // heap when the thread ends.
    struct Drain {
        ~Drain()
        {
            State& cache = t_state;
            cache.phase = gone;
            for (FreeBlock*& head : cache.heads)
                while (FreeBlock* block = head) {
                    unpoison(block, sizeof(FreeBlock));
                    head = block->next;
                    ::operator delete(block);
                }
            cache.cachedBytes = 0;
            Shape::threadEnding();
        }
    };

    static bool start() noexcept
    {
        thread_local Drain drainAtExit;
        (void)drainAtExit;
        t_state.phase = live;
        return true;
    }

    // Cached blocks stay poisoned (past their link), so a use after free
    // still shows under the address sanitizer.
    static void poison(void* block, std::size_t size) noexcept
    {
#if defined(DSLIB_BLOCK_CACHE_POISONS)
        ASAN_POISON_MEMORY_REGION(block, size);
#else
        (void)block;
        (void)size;
#endif
    }
    static void unpoison(void* block, std::size_t size) noexcept
    {
#if defined(DSLIB_BLOCK_CACHE_POISONS)
        ASAN_UNPOISON_MEMORY_REGION(block, size);
#else
        (void)block;
        (void)size;
#endif
    }

    static constinit thread_local State t_state;
};

template <class Shape>
constinit thread_local typename BlockCache<Shape>::State BlockCache<Shape>::t_state{};

} // namespace dslib
