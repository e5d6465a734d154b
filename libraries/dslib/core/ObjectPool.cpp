#include "dslib/core/ObjectPool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Cached blocks stay poisoned, so a use after free still shows under the sanitizer.
#define DSLIB_OBJECT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define DSLIB_OBJECT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define DSLIB_OBJECT_POISON(p, n) ((void)(p), (void)(n))
#define DSLIB_OBJECT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace dslib {

namespace {

struct FreeObjectBlock {
    FreeObjectBlock* next;
};

enum ObjectCacheState : unsigned char {
    objectCacheUnused, // nothing cached yet; the drain is not registered
    objectCacheLive,
    objectCacheGone, // the thread is ending: blocks and nodes go straight back to the heap
};

// Plain data, so that it stays usable while the thread's other objects are
// destroyed, whatever their order.
struct ObjectCache {
    FreeObjectBlock* heads[ObjectPool::sizeClasses];
    std::size_t cachedBytes;
    std::list<Object*>* spareNodes;
    ObjectCacheState state;
};

constinit thread_local ObjectCache t_objectCache{};

// Hands the cached blocks and nodes back to the heap when the thread ends.
struct ObjectCacheDrain {
    ~ObjectCacheDrain()
    {
        ObjectCache& cache = t_objectCache;
        cache.state = objectCacheGone;
        for (FreeObjectBlock*& head : cache.heads)
            while (FreeObjectBlock* block = head) {
                DSLIB_OBJECT_UNPOISON(block, sizeof(FreeObjectBlock));
                head = block->next;
                ::operator delete(block);
            }
        cache.cachedBytes = 0;
        delete cache.spareNodes;
        cache.spareNodes = nullptr;
    }
};

// Whether the thread's cache may take something back, starting it on first use.
bool mayKeepObjects(ObjectCache& cache)
{
    if (cache.state == objectCacheLive) return true;
    if (cache.state == objectCacheGone) return false;
    thread_local ObjectCacheDrain drainAtExit;
    (void)drainAtExit;
    cache.state = objectCacheLive;
    return true;
}

} // namespace

void* ObjectPool::allocate(std::size_t bytes)
{
    const std::size_t sizeClass = bytes ? (bytes - 1) / granule : 0;
    if (sizeClass >= sizeClasses) return ::operator new(bytes);
    ObjectCache& cache = t_objectCache;
    const std::size_t size = (sizeClass + 1) * granule;
    if (FreeObjectBlock* block = cache.heads[sizeClass]) {
        DSLIB_OBJECT_UNPOISON(block, size);
        cache.heads[sizeClass] = block->next;
        cache.cachedBytes -= size;
        return block;
    }
    return ::operator new(size);
}

void ObjectPool::release(void* block, std::size_t bytes) noexcept
{
    if (!block) return;
    const std::size_t sizeClass = bytes ? (bytes - 1) / granule : 0;
    if (sizeClass < sizeClasses) {
        ObjectCache& cache = t_objectCache;
        const std::size_t size = (sizeClass + 1) * granule;
        if (cache.cachedBytes + size <= maxCachedBytes && mayKeepObjects(cache)) {
            FreeObjectBlock* freed = static_cast<FreeObjectBlock*>(block);
            freed->next = cache.heads[sizeClass];
            cache.heads[sizeClass] = freed;
            cache.cachedBytes += size;
            DSLIB_OBJECT_POISON(block, size);
            return;
        }
    }
    ::operator delete(block);
}

std::list<Object*>* ObjectPool::spareNodes() noexcept
{
    return t_objectCache.spareNodes;
}

std::list<Object*>* ObjectPool::spareNodesWithRoom() noexcept
{
    ObjectCache& cache = t_objectCache;
    if (cache.spareNodes) return cache.spareNodes->size() < maxSpareNodes ? cache.spareNodes : nullptr;
    if (!mayKeepObjects(cache)) return nullptr;
    cache.spareNodes = new (std::nothrow) std::list<Object*>();
    return cache.spareNodes;
}

} // namespace dslib

#undef DSLIB_OBJECT_POISON
#undef DSLIB_OBJECT_UNPOISON
