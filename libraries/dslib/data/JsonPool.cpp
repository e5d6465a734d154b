#include "dslib/data/JsonPool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Cached blocks stay poisoned, so a use after free still shows under the sanitizer.
#define DSLIB_JSON_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define DSLIB_JSON_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define DSLIB_JSON_POISON(p, n) ((void)(p), (void)(n))
#define DSLIB_JSON_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace dslib {
namespace Json {

namespace {

struct FreeBlock {
    FreeBlock* next;
};

enum PoolState : unsigned char {
    poolUnused, // nothing cached yet; the drain is not registered
    poolLive,
    poolGone, // the thread is ending: blocks go straight back to the heap
};

// Plain data, so that it stays usable while the thread's other objects are
// destroyed, whatever their order.
struct Pool {
    FreeBlock* heads[JsonPool::sizeClasses];
    std::size_t cachedBytes;
    PoolState state;
};

constinit thread_local Pool t_pool{};

void drain(Pool& pool) noexcept
{
    for (FreeBlock*& head : pool.heads)
        while (FreeBlock* block = head) {
            DSLIB_JSON_UNPOISON(block, sizeof(FreeBlock));
            head = block->next;
            ::operator delete(block);
        }
    pool.cachedBytes = 0;
}

// Hands the cached blocks back to the heap when the thread ends.
struct PoolDrain {
    ~PoolDrain()
    {
        drain(t_pool);
        t_pool.state = poolGone;
    }
};

bool startPool(Pool& pool)
{
    thread_local PoolDrain drainAtExit;
    (void)drainAtExit;
    pool.state = poolLive;
    return true;
}

} // namespace

void* JsonPool::allocate(std::size_t bytes)
{
    const std::size_t sizeClass = bytes ? (bytes - 1) / granule : 0;
    if (sizeClass >= sizeClasses) return ::operator new(bytes);
    Pool& pool = t_pool;
    if (FreeBlock* block = pool.heads[sizeClass]) {
        const std::size_t size = (sizeClass + 1) * granule;
        DSLIB_JSON_UNPOISON(block, size);
        FreeBlock* const next = block->next;
        pool.heads[sizeClass] = next;
        pool.cachedBytes -= size;
        __builtin_prefetch(next); // the next block of this size is likely wanted soon
        return block;
    }
    return ::operator new((sizeClass + 1) * granule);
}

void JsonPool::release(void* block, std::size_t bytes) noexcept
{
    if (!block) return;
    const std::size_t sizeClass = bytes ? (bytes - 1) / granule : 0;
    if (sizeClass < sizeClasses) {
        Pool& pool = t_pool;
        const std::size_t size = (sizeClass + 1) * granule;
        if ((pool.state == poolLive || (pool.state == poolUnused && startPool(pool))) &&
            pool.cachedBytes + size <= maxCachedBytes) {
            FreeBlock* freed = static_cast<FreeBlock*>(block);
            freed->next = pool.heads[sizeClass];
            pool.heads[sizeClass] = freed;
            pool.cachedBytes += size;
            DSLIB_JSON_POISON(block, size);
            return;
        }
    }
    ::operator delete(block);
}

} // namespace Json
} // namespace dslib
