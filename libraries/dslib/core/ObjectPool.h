#pragma once

// Scene objects come and go by the dozen: a menu makes its widgets, their
// sprites and their text objects, and frees them all again when it goes.
// Their blocks, and the list nodes that hold them in their parents' child
// lists, are kept in per-thread caches when freed, so the next objects take
// them back instead of going through the general heap for each. What a thread
// keeps is bounded; beyond that, and for blocks larger than any widget, the
// general heap serves directly. A block may be freed on any thread. The
// blocks' cache is core/BlockCache.h, configured here; the nodes are kept
// beside it.

#include <cstddef>
#include <list>

namespace dslib {

class Object;

class ObjectPool {
public:
    static void* allocate(std::size_t bytes);
    // bytes: the size the block was allocated with.
    static void release(void* block, std::size_t bytes) noexcept;

    // The spare child-list nodes of this thread, or null before it kept any:
    // a child joining a list takes one of them when there is one.
    static std::list<Object*>* spareNodes() noexcept;
    // Where a node leaving a child list is spliced to be kept; null while the
    // thread keeps as many as it may (or is ending): the node is then freed.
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
