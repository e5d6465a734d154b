// Talking characters: the idle timeout and its alternation, the correct-answer
// cycle, state refusal, placement names from level data, and the companion's
// walking, vehicles, wrap and micromod vehicles.

#include "ActorFixture.h"

#include <cstring>
#include <memory>
#include <string>

#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/GenericMenu.h"
#include "dslib/world/LevelData.h"
#include "game/foundation/CVActor.h"
#include "game/foundation/CutsceneSprite.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/Micromod.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include <vo/Lines.h>

namespace character_test {

using namespace actortest;
using game::CVActor;
using game::Klomper;
using game::KlomperStateHandler;

namespace {

// Whole pixels. The state handler keeps its width in raw fixed-point units, so the wrap test
// compares getWorldWidth() with this times ONE.
constexpr std::uint16_t WORLD_WIDTH = 1000;

// Shares one player between the characters of a test and puts back the process-wide values the
// tests overwrite: the micromod mask, the edition flag and the player and save pointers.
class CharacterTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // Gravity plays no part here: the world stands still but for the walks.
        dslib::Accelerator::ms_gravity = px(0, 0);
        // Both values are process-wide and some tests overwrite them, so they are kept here for
        // TearDown() to put back.
        savedMicromods = game::Micromod::m_sMicroModsAvailable;
        savedTablet = g_isKvadra;
        // The companion reads its direction keys through the player.
        player = std::make_unique<game::Player>();
        // The global only borrows the player. The fixture owns it and must keep it alive as long
        // as the pointer is set.
        game::the.player = player.get();
    }
    void TearDown() override
    {
        // The global is cleared before the player is destroyed, so it never points at a dead
        // object.
        game::the.player = nullptr;
        player.reset();
        g_isKvadra = savedTablet;
        // The record itself lives on until the fixture is destroyed; only the borrowed pointer is
        // dropped here.
        game::the.save = nullptr;
        game::Micromod::m_sMicroModsAvailable = savedMicromods;
        ActorTest::TearDown();
    }

    // Every animation of a state table in a folder: 4 one-update frames, so
    // a timeout, answer or talk animation ends after 4 frames.
    void addArt(const std::string& folder, const game::GameActor2D::AnimationMapData* rows, unsigned count)
    {
        // The folder and the suffix are joined as they stand, so the folder needs its trailing
        // slash.
        for (unsigned i = 0; i < count; ++i)
            sprite(folder + rows[i].suffix, {1, 1, 1, 1});
        // The puff has art of its own, outside the character's folder. The micromod test expects
        // to see it over a timeout.
        sprite(game::KLOMPER_POOF_EFFECT, {1, 1});
        sprite(game::KLOMPER_POOF_EFFECT_SPECIAL, {1, 1});
    }

    void activateMicromods(std::initializer_list<std::uint32_t> ids)
    {
        // Each call starts from a new Save, so activations from an earlier call are gone, and the
        // global points at it before any id is activated. The availability mask is different: bits
        // are only added to it, so a caller that wants a clean set must zero it first. An id is a
        // bit position: ids 4 and 6 add 0x10 and 0x40.
        record = std::make_unique<save::Save>();
        game::the.save = record.get();
        for (std::uint32_t id : ids) {
            game::Micromod::m_sMicroModsAvailable |= 1u << id;
            game::Micromod::setActivated(id, true);
        }
    }

