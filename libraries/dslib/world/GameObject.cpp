/*
 * Moves a world object through one update and keeps the collision services, the space partition
 * and the camera in step with it. An update refreshes the partition cell, publishes the solid
 * edges as segments, adds gravity, then moves the object freely or through segment collision.
 * Movement ends in setPosition, which re-files the object. Objects meet through m_frameDelta: a
 * platform records how far it moved, and whatever touches its segments adds that to its own
 * position. The services are reached through theDSLib, and each use copes with their absence.
 */
#include "dslib/world/GameObject.h"

#include <algorithm>
#include <vector>

#include "dslib/core/GlobalTable.h"
#include "dslib/core/RootObject.h"
#include "dslib/render/Camera3D.h"
#include "dslib/render/ImmediateDraw.h"
#include "dslib/world/Accelerator.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/ObjectCollision.h"
#include "dslib/world/VectorCollision.h"
#include "dslib/world/WorldMath.h"

namespace dslib {

// Shared by all objects and read at construction, so a change to MS_OWNED_BY_PARENT affects only
// objects built afterwards.
std::uint8_t GameObject::ms_flags = 0;

namespace {

// Null while theDSLib is null, as with the two lookups below, so callers test the result before
// use.
VectorCollision* vectorCollision()
{
    return theDSLib ? theDSLib->vectorCollision : nullptr;
}
SpacePartition* spacePartition()
{
    return theDSLib ? theDSLib->spacePartition : nullptr;
}
ObjectCollision* objectCollision()
{
    return theDSLib ? theDSLib->objectCollision : nullptr;
}

// Both corners shift by the same vector, so the size is kept.
basic_sBox<int> offsetBox(const basic_sBox<int>& box, const basic_sVector<int>& by)
{
    return basic_sBox<int>(box.min + by, box.max + by);
}

} // namespace

GameObject::GameObject()
{
    // Taken once as a starting value; it has no effect until WF_GRAVITY is set, which WF_DEFAULT
    // leaves out.
    m_gravity = Accelerator::getGravity();
    // Without this the first update would count the distance from the origin as movement and pass
    // it to riders.
    m_prevPosition = m_position;
    // A world position whatever the parent.
    setFlag(FLAG_RELATIVE_TO_PARENT, false);
    setFlag(FLAG_OWNED, (ms_flags & MS_OWNED_BY_PARENT) != 0);
}

// Withdraws this object's pointer from each service that may hold it. The physics controller is
// not owned, so it is left alone.
GameObject::~GameObject()
{
    if (ObjectCollision* oc = objectCollision()) oc->forget(this);
    if (SpacePartition* sp = spacePartition()) sp->unregisterObject(this, m_partitionKey);
    if (VectorCollision* vc = vectorCollision()) vc->forgetOwner(this);
    if (Camera2D* camera = theDSLib ? theDSLib->camera2D : nullptr; camera && camera->m_pTarget == this)
        camera->m_pTarget = nullptr;
}

bool GameObject::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Object::instanceOf(id);
}

// The order matters: edges are published at the place held before this object's own step, and
// m_prevPosition is reset last. If the game moves the object from 100 to 105 and its step adds 2,
// m_frameDelta is 5 during the step and 7 after it.
void GameObject::update()
{
    Object::update();
    updateSpacePartition();
    // EDGE_TOP_ONE_WAY lies outside EDGES_ALL: it only qualifies the top edge and publishes
    // nothing alone.
    if (m_solidEdges & EDGES_ALL) updateSolidPlatform();
    updatePhysicsVelocity();
    // Movement made since the last update (the game moving the object) is
    // what riders see until this object's own step has run.
    m_frameDelta = m_position - m_prevPosition;
    updatePhysicsPosition();
    m_frameDelta = m_position - m_prevPosition;
    m_prevPosition = m_position;
}

// Calls the base setVisible so that WF_GAME_VISIBLE keeps the game's own wish: an object hidden
// while inactive stays hidden when it is activated again.
void GameObject::setActive(bool active)
{
    Object::setActive(active);
    Object::setVisible(active && (m_worldFlags & WF_GAME_VISIBLE));
}

