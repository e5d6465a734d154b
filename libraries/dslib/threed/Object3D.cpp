/*
 * Ties a scene object to the 3D model it holds: setters write into the model and mark its
 * transform dirty, and render hands over the absolute position. Touch tests go the other way, from
 * the model's view-space boxes through the touch camera to screen pixels. The model is mutable
 * because even const box queries rewind its bone-box walk.
 */
#include "dslib/threed/Object3D.h"

#include "dslib/core/Input.h"
#include "dslib/core/RootObject.h"
#include "dslib/render/Camera3D.h"

namespace dslib {

bool Object3D::ms_drawBoxes = false;

namespace {

// A view-space box on the screen: the view-space maximum has the smaller
// screen y, because screen y grows downward.
bool projectBox(const basic_uBox<int>& view, basic_sBox<int>& screen)
{
    Camera3D* camera = Camera3D::ms_pTouchCamera;
    if (!camera) return false;
    basic_uVector<int> lo, hi;
    camera->viewPosToScreenPos(view.min, lo);
    camera->viewPosToScreenPos(view.max, hi);
    // If view.min lands at (10, 150) and view.max at (60, 40), the screen box runs from (10, 40)
    // to (60, 150).
    screen.min = basic_sVector<int>(lo.x, hi.y, X<int, 12u>());
    screen.max = basic_sVector<int>(hi.x, lo.y, X<int, 12u>());
    return true;
}

// Whole-pixel containment of a touch in a projected box, edges inclusive.
bool containsTouch(const basic_sBox<int>& box, int x, int y)
{
    return box.min.x.toInt() <= x && x <= box.max.x.toInt() && box.min.y.toInt() <= y && y <= box.max.y.toInt();
}

} // namespace

Object3D::Object3D(bool flag1, bool flag2, bool flag3) : m_model(flag1, flag2, flag3)
{}

Object3D::Object3D(const std::string& name, bool flag1, bool flag2, bool flag3) : m_model(name, flag1, flag2, flag3)
{}

// A null name becomes an empty one, since std::string must not be built from null.
Object3D::Object3D(const char* name, bool flag1, bool flag2, bool flag3)
    : Object3D(std::string(name ? name : ""), flag1, flag2, flag3)
{}

Object3D::~Object3D() = default;

bool Object3D::instanceOf(unsigned id) const
{
    return id == CLASS_ID || id == Object::CLASS_ID;
}

void Object3D::update()
{
    runEffects();
    m_model.update();
}

void Object3D::render()
{
    m_model.setPosition(getAbsPosition());
    // setPosition only stores the value, so the dirty flag has to be raised separately.
    m_model.markTransformDirty();
    m_model.render();
}

void Object3D::setScale(const basic_sVector<int>& scale)
{
    // getScale hands out a plain reference, so the model cannot notice the write and must be
    // marked dirty.
    m_model.getScale() = scale;
    m_model.markTransformDirty();
}

basic_sVector<int> Object3D::getScale() const
{
    return m_model.getScale();
}

void Object3D::setRotation(const basic_sVector<int>& rotation)
{
    m_model.getRotation() = rotation;
    m_model.markTransformDirty();
}

basic_sVector<int> Object3D::getRotation() const
{
    return m_model.getRotation();
}

void Object3D::setOpacity(int opacity)
{
    m_opacity = static_cast<std::int16_t>(opacity);
    m_model.setOpacity(opacity);
}

basic_sBox<int> Object3D::getAbsBoundingBox() const
{
    basic_uBox<int> view;
    m_model.getViewBoundingBox(view);
    basic_sBox<int> screen;
    // Without a touch camera the projection fails and the box keeps its default value.
    projectBox(view, screen);
    return screen;
}

basic_sBox<int> Object3D::getTouchBox() const
{
    return getAbsBoundingBox();
}

bool Object3D::checkTouching(const InputEvent& event, bool allowed) const
{
    if (!allowed || !event.touching) {
        m_touchGrace = 0;
        return false;
    }
    // The projection is dear, so it runs on even frames; odd frames repeat the last answer.
    if (RootObject::ms_frameCount & 1u) return hasFlag(FLAG_WAS_TOUCHING);

    basic_uBox<int> view;
    // This also rewinds the bone-box walk used by the loop below, which may have stopped early at
    // a hit last time.
    const bool hasBoneBoxes = m_model.getViewBoundingBox(view);
    basic_sBox<int> whole;
    // Leaving the whole box ends the grace at once, and bone boxes are not projected for touches
    // outside it.
    if (!projectBox(view, whole) || !containsTouch(whole, event.x, event.y)) {
        m_touchGrace = 0;
        return false;
    }
    if (!hasBoneBoxes) {
        m_touchGrace = TOUCH_GRACE_FRAMES;
        return true;
    }
    basic_uBox<int> boneView;
    while (m_model.getViewBoneBox(boneView)) {
        basic_sBox<int> bone;
        if (projectBox(boneView, bone) && containsTouch(bone, event.x, event.y)) {
            m_touchGrace = TOUCH_GRACE_FRAMES;
            return true;
        }
    }
    // Grace exists only after an earlier hit. With a hit on frame 100, misses on even frames 102
    // to 132 still count as touching and frame 134 does not.
    if (m_touchGrace > 0) {
        --m_touchGrace;
        return true;
    }
    return false;
}

std::string Object3D::toString() const
{
    return Object::toString() + "::<Object3D>";
}

} // namespace dslib
