/*
 * Keeps a tree of scene objects and runs the walks over it: updating, queueing for render, touch
 * testing and the search for a drop target. The walks follow the priority-sorted child list,
 * updateTree from its back and the others from its front. State passes between frames in one flag
 * word: touchTree turns over the touch and drag bits, which drag then reads and finally resets, so
 * touchTree belongs before drag in a frame. Absolute positions are cached and recomputed on demand
 * once a change has marked them dirty. The owned flag decides whether unlinking an object from its
 * parent also deletes it.
 */
#include "dslib/core/Object.h"

#include "dslib/core/Input.h"
#include "dslib/core/ObjectPool.h"
#include "dslib/core/RootObject.h"
#include "port/Print.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace dslib {

Object::RenderTargets* Object::ms_pRenderTargets = nullptr;

namespace {

// Needs static storage because getObjectName hands out a reference to it.
const std::string s_noName;

// One of these bits is enough for touchTree to report an object. FLAG_WAS_TOUCHING keeps it in the
// hits for the frame in which its touch ends.
constexpr std::uint32_t TOUCH_STATE =
    Object::FLAG_TOUCHING | Object::FLAG_WAS_TOUCHING | Object::FLAG_DRAG_CANDIDATE | Object::FLAG_DRAGGING;

} // namespace

Object::Object() = default;

void* Object::operator new(std::size_t bytes)
{
    return ObjectPool::allocate(bytes);
}

// The destructor is virtual, so a delete through an Object pointer passes the size of the real
// class, the same size operator new was given.
void Object::operator delete(void* block, std::size_t bytes) noexcept
{
    ObjectPool::release(block, bytes);
}

Object::~Object()
{
    // Must come before the parent's remove, which deletes an owned child and would destroy this
    // object a second time.
    m_flags &= ~FLAG_OWNED;
    if (RootObject::ms_pDraggedObject == this) RootObject::ms_pDraggedObject = nullptr;
    if (m_parent) m_parent->remove(this);
    clear();
    // Effects are ended while the object is still whole, so their deinit may use it.
    clearEffects(nullptr);
}

bool Object::instanceOf(unsigned id) const
{
    return id == CLASS_ID;
}

void Object::setPriority(int priority)
{
    // Only 16 bits are kept, so priorities outside -32768..32767 do not survive.
    m_priority = static_cast<std::int16_t>(priority);
    if (!m_parent) return;
    // Re-sort among the siblings without being deleted on the way.
    const std::uint32_t owned = m_flags & FLAG_OWNED;
    m_flags &= ~FLAG_OWNED;
    Object* parent = m_parent;
    // remove has to come first, since add refuses a child that still has a parent. The object
    // re-enters as the newest of its equals: setting 0 again on a child at 0 moves it ahead of its
    // siblings at 0.
    parent->remove(this);
    parent->add(this);
    m_flags |= owned;
}

// Runs the children from the lowest place in the list to the front, each one before its own
// subtree. A child that joins during the walk waits for the next one. The snapshot holds plain
// pointers, so a sibling must not be deleted directly from an update; it has to leave through
// FLAG_REMOVE_PENDING.
void Object::updateTree()
{
    if (m_children.empty()) return; // most objects are leaves
    // Snapshot first: children may leave (remove pending) or join during the walk.
    constexpr std::size_t inlineCount = 32;
    // Up to 32 children are copied to the stack, so the usual walk allocates nothing; a 33rd child
    // switches to the vector.
    Object* inlineSnapshot[inlineCount];
    std::vector<Object*> heapSnapshot;
    Object** snapshot = inlineSnapshot;
    const std::size_t count = m_children.size();
    if (count > inlineCount) {
        heapSnapshot.assign(m_children.begin(), m_children.end());
        snapshot = heapSnapshot.data();
    } else
        std::copy(m_children.begin(), m_children.end(), inlineSnapshot);

    for (std::size_t i = count; i-- > 0;) {
        Object* child = snapshot[i];
        // An inactive child holds back its whole subtree, but its pending removal below is still
        // carried out.
        if (child->m_flags & FLAG_ACTIVE) {
            child->update();
            // Most objects have no effects: nothing to run then.
            if (!child->getRunningEffects().empty() || !child->getQueuedEffects().empty()) child->runEffects();
            child->updateTree();
        }
        // Checked after the update so that a child can ask for its own removal and leave in the
        // same walk. The pointer must not be used afterwards, as an owned child is deleted here.
        if (child->m_flags & FLAG_REMOVE_PENDING) remove(child);
    }
}

void Object::update()
{}

void Object::setActive(bool active)
{
    setFlag(FLAG_ACTIVE, active);
}

void Object::setEnabled(bool enabled)
{
    setFlag(FLAG_ENABLED, enabled);
}

