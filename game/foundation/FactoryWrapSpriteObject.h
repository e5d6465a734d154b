#pragma once
// The hub world wraps round horizontally: walking off its right end brings
// the companion back in at the left. This sprite object is drawn and touched
// modulo the world's width, so that things near one end also show, and take
// touches, through the seam while the camera looks across it. Its two static
// functions are the one place where that is worked out; the 2D actors use
// them too.
//
// The world width is the 2D camera's world width (0 without a 2D camera).
// A screen camera's window: for index 0 or below the screen at the origin;
// otherwise one screen in size with its top-left corner at the camera's eye,
// where the screen pass puts it.
// Only one fold is applied: a point more than one world width outside the
// world stays outside.

#include "dslib/scene/NewSpriteObject.h"

namespace game {

class FactoryWrapSpriteObject : public dslib::NewSpriteObject {
public:
    FactoryWrapSpriteObject(const dslib::ResourceRef<dslib::ResourceData, 0>& resource,
                            dslib::NewSpriteObject::Type type = TYPE_BILLBOARD, bool loadParams = false)
        : dslib::NewSpriteObject(resource, type, loadParams)
    {}
    ~FactoryWrapSpriteObject() override = default;

    // True when an object with this absolute box shows through camera c's
    // window, directly or across the seam; across the seam the draw position
    // moves by one world width.
    static bool getWrappingAbsPosition(int camera, const dslib::basic_uBox<int>& box,
                                       dslib::basic_uVector<int>& position);
    // The world point under a touch point (screen pixels, 20.12), its x
    // folded once into 0 .. world width.
    static dslib::basic_uVector<int> getWrappingTouchPos(int camera, const dslib::basic_uVector<int>& point);

    // Draws where screen camera 1 shows the object, across the seam when needed.
    void render() override;
    dslib::basic_sBox<int> getTouchBox() const override { return getAbsBoundingBox(); }
    // A new touch counts when its world point lies in the touch box (whole
    // pixels, ends included); a held touch answers from the touching flag.
    bool checkTouching(const dslib::InputEvent& event, bool inTree) const override;
};

} // namespace game
