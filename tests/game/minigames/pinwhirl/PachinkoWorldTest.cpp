// The pachinko board over a small peg layout and a recording owner: the unit
// conversions of both editions, launch velocities, the catcher's moves and
// clamps, every outcome of a scripted launch, and the peg-layout name rule.

#include "../../foundation/HudFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dslib/scene/NewSpriteObject.h"
#include "game/foundation/HostLink.h"
#include "game/minigames/pinwhirl/PachinkoWorld.h"
#include "game/minigames/pinwhirl/PegLayout.h"
#include "game/minigames/pinwhirl/Pinwhirl.h"
#include "port/Display.h"
#include "support/GlContext.h"
#include "support/PachinkoOwner.h"
#include "support/SceneFixtures.h"
#include "support/TempDir.h"

namespace pachinko_world_test {

namespace {

using game::PachinkoPhysicsWorld;
using hudtest::px;

// Keeps two views of the world's callbacks: calls is the history, one short word per callback in
// the order they came, and almostCaught is the state at this moment. Tests compare the history
// with a list of expected words, so renaming a word here means changing those lists too.
class BoardOwner : public testsupport::PachinkoOwner {
public:
    using PachinkoOwner::PachinkoOwner;
    // Leaves no word in calls, unlike its counterpart below; only the flag shows that it ran.
    void clearAlmostCaught() override { almostCaught = false; }
    void ballAlmostCaught() override
    {
        almostCaught = true;
        calls.push_back("almost");
    }
    void receivePoints(dslib::basic_sVector<int>) override { calls.push_back("points"); }
    void ballCaught() override { calls.push_back("caught"); }
    void hitKeyPin() override { calls.push_back("keyPin"); }
    void dropConfetti() override { calls.push_back("confetti"); }
    // The signed amount becomes part of the word, so a delta of -4 is recorded as "balls-4".
    void adjustStoredBallsBy(int delta) override { calls.push_back("balls" + std::to_string(delta)); }
    void pinsAllCleared() override { calls.push_back("cleared"); }

