/*
 * Keeps loaded skeleton animations in one record per animation list, found by the list's address,
 * and counts the record's users. Slot i of a record belongs to entry i of its list, so the list
 * must outlive the record unchanged. Handles are filled by preloading or on first request and let
 * go by a flush, by the last user leaving or by deinit.
 */
#include "dslib/threed/AnimCache3D.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/ResourceManager.h"

#include <string>

namespace dslib {

namespace {

std::uint32_t* bytesOf(const ResourceRef<BinaryResourceData, 1>& handle)
{
    const ResourceLoader* loader = handle.getLoader();
    if (!loader || !loader->getData() || loader->getData()->getType() != ResourceData::kBinary) return nullptr;
    return reinterpret_cast<std::uint32_t*>(handle->getPayload());
}

bool inKeepList(const std::uint32_t* keep, std::uint32_t id)
{
    // keep has to end with KEEP_END; a null keep counts as empty.
    for (; keep && *keep != AnimCache3D::KEEP_END; ++keep)
        if (*keep == id) return true;
    return false;
}

} // namespace

SkeletonAnimCache* AnimCache3D::find(const SkeletonAnimationList* list) const
{
    for (SkeletonAnimCache* record : m_records)
        if (record->list == list) return record;
    return nullptr;
}

void AnimCache3D::loadEntry(SkeletonAnimCache& record, std::size_t index)
{
    const char* base = record.list->entries[index].name;
    if (!base || !theDSLib || !theDSLib->resourceManager) return;
    ResourceRef<ResourceData, 0> found = theDSLib->resourceManager->getNonSafe(std::string(base) + ".nsbca");
    if (!found || !found.getLoader()) return;
    record.animations[index] = found;
    // bytesOf tests the stored handle; one that is not binary is dropped, leaving the slot empty
    // so that getAnimFromID tries the load again.
    if (!bytesOf(record.animations[index])) record.animations[index].reset();
}

SkeletonAnimCache* AnimCache3D::addSkeletonToCache(const SkeletonAnimationList* list, bool preload)
{
    if (!list) return nullptr;
    if (SkeletonAnimCache* record = find(list)) {
        // preload has no effect on an existing record; its empty slots load on request.
        ++record->users;
        return record;
    }
    auto* record = new SkeletonAnimCache{list, {}, 1};
    const std::size_t count = list->entries ? list->count : 0;
    record->animations.resize(count);
    m_records.push_back(record);
    if (preload)
        for (std::size_t i = 0; i < count; ++i)
            loadEntry(*record, i);
    return record;
}

bool AnimCache3D::dereferenceSkeleton(const SkeletonAnimationList* list)
{
    SkeletonAnimCache* record = find(list);
    if (!record || record->users == 0) return false;
    // Going from 2 users to 1 returns false, from 1 to 0 true. The record itself stays listed with
    // empty slots, and a later add raises it to 1 again.
    if (--record->users > 0) return false;
    unloadAnimations(record);
    return true;
}

std::uint32_t* AnimCache3D::getAnimFromID(const SkeletonAnimationList* list, std::uint32_t id)
{
    SkeletonAnimCache* record = find(list);
    if (!record) return nullptr;
    for (std::size_t i = 0; i < record->animations.size(); ++i) {
        if (list->entries[i].id != id) continue;
        if (!record->animations[i]) loadEntry(*record, i);
        return bytesOf(record->animations[i]);
    }
    return nullptr;
}

int AnimCache3D::flushAnim(std::uint32_t* animation, const std::uint32_t* keep)
{
    if (!animation) return -1;
    for (SkeletonAnimCache* record : m_records) {
        for (std::size_t i = 0; i < record->animations.size(); ++i) {
            if (bytesOf(record->animations[i]) != animation) continue;
            const std::uint32_t id = record->list->entries[i].id;
            if (keep && inKeepList(keep, id)) return -1;
            // A flush takes a handle only from a record with exactly one user. Other records are
            // skipped and the search goes on, while a kept id above ends it.
            if (record->users != 1) continue;
            record->animations[i].reset();
            return static_cast<int>(id);
        }
    }
    return -1;
}

void AnimCache3D::flushAnim(const SkeletonAnimationList* list, std::uint32_t id)
{
    SkeletonAnimCache* record = find(list);
    if (!record || record->users != 1) return;
    for (std::size_t i = 0; i < record->animations.size(); ++i)
        if (list->entries[i].id == id) record->animations[i].reset();
}

void AnimCache3D::unloadAnimations(SkeletonAnimCache* record)
{
    if (!record) return;
    for (auto& handle : record->animations)
        handle.reset();
}

void AnimCache3D::deinit()
{
    // Records are deleted whatever their user count, so pointers returned by addSkeletonToCache
    // are invalid afterwards.
    for (SkeletonAnimCache* record : m_records) {
        unloadAnimations(record);
        delete record;
    }
    m_records.clear();
}

} // namespace dslib
