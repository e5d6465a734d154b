#include "game/foundation/FactoryWrapSpriteObject.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/Camera3D.h"
#include "dslib/render/Screens.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/WorldMath.h"
#include "port/Display.h"

namespace game {

using dslib::worldfx::rx;
using dslib::worldfx::ry;
using dslib::worldfx::rz;

namespace {

struct Window {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
};

std::int64_t worldWidth()
{
    const dslib::Camera2D* camera = theDSLib ? theDSLib->camera2D : nullptr;
    return camera ? rx(camera->m_worldSize) : 0;
}

dslib::Camera3D* screenCamera(int index)
{
    dslib::Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    return screens ? screens->getCamera(index) : nullptr;
}

// The screen's window into the world seen through camera c. The screen pass
// draws a camera's objects in screen pixels moved by minus the camera's eye
// (the level puts screen camera 1's eye on the view's top-left corner), so
// the window starts at the eye and is one screen in size. Taking the eye for
// the window's centre instead would put the window half a view box left of
// what the screen shows: wrapped things would appear late at the screen's
// right edge near the seam, and touches would land beside them.
Window windowOf(int c)
{
    Window w;
    if (c >= 1) {
        if (const dslib::Camera3D* camera = screenCamera(c)) {
            w.left = camera->getEye().x.raw();
            w.top = camera->getEye().y.raw();
        }
    }
    w.right = w.left + std::int64_t(dslib::LCD_WIDTH) * fx::ONE;
    w.bottom = w.top + std::int64_t(dslib::LCD_HEIGHT) * fx::ONE;
    return w;
}

} // namespace

bool FactoryWrapSpriteObject::getWrappingAbsPosition(int camera, const dslib::basic_uBox<int>& box,
                                                     dslib::basic_uVector<int>& position)
{
    const Window w = windowOf(camera);
    const std::int64_t width = worldWidth();
    const std::int64_t minX = box.min.x.raw(), maxX = box.max.x.raw();
    if (camera >= 1) {
        int direction = 0;
        std::int64_t bandStart = 0, bandEnd = 0;
        if (w.left < 0) {
            direction = -1;
            bandStart = w.left + width;
            bandEnd = width;
        } else if (w.right > width) {
            direction = 1;
            bandStart = 0;
            bandEnd = w.right - width;
        }
        auto inBand = [&](std::int64_t x) { return bandStart <= x && x <= bandEnd; };
        if (direction != 0 && (inBand(minX) || inBand(maxX))) {
            position.x = ::X<int, 12u>::fromRaw(static_cast<std::int32_t>(position.x.raw() + direction * width));
            return true;
        }
    }
    return w.left <= maxX && minX <= w.right && w.top <= box.max.y.raw() && box.min.y.raw() <= w.bottom;
}

dslib::basic_uVector<int> FactoryWrapSpriteObject::getWrappingTouchPos(int camera,
                                                                       const dslib::basic_uVector<int>& point)
{
    std::int64_t offsetX = 0, offsetY = 0;
    if (camera <= 0) {
        if (const dslib::Camera2D* c2d = theDSLib ? theDSLib->camera2D : nullptr) {
            offsetX = rx(c2d->m_topLeft);
            offsetY = ry(c2d->m_topLeft);
        }
    } else {
        const Window w = windowOf(camera);
        offsetX = w.left;
        offsetY = w.top;
    }
    std::int64_t x = point.x.raw() + offsetX;
    const std::int64_t y = point.y.raw() + offsetY;
    const std::int64_t width = worldWidth();
    if (x < 0)
        x += width;
    else if (x >= width)
        x -= width;
    return dslib::basic_uVector<int>::fromRaw(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 0);
}

void FactoryWrapSpriteObject::render()
{
    dslib::basic_uVector<int> at(getAbsPosition());
    const dslib::basic_sBox<int> box = getAbsBoundingBox();
    const dslib::basic_uBox<int> ubox(dslib::basic_uVector<int>(box.min), dslib::basic_uVector<int>(box.max));
    if (!getWrappingAbsPosition(1, ubox, at) || !m_sprite) return;
    m_sprite->render(dslib::basic_sVector<int>(at), dslib::Camera3D::ms_renderDepth);
}

bool FactoryWrapSpriteObject::checkTouching(const dslib::InputEvent& event, bool inTree) const
{
    if (!inTree || !event.touching) return false;
    if (!event.touchingLastFrame) {
        const dslib::basic_uVector<int> point = getWrappingTouchPos(
            getCameraIndex(), dslib::basic_uVector<int>::fromRaw(fx::fromPixels(event.x), fx::fromPixels(event.y), 0));
        const dslib::basic_sBox<int> box = getTouchBox();
        auto inside = [](std::int32_t v, std::int32_t lo, std::int32_t hi) {
            return fx::toPixels(lo) <= fx::toPixels(v) && fx::toPixels(v) <= fx::toPixels(hi);
        };
        if (inside(point.x.raw(), rx(box.min), rx(box.max)) && inside(point.y.raw(), ry(box.min), ry(box.max)) &&
            inside(point.z.raw(), rz(box.min), rz(box.max)))
            return true;
    }
    return hasFlag(FLAG_TOUCHING);
}

} // namespace game
