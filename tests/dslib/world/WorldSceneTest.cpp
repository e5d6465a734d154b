// A world object on a real engine frame loop over the full service table: it
// falls onto a floor, walks to the floor's end where its ledge guard holds
// it, walks off once the guard is dropped, lands on the lower floor and
// walks on across the seam of a wrapping level, with the camera following.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "EngineLoop.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/render/Screens.h"
#include "dslib/world/Accelerator.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/GameObject.h"
#include "dslib/world/LevelData.h"
#include "dslib/world/SpacePartition.h"
#include "dslib/world/VectorCollision.h"
#include "port/Display.h"

namespace world_scene_test {

using namespace dslib;

namespace {

constexpr int PX = 4096;

CollisionVector floorFrom(int x1, int x2, int y)
{
    CollisionVector v;
    v.centreX = (x1 + x2) * PX / 2;
    v.centreY = y * PX;
    v.directionX = PX;
    v.halfLength = (x2 - x1) * PX / 2;
    v.type = CollisionVector::TYPE_FLOOR;
    return v;
}

// A level 512 pixels wide that wraps: a short upper floor and a lower floor
// across the whole width.
struct WrappingLevel {
    CollisionVector vectors[2] = {floorFrom(0, 200, 150), floorFrom(0, 512, 220)};
    CollisionTable table{2, vectors};
    LevelData data;
    WrappingLevel()
    {
        data.width = 512;
        data.height = 256;
        data.collision = &table;
    }
};

GameObject* g_walker = nullptr;

struct WorldState : GameState {
    static const GameStateID ID;
    WrappingLevel level;
    WorldState()
    {
        GlobalTable& t = *theDSLib;
        t.screens->init(SCREENS_ONE_FULL, 0);
        t.vectorCollision->loadLevel(&level.data, true);
        t.spacePartition->loadLevel(&level.data);
        Camera2D& camera = *t.camera2D;
        camera.m_worldSize = basic_sVector<int>::fromRaw(511 * PX, 255 * PX);
        camera.m_clampX = false; // a wrapping level is never clamped sideways
        camera.m_trackMode = Camera2D::TRACK_CENTRED;

        auto* walker = new GameObject();
        walker->setFlag(Object::FLAG_OWNED, true);
        walker->setBoundingBox(basic_sBox<int>(basic_sVector<int>(0, 0, 0), basic_sVector<int>(16, 16, 0)));
        walker->setWorldFlags(GameObject::WF_DEFAULT | GameObject::WF_GRAVITY | GameObject::WF_VECTOR_COLLISION |
                              GameObject::WF_LEDGE_GUARD);
        walker->setPosition(basic_sVector<int>(40, 100, 0));
        t.screens->getTopRoot()->add(walker);
        g_walker = walker;
        camera.setTrackedTarget(walker);
        t.spacePartition->moveActivation(camera.getScreenBox());
    }
    ~WorldState() override
    {
        theDSLib->vectorCollision->unloadLevel();
        theDSLib->spacePartition->unloadLevel();
        g_walker = nullptr;
    }
    void update() override
    {
        theDSLib->camera2D->update();
        theDSLib->spacePartition->moveActivation(theDSLib->camera2D->getScreenBox());
    }
    GameStateID getId() const override { return ID; }
};
const GameStateID WorldState::ID = GameState::initAndGetId<WorldState>(false, "WorldState");

class WorldScene : public worldtest::EngineLoop<WorldState> {
protected:
    void SetUp() override
    {
        savedGravity = Accelerator::getGravity();
        Accelerator::setGravity(basic_sVector<int>::fromRaw(0, 1638)); // 0.4 pixel per frame per frame
        EngineLoop::SetUp();
    }
    void TearDown() override
    {
        EngineLoop::TearDown();
        Accelerator::setGravity(savedGravity);
    }
    basic_sVector<int> savedGravity;
};

struct Sample {
    int frame;
    double x, y;
    bool onGround;
    double cameraX;
};

TEST_F(WorldScene, FallsLandsStopsAtTheLedgeWalksOffAndWrapsWithTheCameraFollowing)
{
    ASSERT_NE(g_walker, nullptr);
    std::vector<Sample> samples;
    for (int f = 1; f <= 320; ++f) {
        if (f == 30) g_walker->setVelocity(basic_sVector<int>(2, 0, 0));
        if (f == 150) g_walker->setWorldFlag(GameObject::WF_LEDGE_GUARD, false);
        frame();
        const basic_sVector<int>& p = g_walker->getPosition();
        samples.push_back(Sample{f, p.x.raw() / double(PX), p.y.raw() / double(PX), g_walker->onGround(),
                                 table.camera2D->m_position.x.raw() / double(PX)});
    }
    auto at = [&](int f) { return samples[std::size_t(f - 1)]; };
    // x keeps the rounding of the unit slide direction; y is exact.
    const Sample expected[] = {
        {1, 40.0, 100.3999, false, 40},    // gravity comes before the first move
        {16, 40.0, 134.0, true, 40},       // landed on the upper floor (150 - 16)
        {60, 101.9924, 134.0, true, 99},   // walking since frame 30; the camera a step behind
        {149, 185.9822, 134.0, true, 185}, // held at the floor's end by the ledge guard
        {152, 191.9822, 192.7856, false, 189},
        {160, 207.9768, 204.0, true, 205}, // landed on the lower floor (220 - 16)
        {300, 487.9426, 204.0, true, 485},
        {320, 527.9377, 204.0, true, 525}, // past the seam, still on the floor
    };
    for (const Sample& e : expected) {
        SCOPED_TRACE(e.frame);
        const Sample s = at(e.frame);
        EXPECT_NEAR(s.x, e.x, 0.001);
        EXPECT_NEAR(s.y, e.y, 0.001);
        EXPECT_EQ(s.onGround, e.onGround);
        EXPECT_EQ(s.cameraX, e.cameraX);
    }
    // The ledge guard held it still for the whole stretch.
    for (int f = 105; f < 150; ++f)
        EXPECT_NEAR(at(f).x, 185.9822, 0.001) << f;
    EXPECT_TRUE(g_walker->isActive());
    EXPECT_TRUE(g_walker->getPartitionKey().valid);
}

} // namespace

} // namespace world_scene_test
