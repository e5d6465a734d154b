#pragma once

// Base of everything in the scene tree: a parent, children kept in priority
// order, a local position and box in 20.12 fixed point, a flag word, colour
// and opacity, effect lists, touch, drag and JSON configuration.
//
// Objects leave a tree through the remove-pending flag (with the owned flag
// when they are to be deleted); the tree is not changed otherwise while a walk
// runs over it.

#include "dslib/core/Box.h"
#include "dslib/core/FixedPoint.h"
#include "dslib/core/TemplateEffect.h"
#include "dslib/core/Vector.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <new>
#include <string>
#include <vector>

namespace dslib {

struct InputEvent;

namespace Json {
class JsonValue;
}

class Object : public TemplateEffectObject<Object> {
public:
    enum Flags : std::uint32_t {
        FLAG_ACTIVE = 0x1,
        FLAG_VISIBLE = 0x2,
        FLAG_REMOVE_PENDING = 0x4,
        FLAG_OWNED = 0x8,
        FLAG_TOUCHABLE = 0x10,
        FLAG_DRAGGABLE = 0x20,
        FLAG_DROPPABLE = 0x40,
        FLAG_TOUCHING = 0x80,
        FLAG_WAS_TOUCHING = 0x100,
        FLAG_DRAG_CANDIDATE = 0x200,
        FLAG_DRAGGING = 0x400,
        FLAG_RELATIVE_TO_PARENT = 0x800,
        FLAG_ENABLED = 0x1000,
        FLAG_NOT_DRAWN = 0x4000,
        FLAG_ABS_POSITION_DIRTY = 0x8000,
        FLAG_HAS_OFFSET = 0x10000,
        FLAGS_DEFAULT = FLAG_ACTIVE | FLAG_VISIBLE | FLAG_RELATIVE_TO_PARENT | FLAG_ENABLED | FLAG_ABS_POSITION_DIRTY,
    };
    static constexpr unsigned CLASS_ID = 0;

    // Where the render walk finds the cameras' queues. The screens service
    // installs itself in ms_pRenderTargets; without it every object goes to
    // the queue handed down by its parent.
    class RenderTargets {
    public:
        virtual ~RenderTargets() = default;
        // Whether the top screen root shows the main screen (no odd number of swaps).
        virtual bool isMainScreenShown() const = 0;
        // The render queue of the camera with that index (an index beyond the
        // last camera selects the first), or null when there is no camera.
        virtual std::vector<Object*>* getCameraQueue(int index) = 0;
    };
    static RenderTargets* ms_pRenderTargets;

    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects made with new, of every class, take their blocks from the
    // thread's cache of freed ones (core/ObjectPool.h).
    static void* operator new(std::size_t bytes);
    static void operator delete(void* block, std::size_t bytes) noexcept;
    // A class aligned beyond the heap's own alignment is not cached.
    static void* operator new(std::size_t bytes, std::align_val_t align) { return ::operator new(bytes, align); }
    static void operator delete(void* block, std::size_t bytes, std::align_val_t align) noexcept
    {
        ::operator delete(block, bytes, align);
    }

    virtual bool instanceOf(unsigned id) const;
    virtual int assignFromJsonData(const Json::JsonValue* value);
    virtual void setPriority(int priority);
    virtual void updateTree();
    virtual void update();
    virtual void setActive(bool active);
    virtual void setEnabled(bool enabled);
    virtual void add(Object* child);
    virtual void remove(Object* child);
    virtual void setParent(Object* parent);
    virtual void setRenderType(unsigned type);
    virtual void renderTree(unsigned pass, std::vector<Object*>& queue);
    virtual void render();
    virtual bool isChildVisible(const Object* child) const;
    virtual void setVisible(bool visible);
    virtual void setPosition(const basic_sVector<int>& position);
    virtual basic_sBox<int> getAbsBoundingBox() const;
    virtual basic_sBox<int> getBoundingBox() const;
    virtual basic_sBox<int> getTouchBox() const;
    virtual void setBoundingBox(const basic_sBox<int>& box);
    virtual basic_sVector<int> getScale() const;
    virtual basic_sVector<int> getRotation() const;
    virtual void setScale(const basic_sVector<int>& scale);
    virtual void setRotation(const basic_sVector<int>& rotation);
    virtual void setColor(unsigned short color);
    virtual void setOpacity(int opacity);
    virtual bool checkTouching(const InputEvent& event, bool allowed) const;
    virtual bool touchTree(const InputEvent& event, std::vector<Object*>& hits, bool allowed);
    virtual bool touch(const InputEvent& event);
    virtual bool checkDragging(const InputEvent& event, bool allowed) const;
    virtual Object* dropTree(const InputEvent& event, Object* dragged);
    virtual void drag(const InputEvent& event);
    virtual bool canDrop(const InputEvent& event, Object* dragged);
    virtual void startDragging(const InputEvent& event);
    virtual void dragging(const InputEvent& event, Object* target);
    virtual void endDragging(const InputEvent& event, Object* target);
    virtual void drop(const InputEvent& event, Object* dragged);
    virtual bool isChildTouchable(const Object* child) const;
    virtual void dump(unsigned indent) const;
    virtual void dumpTree(int depth, int maxDepth) const;
    virtual std::string toString() const;