// Inserts by priority and ignores null, itself or a child that already has a parent. With siblings
// at -2, -1, 5, 3, 0, a new 3 lands between 5 and the old 3, while a new -1 lands right after the
// old -1.
void Object::add(Object* child)
{
    if (!child || child == this || child->m_parent) return;
    const int p = child->m_priority;
    auto at = m_children.end();
    if (p < 0) {
        // Negative priorities stand first, ascending; the newest of equals last.
        at = m_children.begin();
        while (at != m_children.end() && (*at)->m_priority <= p)
            ++at;
    } else {
        // Then non-negative priorities, descending; the newest of equals first.
        // The list is kept in that order (children join only here), so the
        // place is before the first child it outranks or equals: found from
        // the front, a run of equals (a menu's widgets) is not walked at all.
        at = m_children.begin();
        while (at != m_children.end() && ((*at)->m_priority < 0 || (*at)->m_priority > p))
            ++at;
    }
    // Reuses a list node kept by dropChildEntry. The splice moves it without allocating, and its
    // old pointer is overwritten first.
    if (std::list<Object*>* spare = ObjectPool::spareNodes(); spare && !spare->empty()) {
        spare->front() = child;
        m_children.splice(at, *spare, spare->begin());
    } else {
        m_children.insert(at, child);
    }
    child->setParent(this);
    // The absolute position may include the parent's, so a value cached before joining no longer
    // holds.
    child->invalidateWorldPosition();
}

void Object::remove(Object* child)
{
    if (!child || child->m_parent != this) return;
    // A child stands in one list once (add refuses a child with a parent).
    const auto at = std::find(m_children.begin(), m_children.end(), child);
    if (at != m_children.end()) dropChildEntry(at);
    // The parent link is cut before the delete; otherwise the child's destructor would call back
    // into remove.
    child->setParent(nullptr);
    if (child->m_flags & FLAG_OWNED) delete child;
}

void Object::dropChildEntry(std::list<Object*>::iterator at)
{
    if (std::list<Object*>* spare = ObjectPool::spareNodesWithRoom())
        spare->splice(spare->begin(), m_children, at);
    else
        m_children.erase(at);
}

void Object::setParent(Object* parent)
{
    m_parent = parent;
}

void Object::setRenderType(unsigned type)
{
    // Kept in 8 bits: a type of 256 becomes 0 and would be drawn in pass 0.
    m_renderType = static_cast<std::uint8_t>(type);
}

// Appends descendants before the child they belong to. A hidden child, or one whose render type
// differs from the pass, takes its whole subtree out of that pass. A camera queue chosen for a
// child is handed down, and descendants with a negative index inherit it.
void Object::renderTree(unsigned pass, std::vector<Object*>& queue)
{
    for (Object* child : m_children) {
        if (!isChildVisible(child) || child->m_renderType != pass) continue;
        std::vector<Object*>* target = &queue;
        // getCameraIndex, written out: asked for every drawn object.
        const int index = !ms_pRenderTargets || ms_pRenderTargets->isMainScreenShown() ? child->m_cameraIndex
                                                                                       : child->m_swappedCameraIndex;
        if (index >= 0 && ms_pRenderTargets)
            if (std::vector<Object*>* cameraQueue = ms_pRenderTargets->getCameraQueue(index)) target = cameraQueue;
        child->renderTree(pass, *target);
        // FLAG_NOT_DRAWN leaves out only the child itself; its descendants have been queued
        // already.
        if (!(child->m_flags & FLAG_NOT_DRAWN)) target->push_back(child);
    }
}

// Reached only when a class does not override render or calls this one. The flag then keeps the
// object out of later queues, as it has nothing to draw.
void Object::render()
{
    m_flags |= FLAG_NOT_DRAWN;
}

bool Object::isChildVisible(const Object* child) const
{
    return child->hasFlag(FLAG_VISIBLE);
}

void Object::setVisible(bool visible)
{
    setFlag(FLAG_VISIBLE, visible);
}

void Object::setPosition(const basic_sVector<int>& position)
{
    m_position = position;
    m_flags &= ~FLAG_ABS_POSITION_DIRTY; // so that the invalidation reaches the subtree
    invalidateWorldPosition();
}

// Scales both corners about the local origin, then shifts them by the absolute position; rotation
// is not applied. With scale 2 and position 10, an edge at 16 ends up at 42.
basic_sBox<int> Object::getAbsBoundingBox() const
{
    basic_sBox<int> box = getBoundingBox();
    const basic_sVector<int> scale = getScale();
    const basic_sVector<int>& at = getAbsPosition();
    auto scaled = [](const basic_sVector<int>& v, const basic_sVector<int>& s, const basic_sVector<int>& offset) {
        return basic_sVector<int>::fromRaw(fx::mulRounded(v.x.raw(), s.x.raw()) + offset.x.raw(),
                                           fx::mulRounded(v.y.raw(), s.y.raw()) + offset.y.raw(),
                                           fx::mulRounded(v.z.raw(), s.z.raw()) + offset.z.raw());
    };
    return basic_sBox<int>(scaled(box.min, scale, at), scaled(box.max, scale, at));
}

