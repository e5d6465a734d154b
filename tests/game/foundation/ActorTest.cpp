// Actors: the fall clamp and push friction, serial numbers, attack data read
// within its table, entry effects, state names and switching, frame timing,
// facing, art loads, and sound triggers from sprite files.

#include "ActorFixture.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "dslib/core/BroadcastMember.h"
#include "dslib/data/ParamsResource.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/world/LevelData.h"
#include "game/foundation/SoundNameTable.h"
#include "game/foundation/VFXEvent.h"
#include "lib/RdtWriter.h"
#include "support/SpriteFixtures.h"

namespace actor_test {

using namespace actortest;
using game::GameActor;
using game::GameActor2D;

namespace {

// Drives actors through update() with small hand-made sprites and attack tables, then compares raw
// fixed-point results in which 4096 is 1.0. A state change enters through handler.setNewState(),
// which selects the attack data, sends the state's effect and re-arms the sound triggers; update()
// then runs the handler, the motion and the animation. Tables, mirroring and position are
// therefore set before the call that reads them. Effects keeps a copy of each event it receives,
// so a test can check an event after the actor has changed again.
class Effects : public dslib::BroadcastMember<game::VFXEvent> {
public:
    void receive(const game::VFXEvent& e) override { seen.push_back(e); }
    std::vector<game::VFXEvent> seen;
};

// Looks the name up in the game's own table, so expected numbers follow that table when entries
// are added or moved. A negative result means the name is not there, which is why the trigger test
// first asserts at least 0.
int soundNumber(const char* name)
{
    return game::findSoundName(game::soundNameTable, game::SOUND_NAME_COUNT, name);
}

// Gravity is added after the clamp, so the clamp has to aim one gravity step below the limit. Here
// the limit is 32768 and gravity 1638 (0.4), so a speed above 31130 is cut to 31130 and the step
// brings it to exactly 32768. Clamping to the limit itself would end each frame at 34406.
TEST_F(ActorTest, FallSpeedIsClampedSoThatTheGravityStepLandsOnTheLimit)
{
    // The limit is a static of Accelerator, not a value of this actor, and getFallLimit() is
    // checked below to prove the actor picks it up.
    dslib::Accelerator::ms_terminal = px(0, 8);
    Actor actor(sprite("a", {1}));
    actor.setWorldFlag(dslib::GameObject::WF_VECTOR_COLLISION, false);
    actor.setWorldFlag(dslib::GameObject::WF_GRAVITY, true);
    actor.setGravity(dslib::basic_sVector<int>::fromRaw(0, 1638, 0));
    ASSERT_EQ(actor.getFallLimit(), 8 * ONE);

    struct Case {
        const char* name;
        std::int32_t vy, expected;
    } cases[] = {
        {"7.9 is set to 8.0 - 0.4 before the step", 32358, 8 * ONE},
        {"at the limit it stays there", 8 * ONE, 8 * ONE},
        {"far beyond it comes back to the limit", 40 * ONE, 8 * ONE},
        {"below the limit gravity adds as usual", ONE, ONE + 1638},
        {"exactly limit - gravity is left alone", 8 * ONE - 1638, 8 * ONE},
    };
    // One actor serves all the rows, so the velocity must be set again before each update;
    // otherwise a row would start from the speed the previous one ended with.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actor.setVelocity(dslib::basic_sVector<int>::fromRaw(0, c.vy, 0));
        actor.update();
        EXPECT_EQ(actor.getVelocity().y.raw(), c.expected);
    }
}

// Friction needs both a running push and ground contact. The factor is 3891, which is 0.95 in
// 12-bit fixed point, and each product is rounded by adding 2048 before the shift.
TEST_F(ActorTest, APushedActorOnTheFloorLosesFivePercentAFrameUntilItStops)
{
    // The table holds a pointer to this entry, so the entry is static and outlives the actors. The
    // ONE in it is the horizontal push, one pixel per frame; the damage of 1 plays no part here.
    static const GameActor::AttackData kPush{false, false, false, 0, 0, 1, 0, 0, ONE, 0, nullptr, false};
    Actor attacker(sprite("a", {1}));
    attacker.setAttackTable({&kPush});
    Actor victim(sprite("b", {1}));
    // With segment collision off, the contact flags set by hand further down survive the update.
    // If they were recomputed, the victim would count as airborne and keep its speed.
    victim.setWorldFlag(dslib::GameObject::WF_VECTOR_COLLISION, false);

    victim.applyHitPush(&attacker);
    EXPECT_TRUE(victim.isPushed());
    EXPECT_EQ(victim.getVelocity().x.raw(), ONE);

    // In the air the speed is kept.
    victim.update();
    EXPECT_EQ(victim.getVelocity().x.raw(), ONE);

    victim.setContacts(dslib::GameObject::CONTACT_GROUND); // kept: no segments are asked
    victim.update();
    EXPECT_EQ(victim.getVelocity().x.raw(), 3891); // (4096 * 3891 + 2048) >> 12
    victim.update();
    EXPECT_EQ(victim.getVelocity().x.raw(), 3696); // (3891 * 3891 + 2048) >> 12

    // Each step keeps 95%, rounded, until the speed can shrink no further.
    std::int32_t expected = 3696;
    // Rounding stops the decay before zero: 10 becomes (38910 + 2048) >> 12 = 9, but 9 becomes
    // (35019 + 2048) >> 12 = 9 again. A step that changes nothing is therefore taken as the end of
    // the push, and the speed drops from 9 to 0. The bound of 200 keeps the loop finite if the
    // push should never end.
    int frames = 0;
    while (victim.isPushed() && frames < 200) {
        victim.update();
        ++frames;
        const std::int32_t next = (std::int64_t(expected) * 3891 + 2048) >> 12;
        expected = next == expected ? 0 : next;
        ASSERT_EQ(victim.getVelocity().x.raw(), expected) << "frame " << frames;
    }
    EXPECT_FALSE(victim.isPushed()) << "the push ends";
    EXPECT_EQ(victim.getVelocity().x.raw(), 0);
    EXPECT_EQ(frames, 114);
    // The victim still has ground contact, so an unchanged speed shows that friction depends on
    // the push flag and not on the floor alone.
    victim.setVelocity(px(2, 0));
    victim.update();
    EXPECT_EQ(victim.getVelocity().x.raw(), 2 * ONE) << "friction stops with the push";

    // A mirrored attacker pushes the other way, scaled by the victim's push scale.
    attacker.setFlipX(true);
    // The push of 4096 is negated for the mirrored attacker and then halved by the scale, giving
    // -2048.
    victim.setPushScale(ONE / 2);
    victim.applyHitPush(&attacker);
    EXPECT_EQ(victim.getVelocity().x.raw(), -ONE / 2);
}

// The counter is shared by the whole process, so its start can be seen only where no earlier test
// has made an actor.
TEST_F(ActorTest, EveryActorGetsTheNextSerialNumber)
{
    // In a fresh process the first actor is number 1.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The threadsafe style runs the test program again for this statement, so the child's counter
    // is untouched by other tests. The child reports the comparison through its exit code: 0 when
    // the numbers are 1 and 2.
    EXPECT_EXIT(
        {
            Actor first(sprite("a", {1}));
            Actor second(sprite("a", {1}));
            std::exit(first.getUniqueId() == 1 && second.getUniqueId() == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    std::uint32_t last = 0;
    {
        // The inner block destroys this actor before the next is made, so the check on b also
        // covers reuse: a number freed by destruction must not come back.
        Actor a(sprite("a", {1}));
        last = a.getUniqueId();
    }
    // The four values are the type, x, y and a null last member. The actor must hand the first
    // three back unchanged, the negative y included.
    dslib::SpawnObject record{7, 12, -3, nullptr};
    Actor b(sprite("a", {1}), &record);
    EXPECT_EQ(b.getUniqueId(), last + 1) << "numbers are never given twice";
    EXPECT_EQ(b.getSpawnRecord().type, 7u);
    EXPECT_EQ(b.getSpawnRecord().x, 12);
    EXPECT_EQ(b.getSpawnRecord().y, -3);
    EXPECT_TRUE(b.getWorldFlags() & dslib::GameObject::WF_VECTOR_COLLISION);
    // An actor answers to these four class ids and no others tried here; 1 and 1027 lie right
    // beside accepted ids, so a range comparison instead of an exact match would fail.
    EXPECT_TRUE(b.instanceOf(1026) && b.instanceOf(1025) && b.instanceOf(2) && b.instanceOf(0));
    EXPECT_FALSE(b.instanceOf(1) || b.instanceOf(1027));
}

// Filing happens when the position changes, and WF_NO_PARTITION does not prevent it. A call to
// setPosition() with the current position returns the actor to no cell, even if it was
// unregistered in between.
TEST_F(ActorTest, AMoveIsFiledInThePartitionEvenForAnActorMarkedOutsideIt)
{
    table.spacePartition->loadLevel(1024, 512);
    // Searches an 8 by 8 pixel box centred on the point. The visitor cannot rely on stopping
    // early, so it accumulates with "found ||" and a later slot does not overwrite an earlier
    // match.
    auto filedNear = [&](const dslib::Object* object, double x, double y) {
        bool found = false;
        table.spacePartition->applySafe(
            dslib::basic_sBox<int>(px(x - 4, y - 4), px(x + 4, y + 4)),
            [&](std::vector<dslib::Object*>& slots, std::size_t i) { found = found || slots[i] == object; });
        return found;
    };
    Actor actor(sprite("a", {1}));
    actor.setWorldFlag(dslib::GameObject::WF_NO_PARTITION, true);
    actor.setPosition(px(600, 300));
    EXPECT_TRUE(filedNear(&actor, 600, 300));

    // Taking the actor out by hand leaves its position at (600, 300). That is what separates the
    // two moves that follow: the same point files nothing, while one pixel further files it again.
    table.spacePartition->unregisterObject(&actor);
    actor.setPosition(px(600, 300)); // the same place: nothing is filed
    EXPECT_FALSE(filedNear(&actor, 600, 300));
    actor.setPosition(px(601, 300));
    EXPECT_TRUE(filedNear(&actor, 601, 300));
}

// Having no table and having a table without an entry are different cases: the first gives a base
// damage of 1, the second gives 0. The state is cut to 8 bits before the table size is checked, so
// 257 reads entry 1.
TEST_F(ActorTest, AttackDataIsReadOnlyForStatesInsideItsTable)
{
    static const GameActor::AttackData kHit{false, false, false, 0, 0, 5, 0, 0, 3 * ONE, -ONE, "fx/spark", true};
    Effects effects;
    Actor actor(sprite("a", {1}));

    // Without attack data: the base damage, modifier ignored unless fixed.
    actor.setDamageMod(4);
    EXPECT_EQ(actor.getDamage(), 1);
    actor.setFixedDamage(true);
    EXPECT_EQ(actor.getDamage(), 5);
    actor.setFixedDamage(false);

    // The table has two slots, so 2 is the first state outside it. From here on the modifier
    // applies even though fixed damage is off again: entry 1 gives 5 + 4 = 9.
    actor.setAttackTable({nullptr, &kHit});
    struct Case {
        const char* name;
        unsigned state;
        int damage;
        std::int32_t pushX;
        bool effect;
    } cases[] = {
        {"a state without an entry", 0, 0, 0, false},         {"the attacking state", 1, 9, 3 * ONE, true},
        {"a state beyond the table", 2, 0, 0, false},         {"far beyond it", 200, 0, 0, false},
        {"only the low 8 bits count", 257, 9, 3 * ONE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row because the collector lives through the whole test; the effect
        // count is that of one state change.
        effects.seen.clear();
        actor.handler.setNewState(c.state);
        EXPECT_EQ(actor.getDamage(), c.damage);
        EXPECT_EQ(actor.getPushVectorFromAttack().x.raw(), c.pushX);
        EXPECT_EQ(effects.seen.size(), c.effect ? 1u : 0u);
        actor.applyOwnerPush(static_cast<std::uint8_t>(c.state)); // never reads past the table
    }
}

TEST_F(ActorTest, EnteringAStateSendsItsEffectFollowingTheActor)
{
    static const GameActor::AttackData kFront{false, false, false, 0, 0, 1, 0, 0, 0, 0, "fx/front", true};
    static const GameActor::AttackData kBehind{false, false, false, 0, 0, 1, 0, 0, 0, 0, "fx/behind", false};
    Effects effects;
    Actor actor(sprite("a", {1}));
    actor.setAttackTable({nullptr, &kFront, &kBehind});

    // The mirror is read when the state is entered. Turning it off before the second state shows
    // both outcomes, and the first event keeps its mirrored flags because it was sent earlier.
    actor.setFlipX(true);
    actor.handler.setNewState(1);
    actor.setFlipX(false);
    actor.handler.setNewState(2);
    ASSERT_EQ(effects.seen.size(), 2u);
    // The flags add up as 8 + 2 + 1 = 11. The second event comes from an unmirrored actor with an
    // entry that is not in front, which leaves only the 8.
    EXPECT_EQ(effects.seen[0].flags, 11u) << "translucent, mirrored, in front";
    EXPECT_STREQ(effects.seen[0].spriteName, "fx/front");
    EXPECT_EQ(effects.seen[1].flags, 8u) << "translucent only";
    // The event carries the address of the actor's position, not a copy, so the effect sees later
    // moves. That address is valid only as long as the actor lives; the serial number in killId
    // names the actor it belongs to.
    EXPECT_EQ(effects.seen[1].position, &actor.getPosition()) << "the effect follows the actor";
    EXPECT_EQ(effects.seen[1].killId, actor.getUniqueId());
}

// Setting the current state again is not skipped: the animation restarts, the effect is sent once
// more and the previous state becomes equal to the current one.
TEST_F(ActorTest, EveryStateChangeGoesThroughTheHandler)
{
    static const GameActor::AttackData kFx{false, false, false, 0, 0, 1, 0, 0, 0, 0, "fx/a", false};
    Effects effects;
    Actor actor(sprite("a", {1}));
    // setOwner on a fresh handler entered state 0.
    EXPECT_EQ(actor.handler.getCurrentState(), 0u);
    EXPECT_EQ(actor.handler.getPreviousState(), 0u);
    EXPECT_EQ(actor.handler.getDefaultState(), 0u);
    EXPECT_EQ(actor.animations, std::vector<unsigned>{0});

    actor.setAttackTable({nullptr, nullptr, nullptr, &kFx});
    actor.handler.setNewState(3);
    // A value other than -1 is planted here so that the reset made by the next state change can be
    // seen.
    actor.setLastSoundFrame(2);
    actor.handler.setNewState(3); // the same state again runs the whole change
    EXPECT_EQ(actor.handler.getPreviousState(), 3u);
    EXPECT_EQ(actor.animations, (std::vector<unsigned>{0, 3, 3}));
    EXPECT_EQ(effects.seen.size(), 2u);
    EXPECT_EQ(actor.getLastSoundFrame(), -1) << "the sound triggers re-arm";

    actor.update();
    actor.update();
    EXPECT_EQ(actor.handler.updates, 2) << "the handler runs once per frame";

    // Both results are unsigned. Without the flag the larger number has the smaller taken from it,
    // so the order does not matter; with it the subtraction is plain and 3 - 5 wraps to
    // 4294967294.
    EXPECT_EQ(game::GenericStateHandler::getDistance(3, 5, false), 2u);
    EXPECT_EQ(game::GenericStateHandler::getDistance(3, 5, true), 3u - 5u);
    EXPECT_EQ(game::GenericStateHandler::getDistance(9, 5, false), 4u);
}

// A concrete handler with a table of two states.
class TwoStates : public game::GenericStateHandler {
public:
    // The third argument is the number of rows, and it must match the array: runStateTable() uses
    // it to refuse a state outside the table and returns false then.
    void stateUpdate() override { ran = runStateTable(this, kTable, 2); }
    void idle() { calls.push_back(0); }
    void walk() { calls.push_back(1); }
    // A state's number is its index here, so reordering the entries changes which method a state
    // runs.
    static constexpr void (TwoStates::*const kTable[2])() = {&TwoStates::idle, &TwoStates::walk};
    std::vector<int> calls;
    bool ran = false;
};

TEST_F(ActorTest, HandlersRunTheirStateTableAndIgnoreStatesBeyondIt)
{
    Actor actor(sprite("a", {1}));
    TwoStates handler;
    // The actor needs the handler in order to run it, and the handler needs the actor as its
    // owner; both links are made before the first state is set.
    actor.setStateHandler(&handler);
    handler.setOwner(&actor);
    // States 1 and 0 each record one call, made by update() and not by setNewState(). States 2 and
    // 99 record nothing, and ran holds the result of the last of them.
    for (unsigned state : {1u, 0u, 2u, 99u}) {
        handler.setNewState(state);
        actor.update();
    }
    EXPECT_EQ(handler.calls, (std::vector<int>{1, 0}));
    EXPECT_FALSE(handler.ran);
    // The local handler is declared after the actor and so is destroyed first. Pointing the actor
    // back at its own handler keeps it from holding a dangling pointer during its destruction.
    actor.setStateHandler(&actor.handler);
}

// States are stored by name while switching goes by id, so an id may belong to one name only.
// Giving it to a second name removes the first.
TEST_F(ActorTest, StateTableRowsNameTheirStatesAndIdsMoveToTheNewestName)
{
    sprite("chars/bob/idle", {1});
    sprite("chars/bob/walk", {1, 1});
    static const GameActor::AttackData kKick{false, false, false, 0, 0, 3, 0, 0, 0, 0, nullptr, false};
    // Each row gives the id, the art suffix, the attack data and whether the art is cached. Rows
    // carry no name, so one is built from the id, such as "state7".
    const GameActor2D::AnimationMapData rows[] = {
        {0, "idle", nullptr, true},
        {7, "walk", &kKick, false},
        {9, "walk", nullptr, false}, // beyond the state count: skipped
    };
    dslib::SpawnObject record{};
    Actor bob("chars/bob/", &record);
    // The 3 is the number of rows and the 8 the number of states, so ids 0 to 7 are accepted and
    // the row with 9 adds nothing.
    bob.mapAnimData(rows, 3, 8);

    std::vector<std::pair<std::string, unsigned>> states;
    for (const auto& [name, info] : bob.getStates())
        states.emplace_back(name, info.id);
    EXPECT_EQ(states, (std::vector<std::pair<std::string, unsigned>>{{"state0", 0}, {"state7", 7}}));
    EXPECT_TRUE(bob.getStates().at("state0").cached);
    bob.handler.setNewState(7);
    EXPECT_EQ(bob.getDamage(), 3);

    // A second state with id 7 takes the id from state7.
    EXPECT_TRUE(bob.addStateBySuffix("Kick", "walk", 7));
    EXPECT_EQ(bob.getStates().count("state7"), 0u);
    EXPECT_EQ(bob.getStates().at("kick").id, 7u);

    // Leading characters that are neither letters nor digits are dropped and the rest is made
    // lower case; the blank inside "Idle 2" stays. A name with nothing usable becomes the empty
    // string.
    struct Name {
        const char* given;
        const char* stored;
    } names[] = {{"KICK", "kick"}, {"  kick", "kick"}, {"--Kick", "kick"}, {"!!!", ""}, {"Idle 2", "idle 2"}};
    for (const Name& n : names) {
        SCOPED_TRACE(n.given);
        EXPECT_EQ(GameActor2D::sanitizeStateName(n.given), n.stored);
    }
    EXPECT_TRUE(bob.addState("  KICK", "chars/bob/idle"));
    EXPECT_EQ(bob.getStates().at("kick").id, 7u) << "the same name keeps its id";
    // Ids given explicitly do not advance the counter for new names, so "run" gets 0 although 7 is
    // in use.
    EXPECT_TRUE(bob.addState("run", "chars/bob/walk"));
    EXPECT_EQ(bob.getStates().at("run").id, 0u) << "a new name takes the next id (0 first)";
}

// A failed switch still changes what is shown, putting the broken art up, but the current state
// number stays at the last one that worked.
TEST_F(ActorTest, SwitchingShowsTheStateOrTheBrokenArt)
{
    const auto walk = sprite("chars/bob/walk", {2, 2});
    dslib::SpawnObject record{};
    Actor bob("chars/bob/", &record);
    EXPECT_FALSE(bob.getResource()) << "a folder shows nothing until a state is chosen";
    EXPECT_TRUE(bob.addStateBySuffix("walk", "walk", 4));
    EXPECT_FALSE(bob.addStateBySuffix("ghost", "none", 5));

    EXPECT_TRUE(bob.switchState(4));
    EXPECT_EQ(bob.getResource().getLoader(), walk.getLoader());
    EXPECT_EQ(bob.getCurrentAnimState(), 4u);
    EXPECT_TRUE(bob.isAnimPlaying());
    EXPECT_TRUE(bob.getWorldFlags() & dslib::GameObject::WF_PARTITION_STALE);

    // Id 5 was offered with art that does not exist and id 6 was never added; both must fail in
    // the same way.
    for (unsigned id : {5u, 6u}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(bob.switchState(id));
        EXPECT_EQ(bob.getResource().getLoader(), library->broken().getLoader());
        EXPECT_EQ(bob.getCurrentAnimState(), 4u);
    }
    // An empty name is not a folder, so there is no later choice of state to wait for and the
    // broken art appears at once.
    Actor empty("", &record);
    EXPECT_EQ(empty.getResource().getLoader(), library->broken().getLoader());
}

// The first frame after play() is seen for one update less than its duration, because the update
// that uses up the duration already shows the next frame. With durations 2, 1, 3 the loop reads 0,
// 1, 2, 2, 2, and frame 0 gets its full two updates only on the second visit.
TEST_F(ActorTest, FramesPlayForTheirDurationsAndStopOrLoopAtTheEnds)
{
    sprite("one", {5});
    sprite("three", {2, 1, 3});
    sprite("zero", {0, 0, 0, 0});
    struct Case {
        const char* name;
        const char* resource;
        bool loop, reverse;
        int updates;
        std::vector<unsigned> frames; // frame after each update
        bool playingAtEnd, loopedAtEnd;
    } cases[] = {
        {"one frame, no loop", "one", false, false, 3, {0, 0, 0}, false, true},
        {"one frame, loop", "one", true, false, 3, {0, 0, 0}, false, true},
        {"forward stops on the last frame", "three", false, false, 7, {0, 1, 2, 2, 2, 2, 2}, false, false},
        {"reverse stops on frame 0", "three", false, true, 7, {2, 2, 1, 0, 0, 0, 0}, false, false},
        {"forward loop", "three", true, false, 7, {0, 1, 2, 2, 2, 0, 0}, true, true},
        {"zero durations step once per update", "zero", false, false, 5, {1, 2, 3, 3, 3}, false, false},
        {"zero durations looping", "zero", true, false, 5, {1, 2, 3, 0, 1}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor actor(library->manager().getNonSafe(c.resource));
        actor.setWorldFlag(dslib::GameObject::WF_VECTOR_COLLISION, false);
        actor.play(c.loop, c.reverse);
        // Checked before the first update, so these values come from play() itself: a single frame
        // counts as finished and looped immediately, whatever loop argument was given.
        if (std::string(c.resource) == "one") {
            EXPECT_FALSE(actor.isPlaying());
            EXPECT_TRUE(actor.isAnimLooped());
            EXPECT_FALSE(actor.isAnimLooping()) << "play does not set the loop flag of one frame";
        }
        std::vector<unsigned> seen;
        for (int i = 0; i < c.updates; ++i) {
            actor.update();
            seen.push_back(actor.getFrame());
        }
        EXPECT_EQ(seen, c.frames);
        EXPECT_EQ(actor.isAnimPlaying(), c.playingAtEnd);
        EXPECT_EQ(actor.isAnimLooped(), c.loopedAtEnd);
    }
}

// The actor faces left from 0x4000 up to 0xBFFE and right elsewhere; the ends are not symmetric,
// since 0xBFFF is already right. Mirroring reverses whichever direction the turn gives.
TEST_F(ActorTest, FacingFollowsTheMirrorAndTheTurn)
{
    Actor actor(sprite("a", {1}));
    struct Case {
        int wholeZ;
        bool flip;
        int facing;
    } cases[] = {{0, false, ONE},       {0x3FFF, false, ONE},  {0x4000, false, -ONE},
                 {0x8000, false, -ONE}, {0xBFFE, false, -ONE}, {0xBFFF, false, ONE},
                 {0xC000, false, ONE},  {0, true, -ONE},       {0xBFFF, true, -ONE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.wholeZ << (c.flip ? " mirrored" : ""));
        // The angle sits in the whole part of the fixed-point number, hence the shift by 12. The
        // largest, 0xC000, becomes 201326592 and still fits in 32 bits.
        actor.setRotation(dslib::basic_sVector<int>::fromRaw(0, 0, c.wholeZ << 12));
        actor.setFlipX(c.flip);
        EXPECT_EQ(actor.getFacingDir(), c.facing);
        EXPECT_EQ(actor.getFacingDirS32(), c.facing >> 12);
    }
}

// Boxes are stored as corner and size relative to the sprite's corner, so the pivot is subtracted
// before the position is added. For the bounds, x runs from 100 - 8 = 92 to 92 + 16 = 108. The
// last two arguments of a box are its frame and its id, with -1 for a parameter not tied to a
// frame.
TEST_F(ActorTest, SpriteParametersGiveThePivotBoundsBoxesAndLooping)
{
    const auto art = sprite("boxed", {1, 1},
                            {writer::rdtParamPoint("center", 8, 16, -1, -1), writer::rdtParamByte("looping", 1, -1, -1),
                             writer::rdtParamBox("bounds", 0, 0, 16, 20, -1, -1),
                             writer::rdtParamBox("vulnerablebox", 2, 4, 6, 8, 1, 3),
                             writer::rdtParamBox("attackbox", 10, 0, 4, 4, 1, 5)});
    Actor actor(art);
    actor.setPosition(px(100, 50));
    EXPECT_EQ(actor.getCenter(), px(8, 16));
    EXPECT_TRUE(actor.isAnimLooping());
    const dslib::basic_sBox<int> box = actor.getAbsBoundingBox();
    EXPECT_EQ(box.min, px(92, 34));
    EXPECT_EQ(box.max, px(108, 54));
    actor.setFlipX(true);
    EXPECT_EQ(actor.getAbsBoundingBox().min, px(92, 34)) << "a box centred on the pivot mirrors onto itself";

    EXPECT_EQ(actor.getVulnerableBoxes(), nullptr) << "frame 0 has none";
    EXPECT_EQ(actor.getAttackBoxID(0), -1);
    // The frames last one update each, so a single update reaches frame 1, where the two
    // frame-bound boxes exist.
    actor.play(true, false);
    actor.update();
    ASSERT_EQ(actor.getFrame(), 1u);
    EXPECT_EQ(actor.getVulnerableBoxCount(), 1u);
    EXPECT_EQ(actor.getVulnerableBoxID(0), 3);
    EXPECT_EQ(actor.getAttackBoxID(0), 5);
    EXPECT_EQ(actor.getAttackBoxID(1), -1);
    // Mirrored: (2..8) - 8 = (-6..0) becomes (0..6); unmirrored attack boxes stay.
    EXPECT_EQ(actor.getVulnerableBox().min, px(100, 38));
    EXPECT_EQ(actor.getVulnerableBox().max, px(106, 46));
    // The actor is still mirrored, yet x is 100 - 8 + 10 = 102, the unmirrored place.
    EXPECT_EQ(actor.getAttackBox().min, px(102, 34));
}

// The handles idle and walk add no load of their own, so each count is exactly what the actor
// holds: one for a cached state and one for the art on show.
TEST_F(ActorTest, ArtIsHeldOnlyWhileVisibleAndCachedStatesGiveTheirLoadsBack)
{
    const auto idle = sprite("chars/cat/idle", {1, 1});
    const auto walk = sprite("chars/cat/walk", {1});
    dslib::SpawnObject record{};
    {
        // The inner block ends the actor's life before the last two checks, which need its
        // destructor to have run.
        Actor cat("chars/cat/", &record);
        EXPECT_TRUE(cat.addCachedStateBySuffix("idle", "idle", 0));
        EXPECT_EQ(idle.getLoader()->getLoadCount(), 1);
        EXPECT_TRUE(cat.switchState(0));
        EXPECT_EQ(idle.getLoader()->getLoadCount(), 2) << "the cached load and the shown one";

        // Replacing a cached entry gives its own load back.
        EXPECT_TRUE(cat.addStateBySuffix("idle", "walk", 0));
        EXPECT_EQ(idle.getLoader()->getLoadCount(), 1);

        cat.setVisible(false);
        cat.setAnimation(walk);
        EXPECT_FALSE(cat.isResourceLoaded()) << "hidden when the art was applied";
        EXPECT_EQ(walk.getLoader()->getLoadCount(), 0);
        EXPECT_EQ(idle.getLoader()->getLoadCount(), 0);
        cat.setVisible(true);
        cat.setAnimation(idle);
        EXPECT_TRUE(cat.addCachedStateBySuffix("still", "idle", 3));
        EXPECT_EQ(idle.getLoader()->getLoadCount(), 2);
    }
    EXPECT_EQ(idle.getLoader()->getLoadCount(), 0) << "every load is given back with the actor";
    EXPECT_EQ(walk.getLoader()->getLoadCount(), 0);
}

// ---- Sound triggers ----

TEST_F(ActorTest, ASoundTriggerFiresOncePerVisitOfTheFrameItNames)
{
    const char* name = "Global_SFX_Klom_Move";
    ASSERT_GE(soundNumber(name), 0);
    const auto art =
        sprite("steps", {3, 2, 1}, {writer::rdtParamText("sfxtrigger", "Global_SFX_Klom_Move;90;3", 1, 0)});
    Actor actor(art);
    // Sound depends on the position as well as the frame, so collision is kept from interfering
    // and the actor is placed inside the view.
    actor.setWorldFlag(dslib::GameObject::WF_VECTOR_COLLISION, false);
    actor.setPosition(px(200, 150)); // in view
    ASSERT_EQ(actor.getSoundTriggers().size(), 1u);
    const GameActor2D::AnimationSoundFxInfo& t = actor.getSoundTriggers()[0];
    EXPECT_EQ(t.sound, soundNumber(name));
    EXPECT_EQ(t.frame, 1);
    EXPECT_EQ(t.first, 90);
    EXPECT_EQ(t.second, 3);

    actor.play(true, false);
    std::vector<int> played; // sounds started so far, after each update
    std::vector<unsigned> shown;
    for (int i = 0; i < 12; ++i) {
        actor.update();
        played.push_back(soundsPlayed());
        shown.push_back(actor.getFrame());
    }
    // Frame 1 is shown for two updates in each six-update loop; the sound
    // starts once per visit.
    EXPECT_EQ(shown, (std::vector<unsigned>{0, 0, 1, 1, 2, 0, 0, 0, 1, 1, 2, 0}));
    EXPECT_EQ(played, (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2}));

    // A state change re-arms the trigger on the frame shown.
    while (actor.getFrame() != 1)
        actor.update();
    // The loop above stops at the first update on frame 1, so the sound for this visit has already
    // started. Frame 1 lasts two updates, which leaves one more on it; only the state change can
    // make that one play again.
    const int before = soundsPlayed();
    actor.handler.setNewState(0);
    actor.update();
    ASSERT_EQ(actor.getFrame(), 1u);
    EXPECT_EQ(soundsPlayed(), before + 1);
}

// The rows give a 320 by 240 view whose corner is the camera position. Half a screen is 160 by
// 120, so x must lie between 500 - 160 = 340 and 500 + 320 + 160 = 980, and y between -20 and 460,
// the ends themselves excluded.
TEST_F(ActorTest, OnlyActorsWithinHalfAScreenOfTheViewMakeSounds)
{
    table.camera2D->m_position = px(500, 100);
    const auto art = sprite("tick", {1, 1}, {writer::rdtParamText("sfxtrigger", "Global_SFX_Klom_Move 0 0", 1, 0)});
    struct Case {
        double x, y;
        bool heard;
    } cases[] = {{341, 100, true}, {340, 100, false}, {979, 100, true}, {980, 100, false},
                 {500, -19, true}, {500, -20, false}, {500, 459, true}, {500, 460, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        // A new actor for each row starts with its trigger armed, and with one-update frames a
        // single update reaches the frame that has the sound.
        Actor actor(art);
        actor.setWorldFlag(dslib::GameObject::WF_VECTOR_COLLISION, false);
        actor.setPosition(px(c.x, c.y));
        actor.play(true, false);
        const int before = soundsPlayed();
        actor.update();
        EXPECT_EQ(soundsPlayed() - before, c.heard ? 1 : 0);
    }
}

// A sprite whose one parameter is given as raw bytes of a chosen type, as a
// damaged or hand-made file may hold it (no terminating 0, say).
class RawParamSprite : public testsupport::MemorySpriteLoader {
public:
    RawParamSprite(std::uint32_t type, std::string bytes)
        : MemorySpriteLoader({testsupport::solidFrame(1, 2, 3), testsupport::solidFrame(1, 2, 3)}, 3, 0x5100)
    {
        // Builds the parameter from the bytes exactly as given, adding no terminator; an empty
        // string gives a value of size 0.
        struct Params : dslib::ResourceLoader {
            std::uint32_t type;
            std::string bytes;
            dslib::ResourceData* loadData() const override
            {
                auto* p = new dslib::ParamsResourceData();
                std::unique_ptr<std::uint8_t[]> value(new std::uint8_t[bytes.size()]);
                std::memcpy(value.get(), bytes.data(), bytes.size());
                p->add("sfxtrigger", 1, 0, new dslib::Param(type, std::move(value), std::uint32_t(bytes.size())));
                return p;
            }
            ~Params() override
            {
                // Data still loaded when the loader goes away is deleted here, and dropData() then
                // clears the loader's hold on it.
                if (getLoadCount() > 0) {
                    delete m_data;
                    dropData();
                }
            }
        };
        auto* params = new Params();
        params->type = type;
        params->bytes = std::move(bytes);
        m_params = dslib::ResourceRef<dslib::ParamsResourceData, 0>(params);
        // loadData() reads type and bytes, so both are filled in before this call. The load is
        // held for the sprite's lifetime and returned in the destructor, whose body runs before
        // the m_params member is released.
        m_params.getLoader()->load();
    }
    ~RawParamSprite() override { m_params.getLoader()->unload(); }
    dslib::ResourceData* loadData() const override
    {
        // The base class makes the frames, and the parameters are attached before anyone receives
        // the data, so the actor finds the trigger when it takes the sprite.
        auto* s = static_cast<dslib::SpriteResourceData*>(MemorySpriteLoader::loadData());
        s->setParams(m_params);
        return s;
    }

private:
    dslib::ResourceRef<dslib::ParamsResourceData, 0> m_params;
};

TEST_F(ActorTest, TriggerTextsThatDoNotReadAsNameAndTwoNumbersAddNothing)
{
    const int move = soundNumber("Global_SFX_Klom_Move");
    // Types 1 and 6 are read as text and type 4 is not. Lengths are given explicitly because a
    // string built from the bare literal would stop before the final zero. Numbers keep their low
    // 8 bits: 300 & 0xFF = 44.
    struct Case {
        const char* name;
        std::uint32_t type;
        std::string bytes;
        int sound; // -1: no trigger
        int first = 0, second = 0;
    } cases[] = {
        {"blanks", 1, std::string("Global_SFX_Klom_Move 7 8\0", 25), move, 7, 8},
        {"semicolons", 6, std::string("Global_SFX_Klom_Move;300;1\0", 27), move, 300 & 0xFF, 1},
        {"no terminating zero: read within the value", 1, "Global_SFX_Klom_Move 1 2", move, 1, 2},
        {"the value ends before the second number", 1, "Global_SFX_Klom_Move 1 2", -1},
        {"one number", 1, std::string("Global_SFX_Klom_Move 5\0", 23), -1},
        {"a word for a number", 1, std::string("Global_SFX_Klom_Move x 5\0", 25), -1},
        {"letter case differs", 1, std::string("global_sfx_klom_move 1 2\0", 25), -1},
        {"no such sound", 1, std::string("NoSuchSound 1 2\0", 16), -1},
        {"empty", 1, std::string(), -1},
        {"not a text", 4, std::string("\x01\0\0\0\x02\0\0\0", 8), -1},
    };
    // The row is picked by its index, so a row inserted above it would move the cut to another
    // case.
    cases[3].bytes.resize(cases[3].bytes.size() - 2); // "... 1 " without the 2
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor actor(GameActor2D::Handle(new RawParamSprite(c.type, c.bytes)));
        const auto& triggers = actor.getSoundTriggers();
        if (c.sound < 0) {
            EXPECT_TRUE(triggers.empty());
            continue;
        }
        ASSERT_EQ(triggers.size(), 1u);
        EXPECT_EQ(triggers[0].sound, c.sound);
        EXPECT_EQ(triggers[0].frame, 1);
        EXPECT_EQ(triggers[0].first, c.first);
        EXPECT_EQ(triggers[0].second, c.second);
    }
}

} // namespace

} // namespace actor_test
