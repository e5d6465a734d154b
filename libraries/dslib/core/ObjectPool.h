#pragma once

// Scene objects come and go by the dozen: a menu makes its widgets, their
// sprites and their text objects, and frees them all again when it goes.
// Their blocks, and the list nodes that hold them in their parents' child
// lists, are kept in per-thread caches when freed, so the next objects take
// them back instead of going through the general heap for each. What a thread
// keeps is bounded; beyond that, and for blocks larger than any widget, the
// general heap serves directly. A block may be freed on any thread.

#include <cstddef>
#include <list>

namespace dslib {

class Object;

class ObjectPool {
public:
    static void* allocate(std::size_t bytes);
    // bytes: the size the block was allocated with.
    static void release(void* block, std::size_t bytes) noexcept;

    // The spare child-list nodes of this thread: a node to be dropped from a
    // child list is spliced in here, and a child joining a list takes one
    // from here, when there is one. Null while the thread keeps no more nodes
    // (or is ending), when a node is dropped for good.
    static std::list<Object*>* spareNodes() noexcept;
    static std::list<Object*>* spareNodesWithRoom() noexcept;

    // Blocks up to this size are recycled.
    static constexpr std::size_t granule = 16;
    static constexpr std::size_t sizeClasses = 48;
    static constexpr std::size_t maxPooledBlock = granule * sizeClasses;
    // What one thread keeps cached at most: the objects of a few large menus.
    static constexpr std::size_t maxCachedBytes = 512 * 1024;
    static constexpr std::size_t maxSpareNodes = 1024;
};

} // namespace dslib
