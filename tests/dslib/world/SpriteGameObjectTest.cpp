// Sprite-state world objects: states found by name prefix, switching with
// and without prefixes, animation timing, boxes and the load rules.

#include "SpriteStateFixture.h"
#include "WorldFixture.h"

#include "dslib/world/NewSpriteGameObject.h"

namespace sprite_game_object_test {

using namespace dslib;
using namespace worldtest;

namespace {

// Collects the new and previous state of each announced switch. No registration call is needed;
// creating the object is enough to receive events, and switches made before that are not seen.
class Switches : public BroadcastMember<SpriteGameObjectEvent> {
public:
    void receive(const SpriteGameObjectEvent& e) override { seen.emplace_back(e.newState, e.previousState); }
    std::vector<std::pair<unsigned, unsigned>> seen;
};

// The first list gives the duration of each frame in updates, the second the boxes, of which there
// are none here.
const SpriteSpec kTwoFrames{{2, 2}, {}};

class SpriteGameObjectTest : public WorldTest {
protected:
    // What follows the base name and an underscore is the state name, so char/hero_run is state
    // run of char/hero, and char/hero itself is the state with the empty name. The cat
    // deliberately differs in having no such base entry. Boxes are given as x, y, width and
    // height.
    SpriteLibrary library{{
        {"char/hero", kTwoFrames},
        {"char/hero_idle", {{1, 1, 1}, {}}},
        {"char/hero_r", kTwoFrames},
        {"char/hero_run", kTwoFrames},
        {"char/cat_r", kTwoFrames},
        {"char/cat_run", kTwoFrames},
        {"one", {{5}, {}}},
        {"long", {{300, 300}, {}}},
        {"quick", {{1, 3, 1}, {}}},
        {"boxed",
         {{1, 1},
          {{"center", -1, -1, {8, 8}},
           {"attackbox", 0, 3, {0, 0, 4, 4}},
           {"vulnerablebox", 0, 7, {2, 2, 6, 6}},
           {"bounds", -1, -1, {0, 0, 16, 16}}}}},
        {"zero", {{0, 0}, {}}},
    }};