void GameObject::setVisible(bool visible)
{
    setWorldFlag(WF_GAME_VISIBLE, visible);
    Object::setVisible(visible && isActive());
}

void GameObject::setPosition(const basic_sVector<int>& position)
{
    // An unchanged position skips the partition work; a change of box alone is therefore not
    // re-filed here.
    if (position == m_position) return;
    Object::setPosition(position);
    // Runs after the base call so that the absolute box is taken at the new place. The returned
    // key replaces the old one, which the next move or the destructor hands back.
    if (!(m_worldFlags & WF_NO_PARTITION))
        if (SpacePartition* sp = spacePartition())
            m_partitionKey = sp->moveObject(this, m_partitionKey, getAbsBoundingBox(), false);
}

basic_sBox<int> GameObject::getAbsBoundingBox() const
{
    return offsetBox(getBoundingBox(), getAbsPosition());
}

// Subtracts the camera corner: a left edge at 300 with the corner at 256 gives 44. Without a
// camera the box stays in world coordinates.
basic_sBox<int> GameObject::getTouchBox() const
{
    const basic_sBox<int> box = getAbsBoundingBox();
    const Camera2D* camera = theDSLib ? theDSLib->camera2D : nullptr;
    return camera ? offsetBox(box, -camera->m_topLeft) : box;
}

basic_sVector<int> GameObject::getScale() const
{
    return VECTOR_ONES;
}

// Constant here, and setRotation is empty, so a spin shows only in subclasses that override both.
basic_sVector<int> GameObject::getRotation() const
{
    return VECTOR_ZERO;
}

basic_sBox<int> GameObject::cellBoxToAbsBox(const basic_sBox<int>& box) const
{
    return offsetBox(box, m_position);
}

void GameObject::updateSpacePartition()
{
    // Passes only when the stale bit is set and the opt-out bit is clear; an opted-out object
    // keeps its stale bit for later.
    if ((m_worldFlags & (WF_PARTITION_STALE | WF_NO_PARTITION)) != WF_PARTITION_STALE) return;
    if (SpacePartition* sp = spacePartition())
        m_partitionKey = sp->moveObject(this, m_partitionKey, getAbsBoundingBox(), false);
    setWorldFlag(WF_PARTITION_STALE, false);
}

void GameObject::setUseSpacePartition(bool use)
{
    // Only lifts the opt-out; the object is filed again by its next move or by an update that
    // finds it stale.
    if (use) {
        setWorldFlag(WF_NO_PARTITION, false);
        return;
    }
    setWorldFlag(WF_NO_PARTITION, true);
    // Checks through the partition cannot find an object outside it.
    ObjectCollision* oc = objectCollision();
    if ((m_worldFlags & WF_OBJECT_COLLISION) && oc && oc->m_usePartition) setWorldFlag(WF_OBJECT_COLLISION, false);
}

// A passive object stays listed as a target for others, but with WF_OBJECT_COLLISION clear it
// starts no check of its own during its position step.
void GameObject::setCheckObjectCollision(bool check, bool atRest, bool passive)
{
    ObjectCollision* oc = objectCollision();
    if (check) {
        if (oc) oc->add(this);
        setWorldFlag(WF_OBJECT_COLLISION, true);
    } else {
        if (oc) {
            if (passive)
                oc->add(this);
            else
                oc->remove(this);
        }
        setWorldFlag(WF_OBJECT_COLLISION, false);
    }
    setWorldFlag(WF_CHECK_AT_REST, atRest);
    setWorldFlag(WF_PASSIVE_TARGET, passive);
}

void GameObject::handleObjectCollision()
{
    if (ObjectCollision* oc = objectCollision()) oc->handleCollision(this);
}

