// The camera manager's blend, safety passes, transition order, collections
// and removal, with an injected clock.

#include "CameraRigFixture.h"

#include "dslib/render/Camera3D.h"
#include "dslib/threed/Model3D.h"

namespace camera_manager_test {

using namespace dslib;
using cameratest::CameraRig;
using Fx = X<int, 12u>;

namespace {

// The manager hands out weak pointers and keeps the point alive itself, so a test may ignore the
// result and the point still counts.
boost::shared_ptr<UnchangingCameraPoint> point(const basic_uVector<int>& v, CameraPointType::Type type,
                                               CameraType::Camera camera)
{
    return CameraManager::createPoint<UnchangingCameraPoint>(v, type, camera).lock();
}

} // namespace

// With no points at all the eye is at the origin, the target at (1, 1, 1) and up along y. Later
// tests rely on these values to show that a point was left out.
TEST_F(CameraRig, AnEmptyManagerUsesEveryDefault)
{
    manager.update();
    for (int camera : {0, 1}) {
        SCOPED_TRACE(camera);
        EXPECT_EQ(manager.getResult(camera).position, raw(0, 0, 0));
        EXPECT_EQ(manager.getResult(camera).target, raw(4096, 4096, 4096));
        EXPECT_EQ(manager.getResult(camera).up, raw(0, 4096, 0));
    }
}

TEST_F(CameraRig, OnePointIsUsedAsItIsAndTwoMeetInTheMiddle)
{
    auto a = point(raw(8192, 0, 0), CameraPointType::POSITION, CameraType::BOTH);
    manager.update();
    EXPECT_EQ(manager.getResult(0).position, raw(8192, 0, 0));
    auto b = point(raw(0, 8192, 4096), CameraPointType::POSITION, CameraType::BOTH);
    manager.update();
    // Equal weights give the average per axis: 8192 / 2, 8192 / 2 and 4096 / 2.
    EXPECT_EQ(manager.getResult(0).position, raw(4096, 4096, 2048));
}

TEST_F(CameraRig, PointsCountForTheirCameraOnly)
{
    // Result 0 belongs to the top camera and result 1 to the bottom one. Each point below is seen
    // by one of them, and the other falls back to its default.
    point(raw(4096, 0, 0), CameraPointType::POSITION, CameraType::BOTTOM);
    auto both = point(raw(0, 0, 4096), CameraPointType::TARGET, CameraType::TOP);
    manager.update();
    EXPECT_EQ(manager.getResult(1).position, raw(4096, 0, 0));
    EXPECT_EQ(manager.getResult(0).position, raw(0, 0, 0));
    EXPECT_EQ(manager.getResult(1).target, raw(4096, 4096, 4096));
    // The camera can be changed on a registered point, and the next update takes it into account
    // without a new registration.
    both->setCamera(CameraType::BOTH);
    manager.update();
    EXPECT_EQ(manager.getResult(1).target, raw(0, 0, 4096));
}

TEST_F(CameraRig, ALinearTransitionAtAQuarterBlendsThreeQuartersOfItsSource)
{
    auto a = point(raw(0, 0, 0), CameraPointType::POSITION, CameraType::BOTH);
    auto b = point(raw(40960, 4096, 0), CameraPointType::POSITION, CameraType::BOTH);
    auto linear = CameraManager::createTransition<LinearCameraTransition>(a->getVectorId(), b->getVectorId(),
                                                                          timer::Milliseconds(1000));
    // 250 of 1000 ms is a quarter, so the destination gets 1024 and the source the remaining 3072.
    // For x that blends to 40960 / 4 = 10240.
    advanceMs(250);
    manager.update();
    EXPECT_EQ(manager.findVector(a->getVectorId())->percent.raw(), 3072);
    EXPECT_EQ(manager.findVector(b->getVectorId())->percent.raw(), 1024);
    EXPECT_EQ(manager.getResult(0).position, raw(10240, 1024, 0));

    advanceMs(750); // the timer fires
    manager.update();
    EXPECT_EQ(manager.findVector(a->getVectorId())->percent.raw(), 0);
    EXPECT_EQ(manager.findVector(b->getVectorId())->percent.raw(), 4096);
    // The pointer is weak, so its expiry shows that the manager held the last reference and let it
    // go.
    EXPECT_TRUE(linear.expired()); // dropped in the update that reached 100 %
    EXPECT_FALSE(manager.hasTransition());
}

TEST_F(CameraRig, ATransitionThatTargetsAnotherRunsFirstAndScalesIt)
{
    auto a = point(raw(4096, 0, 0), CameraPointType::POSITION, CameraType::BOTH);
    auto b = point(raw(0, 4096, 0), CameraPointType::POSITION, CameraType::BOTH);
    auto inner = CameraManager::createTransition<DrivenCameraTransition>(a->getVectorId(), b->getVectorId()).lock();
    inner->drive = Fx::fromRaw(4096);
    // The second transition has no source and drives the first one instead of a point, so its half
    // becomes the weight of the whole inner transition.
    auto outer = CameraManager::createTransition<DrivenCameraTransition>(0u, inner->id).lock();
    outer->drive = Fx::fromRaw(2048);
    manager.update();
    EXPECT_EQ(inner->priority, 2u);
    EXPECT_EQ(outer->priority, 1u);
    // Being targeted raises the priority from 1 to 2 and puts the inner transition at the front of
    // the list, although the result depends on both.
    EXPECT_EQ(manager.getTransitions().front(), inner);
    EXPECT_EQ(inner->percent.raw(), 2048);
    // The inner drive of 4096 scaled by 2048 / 4096 gives the destination 2048. The source gets
    // nothing, because a full drive leaves 0 to scale.
    EXPECT_EQ(manager.findVector(b->getVectorId())->percent.raw(), 2048);
    EXPECT_EQ(manager.findVector(a->getVectorId())->percent.raw(), 0);
}

TEST_F(CameraRig, TransitionsThatTargetEachOtherStopClimbingPastTheLimit)
{
    auto f = CameraManager::createTransition<CameraFocusSwitchTransition>().lock();
    auto g = CameraManager::createTransition<CameraFocusSwitchTransition>().lock();
    // Each transition raises the other's priority, which would never settle without a limit. The
    // weak pointers also keep the pair from holding each other alive.
    f->add(1, boost::weak_ptr<BaseCameraTransition>(g));
    g->add(1, boost::weak_ptr<BaseCameraTransition>(f));
    manager.update();
    // One step past the limit is allowed, since climbing stops only once the limit has been
    // passed. The sum checked below proves that the climb did happen.
    EXPECT_LE(f->priority, CameraManager::PRIORITY_LIMIT + 1);
    EXPECT_LE(g->priority, CameraManager::PRIORITY_LIMIT + 1);
    EXPECT_GT(f->priority + g->priority, CameraManager::PRIORITY_LIMIT);
}

TEST_F(CameraRig, DrivenWeightsAreClampedAndStoredBack)
{
    auto a = point(raw(0, 0, 0), CameraPointType::POSITION, CameraType::BOTH);
    auto b = point(raw(4096, 0, 0), CameraPointType::POSITION, CameraType::BOTH);
    auto driven = CameraManager::createTransition<DrivenCameraTransition>(a->getVectorId(), b->getVectorId()).lock();
    // Weights stay within 0 to 4096. The clamped value is written back into the drive, so the
    // caller sees 0 after setting -5 and does not build on a value out of range.
    const std::pair<int, int> cases[] = {{-5, 0}, {5000, 4096}, {1024, 1024}};
    for (auto [in, stored] : cases) {
        driven->drive = Fx::fromRaw(in);
        manager.update();
        EXPECT_EQ(driven->drive.raw(), stored);
        EXPECT_EQ(manager.findVector(b->getVectorId())->percent.raw(), stored);
    }
}

TEST_F(CameraRig, SafetyMovesATargetOffTheEyeHalvesHugeVectorsAndRepairsUp)
{
    // Eye and target are the same far point and up has no length, so no view direction could be
    // formed without the repairs.
    point(raw(70000 * 4096, 0, 0), CameraPointType::POSITION, CameraType::BOTH);
    point(raw(70000 * 4096, 0, 0), CameraPointType::TARGET, CameraType::BOTH);
    point(raw(0, 0, 0), CameraPointType::UP, CameraType::BOTH);
    manager.update();
    EXPECT_EQ(manager.getResult(0).position, raw(35000 * 4096, 0, 0));
    // Both vectors are halved to 35000 units, and the target then lies a full unit further along
    // x. A unit added before the halving would have ended as 2048.
    EXPECT_EQ(manager.getResult(0).target, raw(35000 * 4096 + 4096, 0, 0));
    EXPECT_EQ(manager.getResult(0).up, raw(0, 4096, 0));
}

TEST_F(CameraRig, FiltersOfAnUnknownCameraAreDroppedUnapplied)
{
    auto orbit = boost::make_shared<OrbitCameraFilter>(90 * 4096);
    // Counts its calls, so the test can tell a filter that was dropped from one that ran without
    // visible effect.
    struct Odd : BaseCameraFilter {
        Odd() : BaseCameraFilter(static_cast<CameraType::Camera>(3)) {}
        bool applyFilter(basic_uVector<int>&, basic_uVector<int>&, basic_uVector<int>&) override
        {
            ++applied;
            return true;
        }
        int applied = 0;
    };
    auto odd = boost::make_shared<Odd>();
    manager.registerCamFilter(orbit);
    manager.registerCamFilter(odd);
    // With orbit removed, no filter is left at the end. That holds only if this second
    // registration added no entry and the update dropped the odd filter.
    manager.registerCamFilter(odd); // once only
    manager.update();
    EXPECT_EQ(odd->applied, 0);
    EXPECT_TRUE(manager.hasFilter());
    manager.removeFilter(orbit);
    EXPECT_FALSE(manager.hasFilter());
}

TEST_F(CameraRig, RegistrationRefusesTwiceAndUnknownTypes)
{
    auto p = boost::make_shared<UnchangingCameraPoint>(raw(1, 2, 3), CameraPointType::TARGET, CameraType::TOP);
    const std::uint32_t id = manager.registerCamPoint(p);
    EXPECT_NE(id, 0u);
    // 0 means refused, so it can never be used as the id of a registered point.
    EXPECT_EQ(manager.registerCamPoint(p), 0u);
    // The type is checked at creation, and the caller learns of the refusal only through the empty
    // pointer.
    auto bad = CameraManager::createPoint<UnchangingCameraPoint>(raw(0, 0, 0), static_cast<CameraPointType::Type>(5),
                                                                 CameraType::TOP);
    EXPECT_TRUE(bad.expired());
    EXPECT_EQ(manager.getPoint(id).lock(), p);
    EXPECT_TRUE(manager.getPoint(12345).expired());
}

TEST_F(CameraRig, RemovingPointsOfATypeLeavesTheOthers)
{
    // The points to remove stand on both sides of the one to keep, so erasing has to carry on
    // correctly past an entry that stays.
    point(raw(1, 0, 0), CameraPointType::TARGET, CameraType::BOTH);
    auto pos = point(raw(2, 0, 0), CameraPointType::POSITION, CameraType::BOTH);
    point(raw(3, 0, 0), CameraPointType::TARGET, CameraType::BOTH);
    manager.removePointsOfType(CameraPointType::TARGET);
    EXPECT_EQ(manager.getPoint(pos->getVectorId()).lock(), pos);
    manager.update();
    EXPECT_EQ(manager.getResult(0).target, raw(4096, 4096, 4096));
    EXPECT_TRUE(manager.removePoint(pos->getVectorId()));
    // The test still holds the point itself, but its id is no longer known to the manager, so the
    // second removal finds nothing.
    EXPECT_FALSE(manager.removePoint(pos->getVectorId()));
    EXPECT_FALSE(manager.hasPoint());
}

TEST_F(CameraRig, ClearAllLeavesPointsOutOfTheBlend)
{
    point(raw(8192, 0, 0), CameraPointType::POSITION, CameraType::BOTH);
    // The points stay registered and only lose their weight, so the blend falls back to the
    // default eye while hasPoint() is still true.
    manager.clearAll();
    manager.update();
    EXPECT_TRUE(manager.hasPoint());
    EXPECT_EQ(manager.getResult(0).position, raw(0, 0, 0));
}

TEST_F(CameraRig, ABoneCollectionSharesBonesNamedForBothCameras)
{
    Camera3D camera(Camera3D::PERSPECTIVE, basic_sBox<int>(), true);
    Model3D model(false, false, false);
    for (std::uint32_t bone : {5u, 7u, 9u}) {
        model.registerBoneInMap(bone);
        Model3D::BoneRecord* record = model.findBone(bone);
        // Each bone sits at an x equal to its number, so the location check at the end can tell
        // the bones apart.
        record->matrix.m[3][0] = Fx(static_cast<int>(bone));
        record->invCamera = Flyweight<Model3D::ICMRecord>(Model3D::ICMRecord(&camera));
    }
    // The bones come as position, target and up, first for the bottom camera and then for the top
    // one, with -1 for none. Bone 5 is the position in both groups, so one point serves both
    // cameras and three points result instead of four.
    const std::uint32_t id = manager.makeCameraCollection(&model, 5, 7, -1, 5, 9, -1);
    auto collection = manager.getTransition(id).lock();
    ASSERT_TRUE(collection);
    // The collection is a transition whose targets are the ids of the points it made, listed in
    // the order of creation.
    const std::list<std::uint32_t> ids = collection->getTargets();
    ASSERT_EQ(ids.size(), 3u);
    auto it = ids.begin();
    const struct {
        std::uint32_t bone;
        CameraPointType::Type type;
        CameraType::Camera camera;
    } expected[3] = {{5, CameraPointType::POSITION, CameraType::BOTH},
                     {7, CameraPointType::TARGET, CameraType::BOTTOM},
                     {9, CameraPointType::TARGET, CameraType::TOP}};
    for (const auto& e : expected) {
        auto p = manager.getPoint(*it++).lock();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->getType(), e.type);
        EXPECT_EQ(p->getCamera(), e.camera);
        EXPECT_EQ(p->getVector(), model.getBoneLocation(e.bone));
    }
    // The overload for a single camera refuses a camera value it does not know and returns 0, as a
    // refused point registration does.
    EXPECT_EQ(manager.makeCameraCollection(&model, 5, 7, 9, static_cast<CameraType::Camera>(4)), 0u);
}

} // namespace camera_manager_test
