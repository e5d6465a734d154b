// Bones of a 3D model: registration, the bone-store callback, queries on a
// device whose renderer stores nothing, attachments, view boxes and the shared
// inverse-camera records.

#include "dslib/core/MTX.h"
#include "dslib/core/Object.h"
#include "dslib/render/Camera3D.h"
#include "dslib/threed/Model3D.h"

#include <gtest/gtest.h>

namespace bones_test {

using namespace dslib;

namespace {

// Compares exactly, without a tolerance, so a matrix that is merely close to the identity does not
// count.
bool isIdentity(const Matrix44& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != Matrix44::IDENTITY.m[r][c]) return false;
    return true;
}

Camera3D makeCamera()
{
    return Camera3D(Camera3D::PERSPECTIVE, basic_sBox<int>(), true);
}

} // namespace

TEST(Model3DBones, RegistrationIgnoresNoBoneAndKeepsOneRecordPerBone)
{
    Model3D model(false, false, false);
    model.registerBoneInMap(Model3D::NO_BONE);
    EXPECT_TRUE(model.getBones().empty());
    EXPECT_EQ(model.getBoneStoreCallback(), nullptr);
    model.registerBoneInMap(7u);
    model.registerBoneInMap(7u);
    EXPECT_EQ(model.getBones().size(), 1u);
    EXPECT_NE(model.getBoneStoreCallback(), nullptr);
    // Registrations are not counted: one call undoes both of those above, and with no bone left
    // the callback is taken out again.
    model.unregisterBoneInMap(7u);
    EXPECT_EQ(model.getBoneStoreCallback(), nullptr);
}

TEST(Model3DBones, SbcModeNeverInstallsTheBoneStoreCallback)
{
    Model3D model(false, true, false);
    model.registerBoneInMap(1u);
    EXPECT_EQ(model.getBoneStoreCallback(), nullptr);
}

TEST(Model3DBones, WithoutAStoredCameraEveryBoneIsAtTheOriginAndInvalid)
{
    Model3D model(false, false, false);
    model.registerBoneInMap(2u);
    EXPECT_TRUE(isIdentity(model.getBoneMatrix(2u)));
    // An unregistered bone gives the same identity matrix as a registered one without data, so the
    // matrix alone does not tell a caller whether the bone is usable. isBoneDataValid does.
    EXPECT_TRUE(isIdentity(model.getBoneMatrix(99u))); // unregistered
    EXPECT_FALSE(model.isBoneDataValid(2u));
    EXPECT_EQ(model.getBoneLocation(2u), basic_uVector<int>());
    EXPECT_TRUE(isIdentity(model.getBoneWorldMatrix(2u)));

    // By name: names cannot be resolved here, so every name is bone 0, registered on the way.
    EXPECT_EQ(model.getBoneLocation("hand", 0u), basic_uVector<int>());
    // Asking for a location by name has a side effect: it adds a record for the bone the name
    // resolves to.
    EXPECT_EQ(model.getBones().count(0u), 1u);
}

TEST(Model3DBones, AStoredBoneIsTurnedBackIntoWorldSpaceThroughItsCameraRecord)
{
    Camera3D camera = makeCamera();
    camera.positionCamera(basic_uVector<int>(0, 0, 10), basic_uVector<int>(), basic_uVector<int>(0, 1, 0));
    Model3D model(false, false, false);
    model.registerBoneInMap(4u);
    Model3D::BoneRecord* bone = model.findBone(4u);
    ASSERT_NE(bone, nullptr);
    // Row 3 holds the translation, so this puts the bone at x = 2.0 in the camera's space. The
    // record is filled in by hand, and the bone becomes valid once it also has a camera record.
    bone->matrix.m[3][0] = X<int, 12u>(2);
    bone->invCamera = Flyweight<Model3D::ICMRecord>(Model3D::ICMRecord(&camera));
    EXPECT_TRUE(model.isBoneDataValid(4u));
    EXPECT_EQ(bone->invCamera->generation, camera.getInvViewCount());

    basic_Vector<int> expected;
    const basic_Vector<int> translation(X<int, 12u>(2), X<int, 12u>(), X<int, 12u>());
    // The expected point goes through the same inverse camera matrix in the same fixed-point
    // arithmetic, so it can be compared for equality without a tolerance.
    MTX_MultVec43(&translation, &camera.getInvCameraMtx(), &expected);
    EXPECT_EQ(model.getBoneLocation(4u), basic_uVector<int>(expected));
}