// Turns the absolute box into one segment per chosen edge, owned by this object so that hits can
// find its movement. Directions run clockwise on screen: top rightwards, right downwards, bottom
// leftwards, left upwards.
void GameObject::updateSolidPlatform()
{
    VectorCollision* vc = vectorCollision();
    if (!vc) return;
    const basic_sBox<int> box = getAbsBoundingBox();
    const std::int32_t x1 = worldfx::rx(box.min), y1 = worldfx::ry(box.min), x2 = worldfx::rx(box.max),
                       y2 = worldfx::ry(box.max);
    // The shift rounds down: raw edges 10 and 31 give a half of 10 and a centre of 20, so the
    // segment spans 10 to 30.
    const std::int32_t halfWidth = worldfx::sub(x2, x1) >> 1, halfHeight = worldfx::sub(y2, y1) >> 1;
    auto publish = [&](std::int32_t cx, std::int32_t cy, std::int32_t dx, std::int32_t dy, std::int32_t half,
                       std::uint8_t type, std::uint8_t flags) {
        CollisionVector v;
        v.centreX = cx;
        v.centreY = cy;
        v.directionX = dx;
        v.directionY = dy;
        v.halfLength = half;
        v.owner = this;
        v.type = type;
        v.flags = flags;
        vc->addDynamicVector(v);
    };
    if (m_solidEdges & EDGE_TOP)
        publish(worldfx::add(x1, halfWidth), y1, fx::ONE, 0, halfWidth, CollisionVector::TYPE_FLOOR,
                (m_solidEdges & EDGE_TOP_ONE_WAY) ? CollisionVector::FLAG_ONE_WAY : 0);
    if (m_solidEdges & EDGE_BOTTOM)
        publish(worldfx::add(x1, halfWidth), y2, -fx::ONE, 0, halfWidth, CollisionVector::TYPE_CEILING, 0);
    if (m_solidEdges & EDGE_LEFT)
        publish(x1, worldfx::add(y1, halfHeight), 0, -fx::ONE, halfHeight, CollisionVector::TYPE_WALL_FACING_LEFT, 0);
    if (m_solidEdges & EDGE_RIGHT)
        publish(x2, worldfx::add(y1, halfHeight), 0, fx::ONE, halfHeight, CollisionVector::TYPE_WALL_FACING_RIGHT, 0);
}

// A controller returning false also suppresses gravity. Gravity is added whole on each call, not
// scaled by the frame time.
void GameObject::updatePhysicsVelocity()
{
    if (m_pPhysicsController && !m_pPhysicsController->updateVelocity(this)) return;
    if (!(m_worldFlags & WF_GRAVITY)) return;
    m_velocity += m_gravity;
}

// A controller returning false replaces the whole default step, including spin and both kinds of
// collision.
void GameObject::updatePhysicsPosition()
{
    if (m_pPhysicsController && !m_pPhysicsController->updatePosition(this)) return;
    updateDefaultPhysicsPosition();
}

void GameObject::updateDefaultPhysicsPosition()
{
    if (!worldfx::isZero(m_spin)) {
        // A flip on one axis mirrors the sense of rotation; flips on both axes cancel out.
        const basic_sVector<int> spin = getFlipX() != getFlipY() ? -m_spin : m_spin;
        setRotation(getRotation() + spin);
    }
    // Runs before the position is read, so a move made by a collision response is kept as the
    // starting point below.
    if (m_worldFlags & WF_OBJECT_COLLISION) handleObjectCollision();
    const basic_sVector<int> position = m_position;
    // Comes before the zero-velocity exit, so a resting object still refreshes its contacts and is
    // carried by a moving platform.
    if (m_worldFlags & WF_VECTOR_COLLISION) {
        // Segment collision moves by one frame of velocity, whatever the frame time.
        handleVectorCollision(position, m_velocity, CollisionVector::TYPES_ALL);
        return;
    }
    if (worldfx::isZero(m_velocity)) return;
    // The step is a 20.12 factor: a frame time of 2 turns a velocity of 1.5 pixels into a move of
    // 3, while WF_FIXED_STEP always moves 1.5.
    const std::int32_t step = (m_worldFlags & WF_FIXED_STEP) ? fx::ONE : fx::fromPixels(RootObject::ms_frameTime);
    // Rounded products: velocity times the frame step.
    setPosition(worldfx::vec(worldfx::add(worldfx::rx(position), fx::mulRounded(worldfx::rx(m_velocity), step)),
                             worldfx::add(worldfx::ry(position), fx::mulRounded(worldfx::ry(m_velocity), step)),
                             worldfx::add(worldfx::rz(position), fx::mulRounded(worldfx::rz(m_velocity), step))));
}