    const basic_sVector<int>& getAbsPosition() const;
    void invalidateWorldPosition();
    Object* getRoot();
    int getCameraIndex() const;
    // Unlinks every child; owned children are deleted, the others survive parentless.
    void clear();
    const std::string& getObjectName() const;
    // 0 for no value; 2 when the value has an "inheritable" member (copied
    // into inherited), else 1.
    int getNumPassesForJsonData(const Json::JsonValue* value, Json::JsonValue& inherited) const;
    // The value's "inheritable" member, read before the value itself; null
    // when there is none. The passes of getNumPassesForJsonData, without the
    // copy: every class of a widget asks for them again.
    static const Json::JsonValue* getInheritablePass(const Json::JsonValue* value);

    bool isVisibleRecursive() const { return allUp(FLAG_VISIBLE); }
    bool isActiveRecursive() const { return allUp(FLAG_ACTIVE); }
    bool isEnabledRecursive() const { return allUp(FLAG_ENABLED); }
    bool isTouchableRecursive() const { return allUp(FLAG_TOUCHABLE); }
    bool isDroppableRecursive() const { return allUp(FLAG_DROPPABLE); }

    // Offset added to the position; the has-offset flag follows whether it is non-zero.
    void setOffset(const basic_sVector<int>& offset);
    const basic_sVector<int>& getOffset() const { return m_offset; }
    const basic_sVector<int>& getPosition() const { return m_position; }

    Object* getParent() const { return m_parent; }
    const std::list<Object*>& getChildren() const { return m_children; }
    std::uint32_t getFlags() const { return m_flags; }
    void setFlags(std::uint32_t flags) { m_flags = flags; }
    bool hasFlag(std::uint32_t mask) const { return (m_flags & mask) != 0; }
    void setFlag(std::uint32_t mask, bool on) { m_flags = on ? (m_flags | mask) : (m_flags & ~mask); }
    bool isActive() const { return hasFlag(FLAG_ACTIVE); }
    bool isVisible() const { return hasFlag(FLAG_VISIBLE); }
    bool isEnabled() const { return hasFlag(FLAG_ENABLED); }
    unsigned short getColor() const { return m_color; }
    int getOpacity() const { return m_opacity; }
    int getPriority() const { return m_priority; }
    unsigned getRenderType() const { return m_renderType; }
    unsigned getDragThreshold() const { return m_dragThreshold; }
    void setDragThreshold(unsigned pixels) { m_dragThreshold = static_cast<std::uint8_t>(pixels); }
    unsigned getHoldThreshold() const { return m_holdThreshold; }
    void setHoldThreshold(unsigned frames) { m_holdThreshold = static_cast<std::uint8_t>(frames); }
    void setCameraIndex(int index) { m_cameraIndex = static_cast<std::int8_t>(index); }
    void setSwappedCameraIndex(int index) { m_swappedCameraIndex = static_cast<std::int8_t>(index); }

protected:
    // Whether the touch point lies in the touch box (whole pixels, edges inclusive, spanning z = 0).
    bool touchPointInTouchBox(const InputEvent& event) const;
    void applyJsonPass(const Json::JsonValue& value);
    // Unlinks the child list's entry at `at`, keeping its node for the next child.
    void dropChildEntry(std::list<Object*>::iterator at);

    Object* m_parent = nullptr;
    std::list<Object*> m_children;
    basic_sBox<int> m_boundingBox;
    basic_sVector<int> m_position;
    basic_sVector<int> m_offset;
    mutable basic_sVector<int> m_absPosition;
    mutable std::uint32_t m_flags = FLAGS_DEFAULT;
    unsigned short m_color = 0x7fff;
    std::int16_t m_opacity = fx::ONE;
    std::int16_t m_priority = 0;
    std::uint8_t m_renderType = 0;
    std::uint8_t m_dragThreshold = 4;
    std::uint8_t m_holdThreshold = 20;
    std::int8_t m_cameraIndex = -1;
    std::int8_t m_swappedCameraIndex = -1;

private:
    bool allUp(std::uint32_t flag) const;
};

} // namespace dslib