TEST(Model3DBones, AttachmentsMoveBetweenBonesAndLeaveTheBoneRegistered)
{
    Model3D model(false, false, false);
    Object object;
    Model3D carried(false, false, false);
    model.addObjectToBone(1u, &object);
    // An object hangs on one bone at a time: adding it again replaces the entry for bone 1 instead
    // of making a second one.
    model.addObjectToBone(5u, &object);
    ASSERT_EQ(model.getObjectsOnBones().size(), 1u);
    EXPECT_EQ(model.getObjectsOnBones().at(&object), 5u);
    model.addModelToBone("any", &carried); // names resolve to bone 0
    // A different name finds the same model, because both names resolve to bone 0.
    EXPECT_EQ(model.getModelToBone("other"), &carried);
    EXPECT_EQ(model.getConnectedBone(&carried), nullptr); // bone names are unknown here
    model.removeObjectFromBone(&object);
    model.removeModelFromBone(&carried);
    EXPECT_TRUE(model.getObjectsOnBones().empty());
    EXPECT_EQ(model.getModelToBone("any"), nullptr);
    // Bones 0, 1 and 5 were registered by the attachments and stay after everything has been
    // removed, including bone 1, which the object left early on.
    EXPECT_EQ(model.getBones().size(), 3u);
}

TEST(Model3DBones, ViewBoxesVisitEveryBoneBoxOnce)
{
    Model3D model(false, false, false);
    basic_uBox<int> box;
    EXPECT_FALSE(model.getViewBoundingBox(box));
    EXPECT_FALSE(model.getViewBoneBox(box));

    const Model3D::BoneBox boxes[2] = {{0u, {}}, {3u, {}}};
    const Model3D::BoneBoxTable table{2, boxes};
    model.setBoneBoxTable(&table);
    // This call also sets the walk back to the first bone box. Each getViewBoneBox then hands out
    // the next of the two and returns false after the last. Bones 0 and 3 need no registration for
    // this.
    EXPECT_TRUE(model.getViewBoundingBox(box));
    EXPECT_TRUE(model.getViewBoneBox(box));
    EXPECT_TRUE(model.getViewBoneBox(box));
    EXPECT_FALSE(model.getViewBoneBox(box));
    EXPECT_TRUE(model.getViewBoundingBox(box)); // starts the walk again
    EXPECT_TRUE(model.getViewBoneBox(box));
}

TEST(Model3DBones, TheWholeBoxIsEnlargedBy5325Over4096Rounded)
{
    const basic_uBox<int> local(basic_uVector<int>::fromRaw(-4096, 0, 1), basic_uVector<int>::fromRaw(4096, 100, -3));
    // Each corner is scaled by about 1.3 from the origin, not from the middle of the box. Adding
    // 2048 before the shift rounds to nearest, so 100 gives (532500 + 2048) >> 12 = 130. The z
    // range is given the wrong way round, 1 to -3, and stays so: min and max are not swapped.
    const basic_uBox<int> big = Model3D::enlargeForBoneBoxes(local);
    EXPECT_EQ(big.min, basic_uVector<int>::fromRaw(-5325, 0, 1));   // (1*5325+2048)>>12 = 1
    EXPECT_EQ(big.max, basic_uVector<int>::fromRaw(5325, 130, -4)); // (-15975+2048)>>12 = -4
}

TEST(Model3DBones, ReleasingTheLastUserOfACameraRecordRemovesOnlyItsHolder)
{
    using Record = Flyweight<Model3D::ICMRecord>;
    Camera3D camera = makeCamera();
    // The holder list is static and shared by the whole process, so the checks count from its
    // present size rather than from zero.
    const std::size_t before = Record::ms_storedHolders.size();
    Record a{Model3D::ICMRecord(&camera)};
    // A second record built from the same camera gets a holder of its own; equal contents are not
    // merged. Only a copy, such as a2 below, shares a holder and raises its use count.
    Record b{Model3D::ICMRecord(&camera)};
    Record a2 = a;
    EXPECT_EQ(Record::ms_storedHolders.size(), before + 2);
    EXPECT_EQ(a.useCount(), 2);
    a.release();
    EXPECT_EQ(Record::ms_storedHolders.size(), before + 2);
    // The last user of the shared holder lets go here, so just that holder leaves the list, and b
    // keeps its own.
    a2.release();
    EXPECT_EQ(Record::ms_storedHolders.size(), before + 1);
    EXPECT_TRUE(b);
    EXPECT_FALSE(a2);
}

} // namespace bones_test