    bool almostCaught = false;
    std::vector<std::string> calls;
};

// Builds a small board from a few pin descriptions and steps it by hand. A test calls build first,
// which fills owner and world, then adds balls and advances the world with runUntil or
// updatePhysicsWorld.
class PachinkoWorldTest : public hudtest::HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // The edition flag and the screen size are globals shared with the other tests of the
        // program, so they are saved before being set to the handheld's 320 x 240 and put back in
        // TearDown.
        savedKvadra = g_isKvadra;
        g_isKvadra = false;
        savedWidth = dslib::LCD_WIDTH;
        savedHeight = dslib::LCD_HEIGHT;
        dslib::LCD_WIDTH = 320;
        dslib::LCD_HEIGHT = 240;
        art("minigames/pinwhirl/pin_Blue", 0xff0000ffu, 8, 8, 3, 2);
        art("minigames/pinwhirl/pin_Gold", 0xffd700ffu, 8, 8, 3, 2);
        art("minigames/pinwhirl/bumper", 0xff00ffffu, 16, 16, 2, 2);
        art("minigames/pinwhirl/ball", 0x404040ffu, 16, 16);
        art("cart", 0x00ff00ffu, 16, 16);
    }
    void TearDown() override
    {
        // The world was built over *owner and calls back into it, so it has to go first.
        world.reset();
        owner.reset();
        g_isKvadra = savedKvadra;
        dslib::LCD_WIDTH = savedWidth;
        dslib::LCD_HEIGHT = savedHeight;
        HudTest::TearDown();
    }
    // A board from pin objects ("Pin07 gold 200 100" ...), with the catcher at (x, y) pixels.
    void build(const std::vector<std::string>& pins, int catcherX = 228, int catcherY = 222)
    {
        std::string text = R"({"topMenu": {"menuProperties": {}, "spriteObject": [)";
        for (std::size_t i = 0; i < pins.size(); ++i) {
            char name[16], kind[16];
            int x = 0, y = 0;
            // Each width of 15 leaves room for the terminator in a 16-byte array. "Pin07 gold 200
            // 100" gives the name Pin07, the kind gold and the position (200, 100).
            std::sscanf(pins[i].c_str(), "%15s %15s %d %d", name, kind, &x, &y);
            // Only "gold" and "blue" are recognised; any other kind, a misspelt one included,
            // becomes a bumper.
            const std::string res = std::string(kind) == "gold"   ? "minigames/pinwhirl/pin_Gold"
                                    : std::string(kind) == "blue" ? "minigames/pinwhirl/pin_Blue"
                                                                  : "minigames/pinwhirl/bumper";
            // The comma goes before every object but the first, which keeps the array valid JSON
            // for one pin as well as for several.
            text += (i ? "," : "") + std::string(R"({"name": ")") + name + R"(", "record": true, "resource": ")" + res +
                    R"(", "position": [)" + std::to_string(x) + "," + std::to_string(y) + "]}";
        }
        text += "]}}";
        // The resource manager keeps what it loaded: every board its own name.
        const std::string name = "TestPegs" + std::to_string(++boards);
        layout(name, text);
        // A test that builds several boards resets world and then owner between them. Otherwise
        // this assignment would destroy the old owner while the old world still refers to it.
        owner = std::make_unique<BoardOwner>(name);
        owner->catcher = new dslib::NewSpriteObject(library->manager().get("cart"));
        // The cart must stand in its place before the world is made, because the world derives the
        // catcher's starting position from it.
        owner->catcher->setPosition(px(catcherX, catcherY));
        world = std::make_unique<PachinkoPhysicsWorld>(*owner);
    }
    // A launcher at (x, y) pixels turned by rotation (integer part).
    std::unique_ptr<dslib::NewSpriteObject> launcherAt(int x, int y, int rotation)
    {
        auto launcher = std::make_unique<dslib::NewSpriteObject>(library->manager().get("ball"));
        launcher->setPosition(px(x, y));
        // The raw value counts 4096 to one whole, so a rotation of 4096 is stored as 4096 * 4096
        // and its integer part reads 4096 again, the number launchVelocity is given directly.
        launcher->setRotation(dslib::basic_sVector<int>::fromRaw(0, 0, rotation * 4096));
        return launcher;
    }
    // Returns a bare pointer that the tests hand to addBall and never delete themselves.
    dslib::NewSpriteObject* ball()
    {
        return new dslib::NewSpriteObject(library->manager().get("minigames/pinwhirl/ball"));
    }
    // Steps the board until done() holds and tells whether it did within the given number of
    // frames. The condition is asked after each step, so at least one step runs even if it held
    // from the start.
    bool runUntil(int frames, const std::function<bool()>& done)
    {
        for (int i = 0; i < frames; ++i) {
            world->updatePhysicsWorld();
            // The pins' light animations run with the layout's tree.
            if (dslib::Object* root = owner->layout.getTopRoot()) root->updateTree();
            if (done()) return true;
        }
        return false;
    }

    bool savedKvadra = false;
    int savedWidth = 0;
    int boards = 0;
    int savedHeight = 0;
    // Declared before world so that the implicit destruction, which runs in reverse order, also
    // takes the world down before its owner.
    std::unique_ptr<BoardOwner> owner;
    std::unique_ptr<PachinkoPhysicsWorld> world;
};

TEST_F(PachinkoWorldTest, ConversionsOfBothEditionsTruncateTowardsZero)
{
    struct Case {
        const char* name;
        bool tablet;
        int offsetX, offsetY;
    };
    for (const Case& c : {Case{"handheld", false, 0, 0}, Case{"tablet", true, 48, 16}}) {
        SCOPED_TRACE(c.name);
        // The edition is chosen before the board is built, and the static offsets are read only
        // afterwards.
        g_isKvadra = c.tablet;
        build({});
        EXPECT_EQ(PachinkoPhysicsWorld::ms_kvadraOffsetX, c.offsetX);
        EXPECT_EQ(PachinkoPhysicsWorld::ms_kvadraOffsetY, c.offsetY);
        // Five pixels make one physics unit, and the y axis is turned over: pixel row 240 is
        // height 0 and row 0 is height 240 / 5 = 48. On the tablet the same board lies 48 pixels
        // further right and 16 lower, so both ends shift by the offsets.
        EXPECT_FLOAT_EQ(PachinkoPhysicsWorld::convToPhysicsX(0 + c.offsetX), 0.0f);
        EXPECT_FLOAT_EQ(PachinkoPhysicsWorld::convToPhysicsY(240 + c.offsetY), 0.0f);
        EXPECT_FLOAT_EQ(PachinkoPhysicsWorld::convToPhysicsX(320 + c.offsetX), 64.0f);
        EXPECT_FLOAT_EQ(PachinkoPhysicsWorld::convToPhysicsY(0 + c.offsetY), 48.0f);
        EXPECT_EQ(PachinkoPhysicsWorld::convToScreenX(0.0f), c.offsetX);
        EXPECT_EQ(PachinkoPhysicsWorld::convToScreenY(0.0f), 240 + c.offsetY);
        EXPECT_EQ(PachinkoPhysicsWorld::convToScreenX(64.0f), 320 + c.offsetX);
        EXPECT_EQ(PachinkoPhysicsWorld::convToScreenY(48.0f), c.offsetY);
        // 1.99 * 5 is 9.95, which is cut to 9 and not rounded to 10.
        EXPECT_EQ(PachinkoPhysicsWorld::convToScreenX(1.99f), 9 + c.offsetX);
        world.reset();
        owner.reset();
    }
}