    // One frame of input heard by the character's handler, then its update.
    static void frame(CVActor& actor, bool touching, bool touchingLastFrame, std::uint16_t x = 0,
                      std::uint16_t keys = 0)
    {
        dslib::InputEvent input;
        input.touching = touching;
        input.touchingLastFrame = touchingLastFrame;
        input.x = x;
        input.y = 100;
        input.keys = keys;
        // The event borrows the local input, which is enough because both receivers run before
        // this function returns.
        const dslib::Event<dslib::InputEvent> event{nullptr, &input, nullptr, 0};
        // The player hears the event before the character does. The companion reads its direction
        // keys through the player, so the other order would show it the keys of the frame before.
        if (game::the.player) game::the.player->receive(event);
        actor.getStateHandler()->receive(event);
        actor.update();
    }
    static unsigned state(const CVActor& actor) { return actor.getStateHandler()->getCurrentState(); }
    // Frames run untouched until the state leaves `from` (at most `limit`).
    static int framesUntilLeaving(CVActor& actor, unsigned from, int limit = 2000)
    {
        // The result counts the frame in which the state changed: 1 means that the very first
        // frame left it. A character that is not in `from` to begin with also gives 1, so a result
        // of -1 proves that the state was held for the whole limit.
        for (int n = 1; n <= limit; ++n) {
            frame(actor, false, false);
            if (state(actor) != from) return n;
        }
        return -1;
    }
    // The division is done in double so that fractions survive: a walk step of 2.5 pixels would be
    // lost in whole pixels.
    static double xPixels(const CVActor& actor) { return double(actor.getPosition().x.raw()) / ONE; }

    std::unique_ptr<save::Save> record;
    std::unique_ptr<game::Player> player;
    std::uint32_t savedMicromods = 0;
    bool savedTablet = false;
};

// Follows a mascot through three timeouts, which must come as states 2, 3 and 2 with a return to
// idle between them.
TEST_F(CharacterTest, AnIdleCharacterTimesOutOnFrame301AndTheTwoTimeoutsAlternate)
{
    addArt("characters/nubbo/", game::NubboAnimationData, game::MASCOT_STATE_COUNT);
    game::Nubbo nubbo(px(50, 60), "characters/nubbo/");
    ASSERT_EQ(state(nubbo), 0u);

    // Frames 1 to 300 leave the mascot in state 0, and the change is seen after the update of
    // frame 301.
    EXPECT_EQ(framesUntilLeaving(nubbo, 0), 301);
    EXPECT_EQ(state(nubbo), 2u);
    // The timeout animation plays out, then the character is idle again.
    EXPECT_EQ(framesUntilLeaving(nubbo, 2), 4);
    EXPECT_EQ(state(nubbo), 0u);
    // The frame of the return already counts as an idle frame.
    EXPECT_EQ(framesUntilLeaving(nubbo, 0), 300);
    EXPECT_EQ(state(nubbo), 3u);
    // The two frame counts are already checked above, so the results are dropped here and only the
    // state of the third timeout matters.
    framesUntilLeaving(nubbo, 3);
    framesUntilLeaving(nubbo, 0);
    EXPECT_EQ(state(nubbo), 2u);
}

// A touch is fresh when it is down now and was up on the frame before. The held frames pass true
// for both, which must not restart the count.
TEST_F(CharacterTest, OnlyAFreshTouchPutsTheTimeoutOffAndHiddenCharactersNeverTimeOut)
{
    addArt("characters/fennet/", game::FennetAnimationData, game::MASCOT_STATE_COUNT);
    game::Fennet fennet(px(50, 60), "characters/fennet/");
    // 200 idle frames are too few to time out, but enough to tell a restarted count from a running
    // one: without the restart, frame 301 overall would be the 100th of the held frames below.
    for (int n = 0; n < 200; ++n)
        frame(fennet, false, false);
    frame(fennet, true, false); // a new touch: the count starts again
    for (int n = 0; n < 300; ++n)
        frame(fennet, true, true);
    EXPECT_EQ(state(fennet), 0u);
    frame(fennet, true, true);
    EXPECT_EQ(state(fennet), 2u) << "a held touch counts as an idle frame: 301 frames after the new touch";

    // The limit of 1000 frames is more than three times the 301 that a visible mascot needs, so -1
    // means that hiding stops the timeout and does not just delay it.
    game::Bront bront(px(10, 10), "characters/bront/");
    bront.setVisible(false);
    EXPECT_EQ(framesUntilLeaving(bront, 0, 1000), -1);
}

