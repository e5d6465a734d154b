// What each kind of camera point writes into its vector.

#include "dslib/threed/camera/CameraPoint.h"
#include "dslib/threed/Model3D.h"

#include <gtest/gtest.h>

namespace camera_point_test {

using namespace dslib;
using Fx = X<int, 12u>;

TEST(CameraPoints, EachKindWritesItsVector)
{
    Model3D model("m", false, false, false);
    model.setPosition(basic_uVector<int>(1, 0, 0));
    // Raw values: (2 * 1 - 3 + 0) >> 1 is -1.
    Model3D boxed(false, false, false);
    // The centre is twice the position plus both box corners, halved by a shift. The odd sum on x
    // tells rounding down (-1) from rounding towards zero (0), while y and z cancel to 0.
    boxed.setPosition(basic_uVector<int>::fromRaw(1, 0, 0));
    boxed.setLocalBoundingBox(
        basic_uBox<int>(basic_uVector<int>::fromRaw(-3, -1, -1), basic_uVector<int>::fromRaw(0, 1, 1)));
    const basic_uVector<int> offset(0, 2, 5);

    Model3DCameraPoint onModel(&model, CameraPointType::TARGET);
    // No bone data is loaded for the model, so this point is expected to write the zero vector.
    BoneCameraPoint bone(&model, 4, 0, CameraPointType::TARGET);
    BoneOffsetCameraPoint boneOffset(&model, 4, 0, offset, CameraPointType::TARGET);
    BoneRelativeOffsetCameraPoint boneRelative(&model, 4, 0, offset, CameraPointType::TARGET);
    // Unlike the bone offset points, this one adds the model's position: (1, 0, 0) + (0, 2, 5)
    // gives (1, 2, 5).
    Model3DOffsetCameraPoint modelOffset(&model, offset, CameraPointType::TARGET);
    ModelBBoxCenterCameraPoint centre(&boxed, CameraPointType::TARGET);
    UnchangingCameraPoint fixed(basic_uVector<int>(7, 7, 7), CameraPointType::UP, CameraType::TOP);
    // Written through the reference after construction; update() must leave it alone, so 9s are
    // expected and not the constructor's 7s.
    fixed.vector() = basic_uVector<int>(9, 9, 9);

    struct Case {
        const char* name;
        // A reference to the base, so that update() runs on the original object without slicing
        // it.
        BaseCameraPoint& point;
        basic_uVector<int> expected;
    };
    Case cases[] = {
        {"model", onModel, basic_uVector<int>(1, 0, 0)},
        {"bone without data", bone, basic_uVector<int>()},
        {"bone offset: turned offset, position taken away", boneOffset, offset},
        {"bone relative offset", boneRelative, offset},
        {"model offset: moved with the model", modelOffset, basic_uVector<int>(1, 2, 5)},
        {"box centre, odd sums round down", centre, basic_uVector<int>::fromRaw(-1, 0, 0)},
        {"unchanging", fixed, basic_uVector<int>(9, 9, 9)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.point.update());
        EXPECT_EQ(c.point.getVector(), c.expected);
        // Points constructed directly, not through CameraManager::createPoint, keep id 0.
        EXPECT_EQ(c.point.getVectorId(), 0u);
    }
    EXPECT_EQ(fixed.getCamera(), CameraType::TOP);
    EXPECT_EQ(centre.getCamera(), CameraType::BOTH);
}

} // namespace camera_point_test
