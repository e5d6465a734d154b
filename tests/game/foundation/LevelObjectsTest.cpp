// The object factory and the engine's level objects: which spawn types build
// what, the switch's box, the drifting object's wrap, numbered pictures, the
// sparkle capacity of a background item, a camera trigger that fires once,
// and the flasher's opacity sequences.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ActorFixture.h"
#include "dslib/particle/ParticleObject.h"
#include "game/foundation/Flasher.h"
#include "game/foundation/GameLevelStandard.h"
#include "game/foundation/LevelObjects.h"
#include "game/foundation/LevelTriggers.h"
#include "game/foundation/ObjectFactory.h"

namespace level_objects_test {

namespace {

using actortest::px;
using namespace game;

// Each test builds its actors directly from a SpawnObject record, usually with a parameter struct
// on the test's own stack, and then calls update or the state handler by hand. No game loop runs,
// so one call is one tick and the expected values can be counted tick by tick. Objects that size
// or draw themselves from sprites find them by name in the library, so a test adds its art before
// it constructs the object.
class LevelObjects : public actortest::ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        library->add("ui/coverPixel", actortest::frames({1}));
    }
    // Solid art of one size, `count` frames.
    void art(const std::string& name, int w, int h, int count = 1)
    {
        std::vector<testsupport::SpriteFrameSpec> list;
        for (int i = 0; i < count; ++i) {
            testsupport::SpriteFrameSpec f;
            f.width = w;
            f.height = h;
            list.push_back(f);
        }
        library->add(name, list);
    }
};

// Collects the flags of each camera bias broadcast in order of arrival. A live instance receives
// messages without a registration call, so it must exist before the trigger under test updates.
class BiasLog : public dslib::BroadcastMember<CameraBiasMsg> {
public:
    void receive(const CameraBiasMsg& m) override { flags.push_back(m.flags); }
    std::vector<std::uint8_t> flags;
};

