// The 3D scene object: type ids, what drives its model, and the touch test
// projected through the touch camera on even frames with its grace period.

#include "dslib/threed/Object3D.h"
#include "dslib/core/Input.h"
#include "dslib/core/RootObject.h"
#include "dslib/render/Camera3D.h"

#include <gtest/gtest.h>

namespace object3_d_test {

using namespace dslib;
using Fx = X<int, 12u>;

namespace {

// Puts its own camera in place of the global touch camera and saves the frame counter, since the
// tests below write both and other tests share them.
class Object3DTouch : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedCamera = Camera3D::ms_pTouchCamera;
        m_savedFrame = RootObject::ms_frameCount;
        Camera3D::ms_pTouchCamera = &camera;
    }
    void TearDown() override
    {
        Camera3D::ms_pTouchCamera = m_savedCamera;
        RootObject::ms_frameCount = m_savedFrame;
    }
    // The whole pixel a view-space point lands on.
    std::pair<int, int> pixelOf(const basic_uVector<int>& view)
    {
        basic_uVector<int> screen;
        camera.viewPosToScreenPos(view, screen);
        // Shifting out the 12 fraction bits rounds down, also for negative values, and gives the
        // pixel that a pen event can name.
        return {screen.x.raw() >> 12, screen.y.raw() >> 12};
    }
    // Coordinates are stored as 16-bit unsigned values, so a pixel left of or above the screen
    // would wrap to a large number.
    InputEvent touchAt(std::pair<int, int> p, bool down = true)
    {
        InputEvent e;
        e.touching = down ? 1 : 0;
        e.x = static_cast<std::uint16_t>(p.first);
        e.y = static_cast<std::uint16_t>(p.second);
        return e;
    }
    // The bone has to be registered before it can be looked up. Only the translation row is
    // written, so calling this again for the same bone moves it and leaves its axes alone.
    static void placeBone(Model3D& model, std::uint32_t bone, const basic_uVector<int>& view)
    {
        model.registerBoneInMap(bone);
        Model3D::BoneRecord* record = model.findBone(bone);
        record->matrix.m[3][0] = view.x;
        record->matrix.m[3][1] = view.y;
        record->matrix.m[3][2] = view.z;
    }

    Camera3D camera{Camera3D::PERSPECTIVE, basic_sBox<int>(), true};

private:
    Camera3D* m_savedCamera = nullptr;
    std::uint32_t m_savedFrame = 0;
};

} // namespace

TEST(Object3D, IsAThreeDObjectAndAPlainObjectOnly)
{
    Object3D object(false, false, false);
    // Ids 4 and 0 name the object's own type and its base. Ids 1 and 5 make sure that unrelated
    // types are refused.
    const std::pair<unsigned, bool> cases[] = {{4, true}, {0, true}, {1, false}, {5, false}};
    for (auto [id, expected] : cases)
        EXPECT_EQ(object.instanceOf(id), expected) << id;
    EXPECT_NE(object.toString().find("::<Object3D>"), std::string::npos);
}

TEST(Object3D, ScaleRotationOpacityAndPositionDriveTheModel)
{
    Object3D object("named", false, false, false);
    // This clears the dirty flag left by construction, so finding it set afterwards can only come
    // from the setter under test. The same call before the rotation serves the same purpose.
    object.getModel().setupTransform();
    object.setScale(basic_sVector<int>(2, 2, 2));
    EXPECT_NE(object.getModel().getFlags() & Model3D::FLAG_TRANSFORM_DIRTY, 0);
    EXPECT_EQ(object.getScale(), basic_sVector<int>(2, 2, 2));
    object.getModel().setupTransform();
    object.setRotation(basic_sVector<int>(0, 90, 0));
    EXPECT_NE(object.getModel().getFlags() & Model3D::FLAG_TRANSFORM_DIRTY, 0);
    object.setOpacity(2048);
    // The object keeps the full value, while the model holds it in five bits: 2048 * 31 / 4096
    // rounds down to 15.
    EXPECT_EQ(object.getOpacity(), 2048);
    EXPECT_EQ(object.getModel().getAlpha(), 15);
    object.setPosition(basic_sVector<int>(3, 4, 5));
    // The position is compared after rendering, the step that hands it on to the model.
    object.render();
    EXPECT_EQ(object.getModel().getPosition(), basic_uVector<int>(3, 4, 5));
}

