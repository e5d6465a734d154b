#include "dslib/world/ObjectCollision.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/world/GameObject.h"
#include "dslib/world/SpacePartition.h"
#include "dslib/world/WorldMath.h"

namespace dslib {

bool ObjectCollision::overlaps(const basic_sBox<int>& a, const basic_sBox<int>& b)
{
    using fx::toPixels;
    auto axis = [](std::int32_t aLo, std::int32_t aHi, std::int32_t bLo, std::int32_t bHi) {
        return toPixels(aLo) <= toPixels(bHi) && toPixels(bLo) <= toPixels(aHi);
    };
    return axis(a.min.x.raw(), a.max.x.raw(), b.min.x.raw(), b.max.x.raw()) &&
           axis(a.min.y.raw(), a.max.y.raw(), b.min.y.raw(), b.max.y.raw()) &&
           axis(a.min.z.raw(), a.max.z.raw(), b.min.z.raw(), b.max.z.raw());
}

void ObjectCollision::add(GameObject* object)
{
    if (m_usePartition || !object) return;
    for (const Entry& e : m_entries)
        if (e.object == object && !e.removePending) return;
    m_entries.push_back(Entry{object, 0, 0});
}

void ObjectCollision::remove(GameObject* object)
{
    if (m_usePartition) return;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->object != object) {
            ++it;
        } else if (m_checkDepth != 0) {
            (it++)->removePending = 1;
        } else {
            it = m_entries.erase(it);
        }
    }
}

void ObjectCollision::forget(GameObject* object)
{
    // In either mode: an entry left from list mode must not outlive its object.
    const std::uint8_t mode = m_usePartition;
    m_usePartition = 0;
    remove(object);
    m_usePartition = mode;
    for (Walk& w : m_walks)
        if (w.checker == object) w.checkerGone = true;
}

void ObjectCollision::clearEntries()
{
    if (m_checkDepth != 0) {
        for (Entry& e : m_entries)
            e.removePending = 1;
        return;
    }
    m_entries.clear();
}

void ObjectCollision::update()
{
    if (m_usePartition) return;
    for (Entry& e : m_entries)
        e.done = 0;
}

void ObjectCollision::handleCollision(GameObject* object)
{
    if (!object) return;
    // A resting object does not look for others unless it asked to.
    if (!(object->getWorldFlags() & GameObject::WF_CHECK_AT_REST) && worldfx::isZero(object->getFrameDelta()) &&
        worldfx::isZero(object->getVelocity()))
        return;
    if (m_usePartition)
        handleInPartition(object);
    else
        handleInList(object);
}

void ObjectCollision::handleInList(GameObject* object)
{
    ++m_checkDepth;
    m_walks.push_back(Walk{object, false});
    const basic_sBox<int> box = object->getAbsBoundingBox();
    // Entries appended during the walk are visited too; none is erased while
    // the depth is above 0, so the iterator stays valid.
    for (Entry& e : m_entries) {
        if (e.object == object) {
            e.done = 1;
            continue;
        }
        if (e.done || e.removePending || !overlaps(box, e.object->getAbsBoundingBox())) continue;
        GameObject* other = e.object;
        object->collidedWith(other);
        if (checkerGone()) break;
        if (!e.removePending) other->collidedWith(object);
        if (checkerGone()) break;
    }
    m_walks.pop_back();
    if (--m_checkDepth == 0) m_entries.remove_if([](const Entry& e) { return e.removePending != 0; });
}

// Both partition forms walk copies of the cells: walking a cell's set in
// place would leave the walk on a freed node when a callback destroys an
// object of that cell. While frozen nothing else changes the sets, so the
// copies are exactly what the direct walk would visit.
void ObjectCollision::handleInPartition(GameObject* object)
{
    SpacePartition* partition = theDSLib ? theDSLib->spacePartition : nullptr;
    if (!partition) return;
    m_walks.push_back(Walk{object, false});
    const basic_sBox<int> box = object->getAbsBoundingBox();
    partition->applySafe(box, [&](std::vector<Object*>& slots, std::size_t i) {
        if (checkerGone() || slots[i] == object || !slots[i]->instanceOf(GameObject::CLASS_ID)) return;
        auto* other = static_cast<GameObject*>(slots[i]);
        if (!(other->getWorldFlags() & (GameObject::WF_OBJECT_COLLISION | GameObject::WF_PASSIVE_TARGET))) return;
        if (!overlaps(box, other->getAbsBoundingBox())) return;
        object->collidedWith(other);
        if (!checkerGone() && slots[i]) other->collidedWith(object);
    });
    m_walks.pop_back();
}

} // namespace dslib