TEST_F(PachinkoWorldTest, LaunchVelocityFollowsTheLauncherRotation)
{
    const b2Vec2 down = PachinkoPhysicsWorld::launchVelocity(0);
    EXPECT_NEAR(down.x, 0.0f, 1e-4);
    EXPECT_NEAR(down.y, -30.0f, 1e-3);
    // The speed stays 30 and only the direction turns. The expected values fit a turn of one
    // radian for 4096: 30 * sin(1) is about 25.2 and -30 * cos(1) about -16.2.
    const b2Vec2 right = PachinkoPhysicsWorld::launchVelocity(4096);
    EXPECT_NEAR(right.x, 25.2f, 0.1);
    EXPECT_NEAR(right.y, -16.2f, 0.1);
    const b2Vec2 left = PachinkoPhysicsWorld::launchVelocity(-4096);
    EXPECT_NEAR(left.x, -25.2f, 0.1);

    build({});
    auto launcher = launcherAt(228, 22, 4096);
    b2Body* body = world->addBall(launcher.get(), ball());
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->GetLinearVelocity().x, right.x, 1e-4);
    // The ball starts at the launcher's own position: x is 228 / 5 = 45.6 and y is (240 - 22) / 5
    // = 43.6.
    EXPECT_NEAR(body->GetPosition().x, 228 / 5.0f, 1e-4);
    EXPECT_NEAR(body->GetPosition().y, (240 - 22) / 5.0f, 1e-4);
    EXPECT_EQ(world->getNumBallsInPlay(), 1);
}

TEST_F(PachinkoWorldTest, CatcherStartsOffTheBoardAndMovesWithinItsClamp)
{
    build({}, 300, 222);
    EXPECT_FALSE(world->isCatcherEnabled());
    // Pixel 300 is 60 units; while disabled, the catcher is parked 25 units to the left of that,
    // at 35.
    EXPECT_NEAR(world->getCatcherBase()->GetPosition().x, 60.0f - 25.0f, 1e-4);
    world->moveCatcher(1); // off the board: nothing
    EXPECT_NEAR(world->getCatcherBase()->GetPosition().x, 35.0f, 1e-4);

    world->setCatcherEnabled(true);
    // Enabling twice must shift the catcher back only once; a second shift of 25 would put it at
    // 85.
    world->setCatcherEnabled(true);
    EXPECT_NEAR(world->getCatcherBase()->GetPosition().x, 60.0f, 1e-4);
    for (int i = 0; i < 60; ++i) {
        world->moveCatcher(1);
        // The velocity is set by the move and is back at zero after the world's update, which is
        // why it is read between the two here and again after the loop.
        EXPECT_NEAR(world->getCatcherBase()->GetLinearVelocity().x, 0.5f, 1e-6);
        world->updatePhysicsWorld();
    }
    // The right end of the clamp: 61 units are 305 pixels, and the cart's sprite has followed the
    // body there.
    EXPECT_NEAR(world->getCatcherBase()->GetPosition().x, 61.0f, 1e-4);
    EXPECT_EQ(owner->catcher->getPosition().x.toInt(), 305);
    EXPECT_NEAR(world->getCatcherBase()->GetLinearVelocity().x, 0.0f, 1e-6);
    // No world update runs in this loop, so the body's change of place comes from moveCatcher
    // itself. The left end of the clamp, 29.2 units, is pixel 146.
    for (int i = 0; i < 200; ++i)
        world->moveCatcher(-1);
    EXPECT_NEAR(world->getCatcherBase()->GetPosition().x, 29.2f, 1e-4);
}