    void SetUp() override
    {
        WorldTest::SetUp();
        table.resourceManager = &library.manager();
    }
    NewSpriteGameObject::Handle get(const std::string& name) { return library.manager().getNonSafe(name); }
};

// Ids are handed out in name order from 5, with the empty name first. The object begins in idle
// although that is not the lowest id. Names that begin alike, such as r and run, remain separate
// states.
TEST_F(SpriteGameObjectTest, StatesAreFoundByNamePrefixWithIdsFromFive)
{
    NewSpriteGameObject hero("char/hero", NewSpriteGameObject::AUTO_STATES);
    std::vector<std::pair<std::string, unsigned>> states;
    for (const auto& [name, info] : hero.getStates())
        states.emplace_back(name, info.id);
    EXPECT_EQ(states, (std::vector<std::pair<std::string, unsigned>>{{"", 5}, {"idle", 6}, {"r", 7}, {"run", 8}}));
    EXPECT_EQ(hero.getStateId(), 6u); // "idle", the initial state
    EXPECT_EQ(hero.getStateName(), "idle");
    EXPECT_TRUE(hero.instanceOf(1) && hero.instanceOf(2) && hero.instanceOf(0));
    EXPECT_FALSE(hero.autoStates(""));
}

TEST_F(SpriteGameObjectTest, PrefixSwitchesTakeTheLongestStoredPrefix)
{
    NewSpriteGameObject cat("char/cat", NewSpriteGameObject::AUTO_STATES, "run");
    NewSpriteGameObject hero("char/hero", NewSpriteGameObject::AUTO_STATES);
    struct Case {
        const char* name;
        NewSpriteGameObject* object;
        const char* state;
        bool prefix;
        bool switched;
        const char* shown; // the state name now shown, "" for none
    };
    // Both r and run are prefixes of run_fast, and the longer wins. The empty name is a prefix of
    // everything, so the hero accepts walk while the cat does not. The cases share their objects
    // and run in order: a name that is not found leaves the shown name empty until a later case
    // succeeds.
    const Case cases[] = {
        {"run_fast by prefix", &cat, "run_fast", true, true, "run"},
        {"walk by prefix finds neither", &cat, "walk", true, false, ""},
        {"run_fast exactly", &cat, "run_fast", false, false, ""},
        {"capitals and leading marks", &cat, "__RUN", false, true, "run"},
        {"the base resource catches the rest", &hero, "walk", true, true, ""},
        {"r exactly", &hero, " R", false, true, "r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.object->switchState(c.state, c.prefix), c.switched);
        EXPECT_EQ(c.object->getStateName(), c.shown);
        // The query has to follow the same cleaning and prefix rules as the switch, so both must
        // give the same answer.
        EXPECT_EQ(c.object->hasState(c.state, c.prefix), c.switched);
    }
    EXPECT_EQ(NewSpriteGameObject::sanitizeStateName("!!!"), "");
    // Marks are dropped only at the front; the space inside the name stays, and capitals become
    // small.
    EXPECT_EQ(NewSpriteGameObject::sanitizeStateName("-Idle Two"), "idle two");
}

TEST_F(SpriteGameObjectTest, SwitchesAnnounceThemselvesAndFailuresKeepTheState)
{
    NewSpriteGameObject hero("char/hero", NewSpriteGameObject::AUTO_STATES);
    Switches switches;
    EXPECT_TRUE(hero.switchState(8u));
    EXPECT_TRUE(hero.switchState("run", false)); // the same state again: told too
    EXPECT_FALSE(hero.switchState(99u));
    EXPECT_EQ(hero.getStateId(), 8u);
    // Switching from idle to run gives 8 after 6, and repeating run gives 8 after 8. The unknown
    // id 99 adds no event and leaves state 8 in place.
    EXPECT_EQ(switches.seen, (std::vector<std::pair<unsigned, unsigned>>{{8, 6}, {8, 8}}));
    EXPECT_TRUE(hero.getWorldFlags() & GameObject::WF_PARTITION_STALE);
}

TEST_F(SpriteGameObjectTest, AnIdHeldByAnotherStateMovesToTheNewOne)
{
    NewSpriteGameObject hero("char/hero", NewSpriteGameObject::AUTO_STATES);
    // An id belongs to one state at a time, so dash takes 7 and r disappears from the table, which
    // keeps the count at four.
    EXPECT_TRUE(hero.addState("dash", "char/hero_run", 7)); // 7 was "r"
    EXPECT_FALSE(hero.hasState("r", false));
    // The name is cleaned to dash, so this replaces the existing entry instead of adding a fifth.
    EXPECT_TRUE(hero.addState("DASH", "char/hero_r", 7));
    EXPECT_EQ(hero.getStates().size(), 4u);
    EXPECT_EQ(hero.getStates().at("dash").id, 7u);
    EXPECT_FALSE(hero.addState("ghost", "char/none")); // kept, but cannot be shown
    EXPECT_FALSE(hero.switchState("ghost", false));
    // The suffix is joined to the object's base name, giving char/hero_run.
    EXPECT_TRUE(hero.addCachedStateBySuffix("fast", "_run"));
    EXPECT_TRUE(hero.getStates().at("fast").cached);
}

TEST_F(SpriteGameObjectTest, AnimationsEndLoopAndReverseByTheirFlags)
{
    struct Case {
        const char* name;
        const char* resource;
        bool loop, reverse;
        int updates;
        unsigned frame;
        bool playing, looped;
    };
    // The quick sprite lasts 1 + 3 + 1 = 5 updates, so five looping updates end exactly on frame 0
    // again. Ten updates carry a one-shot well past its end, where it must hold its final frame, 2
    // going forward and 0 in reverse.
    const Case cases[] = {
        {"one frame: looped at once, never playing", "one", false, false, 0, 0, false, true},
        {"forward one-shot ends on its last frame", "quick", false, false, 10, 2, false, false},
        {"looping wraps to frame 0", "quick", true, false, 5, 0, true, true},
        {"reverse one-shot stops on frame 0", "quick", false, true, 10, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewSpriteGameObject o(get(c.resource));
        o.playAnim(c.loop, c.reverse);
        for (int i = 0; i < c.updates; ++i)
            o.update();
        EXPECT_EQ(o.getFrame(), c.frame);
        EXPECT_EQ(o.isAnimPlaying(), c.playing);
        EXPECT_EQ(o.isAnimLooped(), c.looped);
    }
}

TEST_F(SpriteGameObjectTest, ALongFrameLasts255UpdatesOnlyWhenReachedByAStep)
{
    auto updatesOnFrame = [](NewSpriteGameObject& o, unsigned frame) {
        int n = 0;
        // Also ends when the animation stops, for a last frame is never left by a one-shot; the
        // limit of 1000 keeps a stuck animation from hanging the test.
        while (o.getFrame() == frame && o.isAnimPlaying() && n < 1000) {
            o.update();
            ++n;
        }
        return n;
    };
    NewSpriteGameObject o(get("long"));
    EXPECT_EQ(updatesOnFrame(o, 0), 300); // frame 0 after the resource is set
    EXPECT_EQ(updatesOnFrame(o, 1), 255); // reached by an update: capped
    o.playAnim(false, false);
    o.incrementAnimationByTime(300 * PX); // reached by time: not capped
    EXPECT_EQ(o.getFrame(), 1u);
    // Frame 0 uses up exactly the 300 units, so frame 1 starts with its full duration. One
    // update's worth of time is PX, and the position within the whole run is 300 of 600.
    EXPECT_EQ(o.getFrameTimeLeft(), 300 * PX);
    EXPECT_EQ(o.getFrameByTime(), 300 * PX);
    EXPECT_EQ(o.getFrameByTimeCount(), 600 * PX);

    // Speed: half speed doubles each frame; double speed halves it (rounded up).
    NewSpriteGameObject q(get("quick"));
    // 4096 is normal speed, so 2048 takes half a unit per update and the first frame of 1 needs
    // two.
    q.setAnimSpeed(2048);
    EXPECT_EQ(updatesOnFrame(q, 0), 2);
    q.setAnimSpeed(8192);
    // Frame 1 lasts 3 units and each update now takes 2, so the second update finishes it.
    EXPECT_EQ(updatesOnFrame(q, 1), 2);
    // setFrame clamps the index and caps odd times by the current frame.
    q.setFrame(1, 1);
    EXPECT_EQ(q.getFrameTimeLeft(), 1 * PX); // within the old frame's duration of 1
    // Index 9 is clamped to the last frame, 2. A time of -1 gives a full duration, but that of the
    // frame being left: 3 from frame 1, not the 1 of frame 2.
    q.setFrame(9, -1);
    EXPECT_EQ(q.getFrame(), 2u);
    EXPECT_EQ(q.getFrameTimeLeft(), 3 * PX); // frame 1's duration
}

TEST_F(SpriteGameObjectTest, OnlyTheVulnerableBoxMirrorsWithTheSprite)
{
    NewSpriteGameObject o(get("boxed"));
    // The center of 8, 8 lies on the position, so the sprite's corner is at 92, 42 and the boxes
    // are counted from there: the vulnerable box starts at 94, 44 and, being 6 wide and high, ends
    // at 100, 50.
    o.setPosition(px(100, 50));
    EXPECT_EQ(o.getCenter(), px(8, 8));
    EXPECT_EQ(o.getAbsBoundingBox(), pxBox(92, 42, 108, 58));
    EXPECT_EQ(o.getAttackBoxCount(), 1u);
    EXPECT_EQ(o.getAttackBoxID(0), 3);
    EXPECT_EQ(o.getAttackBoxID(1), -1);
    EXPECT_EQ(o.getVulnerableBoxID(0), 7);
    EXPECT_EQ(o.getAttackSelBoxCount(), 0u);
    EXPECT_EQ(o.getAttackSelBox(), basic_sBox<int>());
    EXPECT_EQ(o.getAttackBox(), basic_sBox<int>(px(92, 42), px(96, 46)));
    EXPECT_EQ(o.getVulnerableBox(), basic_sBox<int>(px(94, 44), px(100, 50)));
    // Mirroring around x = 100 turns 94 to 100 into 100 to 106. The attack box and the bounds keep
    // their places, and y is untouched.
    o.setFlipX(true);
    EXPECT_EQ(o.getAttackBox(), basic_sBox<int>(px(92, 42), px(96, 46)));
    EXPECT_EQ(o.getVulnerableBox(), basic_sBox<int>(px(100, 44), px(106, 50)));
    EXPECT_EQ(o.getAbsBoundingBox(), pxBox(92, 42, 108, 58));
}

TEST_F(SpriteGameObjectTest, HiddenArtIsGivenBackAndReloadedWhenShown)
{
    // The flags are static and shared by all game objects, so they are put back at the end. The
    // inner block destroys the object while the test's flags still apply.
    const std::uint8_t saved = GameObject::ms_flags;
    GameObject::ms_flags = GameObject::MS_UNLOAD_WHEN_INACTIVE | GameObject::MS_UNLOAD_WHEN_INVISIBLE;
    {
        NewSpriteGameObject o(get("quick"));
        // Fetched while the art is loaded, so the load count can be watched after the object has
        // given it back.
        ResourceLoader* loader = o.getResource().getLoader();
        ASSERT_TRUE(o.isLoaded());
        o.setVisible(false);
        EXPECT_FALSE(o.isLoaded());
        EXPECT_EQ(loader->getLoadCount(), 0);
        // Unloaded art answers nothing and does not move.
        EXPECT_EQ(o.getFrameCount(), 0u);
        EXPECT_EQ(o.getFrameByTime(), 0);
        o.incrementAnimationByTime(10 * PX);
        o.setVisible(true);
        EXPECT_TRUE(o.isLoaded());
        EXPECT_EQ(loader->getLoadCount(), 1);
        // The object is still visible here, so being inactive is enough by itself to give the art
        // back.
        o.setActive(false);
        EXPECT_FALSE(o.isLoaded());
    }
    GameObject::ms_flags = saved;
}

TEST_F(SpriteGameObjectTest, FramesWithoutDurationNeverTrapTheTimeWalk)
{
    NewSpriteGameObject o(get("zero"));
    o.playAnim(true, false);
    // Frames of zero length use up none of the 5 units, so a loop that waits for the time to run
    // out would never end. Returning from this call is the main thing tested.
    o.incrementAnimationByTime(5 * PX);
    o.update();
    EXPECT_LT(o.getFrame(), 2u);
    NewSpriteGameObject broken("", 0, false); // no broken art here: shows nothing
    EXPECT_FALSE(broken.getResource());
}

} // namespace

} // namespace sprite_game_object_test