// States 8, 9 and 10 form one cycle. Asking for any of them means "the next correct answer",
// whichever number is given, and a new mascot starts the cycle at 9.
TEST_F(CharacterTest, CorrectAnswersCycleWhateverWasAskedAndStatesAreRefusedOutsideTheTable)
{
    addArt("characters/bront/", game::BrontAnimationData, game::MASCOT_STATE_COUNT);
    game::Bront bront(px(50, 60), "characters/bront/");
    std::vector<unsigned> shown;
    // The requests differ from the expected answers on purpose: the second asks for 8 and gets 10,
    // the third asks for 10 and gets 8. Going back to state 0 after each one makes every request
    // start from idle.
    for (unsigned asked : {9u, 8u, 10u, 9u, 8u}) {
        bront.setState(asked);
        shown.push_back(state(bront));
        bront.setState(0);
    }
    EXPECT_EQ(shown, (std::vector<unsigned>{9, 10, 8, 9, 10}));

    // The cycle stands at 10: asking for 9 shows 8.
    bront.setState(9);
    EXPECT_EQ(state(bront), 8u);

    // The table's indices run from 0 to 11, so 12 is one past the end: the request is dropped and
    // state 8 stays. 11 is the last one accepted.
    bront.setState(12);
    EXPECT_EQ(state(bront), 8u) << "a mascot has 12 states";
    bront.setState(11);
    EXPECT_EQ(state(bront), 11u);
    // Four frames of art, seen ended on the next update.
    EXPECT_EQ(framesUntilLeaving(bront, 11), 5) << "the wrong-answer animation returns to idle when it ends";
    EXPECT_EQ(state(bront), 0u);

    // A state reached beyond the table freezes the mascot.
    bront.getStateHandler()->setNewState(12);
    EXPECT_EQ(framesUntilLeaving(bront, 12, 400), -1);

    // Setting a default state also enters it at once, which here brings the mascot out of the
    // frozen state 12.
    bront.setDefaultState(5);
    EXPECT_EQ(state(bront), 5u);
    EXPECT_EQ(bront.getDefaultState(), 5u);
}