// A type that the factory cannot build yields null rather than a placeholder actor, and it has no
// actor list either.
TEST_F(LevelObjects, TheFactoryBuildsOnlyTheTypesOfItsTable)
{
    ObjectFactory factory(1, 2, 0);
    const SwitchParams value{7};
    struct Case {
        const char* name;
        std::uint32_t type;
        bool builds;
    };
    const Case cases[] = {
        {"the player start", 0, false}, {"a type without a record", 12, false}, {"the end marker", 247, false},
        {"a switch", 135, true},        {"a camera trigger", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the switch gets parameters; the camera trigger is built from a record whose
        // parameter pointer is null.
        const dslib::SpawnObject record{c.type, 10, 20, c.type == 135 ? &value : nullptr};
        // The test owns the actor, while the factory's list only refers to it. That is why the
        // actor is taken off the list below before the unique_ptr deletes it at the end of the
        // pass.
        std::unique_ptr<GameActor> made(factory.spawnFromType(&record));
        EXPECT_EQ(made != nullptr, c.builds);
        if (!made) continue;
        EXPECT_EQ(made->getPosition(), px(10, 20));
        ASSERT_NE(factory.getActorListByType(c.type), nullptr);
        EXPECT_EQ(factory.getActorListByType(c.type)->back(), made.get());
        EXPECT_EQ(factory.findActorByID(c.type, made->getUniqueId()), made.get());
        // ANY_TYPE finds the actor by its id alone, without the caller naming the type. Removal
        // unlists the actor but does not delete it.
        factory.removeActorByID(ObjectFactory::ANY_TYPE, made->getUniqueId());
        EXPECT_EQ(factory.findActorByID(c.type, made->getUniqueId()), nullptr);
    }
    EXPECT_EQ(factory.getActorListByType(12), nullptr);
    EXPECT_EQ(factory.getActorListByType(300), nullptr) << "a type past the slots names no list";
    EXPECT_EQ(factory.findActorByID(300, 1), nullptr);
    // Removing with a type past the slots must simply do nothing; there is no result to check
    // beyond returning normally.
    factory.removeActorByID(300, 1);
}

TEST_F(LevelObjects, ASwitchStandsOnItsOriginCentredAfterEveryStateChange)
{
    art("objects/SwitchObjects/BasicSwitch1_On", 21, 30);
    art("objects/SwitchObjects/BasicSwitch1_Off", 21, 30);
    const SwitchParams params{3};
    const dslib::SpawnObject record{135, 0, 0, &params};
    SwitchBasic s(&record);
    EXPECT_EQ(s.getSwitchValue(), 3u);
    EXPECT_EQ(s.handler().getCurrentState(), 0u) << "a new switch rests in state 0";
    // The box is set anew from the sprite at each state change. Half of the odd width 21 is cut to
    // 10, giving x from -10 to 10, and the full height 30 lies above the origin, giving y from -30
    // to 0.
    for (unsigned state : {1u, 0u}) {
        s.handler().setNewState(state);
        EXPECT_EQ(s.getBoundingBox(), dslib::basic_sBox<int>(px(-10, -30), px(10, 0)));
    }
    EXPECT_TRUE(s.instanceOf(1026));
    EXPECT_FALSE(s.instanceOf(1030));
    // No class of the title hits switches.
    const unsigned attack = 5;
    s.handler().processHit(&s, &attack);
    EXPECT_EQ(s.handler().getLastAttackId(), 0u);
}

TEST_F(LevelObjects, ADriftingObjectWrapsOnlyOnceItsEdgeIsBeyondTheWorld)
{
    art("objects/cloud", 20, 10);
    table.camera2D->m_worldSize = px(500, 200);
    // The record passes its parameters on untyped, so the order and types of these members must
    // match what MovingObject reads, including the two it is given here only as fillers.
    struct Params {
        std::int32_t unused;
        const char* name;
        std::int32_t speed;
        std::int32_t unused2;
        std::uint8_t flip;
    };
    // Speed is in raw fixed-point units, 4096 to the pixel, so this cloud drifts one pixel per
    // update.
    const Params right{0, "objects/cloud", 4096, 0, 0};
    const dslib::SpawnObject record{0, 0, 50, &right};
    MovingObject cloud(&record);
    cloud.setPosition(px(500, 50));
    cloud.update();
    EXPECT_EQ(cloud.getPosition().x.raw(), px(501, 0).x.raw()) << "left edge exactly at the width: no wrap";
    // The wrap test comes before the step. The first update sees 500, which is not greater than
    // 500, and moves to 501; the second sees 501, resets x to -20 and then steps to -19.
    cloud.update();
    EXPECT_EQ(cloud.getPosition().x.raw(), px(-20 + 1, 0).x.raw()) << "beyond it: back to minus its width";

    const Params still{0, "objects/cloud", 0, 0, 0};
    const dslib::SpawnObject stillRecord{0, 0, 50, &still};
    MovingObject parked(&stillRecord);
    parked.setPosition(px(900, 50));
    parked.update();
    EXPECT_EQ(parked.getPosition().x.raw(), px(900, 0).x.raw()) << "speed 0 never wraps";
}

TEST_F(LevelObjects, NumberedPicturesStepOnEachTouchAndKeepTheLastThatExists)
{
    art("objects/pic1", 8, 8);
    art("objects/pic2", 8, 8);
    art("objects/pic3", 8, 8);
    // The name is a prefix and the number is appended to it, so this item starts on
    // "objects/pic1".
    const PersistentParams params{"objects/pic", 1};
    const dslib::SpawnObject record{27, 0, 0, &params};
    PersistentBGItem item(&record);
    EXPECT_TRUE(item.isPersistentType(PersistentBGItem::NUMBERED_PICTURES));
    EXPECT_EQ(item.getPictureNumber(), 1);
    // Compares which loaded resource is shown by its address, since the number alone does not tell
    // whether the picture changed.
    const auto shown = [&] { return item.getResource().getLoader(); };
    const auto* first = shown();
    item.handleTouch();
    EXPECT_EQ(item.getPictureNumber(), 2);
    EXPECT_NE(shown(), first);
    item.handleTouch();
    const auto* third = shown();
    // The number goes up even when the lookup fails, so number and picture drift apart from here
    // on: 4 is counted while picture 3 stays on show.
    item.handleTouch();
    EXPECT_EQ(item.getPictureNumber(), 4);
    EXPECT_EQ(shown(), third) << "no picture 4: the third stays";
    item.handleTouch();
    EXPECT_EQ(item.getPictureNumber(), 5) << "every touch tries one number higher";
}

// Capacity is the sprite's area divided by 256 and rounded down: 1600 / 256 gives 6 and 225 / 256
// gives 0. With capacity 0 the particle object is still made, so callers get a non-null pointer.
TEST_F(LevelObjects, ABackgroundItemSparklesOncePer256SquarePixels)
{
    struct Case {
        const char* name;
        int w, h;
        unsigned capacity;
    };
    const Case cases[] = {{"40 x 40", 40, 40, 6}, {"15 x 15", 15, 15, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = std::string("objects/item") + std::to_string(c.w) + "/";
        art(folder + "idle", c.w, c.h, 2);
        art(folder + "timeout", c.w, c.h);
        art(folder + "touch", c.w, c.h);
        // Holds only a pointer into folder, so the string has to outlive the item.
        const ItemParams params{folder.c_str()};
        const dslib::SpawnObject record{24, 100, 100, &params};
        InteractiveBGItem item(&record);
        // The sparkles are made by the first state update, not by the constructor; the second
        // update further down must keep the same object.
        item.getStateHandler()->stateUpdate();
        dslib::particle::ParticleObject* sparkles = item.itemHandler().getParticleObject();
        ASSERT_NE(sparkles, nullptr);
        EXPECT_EQ(sparkles->getParticleSystem().m_capacity, c.capacity);
        EXPECT_EQ(sparkles->getParent(), &item);
        item.getStateHandler()->stateUpdate();
        EXPECT_EQ(item.itemHandler().getParticleObject(), sparkles) << "made once";
    }
}

TEST_F(LevelObjects, ACameraTriggerSendsItsBiasOncePerSetting)
{
    BiasLog log;
    // Here 40 is the height and 101 the width. The box is centred on x with 101 / 2 cut to 50, and
    // it stands on the origin.
    const TriggerParams params{40, 0, 101, 1, 0, 1, 1};
    const dslib::SpawnObject record{5, 0, 0, &params};
    CameraTrigger trigger(&record);
    EXPECT_EQ(trigger.getBoundingBox(), dslib::basic_sBox<int>(px(-50, -40), px(50, 0)))
        << "an odd width loses its last pixel";
    trigger.update();
    EXPECT_TRUE(log.flags.empty());
    trigger.setTriggered(true);
    // The first update sends the bias and clears the triggered flag, so the second one finds
    // nothing to send. Setting the flag again is what would allow another message.
    trigger.update();
    trigger.update();
    EXPECT_EQ(log.flags, std::vector<std::uint8_t>{0x0B});
    EXPECT_FALSE(trigger.isTriggered());

    CheckpointTrigger checkpoint(&record);
    checkpoint.setTriggered(true);
    // Unlike the camera trigger, the checkpoint does not clear its flag in this update.
    checkpoint.update();
    EXPECT_TRUE(checkpoint.isTriggered());
}

TEST_F(LevelObjects, TheFlasherFadesInHoldsFadesOutThenAsksToGo)
{
    struct Case {
        const char* name;
        unsigned in, hold, out;
        std::vector<std::int32_t> opacities; // then removal, with the last opacity again
    };
    // A phase of length 0 takes no update at all. Fading in over 4 adds 4096 / 4 = 1024 each time.
    // Fading out over 3 subtracts a share that is cut to whole units: 4096 - 1365 = 2731, then
    // 4096 - 2730 = 1366, then 0.
    const Case cases[] = {
        {"four in", 4, 0, 0, {1024, 2048, 3072, 4096}},
        {"two held, three out", 0, 2, 3, {4096, 4096, 2731, 1366, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Flasher> flasher(Flasher::NewFlasher(c.in, c.hold, c.out, true, 0x7FFF));
        for (std::int32_t expected : c.opacities) {
            flasher->update();
            EXPECT_EQ(flasher->getOpacity(), expected);
            EXPECT_FALSE(flasher->getFlags() & dslib::Object::FLAG_REMOVE_PENDING);
        }
        // Removal is asked for one update after the last opacity, so the final value is on show
        // for a full tick.
        flasher->update();
        EXPECT_TRUE(flasher->getFlags() & dslib::Object::FLAG_REMOVE_PENDING);
        EXPECT_EQ(flasher->getOpacity(), c.opacities.back());
        EXPECT_EQ(flasher->getPriority(), 0x7FFF) << "in front of everything";
    }
}

// Both x values are cut to whole pixels before they are compared: 100.5 and 200.9 become 100 and
// 200, a distance of 100, although the exact distance is 100.4. The limit itself counts as within
// range, and the large y difference plays no part.
TEST_F(LevelObjects, ProximityComparesWholePixelsOfXOnly)
{
    const dslib::basic_sVector<int> at = dslib::basic_sVector<int>::fromRaw(int(100.5 * 4096), 7, 0);
    const ProximityDetector near(at);
    const dslib::basic_sVector<int> other = dslib::basic_sVector<int>::fromRaw(int(200.9 * 4096), 9999 * 4096, 0);
    EXPECT_TRUE(near.isWithinRangeOf(other, 100));
    EXPECT_FALSE(near.isWithinRangeOf(other, 99));
    EXPECT_FALSE(PlayerProximityDetector(at, 100).isPlayerInProximity());
}

} // namespace

} // namespace level_objects_test
