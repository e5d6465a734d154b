#include "game/hub/ScrollingButton.h"

#include "dslib/core/Input.h"
#include "game/foundation/FactoryWrapSpriteObject.h"

namespace game {

namespace {

std::int32_t wholePixels(std::int32_t raw)
{
    return raw >> 12;
}

} // namespace

bool ScrollingButton::checkTouching(const dslib::InputEvent& event, bool allowed) const
{
    if (!allowed || !event.touching) return false;
    // The world is drawn through the 2D camera: its top-left corner turns the
    // screen point into the world point.
    const dslib::basic_uVector<int> point = FactoryWrapSpriteObject::getWrappingTouchPos(
        0, dslib::basic_uVector<int>::fromRaw(event.x * 4096, event.y * 4096, 0));
    const dslib::basic_sBox<int> box = getAbsBoundingBox();
    const std::int32_t x = wholePixels(point.x.raw()), y = wholePixels(point.y.raw());
    return wholePixels(box.min.x.raw()) <= x && x <= wholePixels(box.max.x.raw()) &&
           wholePixels(box.min.y.raw()) <= y && y <= wholePixels(box.max.y.raw());
}

std::string ScrollingButton::toString() const
{
    return dslib::NewButton::toString();
}

} // namespace game
