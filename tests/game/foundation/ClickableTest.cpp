// The hub's toys and their lever: points per meter level and touch, the
// star's screen position, the fourth touch that completes a toy, the touch
// rules of the three modes, the sound rows and micromod art, and the lever.
#include "HudFixture.h"

#include <algorithm>
#include <string>

#include "game/foundation/BadgeRuleBook.h"
#include "game/foundation/Clickable.h"
#include "game/foundation/Micromod.h"
#include "game/foundation/Save.h"

namespace clickable_test {

namespace {

using game::Clickable;
using game::ClickableOperator;
using game::ClickableSpawnParams;
using hudtest::px;
using hudtest::StarLog;

// Supplies the lamp's and the lever's art and a known meter level. The tests then either drive a
// toy directly through operate() or set its touch flags and run a frame.
class ClickableTest : public hudtest::HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        slot().meterLevel = 0;
        // Click animations run 3 frames of 10 updates; idle loops.
        for (const char* state : {"idle", "click1", "click2", "click3", "click4", "click5"})
            art(std::string("objects/clickables/lamp/lamp_") + state, 0xFF0000FF, 16, 16, 3, 10);
        art("objects/clickables/frequency/switch_up", 0x00FF00FF);
        art("objects/clickables/frequency/switch_down", 0x0000FFFF);
        savedAvailable = game::Micromod::m_sMicroModsAvailable;
        // Makes micromods 0 to 2 available. Which of them are active is set separately, through
        // the slot's micromodsActivated mask.
        game::Micromod::m_sMicroModsAvailable = 0x7;
    }

    dslib::SpawnObject spawn(std::uint32_t type, int x, int y, const ClickableSpawnParams* params)
    {
        // The record keeps the pointer to the parameters and not a copy, so the caller's
        // parameters must live as long as the record is used.
        dslib::SpawnObject s;
        s.type = type;
        s.x = x;
        s.y = y;
        s.params = params;
        return s;
    }
    // A touch that starts this frame, then the actor's frame.
    static void touch(dslib::Object& o)
    {
        // Touching now but not on the frame before is what makes a touch new. This only sets the
        // flags; the caller runs the frame that reads them.
        o.setFlag(dslib::Object::FLAG_TOUCHING, true);
        o.setFlag(dslib::Object::FLAG_WAS_TOUCHING, false);
    }
    // Leaves the flag of the frame before as it is. touch() clears that one when the next touch
    // begins.
    static void release(dslib::Object& o) { o.setFlag(dslib::Object::FLAG_TOUCHING, false); }

    ClickableSpawnParams lamp{"lamp", 0};
    void TearDown() override
    {
        game::Micromod::m_sMicroModsAvailable = savedAvailable;
        HudTest::TearDown();
    }

    std::uint32_t savedAvailable = 0;
};

