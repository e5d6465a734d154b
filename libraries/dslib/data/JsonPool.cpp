#include "dslib/data/JsonPool.h"

#include "dslib/core/BlockCache.h"

namespace dslib {
namespace Json {

namespace {

struct JsonBlocks {
    static constexpr std::size_t granule = JsonPool::granule, sizeClasses = JsonPool::sizeClasses;
    static constexpr std::size_t maxCachedBytes = JsonPool::maxCachedBytes;
    // A tree is read into runs of blocks of a few sizes.
    static constexpr bool prefetchNext = true;
    static void threadEnding() noexcept {}
};

} // namespace

void* JsonPool::allocate(std::size_t bytes)
{
    return BlockCache<JsonBlocks>::allocate(bytes);
}

void JsonPool::release(void* block, std::size_t bytes) noexcept
{
    BlockCache<JsonBlocks>::release(block, bytes);
}

} // namespace Json
} // namespace dslib