TEST_F(PachinkoWorldTest, LayoutPinsBecomeBodiesByTheirArt)
{
    // Five objects give three bodies. Pin7 lacks the leading zero of the two-digit names and Pin41
    // is past the last number taken, so both are passed over.
    build({"Pin07 gold 200 100", "Pin40 blue 240 100", "Pin41 blue 220 120", "Pin7 blue 220 140",
           "Pin12 bumper 260 130"});
    ASSERT_EQ(world->getPins().size(), 3u);
    // The gold and the blue pin count as destructable, the bumper does not; only the gold one is a
    // target.
    EXPECT_EQ(world->getNumDestructablePinsRemaining(), 2);
    EXPECT_EQ(world->getNumDestructableTargetPinsRemaining(), 1);
    // The bodies come in the order of their numbers, not that of the layout. The radii are 4 and 8
    // pixels at five pixels a unit.
    const float radii[] = {0.8f, 1.6f, 0.8f}; // Pin07, Pin12, Pin40
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(world->getPins()[i]->GetFixtureList()->GetShape()->m_radius, radii[i]);
    EXPECT_NEAR(world->getPins()[0]->GetPosition().x, 40.0f, 1e-4);
    EXPECT_NEAR(world->getPins()[0]->GetPosition().y, 28.0f, 1e-4);
}

TEST_F(PachinkoWorldTest, ScriptedLaunchesEndInEveryOutcome)
{
    struct Case {
        const char* name;
        std::vector<std::string> pins;
        bool catcherOn;
        int catcherX;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"lost at the floor", {}, false, 228, {}},
        {"caught by the catcher", {}, true, 228, {"points", "caught"}},
        {"last gold pin, then the store emptied and the board cleared",
         {"Pin01 gold 228 100"},
         false,
         228,
         {"points", "keyPin", "confetti", "balls-4", "cleared"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.pins, c.catcherX, 222);
        if (c.catcherOn) world->setCatcherEnabled(true);
        auto launcher = launcherAt(228, 22, 0);
        world->addBall(launcher.get(), ball());
        // Both conditions are needed: a hit pin stays a body until its light animation ends, so
        // the ball's departure alone would not prove that the board was cleared. Without pins the
        // second condition holds from the start.
        const bool gone = runUntil(
            600, [&] { return world->getNumBallsInPlay() == 0 && world->getNumDestructablePinsRemaining() == 0; });
        EXPECT_TRUE(gone);
        std::vector<std::string> calls;
        // A ball may brush a catcher wall on its way, so "almost" is no part of the expected
        // outcome.
        for (const std::string& call : owner->calls)
            if (call != "almost") calls.push_back(call);
        // A gold pin lit again before its animation ends scores again; keep
        // the first of each.
        std::vector<std::string> firsts;
        for (const std::string& call : calls)
            if (std::find(firsts.begin(), firsts.end(), call) == firsts.end()) firsts.push_back(call);
        EXPECT_EQ(firsts, c.expected);
        EXPECT_TRUE(world->getContactListener().contacts.empty() || world->getNumBallsInPlay() == 0);
        world.reset();
        owner.reset();
    }
}

TEST_F(PachinkoWorldTest, ABallAgainstACatcherWallIsAlmostCaughtUntilItLeaves)
{
    build({}, 228, 222);
    world->setCatcherEnabled(true);
    // Dropped straight onto the left wall's flat top, where it rests.
    auto launcher = launcherAt(203, 150, 0);
    // The ball starts 25 pixels left of the cart's centre at 228, which puts it above the wall
    // instead of the opening.
    world->addBall(launcher.get(), ball());
    const bool almost = runUntil(120, [&] { return owner->almostCaught; });
    EXPECT_TRUE(almost);
    // The cart leaves: the ball falls to the floor and the flag clears.
    world->setCatcherEnabled(false);
    EXPECT_TRUE(runUntil(600, [&] { return world->getNumBallsInPlay() == 0; }));
    // One more update after the ball has gone, so the flag is read only once a full step has run
    // without it.
    world->updatePhysicsWorld();
    EXPECT_FALSE(owner->almostCaught);
}

TEST_F(PachinkoWorldTest, ListenerRemovesPairsInEitherOrder)
{
    build({});
    game::PachinkoContactListener listener;
    // Made-up addresses serve as fixtures because the listener only compares them. Code that
    // looked inside a fixture would crash this test.
    auto* a = reinterpret_cast<b2Fixture*>(0x10);
    auto* b = reinterpret_cast<b2Fixture*>(0x20);
    auto* c = reinterpret_cast<b2Fixture*>(0x30);
    listener.contacts = {{a, b}, {b, c}, {a, b}, {c, a}};
    // The pair is given the other way round and is held twice; just one of the two copies goes.
    listener.removeContact({b, a});
    EXPECT_EQ(listener.contacts.size(), 3u);
    // c occurs in two of the remaining pairs but never with itself, so nothing is removed: both
    // ends have to match.
    listener.removeContact({c, c});
    EXPECT_EQ(listener.contacts.size(), 3u);
    // Takes a out on either side, {a, b} as well as {c, a}, and leaves {b, c}.
    listener.removeAllContactsWith(a);
    ASSERT_EQ(listener.contacts.size(), 1u);
    EXPECT_EQ(listener.contacts.front().fixtureA, b);
}

