// World objects: construction, the per-frame step, riding solid edges, the
// ledge guard, visibility, and the speed easer.

#include "WorldFixture.h"

#include <climits>
#include <memory>

namespace game_object_test {

using namespace dslib;
using namespace worldtest;

namespace {

using CV = CollisionVector;

// Puts bodies into small hand-made levels, runs their updates and checks where they end and what
// they touched. An update adds gravity to the velocity, moves the body, through the level's
// segments if it asks for collision, and publishes its solid edges for others to meet. Gravity,
// frame time, published segments and the partition are shared by all bodies, so order matters:
// gravity is set before a body is made, and a platform updates before its rider. The last test
// covers the speed easer alone.
class GameObjectTest : public WorldTest {};

TEST_F(GameObjectTest, ANewObjectCopiesTheGravityOfTheMoment)
{
    Accelerator::setGravity(px(0, 0.5));
    Body body(16, 16);
    EXPECT_EQ(body.getWorldFlags(), 0x0024);
    EXPECT_EQ(body.getVectorContacts(), 0);
    // Until a floor records its span, the span is unbounded: the lowest and highest values there
    // are.
    EXPECT_EQ(body.getVectorSpanTop(), INT32_MIN);
    EXPECT_EQ(body.getVectorSpanBottom(), INT32_MAX);
    EXPECT_FALSE(body.hasFlag(Object::FLAG_RELATIVE_TO_PARENT));
    EXPECT_TRUE(body.instanceOf(2));
    EXPECT_TRUE(body.instanceOf(0));
    EXPECT_FALSE(body.instanceOf(1));
    // A later change of the global gravity must not reach a body that already exists.
    Accelerator::setGravity(px(0, 2));
    EXPECT_EQ(body.getGravity(), px(0, 0.5));
}

TEST_F(GameObjectTest, TheClassSwitchDecidesWhetherTheParentOwnsNewObjects)
{
    // The switch is static and read when an object is made, so it is put back for the tests that
    // follow.
    const std::uint8_t saved = GameObject::ms_flags;
    GameObject::ms_flags = GameObject::MS_OWNED_BY_PARENT;
    EXPECT_TRUE(GameObject().hasFlag(Object::FLAG_OWNED));
    GameObject::ms_flags = 0;
    EXPECT_FALSE(GameObject().hasFlag(Object::FLAG_OWNED));
    GameObject::ms_flags = saved;
}

TEST_F(GameObjectTest, ThePlainStepScalesByTheFrameTimeUnlessFixed)
{
    struct Case {
        const char* name;
        std::uint16_t flags;
        std::uint8_t frameTime;
        double movedX;
    };
    // The plain step is velocity times frame time, 2.5 * 2 = 5. A fixed step or segment collision
    // moves by the velocity once, whatever the frame time.
    const Case cases[] = {
        {"frame time 2", 0, 2, 5.0},
        {"frame time 2, fixed step", GameObject::WF_FIXED_STEP, 2, 2.5},
        {"frame time 2, segment collision", GameObject::WF_VECTOR_COLLISION, 2, 2.5},
        {"frame time 0", 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RootObject::ms_frameTime = c.frameTime;
        Body body(16, 16);
        body.setWorldFlags(body.getWorldFlags() | c.flags);
        body.setVelocity(px(2.5, 0));
        body.update();
        EXPECT_EQ(body.getPosition(), px(c.movedX, 0));
        EXPECT_EQ(body.getFrameDelta(), px(c.movedX, 0));
    }
}

// The speed grows first, so the moves are 1638 and then 3276, together 1638 * 3. Moving before
// adding gravity would leave the body at 0 after the first update.
TEST_F(GameObjectTest, GravityIsAddedBeforeTheMove)
{
    Accelerator::setGravity(basic_sVector<int>::fromRaw(0, 1638));
    Body body(16, 16);
    body.setWorldFlag(GameObject::WF_GRAVITY, true);
    body.update();
    EXPECT_EQ(body.getPosition(), basic_sVector<int>::fromRaw(0, 1638));
    body.update();
    EXPECT_EQ(body.getPosition(), basic_sVector<int>::fromRaw(0, 1638 * 3));
}

// The delta runs from the place where the last update ended, not from the velocity, which is zero
// here. The first update sets that starting place, and the second one moves it on to 7.
TEST_F(GameObjectTest, MovementBetweenUpdatesCountsInTheFrameDelta)
{
    Body body(16, 16);
    body.update();
    body.setPosition(px(7, 0));
    body.update();
    EXPECT_EQ(body.getFrameDelta(), px(7, 0));
    EXPECT_EQ(body.getPrevPosition(), px(7, 0));
}

TEST_F(GameObjectTest, ContactsRecordTheSurfaceOfTheFloorLandedOn)
{
    // A gentle slope from (0, 110) to (200, 130) that records its span.
    Level level(
        512, 256,
        {segment(0, 110, 200, 130, CV::TYPE_FLOOR, CV::FLAG_RECORD_SPAN | CV::FLAG_SURFACE_B | CV::FLAG_SURFACE_C)});
    vc().loadLevel(&level.data, false);
    Accelerator::setGravity(px(0, 1));
    Body body(16, 16);
    body.setWorldFlags(GameObject::WF_DEFAULT | GameObject::WF_GRAVITY | GameObject::WF_VECTOR_COLLISION);
    body.setPosition(px(92, 80));
    // The body's bottom starts at 96, about 24 pixels above the slope under it, and falls 1 + 2 +
    // ... + 7 = 28 pixels in seven updates. The limit of 40 makes a missed floor fail the test
    // instead of looping forever.
    for (int i = 0; i < 40 && !body.onGround(); ++i)
        body.update();
    ASSERT_TRUE(body.onGround());
    // The match is exact: the segment's FLAG_SURFACE_C adds no contact bit of its own.
    EXPECT_EQ(body.getVectorContacts(),
              GameObject::CONTACT_GROUND | GameObject::CONTACT_SPAN | GameObject::CONTACT_SURFACE_B);
    // Landing takes away the falling speed, or it would go on growing while the body stands.
    EXPECT_EQ(body.getVelocity().y.raw(), 0);
    EXPECT_EQ(body.vectorTypes, unsigned(CV::TYPE_FLOOR));
    // The ends, to within the rounding of the slope's unit direction.
    EXPECT_NEAR(body.getVectorSpanTop(), 110 * PX, 64);
    EXPECT_NEAR(body.getVectorSpanBottom(), 130 * PX, 64);
}

TEST_F(GameObjectTest, TheLedgeGuardStopsAtTheEndOfAFloorWithoutZeroingTheSpeed)
{
    Level level(512, 256, {segment(0, 116, 100, 116, CV::TYPE_FLOOR)});
    vc().loadLevel(&level.data, false);
    Accelerator::setGravity(px(0, 1));
    struct Case {
        const char* name;
        double x;
        double endX;
    };
    // The floor ends at 100. From 60 the body takes its full step of 2, while at 90 it already
    // reaches to 106 and is held in place.
    const Case cases[] = {{"floor ahead", 60, 62}, {"no floor ahead", 90, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body body(16, 16);
        body.setWorldFlags(GameObject::WF_DEFAULT | GameObject::WF_GRAVITY | GameObject::WF_VECTOR_COLLISION |
                           GameObject::WF_LEDGE_GUARD);
        body.setPosition(px(c.x, 100));
        body.update(); // lands where it stands
        ASSERT_TRUE(body.onGround());
        body.setVelocity(px(2, 0));
        body.update();
        EXPECT_NEAR(body.getPosition().x.raw(), c.endX * PX, 4);
        EXPECT_EQ(body.getPosition().y.raw(), 100 * PX);
        // The guard holds back the position only, so the body's own code still sees the speed it
        // asked for.
        EXPECT_EQ(body.getVelocity().x.raw(), 2 * PX);
    }
}

TEST_F(GameObjectTest, ARiderIsCarriedByTheTopEdgeOfAMovingPlatform)
{
    Level level(512, 256, {});
    vc().loadLevel(&level.data, false);
    Accelerator::setGravity(px(0, 1));
    Body platform(64, 8);
    platform.setSolidEdges(GameObject::EDGE_TOP);
    platform.setGravity(VECTOR_ZERO);
    platform.setPosition(px(100, 150));
    platform.update(); // a first frame: placing it counted as its movement
    // Drops the edge that the first update published, so that the rider meets just the one
    // published below.
    vc().endFrame();
    Body rider(16, 16);
    rider.setWorldFlags(GameObject::WF_DEFAULT | GameObject::WF_GRAVITY | GameObject::WF_VECTOR_COLLISION);
    // The rider's bottom is at 134 + 16 = 150, right on the platform's top edge.
    rider.setPosition(px(110, 134));

    platform.setVelocity(px(3, 0));
    platform.update(); // publishes its edge, then moves 3 pixels
    // The rider must come second: by now the edge is published and the platform's 3 pixels are
    // known, which carry it from 110 to 113.
    rider.update();
    EXPECT_EQ(rider.getPosition(), px(113, 134));
    EXPECT_TRUE(rider.onGround());
    // The owner of the edge is told once of the body standing on it; the size is asserted first
    // because the next line indexes the list.
    ASSERT_EQ(platform.hits.size(), 1u);
    EXPECT_EQ(platform.hits[0], &rider);
}

TEST_F(GameObjectTest, ASegmentOfADestroyedOwnerNeitherCarriesNorCallsIt)
{
    Level level(512, 256, {});
    vc().loadLevel(&level.data, false);
    Accelerator::setGravity(px(0, 1));
    auto platform = std::make_unique<Body>(64, 8);
    platform->setSolidEdges(GameObject::EDGE_TOP);
    platform->setGravity(VECTOR_ZERO);
    platform->setPosition(px(100, 150));
    // The platform moves, so that a rider wrongly carried would show it in its x.
    platform->setVelocity(px(3, 0));
    platform->update();
    platform.reset(); // destroyed in the frame its edge was published
    // The segment outlives its owner until the frame ends, but its owner pointer is cleared, so
    // nobody calls into the destroyed platform.
    ASSERT_EQ(vc().getDynamicVectors().size(), 1u);
    EXPECT_EQ(vc().getDynamicVectors()[0].owner, nullptr);

    Body rider(16, 16);
    rider.setWorldFlags(GameObject::WF_DEFAULT | GameObject::WF_GRAVITY | GameObject::WF_VECTOR_COLLISION);
    rider.setPosition(px(110, 134));
    rider.update();
    EXPECT_EQ(rider.getPosition(), px(110, 134)); // still stands on the edge
    EXPECT_TRUE(rider.onGround());
}

TEST_F(GameObjectTest, SolidEdgesPublishOneSegmentPerEdge)
{
    struct Case {
        const char* name;
        std::uint8_t edges;
        std::vector<std::pair<int, int>> typeAndFlags;
    };
    // The one-way bit changes the flags of the top segment and adds no segment. The order is top,
    // bottom, left, right, and the indexes further down rely on it.
    const Case cases[] = {
        {"one-way top", GameObject::EDGE_TOP | GameObject::EDGE_TOP_ONE_WAY, {{CV::TYPE_FLOOR, CV::FLAG_ONE_WAY}}},
        {"all four",
         GameObject::EDGES_ALL,
         {{CV::TYPE_FLOOR, 0}, {CV::TYPE_CEILING, 0}, {CV::TYPE_WALL_FACING_LEFT, 0}, {CV::TYPE_WALL_FACING_RIGHT, 0}}},
        {"none", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the list of the segments that the previous case's body published, or the count
        // below would include them.
        vc().endFrame();
        Body body(20, 10);
        body.setPosition(px(100, 50));
        body.setSolidEdges(c.edges);
        body.update();
        const auto& published = vc().getDynamicVectors();
        ASSERT_EQ(published.size(), c.typeAndFlags.size());
        for (std::size_t i = 0; i < published.size(); ++i) {
            EXPECT_EQ(published[i].type, c.typeAndFlags[i].first);
            EXPECT_EQ(published[i].flags, c.typeAndFlags[i].second);
            EXPECT_EQ(published[i].owner, &body);
        }
        // The box runs from (100, 50) to (120, 60). The top edge is therefore centred on x = 110
        // with half length 10, and the right edge lies at x = 120 with half length 5.
        if (c.edges == GameObject::EDGES_ALL) {
            EXPECT_EQ(published[0].centreX, 110 * PX); // top: along the top edge
            EXPECT_EQ(published[0].centreY, 50 * PX);
            EXPECT_EQ(published[0].halfLength, 10 * PX);
            EXPECT_EQ(published[2].directionY, -PX); // left: runs upwards
            EXPECT_EQ(published[3].centreX, 120 * PX);
            EXPECT_EQ(published[3].halfLength, 5 * PX);
        }
    }
}

// Two separate switches must both be on. Setting visible while inactive only records the wish,
// which takes effect on activation; activating alone never overrides a hidden object.
TEST_F(GameObjectTest, TheNodeIsShownOnlyWhileActiveAndGameVisible)
{
    Body body(16, 16);
    body.setActive(false);
    EXPECT_FALSE(body.isVisible());
    body.setVisible(true);
    EXPECT_FALSE(body.isVisible());
    EXPECT_TRUE(body.getWorldFlags() & GameObject::WF_GAME_VISIBLE);
    body.setActive(true);
    EXPECT_TRUE(body.isVisible());
    body.setVisible(false);
    EXPECT_FALSE(body.isVisible());
    body.setActive(true);
    EXPECT_FALSE(body.isVisible());
}

TEST_F(GameObjectTest, OnlyAMoveToANewPlaceFilesTheObject)
{
    sp().loadLevel(512, 512);
    Body body(16, 16);
    body.setPosition(px(10, 10));
    ASSERT_TRUE(body.getPartitionKey().valid);
    // Taken out behind the body's back: its key stays valid, so the cell's content shows whether a
    // later move files it again.
    sp().unregisterObject(&body);
    body.setPosition(px(10, 10)); // same place: the partition is not asked
    EXPECT_TRUE(sp().getCell(body.getPartitionKey())->empty());
    body.setPosition(px(11, 10));
    EXPECT_EQ(sp().getCell(body.getPartitionKey())->count(&body), 1u);
    // A stale cell is re-filed by the next update, unless outside the partition.
    body.setWorldFlag(GameObject::WF_PARTITION_STALE, true);
    // A box 200 pixels wide needs the larger cells of level 1, so the update has to pick a new
    // level and not just refile in the old cell.
    body.setBoundingBox(pxBox(0, 0, 200, 16));
    body.update();
    EXPECT_EQ(body.getPartitionKey().level, 1);
    EXPECT_FALSE(body.getWorldFlags() & GameObject::WF_PARTITION_STALE);
}

TEST_F(GameObjectTest, LeavingThePartitionStopsPartitionChecks)
{
    // With the partition in use for object collision, a body that leaves it can no longer be found
    // there, so its checks are switched off too.
    oc().m_usePartition = 1;
    Body body(16, 16);
    body.setCheckObjectCollision(true, false, false);
    body.setUseSpacePartition(false);
    EXPECT_FALSE(body.getWorldFlags() & GameObject::WF_OBJECT_COLLISION);
    EXPECT_TRUE(body.getWorldFlags() & GameObject::WF_NO_PARTITION);
    // Without the partition the checks do not depend on it, so leaving it keeps them on.
    oc().m_usePartition = 0;
    body.setCheckObjectCollision(true, false, false);
    body.setUseSpacePartition(false);
    EXPECT_TRUE(body.getWorldFlags() & GameObject::WF_OBJECT_COLLISION);
}

// The touch box is the world box less the camera's corner, 300 - 250 = 50. A cell box is moved by
// the body's position alone, 1 + 300 = 301, and the camera plays no part.
TEST_F(GameObjectTest, TheTouchBoxIsTheBoxOnTheScreen)
{
    Body body(16, 16);
    body.setPosition(px(300, 200));
    camera().m_topLeft = px(250, 150);
    EXPECT_EQ(body.getTouchBox(), pxBox(50, 50, 66, 66));
    EXPECT_EQ(body.cellBoxToAbsBox(pxBox(1, 2, 3, 4)), pxBox(301, 202, 303, 204));
}

TEST_F(GameObjectTest, ObjectsFarOutsideTheLevelAreFiledAtItsBorder)
{
    Level level(512, 512, {segment(0, 500, 512, 500, CV::TYPE_FLOOR)});
    vc().loadLevel(&level.data, true);
    sp().loadLevel(512, 512);
    Body body(16, 16);
    body.setWorldFlags(GameObject::WF_DEFAULT | GameObject::WF_GRAVITY | GameObject::WF_VECTOR_COLLISION);
    // Still within 32 bits as a raw value, but far off the level. The column is held at 0 and the
    // row at 3, the last one of the 512 pixels.
    body.setPosition(px(-400000, 300000));
    body.update();
    EXPECT_EQ(body.getPartitionKey(), (SpacePartition::PositionKey{0, 3, 0, 1}));
    Body extreme(16, 16);
    // Here the x position plus the velocity does not fit in 32 bits. Only a valid key is asked
    // for, not a particular place.
    extreme.setPosition(basic_sVector<int>::fromRaw(INT32_MAX - PX, INT32_MIN));
    extreme.setVelocity(basic_sVector<int>::fromRaw(INT32_MAX, INT32_MAX));
    extreme.update();
    EXPECT_TRUE(extreme.getPartitionKey().valid);
}

TEST_F(GameObjectTest, TheSpeedEaserStepsInWholePixels)
{
    Accelerator a;
    // The arguments are start, step and target. The fractions of start and step are dropped before
    // adding: 0.5 counts as 0 and about 1.7 as 1, giving 1, 2, 3, and then the speed stays at the
    // target.
    a.setMove(basic_sVector<int>::fromRaw(2048, 0), basic_sVector<int>::fromRaw(6963, 0), px(3, 0));
    std::vector<double> speeds;
    for (int i = 0; i < 4; ++i) {
        a.update();
        speeds.push_back(a.getSpeed().x.raw() / double(PX));
    }
    EXPECT_EQ(speeds, (std::vector<double>{1.0, 2.0, 3.0, 3.0}));
    // Down towards a lower target, and back to the start.
    a.setMove(px(0, 5), px(0, 2), px(0, -1));
    a.update();
    EXPECT_EQ(a.getSpeed(), px(0, 3));
    // The step is a size without direction, and the target decides the way: 5, 3, 1, -1. The last
    // update finds the target reached and must not go past it.
    a.update();
    a.update();
    a.update();
    EXPECT_EQ(a.getSpeed(), px(0, -1));
    a.reset();
    EXPECT_EQ(a.getSpeed(), px(0, 5));
}

} // namespace

} // namespace game_object_test