// A name that is refused leaves an empty instance name, but the actor is still built and still
// stands where the record puts it.
TEST_F(CharacterTest, PlacementNamesFromLevelDataAreShortPlainNamesOrNothing)
{
    addArt("characters/bront/", game::BrontAnimationData, game::MASCOT_STATE_COUNT);
    // One character over the limit and exactly at it. Both strings must outlive the table below,
    // which keeps only pointers to their text.
    const std::string longName(CVActor::MAX_INSTANCE_NAME + 1, 'a');
    const std::string longestName(CVActor::MAX_INSTANCE_NAME, 'a');
    struct Case {
        const char* label;
        const char* text;
        bool hasParams;
        std::string expected;
    } cases[] = {
        {"plain", "Bront_Hub-2", true, "Bront_Hub-2"},
        {"longest", longestName.c_str(), true, longestName},
        {"too long", longName.c_str(), true, ""},
        {"path", "../../save", true, ""},
        {"slash", "a/b", true, ""},
        {"blank", "a b", true, ""},
        {"empty", "", true, ""},
        {"no text", nullptr, true, ""},
        {"no parameters", nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Stands for the parameter block of the level data. The actor reads the name through a
        // pointer at its start, so the pointer must stay the first member.
        struct Params {
            const char* name;
        } params{c.text};
        // A record with no parameter block and a block whose text is null are different cases, and
        // both must give an empty name.
        dslib::SpawnObject spawn{7, 30, 40, c.hasParams ? &params : nullptr};
        game::Bront bront(&spawn, "characters/bront/");
        EXPECT_EQ(bront.getInstanceName(), c.expected);
        EXPECT_EQ(bront.getPosition(), px(30, 40));
    }

    // An actor built from a position still gets a spawn record, with a type of its own. The
    // position ends up in whole pixels: 12.75 becomes 12.
    game::Bront placed(px(12.75, 20), "characters/bront/");
    EXPECT_EQ(placed.getSpawnRecord().type, CVActor::POSITION_SPAWN_TYPE);
    EXPECT_EQ(placed.getInstanceName(), "");
    EXPECT_EQ(placed.getPosition(), px(12, 20));
    // Ids are matched one by one and not as a range: 1034 and 1036 are answered, while 1035
    // between them and 1037 just above are not.
    EXPECT_TRUE(placed.instanceOf(1036) && placed.instanceOf(1034) && placed.instanceOf(1026) &&
                placed.instanceOf(1025) && placed.instanceOf(2) && placed.instanceOf(0));
    EXPECT_FALSE(placed.instanceOf(1035) || placed.instanceOf(1037) || placed.instanceOf(1));
    EXPECT_FALSE(placed.getWorldFlags() & dslib::GameObject::WF_GRAVITY);
    EXPECT_TRUE(placed.hasFlag(dslib::Object::FLAG_TOUCHABLE));
    placed.setActive(false);
    EXPECT_TRUE(placed.isActive()) << "a talking character stays active";
}

// Takes one companion through a whole hold: turning on frame 1, walking from frame 8, a vehicle on
// frame 150, then release and a second hold in the other direction.
TEST_F(CharacterTest, AHoldWalksFromFrame8AndBecomesAVehicleOnFrame150)
{
    addArt("characters/klomper/", game::KlomperAnimationData, game::KLOMPER_STATE_COUNT);
    dslib::SpawnObject start{1, 100, 120, nullptr};
    Klomper klomper(true, &start, "characters/klomper/", WORLD_WIDTH);
    // The companion's gravity is switched off by hand, so that only walking and riding can change
    // its position.
    klomper.setWorldFlag(dslib::GameObject::WF_GRAVITY, false);
    const auto* handler = klomper.klomperHandler();

    // The stylus held far to the right of the companion (beyond where it walks).
    frame(klomper, true, false, 3000);
    EXPECT_TRUE(handler->isFacingRight());
    EXPECT_TRUE(klomper.getFlipX());
    for (int n = 2; n <= 7; ++n)
        frame(klomper, true, true, 3000);
    EXPECT_EQ(state(klomper), 0u);
    frame(klomper, true, true, 3000);
    EXPECT_EQ(state(klomper), 12u) << "walking from the 8th held frame";
    // The 8th frame changes the state but does not move the companion yet; the first step comes on
    // frame 9.
    EXPECT_DOUBLE_EQ(xPixels(klomper), 100);

    // These 141 frames cover 352.5 pixels, from 100 to 452.5. That stays inside the world, so no
    // wrap disturbs the difference taken on each frame.
    for (int n = 9; n <= 149; ++n) {
        const double before = xPixels(klomper);
        frame(klomper, true, true, 3000);
        ASSERT_DOUBLE_EQ(xPixels(klomper) - before, 2.5) << "frame " << n;
    }
    EXPECT_EQ(state(klomper), 12u);
    const double before = xPixels(klomper);
    frame(klomper, true, true, 3000);
    EXPECT_EQ(state(klomper), 14u) << "the first vehicle on the 150th held frame";
    EXPECT_EQ(handler->getCurrentVehicle(), 14u);
    // Unlike the start of the walk, the change to a vehicle moves the companion in the same frame,
    // and already at 4 pixels instead of 2.5.
    EXPECT_DOUBLE_EQ(xPixels(klomper) - before, 4.0);
    for (int n = 0; n < 20; ++n) {
        const double at = xPixels(klomper);
        frame(klomper, true, true, 3000);
        ASSERT_DOUBLE_EQ(xPixels(klomper) - at, 4.0);
    }

    // Letting go stops it where it is.
    frame(klomper, false, true);
    EXPECT_EQ(state(klomper), 0u);
    const double stopped = xPixels(klomper);
    frame(klomper, false, false);
    EXPECT_DOUBLE_EQ(xPixels(klomper), stopped);
    // The count must be back at zero, or the next hold would reach walking and its vehicle too
    // early.
    EXPECT_EQ(handler->getHoldCounter(), 0);

    // The next hold walks the other way and goes straight to the next vehicle.
    frame(klomper, false, false, 0, game::Player::KEY_HANDHELD_LEFT);
    EXPECT_FALSE(handler->isFacingRight());
    for (int n = 2; n <= 150; ++n)
        frame(klomper, false, false, 0, game::Player::KEY_HANDHELD_LEFT);
    EXPECT_EQ(state(klomper), 15u);
    const double at = xPixels(klomper);
    frame(klomper, false, false, 0, game::Player::KEY_HANDHELD_LEFT);
    EXPECT_DOUBLE_EQ(xPixels(klomper) - at, -4.0);
}

// Runs the same steps for both editions with the key pairs swapped, so a companion that listened
// to both pairs would fail in either case.
TEST_F(CharacterTest, TheCompanionWalksAndTurnsOnTheEditionsOwnDirectionKeys)
{
    addArt("characters/klomper/", game::KlomperAnimationData, game::KLOMPER_STATE_COUNT);
    using game::Player;
    struct Case {
        const char* edition;
        bool tablet;
        std::uint16_t left, right;           // this edition's keys
        std::uint16_t otherLeft, otherRight; // the other edition's
    };
    const Case cases[] = {
        {"handheld", false, Player::KEY_HANDHELD_LEFT, Player::KEY_HANDHELD_RIGHT, Player::KEY_TABLET_LEFT,
         Player::KEY_TABLET_RIGHT},
        {"tablet", true, Player::KEY_TABLET_LEFT, Player::KEY_TABLET_RIGHT, Player::KEY_HANDHELD_LEFT,
         Player::KEY_HANDHELD_RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        // This flag decides which key pair the companion obeys. It is set before the companion is
        // built, and TearDown() puts the old value back.
        g_isKvadra = c.tablet;
        dslib::SpawnObject start{1, 100, 120, nullptr};
        Klomper klomper(true, &start, "characters/klomper/", WORLD_WIDTH);
        klomper.setWorldFlag(dslib::GameObject::WF_GRAVITY, false);
        const auto* handler = klomper.klomperHandler();

        // The other edition's keys leave it idle, facing where it faced.
        for (std::uint16_t keys : {c.otherRight, c.otherLeft})
            for (int n = 0; n < 20; ++n)
                frame(klomper, false, false, 0, keys);
        // 20 frames of each foreign key are well over the 8 that start a walk, so an idle
        // companion and a zero count mean that the keys were not heard at all.
        EXPECT_EQ(state(klomper), 0u);
        EXPECT_FALSE(handler->isFacingRight());
        EXPECT_DOUBLE_EQ(xPixels(klomper), 100);
        EXPECT_EQ(handler->getHoldCounter(), 0);

        // Its own right key turns it at once and walks it from the 8th frame.
        frame(klomper, false, false, 0, c.right);
        EXPECT_TRUE(handler->isFacingRight());
        for (int n = 2; n <= 8; ++n)
            frame(klomper, false, false, 0, c.right);
        EXPECT_EQ(state(klomper), 12u);
        // The 9th frame makes the first step: 100 + 2.5 = 102.5.
        frame(klomper, false, false, 0, c.right);
        EXPECT_DOUBLE_EQ(xPixels(klomper), 102.5);
        // Its own left key turns it back and walks it the other way.
        frame(klomper, false, false, 0, c.left);
        EXPECT_FALSE(handler->isFacingRight());
        const double turned = xPixels(klomper);
        frame(klomper, false, false, 0, c.left);
        EXPECT_DOUBLE_EQ(xPixels(klomper), turned - 2.5);
        // A frame without keys ends the hold. The player is shared by both cases and would
        // otherwise carry the last key into the next one.
        frame(klomper, false, false);
    }
}

TEST_F(CharacterTest, AHostCompanionNeverMovesWhateverTheInput)
{
    addArt("characters/klomper/", game::KlomperAnimationData, game::KLOMPER_STATE_COUNT);
    // Built from a position, without a spawn record or world width, the same class is a host that
    // stands still.
    Klomper host(px(100, 120), "characters/klomper/");
    frame(host, true, false, 300);
    // With the touch before it this makes 201 frames, past both the 8th, which starts a walk, and
    // the 150th, which brings a vehicle.
    for (int n = 0; n < 200; ++n)
        frame(host, true, true, 300);
    EXPECT_EQ(state(host), 0u);
    EXPECT_DOUBLE_EQ(xPixels(host), 100);
    EXPECT_FALSE(host.klomperHandler()->isFacingRight());
    EXPECT_EQ(framesUntilLeaving(host, 0, 1000), -1) << "hosts do not time out unless asked";
}

// The allowed range runs from zero up to but not including the width. A position outside it is
// taken down to a whole pixel and moved by one width; a position inside keeps its fraction.
TEST_F(CharacterTest, TheCompanionWrapsAtZeroAndAtTheWorldWidth)
{
    addArt("characters/klomper/", game::KlomperAnimationData, game::KLOMPER_STATE_COUNT);
    dslib::SpawnObject start{1, 100, 120, nullptr};
    Klomper klomper(true, &start, "characters/klomper/", WORLD_WIDTH);
    KlomperStateHandler* handler = klomper.klomperHandler();
    EXPECT_EQ(handler->getWorldWidth(), WORLD_WIDTH * ONE);
    // The rounding goes down, not toward zero: -0.5 becomes -1 and lands on 999, and 1005.5
    // becomes 1005 and lands on 5.
    struct Case {
        const char* label;
        double x, expected;
    } cases[] = {
        {"left of zero", -3, WORLD_WIDTH - 3},
        {"a fraction left of zero", -0.5, WORLD_WIDTH - 1},
        {"at the width", WORLD_WIDTH, 0},
        {"past the width", WORLD_WIDTH + 5.5, 5},
        {"at zero", 0, 0},
        {"inside, a fraction kept", 10.25, 10.25},
        {"last pixel inside", WORLD_WIDTH - 0.5, WORLD_WIDTH - 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The position is set by hand and the check called directly, so no walking frame mixes
        // into the result.
        klomper.setPosition(px(c.x, 120));
        handler->checkKlomperXAxisBounds();
        EXPECT_DOUBLE_EQ(xPixels(klomper), c.expected);
        EXPECT_EQ(klomper.getPosition().y.raw(), 120 * ONE);
    }

    // Walking left through zero comes out at the far edge.
    klomper.setWorldFlag(dslib::GameObject::WF_GRAVITY, false);
    klomper.setPosition(px(3, 120));
    // Frame 8 starts the walk and frames 9 to 12 make four steps of 2.5: 3 goes to 0.5, then to
    // -2, which wraps to 998, then to 995.5 and 993.
    for (int n = 1; n <= 12; ++n)
        frame(klomper, false, false, 0, game::Player::KEY_HANDHELD_LEFT);
    EXPECT_GT(xPixels(klomper), WORLD_WIDTH - 10);
}

// Micromod 6 adds vehicle 18 at the end of the round, 4 puts 19 in the place of 14, and 3 swaps
// the first timeout for state 28. The expected lists run past the end of the round to show where
// it starts again.
TEST_F(CharacterTest, MicromodsChangeTheVehiclesAndTheFirstTimeout)
{
    addArt("characters/klomper/", game::KlomperAnimationData, game::KLOMPER_STATE_COUNT);
    struct Case {
        const char* label;
        std::initializer_list<std::uint32_t> micromods;
        std::vector<unsigned> vehicles;
        unsigned firstTimeout;
    } cases[] = {
        {"none", {}, {14, 15, 16, 17, 14, 15}, 2},
        {"fifth vehicle", {6}, {14, 15, 16, 17, 18, 14}, 2},
        {"extra vehicle", {4}, {19, 15, 16, 17, 19, 15}, 2},
        {"both vehicles", {4, 6}, {19, 15, 16, 17, 18, 19}, 2},
        {"special timeout", {3}, {14, 15, 16, 17, 14, 15}, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // activateMicromods() only adds bits, so without this the micromods of one case would
        // still be available in the next.
        game::Micromod::m_sMicroModsAvailable = 0;
        activateMicromods(c.micromods);
        // The extra true is what lets this host time out; the host of the earlier test, built
        // without it, stays idle.
        Klomper host(px(100, 120), true, "characters/klomper/");
        KlomperStateHandler* handler = host.klomperHandler();
        std::vector<unsigned> vehicles;
        for (std::size_t i = 0; i < c.vehicles.size(); ++i) {
            // getNextVehicle() tells what comes next, and the call to getNextRunState() after it
            // moves the round on by one. Its own result is not needed here.
            vehicles.push_back(handler->getNextVehicle());
            handler->getNextRunState();
        }
        EXPECT_EQ(vehicles, c.vehicles);

        EXPECT_EQ(framesUntilLeaving(host, 0), 301);
        EXPECT_EQ(state(host), c.firstTimeout);
        EXPECT_TRUE(handler->getPuff().isVisible()) << "the puff plays over a timeout";
        framesUntilLeaving(host, c.firstTimeout);
        EXPECT_EQ(state(host), 0u);
        // The second timeout is state 3 in every case, so micromod 3 changes only the first of the
        // two.
        framesUntilLeaving(host, 0);
        EXPECT_EQ(state(host), 3u);
        // The next case replaces the record and destroys this one, so the global must let go of it
        // first.
        game::the.save = nullptr;
    }
}

} // namespace

namespace {

// The character keeps its idle and talk animations apart from what the sprite shows. Loader
// pointers serve as identity here: equal loaders mean the same animation.
TEST_F(CharacterTest, ACutsceneCharacterLoopsItsIdleAnimationFromTheStart)
{
    const auto shown = sprite("scene/shown", {2, 2});
    const auto idle = sprite("scene/idle", {1, 1, 1});
    const auto talk = sprite("scene/talk", {1});

    dslib::NewSpriteObject keep(shown);
    game::CutsceneCharacter kept(&keep, "scene/talk", "");
    EXPECT_EQ(kept.getIdleAnim().getLoader(), shown.getLoader()) << "an empty idle name keeps what the sprite shows";
    EXPECT_EQ(kept.getTalkAnim().getLoader(), talk.getLoader());
    EXPECT_TRUE(keep.isAnimPlaying());
    EXPECT_TRUE(keep.getAnimFlags() & dslib::NewSpriteObject::ANIM_LOOPING);

    dslib::NewSpriteObject bound(shown);
    game::CutsceneCharacter named(&bound, "scene/talk", "scene/idle");
    EXPECT_EQ(bound.getResourceLoader(), idle.getLoader());
    EXPECT_TRUE(bound.getAnimFlags() & dslib::NewSpriteObject::ANIM_LOOPING);
    // Only the stored idle animation changes. The sprite goes on with the one it was given when
    // the character was built.
    named.setIdleAnim("scene/talk");
    EXPECT_EQ(named.getIdleAnim().getLoader(), talk.getLoader());
    EXPECT_EQ(bound.getResourceLoader(), idle.getLoader()) << "a new idle animation is not replayed";

    // Without a menu there is no sprite to find under "host". The talk animation is still loaded,
    // but the idle one stays empty even though it was named.
    game::VoicedCharacter<vo::voice::Nar> nobody(static_cast<dslib::GenericMenu*>(nullptr), "host", "scene/talk",
                                                 "scene/idle");
    EXPECT_EQ(nobody.getSprite(), nullptr);
    EXPECT_FALSE(nobody.getIdleAnim());
    EXPECT_EQ(nobody.getTalkAnim().getLoader(), talk.getLoader());
    // Nothing is checked after these two calls: the test passes if both return without a sprite to
    // play on.
    nobody.say(vo::ExitGame, "", 0);
    nobody.playAnimOnce(game::ics::WAIT, "", game::ics::HIDE);
}

} // namespace

} // namespace character_test