basic_sBox<int> Object::getBoundingBox() const
{
    return m_boundingBox;
}

basic_sBox<int> Object::getTouchBox() const
{
    return getAbsBoundingBox();
}

void Object::setBoundingBox(const basic_sBox<int>& box)
{
    m_boundingBox = box;
}

basic_sVector<int> Object::getScale() const
{
    return basic_sVector<int>::fromRaw(fx::ONE, fx::ONE, fx::ONE);
}

basic_sVector<int> Object::getRotation() const
{
    return basic_sVector<int>();
}

void Object::setScale(const basic_sVector<int>&)
{}
void Object::setRotation(const basic_sVector<int>&)
{}

void Object::setColor(unsigned short color)
{
    m_color = color;
}

void Object::setOpacity(int opacity)
{
    m_opacity = static_cast<std::int16_t>(opacity);
}

bool Object::touchPointInTouchBox(const InputEvent& event) const
{
    const basic_sBox<int> box = getTouchBox();
    const int x = event.x;
    const int y = event.y;
    return box.min.x.toInt() <= x && x <= box.max.x.toInt() && box.min.y.toInt() <= y && y <= box.max.y.toInt() &&
           box.min.z.toInt() <= 0 && box.max.z.raw() >= 0;
}

// The box is tested only on the pen-down frame, so a pen that slides onto an object later does not
// start touching it.
bool Object::checkTouching(const InputEvent& event, bool allowed) const
{
    if (!allowed || !event.touching) return false;
    if (!event.touchingLastFrame) return touchPointInTouchBox(event);
    // Touched at pen-down stays touching while the pen is held, wherever it goes.
    return hasFlag(FLAG_TOUCHING);
}

// Asks the children first, in list order. Once one reports a touch state, later siblings and this
// object are no longer allowed to touch, yet they are still visited so that their flags turn over.
// Hits therefore come out with children ahead of their parents.
bool Object::touchTree(const InputEvent& event, std::vector<Object*>& hits, bool allowed)
{
    bool result = false;
    for (Object* child : m_children) {
        if (child->touchTree(event, hits, allowed && isChildTouchable(child))) {
            result = true;
            allowed = false;
        }
    }
    // The order of these four steps matters: the old touching and candidate bits are saved before
    // they are overwritten, and checkDragging reads the three bits just written.
    setFlag(FLAG_WAS_TOUCHING, hasFlag(FLAG_TOUCHING));
    setFlag(FLAG_DRAGGING, hasFlag(FLAG_DRAG_CANDIDATE));
    setFlag(FLAG_TOUCHING, checkTouching(event, allowed));
    setFlag(FLAG_DRAG_CANDIDATE, checkDragging(event, allowed));
    if (m_flags & TOUCH_STATE) {
        hits.push_back(this);
        return true;
    }
    return result;
}

bool Object::touch(const InputEvent&)
{
    return false;
}

// A drag begins once the pen has moved more than the threshold on one axis or been held long
// enough. With the defaults of 4 and 20, a move of 4 pixels is not enough but 5 is, as is a 21st
// frame without movement. Once begun, it lasts while the pen is down and the touch is allowed.
bool Object::checkDragging(const InputEvent& event, bool allowed) const
{
    if (!allowed || !hasFlag(FLAG_DRAGGABLE) || !event.touching) return false;
    if (hasFlag(FLAG_DRAGGING)) return true;
    if (!hasFlag(FLAG_TOUCHING | FLAG_WAS_TOUCHING)) return false;
    const basic_sVector<int> delta = event.getTouchDelta();
    return std::abs(delta.x.toInt()) > m_dragThreshold || std::abs(delta.y.toInt()) > m_dragThreshold ||
           event.framesTouched > m_holdThreshold;
}

// Returns the first match depth first, so a droppable child wins over its parent. Children are
// asked even when the touch lies outside the parent's box.
Object* Object::dropTree(const InputEvent& event, Object* dragged)
{
    for (Object* child : m_children)
        if (Object* target = child->dropTree(event, dragged)) return target;
    if (this != dragged && hasFlag(FLAG_DROPPABLE) && touchPointInTouchBox(event)) return this;
    return nullptr;
}