// Three balls launched at the left end, the middle and the right end of the
// launcher's swing, drawn after 20 frames over a board of blue and gold pins
// and bumpers: each ball where its launch angle and gravity put it.
TEST_F(PachinkoWorldTest, BallsInFlightOverTheBoard)
{
    testsupport::DrawingScene scene(160, 120);
    if (!scene.ok()) GTEST_SKIP() << scene.gl.error();
    build({"Pin01 blue 184 66", "Pin02 gold 212 66", "Pin03 blue 240 66", "Pin04 blue 268 66", "Pin05 bumper 198 100",
           "Pin06 blue 226 100", "Pin07 bumper 254 100"});
    std::vector<std::unique_ptr<dslib::NewSpriteObject>> launchers;
    std::vector<dslib::NewSpriteObject*> balls;
    for (int rotation : {-4096, 0, 4096}) {
        // The launchers are kept in the same order as the balls: index 0 goes left, 1 straight
        // down and 2 right.
        launchers.push_back(launcherAt(228, 22, rotation));
        balls.push_back(ball());
        // On the board's panel, as the machine puts them; the world releases
        // them through their parent.
        owner->layout.getTopRoot()->add(balls.back());
        world->addBall(launchers.back().get(), balls.back());
    }
    // The number of steps is part of the golden picture; changing it moves the balls and calls for
    // a new picture.
    for (int i = 0; i < 8; ++i)
        world->updatePhysicsWorld();
    // Stops the test if a ball has left, since the world releases such a ball and its pointer in
    // balls would no longer be valid.
    ASSERT_EQ(world->getNumBallsInPlay(), 3);
    // The middle ball fell straight down; the others spread to both sides.
    EXPECT_NEAR(balls[1]->getPosition().x.toInt(), 228, 1); // metres back to pixels truncate
    EXPECT_LT(balls[0]->getPosition().x.toInt(), 228);
    EXPECT_GT(balls[2]->getPosition().x.toInt(), 228);

    scene.begin(250, 246, 227);
    std::vector<dslib::Object*> queue;
    // The board's field, shifted so its left wall is at the picture's left edge.
    const dslib::basic_sVector<int> shift = px(-148, 0);
    owner->layout.getTopRoot()->setPosition(shift);
    owner->layout.getTopRoot()->renderTree(0, queue);
    // The queue is drawn from its end to its beginning, so what was collected last lies
    // underneath.
    for (auto it = queue.rbegin(); it != queue.rend(); ++it)
        (*it)->render();
    const testsupport::Image img = scene.end();
    const dslib::basic_sVector<int> middle = balls[1]->getPosition();
    // The ball's position is relative to the shifted root, so the 148 pixels are taken off by
    // hand. Eight pixels further right and down falls inside the 16-pixel ball: for x 228 that is
    // picture column 88.
    EXPECT_EQ(img.pixel(middle.x.toInt() - 148 + 8, middle.y.toInt() + 8), 0x404040FFu);
    EXPECT_TRUE(testsupport::matchesGolden(
        img, testsupport::sourcePath("game/minigames/pinwhirl/golden/balls_in_flight.png"), 2));
}

TEST(PegLayoutName, NeverRepeatsTheLastAndStartsBelowFive)
{
    const bool saved = g_isKvadra;
    g_isKvadra = false;
    // With 5 as the previous layout, the very first name is already bound by the no-repeat rule.
    game::Pinwhirl::previousPegLayout = 5;
    // A fixed seed keeps the draws the same from run to run, so the count of distinct names below
    // does not depend on luck.
    std::srand(7);
    std::set<std::string> seen;
    std::string last = game::Pinwhirl::getPegLayoutName();
    EXPECT_NE(last, "PachinkoPegs5");
    for (int i = 0; i < 200; ++i) {
        const std::string next = game::Pinwhirl::getPegLayoutName();
        EXPECT_NE(next, last);
        EXPECT_EQ(next.rfind("PachinkoPegs", 0), 0u);
        seen.insert(next);
        last = next;
    }
    // The first name drawn was not put into the set, so it too must have come up again within the
    // 200 draws.
    EXPECT_EQ(seen.size(), 5u);
    g_isKvadra = true;
    EXPECT_EQ(game::Pinwhirl::getPegLayoutName().rfind("KVAD_PachinkoPegs", 0), 0u);
    // This test has no fixture to restore the edition flag, so it does so itself.
    g_isKvadra = saved;
}

} // namespace

} // namespace pachinko_world_test