TEST_F(Object3DTouch, PenUpOrNotAllowedIsNeverATouch)
{
    Object3D object(false, false, false);
    RootObject::ms_frameCount = 3;
    EXPECT_FALSE(object.checkTouching(touchAt({0, 0}, false), true));
    EXPECT_FALSE(object.checkTouching(touchAt({0, 0}), false));
    EXPECT_EQ(object.getTouchGrace(), 0);
}

TEST_F(Object3DTouch, WithoutBoneBoxesTheWholeBoxCounts)
{
    Object3D object(false, false, false);
    // The point lies at negative z, which is in front of the camera, so it projects to a usable
    // pixel.
    const basic_uVector<int> at(Fx(1), Fx(1), Fx(-20));
    placeBone(object.getModel(), 0, at);
    RootObject::ms_frameCount = 2;
    const auto hit = pixelOf(at);
    EXPECT_TRUE(object.checkTouching(touchAt(hit), true));
    EXPECT_EQ(object.getTouchGrace(), Object3D::TOUCH_GRACE_FRAMES);
    // Five pixels to the side is outside the projected box. Leaving the whole box ends the touch
    // at once and drops the grace just granted.
    EXPECT_FALSE(object.checkTouching(touchAt({hit.first + 5, hit.second}), true));
    EXPECT_EQ(object.getTouchGrace(), 0);
}

TEST_F(Object3DTouch, LeavingEveryBoneBoxStillCountsForSixteenEvenFrames)
{
    Object3D object(false, false, false);
    Model3D& model = object.getModel();
    const basic_uVector<int> centre(Fx(1), Fx(1), Fx(-20));
    placeBone(model, 0, centre);
    placeBone(model, 3, centre);
    // Bone 3 gets a box of its own, while bone 0 places the whole box. Both start at the same
    // spot, so the first touch hits both.
    const Model3D::BoneBox boxes[1] = {{3u, {}}};
    const Model3D::BoneBoxTable table{1, boxes};
    model.setBoneBoxTable(&table);
    const auto hit = pixelOf(centre);

    RootObject::ms_frameCount = 10;
    ASSERT_TRUE(object.checkTouching(touchAt(hit), true));
    EXPECT_EQ(object.getTouchGrace(), 16);

    // The bone moves away; the touch stays in the whole box.
    placeBone(model, 3, basic_uVector<int>(Fx(-4), Fx(-4), Fx(-20)));
    int kept = 0;
    // Frames go up in twos because only even ones run the test. The grace of 16 is used up over
    // frames 12 to 42, and frame 44 is the first refusal. Twenty tries leave room to notice a
    // grace that lasts too long.
    for (int frame = 12; frame < 12 + 2 * 20; frame += 2) {
        RootObject::ms_frameCount = static_cast<std::uint32_t>(frame);
        if (!object.checkTouching(touchAt(hit), true)) break;
        ++kept;
    }
    EXPECT_EQ(kept, 16);
    EXPECT_EQ(object.getTouchGrace(), 0);

    // Odd frames answer the was-touching flag without testing.
    RootObject::ms_frameCount = 13;
    // The flag and the pen position are set against each other: true with the pen far off, then
    // false with the pen on the box. The answer follows the flag both times.
    object.setFlag(Object::FLAG_WAS_TOUCHING, true);
    EXPECT_TRUE(object.checkTouching(touchAt({0, 0}), true));
    object.setFlag(Object::FLAG_WAS_TOUCHING, false);
    EXPECT_FALSE(object.checkTouching(touchAt(hit), true));
}

TEST(Object3DNoCamera, WithoutATouchCameraNothingIsTouched)
{
    Camera3D* saved = Camera3D::ms_pTouchCamera;
    Camera3D::ms_pTouchCamera = nullptr;
    Object3D object(false, false, false);
    // An even frame is needed, since an odd one would answer from the flag and never get as far as
    // the camera.
    RootObject::ms_frameCount = 0;
    InputEvent e;
    e.touching = 1;
    EXPECT_FALSE(object.checkTouching(e, true));
    EXPECT_EQ(object.getAbsBoundingBox(), basic_sBox<int>());
    // The checks above use EXPECT and not ASSERT, so a failure still reaches this line and the
    // global camera is put back.
    Camera3D::ms_pTouchCamera = saved;
}

} // namespace object3_d_test