void Object::drag(const InputEvent& event)
{
    Object* target = getRoot()->dropTree(event, this);
    // On the first frame of a drag touchTree has set only the candidate bit, so startDragging runs
    // here once; on later frames touchTree has already raised FLAG_DRAGGING.
    if (!hasFlag(FLAG_DRAGGING)) {
        startDragging(event);
        m_flags |= FLAG_DRAGGING;
    }
    dragging(event, target);
    // Asked on every call, not just at release, so canDrop overrides must expect repeated
    // questions during one drag.
    const bool accepted = target && target->canDrop(event, this);
    if (event.touching || !event.touchingLastFrame) return;
    // drop comes before endDragging, and flags are written after both, so neither may delete the
    // dragged object. endDragging receives the target even if it refused the drop.
    if (accepted) target->drop(event, this);
    endDragging(event, target);
    // With the candidate bit cleared, the next touchTree also clears FLAG_DRAGGING, and a new drag
    // starts afresh.
    m_flags &= ~(FLAG_DRAG_CANDIDATE | FLAG_TOUCHING);
    m_flags |= FLAG_WAS_TOUCHING;
}

bool Object::canDrop(const InputEvent&, Object*)
{
    return false;
}

void Object::startDragging(const InputEvent&)
{}
void Object::dragging(const InputEvent&, Object*)
{}
void Object::endDragging(const InputEvent&, Object*)
{}
void Object::drop(const InputEvent&, Object*)
{}

bool Object::isChildTouchable(const Object* child) const
{
    return child->hasFlag(FLAG_TOUCHABLE) && isChildVisible(child);
}

void Object::dump(unsigned indent) const
{
    const std::string blanks(indent * 2, ' ');
    OSi_Printf("%s %s\n", blanks.c_str(), toString().c_str());
}

// A maxDepth of 0 or less means no limit; 2 prints depths 0, 1 and 2 when started at 0.
void Object::dumpTree(int depth, int maxDepth) const
{
    if (maxDepth > 0 && maxDepth < depth) return;
    dump(static_cast<unsigned>(depth));
    for (const Object* child : m_children)
        child->dumpTree(depth + 1, maxDepth);
}

std::string Object::toString() const
{
    std::ostringstream text;
    text << "<Object: " << getObjectName() << " [ptr=" << static_cast<const void*>(this) << "]"
         << " [pos=" << m_position.toString() << "]>";
    return text.str();
}

// Recomputes only when dirty, refreshing the parent chain on the way. A position of 10 with offset
// 2 under a parent at 100 gives 112; without FLAG_RELATIVE_TO_PARENT it gives 12.
const basic_sVector<int>& Object::getAbsPosition() const
{
    if (!(m_flags & FLAG_ABS_POSITION_DIRTY)) return m_absPosition;
    basic_sVector<int> at = m_position;
    if (m_flags & FLAG_HAS_OFFSET) at += m_offset;
    if ((m_flags & FLAG_RELATIVE_TO_PARENT) && m_parent) at += m_parent->getAbsPosition();
    m_absPosition = at;
    m_flags &= ~FLAG_ABS_POSITION_DIRTY;
    return m_absPosition;
}

void Object::invalidateWorldPosition()
{
    if (m_flags & FLAG_ABS_POSITION_DIRTY) return; // a dirty object has dirty descendants already
    m_flags |= FLAG_ABS_POSITION_DIRTY;
    for (Object* child : m_children)
        child->invalidateWorldPosition();
}

Object* Object::getRoot()
{
    Object* top = this;
    while (top->m_parent)
        top = top->m_parent;
    return top;
}

// renderTree repeats this choice inline, so a change here has to be made there too.
int Object::getCameraIndex() const
{
    const bool main = !ms_pRenderTargets || ms_pRenderTargets->isMainScreenShown();
    return main ? m_cameraIndex : m_swappedCameraIndex;
}

void Object::clear()
{
    // Takes the front entry afresh each round instead of holding an iterator, since deleting a
    // child runs its destructor, which may alter this list. The entry and parent link go first, so
    // that destructor finds no parent to call.
    while (!m_children.empty()) {
        Object* child = m_children.front();
        dropChildEntry(m_children.begin());
        child->setParent(nullptr);
        if (child->m_flags & FLAG_OWNED) delete child;
    }
}

// True only if this object and every ancestor up to the root have the flag.
bool Object::allUp(std::uint32_t flag) const
{
    for (const Object* o = this; o; o = o->m_parent)
        if (!(o->m_flags & flag)) return false;
    return true;
}

const std::string& Object::getObjectName() const
{
    return s_noName;
}

void Object::setOffset(const basic_sVector<int>& offset)
{
    m_offset = offset;
    setFlag(FLAG_HAS_OFFSET, offset.x.raw() != 0 || offset.y.raw() != 0 || offset.z.raw() != 0);
    m_flags &= ~FLAG_ABS_POSITION_DIRTY;
    invalidateWorldPosition();
}

} // namespace dslib
