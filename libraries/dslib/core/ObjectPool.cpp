#include "dslib/core/ObjectPool.h"

#include "dslib/core/BlockCache.h"

#include <new>

namespace dslib {

namespace {

// This thread's spare child-list nodes: null before it kept any, and once
// it is ending.
constinit thread_local std::list<Object*>* t_spareObjectNodes = nullptr;

struct ObjectBlocks {
    static constexpr std::size_t granule = ObjectPool::granule, sizeClasses = ObjectPool::sizeClasses;
    static constexpr std::size_t maxCachedBytes = ObjectPool::maxCachedBytes;
    static constexpr bool prefetchNext = false;
    static void threadEnding() noexcept
    {
        delete t_spareObjectNodes;
        t_spareObjectNodes = nullptr;
    }
};
using ObjectBlockCache = BlockCache<ObjectBlocks>;

} // namespace

void* ObjectPool::allocate(std::size_t bytes)
{
    return ObjectBlockCache::allocate(bytes);
}

void ObjectPool::release(void* block, std::size_t bytes) noexcept
{
    ObjectBlockCache::release(block, bytes);
}

std::list<Object*>* ObjectPool::spareNodes() noexcept
{
    return t_spareObjectNodes;
}

std::list<Object*>* ObjectPool::spareNodesWithRoom() noexcept
{
    if (std::list<Object*>* spare = t_spareObjectNodes) return spare->size() < maxSpareNodes ? spare : nullptr;
    // Kept only while the thread's cache is: the cache's drain frees them.
    if (!ObjectBlockCache::mayKeep()) return nullptr;
    t_spareObjectNodes = new (std::nothrow) std::list<Object*>();
    return t_spareObjectNodes;
}

} // namespace dslib