// Collides one move against the segments, then applies owner carry, velocity stops and contact
// bits hit by hit. The types mask limits which segment kinds stop the object.
void GameObject::handleVectorCollision(const basic_sVector<int>& position, const basic_sVector<int>& velocity,
                                       std::uint8_t types)
{
    VectorCollision* vc = vectorCollision();
    if (!vc) {
        setPosition(position + velocity);
        return;
    }
    // Ledge guard: stand still rather than walk off the end of a floor.
    if ((m_worldFlags & WF_LEDGE_GUARD) && (m_vectorContacts & CONTACT_GROUND) && worldfx::rx(velocity) != 0) {
        // Probes a box one width ahead and one height deeper. For x 10 to 26, y 20 to 52 and a
        // rightward velocity, it covers x 26 to 42 and y 20 to 84. With no floor there the method
        // returns before the contacts are cleared, so the ground contact survives.
        const basic_sBox<int> box = getAbsBoundingBox();
        const std::int32_t width = worldfx::sub(worldfx::rx(box.max), worldfx::rx(box.min));
        const std::int32_t shift = worldfx::rx(velocity) > 0 ? width : worldfx::neg(width);
        const std::int32_t bottom =
            worldfx::sub(worldfx::add(worldfx::ry(box.max), worldfx::ry(box.max)), worldfx::ry(box.min));
        const basic_sBox<int> ahead(
            worldfx::vec(worldfx::add(worldfx::rx(box.min), shift), worldfx::ry(box.min), worldfx::rz(box.min)),
            worldfx::vec(worldfx::add(worldfx::rx(box.max), shift), bottom, worldfx::rz(box.max)));
        if (!vc->checkForCollision(ahead, CollisionVector::TYPE_FLOOR)) return;
    }
    // Contacts are rebuilt from nothing on each call, so this must follow the ledge guard, which
    // reads the previous ones. The extreme span values mean that no span was recorded.
    m_vectorContacts = 0;
    m_vectorSpanTop = INT32_MIN;
    m_vectorSpanBottom = INT32_MAX;

    basic_sVector<int> newPosition = position;
    const VectorCollision::HitList& hits =
        vc->handleCollision(newPosition, getAbsBoundingBox(), velocity, (m_worldFlags & WF_ONE_WAY) != 0,
                            (m_worldFlags & WF_TWO_SIDED) != 0, types);
    // The hits are re-read by place on every step: an owner's collidedWith
    // may publish segments (moving the per-frame list) or destroy an owner
    // (which clears its name from the segments it published).
    struct HitRef {
        const CollisionVector* level;
        std::size_t dynamicIndex;
    };
    std::vector<HitRef> refs;
    refs.reserve(hits.size());
    const std::vector<CollisionVector>& dynamic = vc->getDynamicVectors();
    for (const CollisionVector* hit : hits) {
        // A pointer into the per-frame list becomes an index, which still finds its segment after
        // the list reallocates; other pointers are kept as they are.
        if (!dynamic.empty() && hit >= dynamic.data() && hit < dynamic.data() + dynamic.size())
            refs.push_back(HitRef{nullptr, std::size_t(hit - dynamic.data())});
        else
            refs.push_back(HitRef{hit, 0});
    }

    unsigned typesHit = 0;
    for (const HitRef& ref : refs) {
        const CollisionVector* hit = ref.level;
        if (!hit) {
            // The list may have become shorter during an earlier callback.
            if (ref.dynamicIndex >= vc->getDynamicVectors().size()) continue;
            hit = &vc->getDynamicVectors()[ref.dynamicIndex];
        }
        // A copy, because collidedWith below may move the list that hit points into.
        const CollisionVector v = *hit;
        if (v.owner) {
            // The owner's movement is read before its callback, which may destroy it.
            newPosition += v.owner->m_frameDelta + v.owner->m_carryVelocity;
            v.owner->collidedWith(this);
        }
        // Floors and ceilings stop only y, walls only x, so the object can slide along what it
        // touches.
        if (v.type == CollisionVector::TYPE_FLOOR && (types & CollisionVector::TYPE_FLOOR)) {
            m_velocity.y = 0;
            m_vectorContacts |= CONTACT_GROUND;
        } else if (v.type == CollisionVector::TYPE_CEILING && (types & CollisionVector::TYPE_CEILING)) {
            m_velocity.y = 0;
            m_vectorContacts |= CONTACT_CEILING;
        } else if (v.type == CollisionVector::TYPE_WALL_FACING_RIGHT &&
                   (types & CollisionVector::TYPE_WALL_FACING_RIGHT)) {
            m_velocity.x = 0;
            m_vectorContacts |= CONTACT_WALL_FACING_RIGHT;
        } else if (v.type == CollisionVector::TYPE_WALL_FACING_LEFT &&
                   (types & CollisionVector::TYPE_WALL_FACING_LEFT)) {
            m_velocity.x = 0;
            m_vectorContacts |= CONTACT_WALL_FACING_LEFT;
        }
        // At most one surface bit is added per hit, A taking precedence over B, C and D; different
        // hits can still add different bits.
        if (v.flags & CollisionVector::FLAG_SURFACE_A)
            m_vectorContacts |= CONTACT_SURFACE_A;
        else if (v.flags & CollisionVector::FLAG_SURFACE_B)
            m_vectorContacts |= CONTACT_SURFACE_B;
        else if (v.flags & CollisionVector::FLAG_SURFACE_C)
            m_vectorContacts |= CONTACT_SURFACE_C;
        else if (v.flags & CollisionVector::FLAG_SURFACE_D)
            m_vectorContacts |= CONTACT_SURFACE_D;
        if (v.flags & CollisionVector::FLAG_RECORD_SPAN) {
            m_vectorContacts |= CONTACT_SPAN;
            // The ends: centre -/+ direction * half length, rounded products.
            const std::int32_t ey = fx::mulRounded(v.directionY, v.halfLength);
            const std::int32_t a = worldfx::sub(v.centreY, ey), b = worldfx::add(v.centreY, ey);
            // The direction may point up or down, so the ends are sorted: centre 100, direction -1
            // and half length 20 give 120 and 80, stored as top 80 and bottom 120. A later
            // recorded hit overwrites an earlier one.
            m_vectorSpanTop = std::min(a, b);
            m_vectorSpanBottom = std::max(a, b);
        }
        if (v.flags & CollisionVector::FLAG_ONE_WAY) m_vectorContacts |= CONTACT_ONE_WAY;
        typesHit |= v.type;
    }
    // One move after all hits, so the partition sees just the final place and collidedWithVector
    // runs with position and contacts settled.
    setPosition(newPosition);
    if (typesHit) collidedWithVector(typesHit);
}

void GameObject::drawBoxes()
{
    if (!isActive()) return;
    const basic_sVector<int>& at = getAbsPosition();
    // Without a current 3D camera the marker is drawn as if the eye were at the origin.
    std::int32_t cx = 0, cy = 0;
    if (const Camera3D* camera = Camera3D::ms_pCurrentCamera) {
        cx = worldfx::rx(camera->getEye());
        cy = worldfx::ry(camera->getEye());
    }
    const std::int32_t depth = worldfx::neg(fx::ONE);
    drawPoint(fx::toPixels(worldfx::sub(worldfx::rx(at), cx)), fx::toPixels(worldfx::sub(worldfx::ry(at), cy)), depth,
              0x001f, 20, 3);
    const basic_sBox<int> box = getAbsBoundingBox();
    drawSolidQuad(fx::toPixels(worldfx::rx(box.min)), fx::toPixels(worldfx::ry(box.min)),
                  fx::toPixels(worldfx::sub(worldfx::rx(box.max), worldfx::rx(box.min))),
                  fx::toPixels(worldfx::sub(worldfx::ry(box.max), worldfx::ry(box.min))), depth, 0x7c00, 0,
                  static_cast<int>(0xffffffffu));
}

} // namespace dslib