// The awards shrink with each touch and then stop. A higher meter level pays less in all: 56
// points at level 0, 42 at level 1 and 18 at level 2.
TEST_F(ClickableTest, PointsFollowTheMeterLevelAndTouchCount)
{
    struct Case {
        unsigned level;
        std::vector<std::uint32_t> points;
    } cases[] = {
        {0, {15, 15, 10, 8, 5, 3}},
        {1, {12, 12, 8, 6, 4}},
        {2, {10, 5, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        slot().meterLevel = c.level;
        dslib::SpawnObject record = spawn(158, 200, 100, &lamp);
        Clickable toy(&record);
        toy.setFlag(dslib::Object::FLAG_OWNED, false);
        StarLog stars;
        // Nine touches are more than the longest list of six, so the equal lists also prove that
        // the later touches send no star event at all, not even one with zero points.
        for (int t = 0; t < 9; ++t)
            toy.operate();
        std::vector<std::uint32_t> got;
        for (const game::StarEvent& e : stars.events)
            got.push_back(e.points);
        EXPECT_EQ(got, c.points);
    }
}

TEST_F(ClickableTest, StarsStartAtTheToysScreenPosition)
{
    // The star is placed on the screen and the toy in the world, so the camera's corner is
    // subtracted: 200 - 40 = 160 and 100 - 8 = 92.
    table.camera2D->m_topLeft = px(40, 8);
    dslib::SpawnObject record = spawn(158, 200, 100, &lamp);
    Clickable toy(&record);
    StarLog stars;
    toy.operate();
    ASSERT_EQ(stars.events.size(), 1u);
    EXPECT_EQ(stars.events[0].position, px(160, 92));
}

// The click states go round in threes while completion counts touches, so the fourth touch
// completes the toy although it shows state 1 again. Touches 5 to 8 must not count it a second
// time.
TEST_F(ClickableTest, TheFourthTouchCompletesTheToyOnce)
{
    dslib::SpawnObject record = spawn(157, 10, 10, &lamp);
    Clickable toy(&record);
    std::vector<unsigned> states;
    std::vector<unsigned> completed;
    for (int t = 0; t < 8; ++t) {
        toy.operate();
        states.push_back(toy.getHandler().getCurrentState());
        completed.push_back(m_save->getNumberClickablesComplete());
    }
    EXPECT_EQ(states, (std::vector<unsigned>{1, 2, 3, 1, 2, 3, 1, 2}));
    EXPECT_EQ(completed, (std::vector<unsigned>{0, 0, 0, 1, 1, 1, 1, 1}));
    // This one completed toy is enough to unlock the badge.
    EXPECT_FALSE(m_save->badgeIsLocked(game::Badges::CLICKABLE_FIRST));
}

// Each case sends two new touches, one at rest and one during the click animation. Mode 0 takes
// the first, mode 1 takes both, and mode 2 takes neither because such a toy answers only to
// operate(). The unknown mode 3 behaves as mode 0.
TEST_F(ClickableTest, ModesDecideWhenATouchCounts)
{
    struct Case {
        const char* name;
        std::int32_t mode;
        int whileAnimating; // touches taken: idle touch, then one while the click plays
    } cases[] = {
        {"mode 0: idle only", 0, 1},
        {"mode 3 stands for 0", 3, 1},
        {"mode 1: always", 1, 2},
        {"mode 2: operated only", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickableSpawnParams params{"lamp", c.mode};
        dslib::SpawnObject record = spawn(158, 10, 10, &params);
        Clickable toy(&record);
        touch(toy);
        toy.getHandler().stateUpdate();
        touch(toy);
        // Makes sure the second touch really falls within an animation; otherwise modes 0 and 1
        // could not be told apart. Mode 2 is let off because its first touch starts nothing.
        ASSERT_TRUE(c.mode == 2 || toy.isAnimPlaying());
        toy.getHandler().stateUpdate();
        EXPECT_EQ(toy.getTouchCount(), c.whileAnimating);
        // A held pen is no new touch.
        toy.setFlag(dslib::Object::FLAG_WAS_TOUCHING, true);
        toy.getHandler().stateUpdate();
        EXPECT_EQ(toy.getTouchCount(), c.whileAnimating);
    }
}

TEST_F(ClickableTest, ClickedToyReturnsToIdleWhenItsAnimationEnds)
{
    dslib::SpawnObject record = spawn(158, 10, 10, &lamp);
    Clickable toy(&record);
    toy.operate();
    ASSERT_EQ(toy.getHandler().getCurrentState(), 1u);
    int frames = 0;
    // The cap of 100 keeps a toy that never returns from hanging the test; the state check after
    // the loop then fails.
    while (toy.getHandler().getCurrentState() != 0 && frames < 100) {
        toy.update();
        ++frames;
    }
    EXPECT_EQ(toy.getHandler().getCurrentState(), 0u);
    // The click art has 3 frames of 10 updates each, so the return to idle cannot come before 30
    // updates.
    EXPECT_GE(frames, 30);
}

// The type chooses the sound row, and -1 stands for none. A micromod changes the art only for its
// own type: mask 1 gives type 159 the fourth click animation but leaves type 158 with the first.
TEST_F(ClickableTest, SoundRowsAndAnimationTables)
{
    struct Case {
        std::uint32_t type;
        std::uint32_t micromods;
        int soundRow;
        const char* click1;
    } cases[] = {
        {157, 0, 0, "lamp_click1"},  {159, 0, 2, "lamp_click1"}, {159, 1, 2, "lamp_click4"}, {158, 4, 1, "lamp_click4"},
        {160, 0, -1, "lamp_click1"}, {176, 0, 8, "lamp_click1"}, {158, 1, 1, "lamp_click1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The mask must be set before the toy is built, because the toy's state table is examined
        // straight after construction.
        slot().micromodsActivated = c.micromods;
        dslib::SpawnObject record = spawn(c.type, 10, 10, &lamp);
        Clickable toy(&record);
        EXPECT_EQ(toy.getHandler().getSoundRow(), c.soundRow);
        const auto& states = toy.getStates();
        // The key stays "state1" in both cases. Only the art behind it differs, so the loader is
        // compared and not the name.
        auto it = states.find("state1");
        ASSERT_NE(it, states.end());
        EXPECT_EQ(it->second.resource.getLoader(),
                  library->manager().getNonSafe(std::string("objects/clickables/lamp/") + c.click1).getLoader());
    }
}

TEST_F(ClickableTest, ToyIsAlwaysActiveAndAnswersItsClasses)
{
    dslib::SpawnObject record = spawn(158, 10, 10, &lamp);
    Clickable toy(&record);
    // The request to deactivate is ignored: the flag checked next is still set.
    toy.setActive(false);
    EXPECT_TRUE(toy.hasFlag(dslib::Object::FLAG_ACTIVE));
    for (unsigned id : {0u, 2u, 1025u, 1026u, 1039u})
        EXPECT_TRUE(toy.instanceOf(id)) << id;
    for (unsigned id : {1u, 3u, 1034u, 1040u})
        EXPECT_FALSE(toy.instanceOf(id)) << id;
    EXPECT_EQ(toy.getPosition(), px(10, 10));
    EXPECT_EQ(toy.getPriority(), 15);
}

// The name goes into a resource path twice, as folder and as file prefix. Anything that could
// change the path is therefore refused, which includes two dots in the middle of a name.
TEST_F(ClickableTest, ANameThatCouldLeaveTheToysFolderIsRefusedWithOneLine)
{
    const std::string longest(Clickable::MAX_NAME, 'a');
    const std::string tooLong(Clickable::MAX_NAME + 1, 'a');
    struct Case {
        const char* what;
        std::string name;
        std::string folder; // empty: refused
    };
    const Case cases[] = {
        {"plain", "lamp", "objects/clickables/lamp/lamp_"},
        {"longest", longest, "objects/clickables/" + longest + "/" + longest + "_"},
        {"too long", tooLong, ""},
        {"a parent step", "../lamp", ""},
        {"a parent step inside", "la..mp", ""},
        {"a slash", "a/lamp", ""},
        {"a backslash", "a\\lamp", ""},
        {"a drive mark", "c:lamp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parameters borrow the text of the case's string, which outlives the toy built from
        // it.
        const ClickableSpawnParams params{c.name.c_str(), 0};
        const dslib::SpawnObject record = spawn(158, 10, 10, &params);
        // Capturing must begin before the constructor, since that is where the name is checked and
        // the message printed.
        testing::internal::CaptureStdout();
        Clickable toy(&record);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(toy.getResourceFolder(), c.folder);
        if (c.folder.empty()) {
            // A reverse search limited to position 0 is a test for a prefix: the message must be
            // the first thing printed.
            EXPECT_EQ(printed.rfind("Clickable: toy name ", 0), 0u) << printed;
            EXPECT_NE(printed.find("refused"), std::string::npos) << printed;
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        } else {
            // Other output is allowed for an accepted name, so only the toy's own message is
            // looked for.
            EXPECT_EQ(printed.find("Clickable"), std::string::npos) << printed;
        }
    }
}

TEST_F(ClickableTest, LeverDrivesItsToyAndFlips)
{
    // Mode 2 makes the toy deaf to touches of its own, so the count below can grow only through
    // the lever.
    ClickableSpawnParams driven{"lamp", 2};
    dslib::SpawnObject toyRecord = spawn(165, 10, 10, &driven);
    Clickable toy(&toyRecord);
    dslib::SpawnObject leverRecord = spawn(166, 50, 10, nullptr);
    ClickableOperator lever(&leverRecord, &toy);
    lever.setFlag(dslib::Object::FLAG_OWNED, false);
    const auto up = library->manager().getNonSafe("objects/clickables/frequency/switch_up");
    const auto down = library->manager().getNonSafe("objects/clickables/frequency/switch_down");
    EXPECT_EQ(lever.getResource().getLoader(), up.getLoader());

    touch(lever);
    // One update of the lever does both things: it operates the toy and swaps the lever's own art.
    lever.update();
    EXPECT_EQ(toy.getTouchCount(), 1);
    EXPECT_EQ(lever.getResource().getLoader(), down.getLoader());
    EXPECT_FALSE(lever.isSwitchUp());
    // Held: nothing more.
    lever.setFlag(dslib::Object::FLAG_WAS_TOUCHING, true);
    lever.update();
    EXPECT_EQ(toy.getTouchCount(), 1);
    // A second touch while the toy still animates drives it again.
    release(lever);
    touch(lever);
    lever.update();
    EXPECT_EQ(toy.getTouchCount(), 2);
    EXPECT_EQ(lever.getResource().getLoader(), up.getLoader());
    EXPECT_TRUE(lever.isSwitchUp());
}

// Without a toy the lever does not even flip: the touch changes neither its art nor its switch
// position.
TEST_F(ClickableTest, LeverWithoutToyIgnoresTouches)
{
    dslib::SpawnObject leverRecord = spawn(166, 50, 10, nullptr);
    ClickableOperator lever(&leverRecord, nullptr);
    lever.setFlag(dslib::Object::FLAG_OWNED, false);
    const auto before = lever.getResource();
    touch(lever);
    lever.update();
    EXPECT_EQ(lever.getResource().getLoader(), before.getLoader());
    EXPECT_TRUE(lever.isSwitchUp());
}

} // namespace

} // namespace clickable_test
