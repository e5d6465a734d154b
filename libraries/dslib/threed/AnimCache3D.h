#pragma once

// Shares skeletal animation files between the models of one skeleton. A
// skeleton is described by its animation list (ids and base file names); the
// cache keeps one counted record per list with one handle per animation
// ("<name>.nsbca" through the resource manager), loads animations when a list
// is added with preloading or when one is first asked for, and unloads them
// when the last user lets go or when one is flushed. A file the resource
// manager cannot supply leaves its handle empty; nothing else is reported.

#include "dslib/data/BinaryResource.h"
#include "dslib/data/ResourceLoader.h"

#include <cstdint>
#include <list>
#include <vector>

namespace dslib {

// One animation of a skeleton, as the caller describes it.
struct SkeletonAnimationEntry {
    std::uint32_t id;
    const char* name; // base file name, without ".nsbca"
};

struct SkeletonAnimationList {
    std::uint32_t count;
    const SkeletonAnimationEntry* entries;
};

struct SkeletonAnimCache {
    const SkeletonAnimationList* list;
    std::vector<ResourceRef<BinaryResourceData, 1>> animations; // empty handle: not loaded
    std::uint16_t users = 1;
};

class AnimCache3D {
public:
    // Ends the id list handed to flushAnim as the animations to keep.
    static constexpr std::uint32_t KEEP_END = 0xFFFFFFFFu;

    AnimCache3D() = default;
    ~AnimCache3D() { deinit(); }
    AnimCache3D(const AnimCache3D&) = delete;
    AnimCache3D& operator=(const AnimCache3D&) = delete;

    void init() {}
    SkeletonAnimCache* addSkeletonToCache(const SkeletonAnimationList* list, bool preload);
    // True when this was the last user (its animations are then unloaded).
    bool dereferenceSkeleton(const SkeletonAnimationList* list);
    // The animation's bytes, loaded now if needed; null when unknown or missing.
    std::uint32_t* getAnimFromID(const SkeletonAnimationList* list, std::uint32_t id);
    // Unloads the animation with these bytes from a record with one user and
    // returns its id; -1 when it is kept (its id is in keep) or not found.
    int flushAnim(std::uint32_t* animation, const std::uint32_t* keep);
    void flushAnim(const SkeletonAnimationList* list, std::uint32_t id);
    void unloadAnimations(SkeletonAnimCache* record);
    void deinit();

    const std::list<SkeletonAnimCache*>& getRecords() const { return m_records; }

private:
    SkeletonAnimCache* find(const SkeletonAnimationList* list) const;
    static void loadEntry(SkeletonAnimCache& record, std::size_t index);

    std::list<SkeletonAnimCache*> m_records;
};

} // namespace dslib
