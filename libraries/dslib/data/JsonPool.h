#pragma once

// The small blocks of JSON trees (string bytes, array and object storage) come
// from per-thread free lists, one per block size in steps of 16 bytes. A
// layout is read into thousands of such blocks and freed as a whole when its
// menu goes, so the next layout takes the same blocks back instead of going
// through the general heap for each. What a thread keeps cached is bounded;
// beyond that, and for large blocks, the general heap serves directly. A
// block may be freed on any thread.

#include <cstddef>

namespace dslib {
namespace Json {

class JsonPool {
public:
    static void* allocate(std::size_t bytes);
    // bytes: the size the block was allocated with.
    static void release(void* block, std::size_t bytes) noexcept;

    // Blocks up to this size are recycled.
    static constexpr std::size_t granule = 16;
    static constexpr std::size_t sizeClasses = 32;
    static constexpr std::size_t maxPooledBlock = granule * sizeClasses;
    // What one thread keeps cached at most: enough for the tree of a layout
    // of a few hundred KB.
    static constexpr std::size_t maxCachedBytes = 2 * 1024 * 1024;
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

    template <class U>
    bool operator==(const JsonAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace Json
} // namespace dslib
