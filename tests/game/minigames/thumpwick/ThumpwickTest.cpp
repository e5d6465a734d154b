// The word machine on its real layout: the slot rule, the forging timeline
// (the stand under the pipes, the strike on the hammer's middle frame with
// its star, the hits, the slide and the departure) and the exit codes.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../../foundation/HudFixture.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/foundation/Globals.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/minigames/thumpwick/Thumpwick.h"
#include "game/minigames/thumpwick/ThumpwickState.h"

namespace thumpwick_test {

namespace {

using game::Thumpwick;
using State = Thumpwick::ThumpwickState;
using hudtest::px;

// The top menu trimmed to a back button, the letter meter's body and starEndPos, an entry with a
// position but no picture. SetUp registers it under the name Hud.
const char* const kHudLayout = R"({
  "topMenu": {
    "menuProperties": {},
    "button": [{"name": "back", "record": true, "id": 1, "resource": "ui/HUD/back", "position": [4, 200]}],
    "spriteObject": [
      {"name": "letter_meter", "record": true, "resource": "ui/HUD/LetterMeter/body", "position": [8, 8]},
      {"name": "starEndPos", "record": true, "position": [30, 14]}
    ]
  }
})";

// Reads a whole file by its path below the source folder. A file that cannot be opened gives an
// empty string and no failure here, so a wrong path shows up only when the text is used as a
// layout.
std::string readSource(const std::string& relative)
{
    std::ifstream in(std::string(GLYPHMILL_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs one machine by hand, with art of known sizes and timings. The hammer's four frames put its
// middle at 4 / 2 = 2, which is reached after four updates.
class ThumpwickMachine : public hudtest::HudTest {
protected:
    // The hammer's swing: four frames of two updates, so it strikes on frame 2.
    static constexpr int HIT_FRAMES = 4;

    void SetUp() override
    {
        // The base goes first because the layouts and pictures are registered with what it sets
        // up. All of them are in place before a test calls build(), so whatever the machine looks
        // up by name while being constructed is there.
        HudTest::SetUp();
        layout("Hud", kHudLayout);
        layout("Thumpwick", readSource("data/json/Thumpwick.json"));
        for (const char* name : {"minigames/Thumpwick/TopPipe_Lower", "minigames/Thumpwick/TopPipeBlank_Lower"})
            art(name, 0xFF808080, 40, 64, 4, 2);
        art("characters/klomper/hammer_hit", 0xFF00FF00, 64, 64, HIT_FRAMES, 2);
        art("characters/klomper/hammer_idle", 0xFF00FF00, 64, 64, 1, 30);
        art("minigames/Thumpwick/mechanicalHand", 0xFF404040, 48, 56, 3, 2);
        for (const char* name : {"minigames/Thumpwick/hit", "minigames/Thumpwick/drop", "vfx/klomper_transform"})
            art(name, 0xFFFFFF00, 24, 24, 3, 2);
        // The global points at a member of this fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        game::the.cutscene = &cutscene;
    }
    void TearDown() override
    {
        // The machine goes first, while the global cutscene is still valid. The queue is then
        // emptied, and the global is cleared before the base takes the rest down.
        machine.reset();
        cutscene.terminate();
        game::the.cutscene = nullptr;
        HudTest::TearDown();
    }
    Thumpwick& build()
    {
        // The reference returned stays valid until the next build() or TearDown, since the fixture
        // keeps the ownership.
        machine = std::make_unique<Thumpwick>();
        return *machine;
    }
    // One frame of the title's loop for this screen: the machine, then the
    // scene (effects and animations), then the cutscene queue.
    void frame()
    {
        // The touch state is copied last, after the machine has seen it. A touch therefore looks
        // new for one frame and held on later ones, until release() is called.
        machine->update();
        topScreen().updateTree();
        cutscene.update();
        player->m_input.touchingLastFrame = player->m_input.touching;
    }
    void touch(const dslib::basic_sVector<int>& at)
    {
        // Sets up a fresh press: down now, up on the frame before. It stays down until release().
        // The coordinates are narrowed to 16 unsigned bits, so the point must not be negative.
        player->m_input.touching = 1;
        player->m_input.touchingLastFrame = 0;
        player->m_input.x = static_cast<std::uint16_t>(at.x.toInt());
        player->m_input.y = static_cast<std::uint16_t>(at.y.toInt());
    }
    void release() { player->m_input.touching = 0; }

    game::ics::Cutscene cutscene;
    std::unique_ptr<Thumpwick> machine;
};

TEST(ThumpwickSlots, TheRightLetterTakesTheSlotNeitherRandomSlotChose)
{
    // r1 and r2 are raw random numbers. The cases fit r1 modulo 3 as the first slot and r2 modulo
    // 2 as a pick from the two slots left, in ascending order: 5 and 5 give slot 2, then slot 1
    // out of 0 and 1. The right letter takes the third slot. A single distractor goes to the lower
    // of the two chosen slots, whichever was drawn first.
    struct Case {
        const char* name;
        int r1, r2, distractors;
        int right;
        bool distractor[3];
    };
    const Case cases[] = {
        {"slots 0 and 2, one distractor: the earlier one gets it", 0, 1, 1, 1, {true, false, false}},
        {"slots 2 and 0, one distractor: still slot 0", 2, 0, 1, 1, {true, false, false}},
        {"slots 1 and 2, one distractor", 1, 1, 1, 0, {false, true, false}},
        {"slots 1 and 0, two distractors", 1, 0, 2, 2, {true, true, false}},
        {"slots 2 and 1, two distractors", 5, 5, 2, 0, {false, true, true}},
        {"slots 0 and 1, one distractor: slot 1 stays empty", 3, 0, 1, 2, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left unset on purpose of the check: assignSlots has to write all three entries, the
        // false ones included, for the comparison below to hold.
        bool distractor[3];
        EXPECT_EQ(Thumpwick::assignSlots(c.r1, c.r2, c.distractors, distractor), c.right);
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(distractor[s], c.distractor[s]) << "slot " << s;
    }
}

TEST_F(ThumpwickMachine, AFirstVisitPlaysRatWithTheRFoundAmongTheChoices)
{
    Thumpwick& tw = build();
    EXPECT_EQ(tw.getCurrentState(), State::TransitionLettersIn);
    EXPECT_EQ(tw.getWord(), "rat");
    EXPECT_EQ(tw.getMissingIndex(), 0);
    // Stops the test on a negative slot before it is used as an index. The modulo then accepts
    // either case of the letter, as 17 and 43 both come out as 17, the place of r.
    ASSERT_GE(tw.getCorrectSlot(), 0);
    EXPECT_EQ(tw.getChoice(tw.getCorrectSlot()).letter % 26, 'r' - 'a');
    EXPECT_EQ(tw.exitCode, 5) << "a visit that ends without finishing or leaving";
}

TEST_F(ThumpwickMachine, TheLettersStand121FramesUnderThePipesBeforeTheyRise)
{
    // The state is entered directly, without playing the round that leads to it. Checking after
    // 121 frames and again after one more pins the wait from both sides.
    Thumpwick& tw = build();
    tw.setState(State::TransitionLettersOut);
    for (int i = 0; i < 121; ++i)
        frame();
    EXPECT_EQ(tw.getLettersOutStep(), 0);
    frame();
    EXPECT_EQ(tw.getLettersOutStep(), 1);
}

TEST_F(ThumpwickMachine, TheHammerStrikesOnItsMiddleFrameThenTheWordClosesUpAndLeaves)
{
    // The log exists before the machine does, so a star given too early would be caught by the
    // emptiness check in the loop below.
    hudtest::StarLog stars;
    Thumpwick& tw = build();
    // The coloured word on its line, as the letters stand after dropping.
    for (int n = 0; n < 3; ++n) {
        // The pictures are 20 pixels wide and stand 40 apart, which leaves gaps of 20 for the
        // hammer to close. Effects are ended before the position is set, so that no earlier
        // movement carries a letter away from it.
        dslib::NewSpriteObject* letter = tw.getWordLetter(n).sprite;
        ASSERT_NE(letter, nullptr);
        art("word" + std::to_string(n), 0xFF0000FF, 20, 20);
        letter->setResource("word" + std::to_string(n), false);
        letter->killEffects();
        letter->setPosition(px(150 + 40 * n, 89));
        letter->setVisible(true);
    }
    tw.setState(State::HammerTime);
    // Waits in the machine's other states run the queue empty first.
    cutscene.terminate();
    dslib::NewSpriteObject* hammer = tw.getKlomperSprite();
    ASSERT_NE(hammer, nullptr);
    // The idle picture is put on by hand, so the box that the taps are aimed at is the one of the
    // hammer waiting to be struck.
    hammer->setResource("characters/klomper/hammer_idle", false);

    frame();
    EXPECT_EQ(tw.getHammerStep(), 0);
    // The first tap lies one pixel beyond the right edge and must miss. The second lies exactly on
    // the lower left corner and must count, so the edges belong to the hammer.
    const dslib::basic_sBox<int> box = hammer->getAbsBoundingBox();
    touch(px(box.max.x.toInt() + 1, box.min.y.toInt()));
    frame();
    EXPECT_EQ(tw.getHammerStep(), 0) << "a tap beside the hammer does nothing";
    release();
    frame();
    touch(px(box.min.x.toInt(), box.max.y.toInt()));
    frame();
    release();
    ASSERT_EQ(tw.getHammerStep(), 1) << "a tap on the hammer's edge strikes";

    // The count only bounds the wait: a hammer that never strikes ends in the failed check on step
    // 2 instead of an endless loop.
    int framesToStrike = 0;
    while (tw.getHammerStep() == 1 && framesToStrike < 50) {
        EXPECT_TRUE(stars.events.empty());
        frame();
        ++framesToStrike;
    }
    ASSERT_EQ(tw.getHammerStep(), 2);
    EXPECT_EQ(hammer->getFrame(), 0u) << "back to the idle hammer after the strike";
    // The star is compared at once, because the last letter, from which it starts, moves away
    // during the slide.
    ASSERT_EQ(stars.events.size(), 1u);
    EXPECT_EQ(stars.events[0].points, 25u);
    EXPECT_EQ(stars.events[0].position, tw.getWordLetter(2).sprite->getAbsPosition());

    // The hits: the first over letter 2 on the third update, the second over
    // letter 3 on the sixth, 10 pixels up and left of each.
    dslib::NewSpriteObject* hit1 = static_cast<dslib::NewSpriteObject*>(tw.getObject("hit1"));
    dslib::NewSpriteObject* hit2 = static_cast<dslib::NewSpriteObject*>(tw.getObject("hit2"));
    // A missing object stays null through the casts and ends the test here, before it is used.
    ASSERT_TRUE(hit1 && hit2);
    frame();
    frame();
    EXPECT_FALSE(hit1->isVisible());
    frame();
    EXPECT_TRUE(hit1->isVisible());
    EXPECT_FALSE(hit2->isVisible());
    frame();
    frame();
    frame();
    EXPECT_TRUE(hit2->isVisible());

    while (tw.getHammerStep() == 2)
        frame();
    // Closed up against the last letter: each letter one width left of the next.
    const int x3 = tw.getWordLetter(2).sprite->getPosition().x.toInt();
    // The three positions are read when the closing step ends. The last letter's x then serves as
    // the base for both the slide and the departure.
    const int x2 = tw.getWordLetter(1).sprite->getPosition().x.toInt();
    const int x1 = tw.getWordLetter(0).sprite->getPosition().x.toInt();
    EXPECT_EQ(x3 - x2, 20);
    EXPECT_EQ(x2 - x1, 20);

    for (int i = 0; i < 10; ++i)
        frame();
    // The slide covers its 40 pixels to the left within these ten updates. Together with the 40
    // updates that follow, this makes 50 in the step, and the state must still be unchanged after
    // them.
    EXPECT_EQ(tw.getWordLetter(2).sprite->getPosition().x.toInt(), x3 - 40) << "the 40-pixel slide";
    EXPECT_EQ(tw.getCurrentState(), State::HammerTime);
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_EQ(tw.getCurrentState(), State::HammerTime);
    frame();
    EXPECT_EQ(tw.getCurrentState(), State::PostGame) << "the departure starts on the 51st update";
    for (int i = 0; i < 40; ++i)
        frame();
    // The word has turned round and gone 200 pixels to the right from where the slide ended, which
    // is 160 to the right of where it closed up.
    EXPECT_EQ(tw.getWordLetter(2).sprite->getPosition().x.toInt(), x3 - 40 + 200);
}

TEST_F(ThumpwickMachine, BackDuringTheHammeringSaysGoodbyeWithCode3AndLeavesTheRoundUnreported)
{
    Thumpwick& tw = build();
    tw.setState(State::HammerTime);
    // Kept for comparison, since leaving in the middle of a round must not count that round as
    // played.
    const unsigned roundsBefore = tw.getProgression().getNumRoundsPlayedFor();
    tw.getHud().backPressed = true;
    // Only the machine is updated here, not the whole frame. The cutscene queue does not advance,
    // and the farewell is still its front segment when it is inspected below.
    tw.update();
    EXPECT_EQ(tw.getCurrentState(), State::TransitionOutOfMinigame);
    EXPECT_EQ(tw.exitCode, 3);
    EXPECT_TRUE(tw.isLeaving());
    EXPECT_FALSE(tw.getHud().backPressed);
    EXPECT_EQ(tw.getProgression().getNumRoundsPlayedFor(), roundsBefore);
    const game::ics::Cutscene::Segment* front = cutscene.getFrontSegment();
    ASSERT_NE(front, nullptr);
    // The type is asserted before the cast, because the static cast to the dialog segment does no
    // check of its own.
    ASSERT_EQ(front->type, game::ics::Cutscene::SEGMENT_ACTOR_DIALOG);
    EXPECT_EQ(static_cast<const game::ics::Cutscene::ActorDialogSegment*>(front)->line, "Global_Fennet_VediVaVeraduv");
}

TEST_F(ThumpwickMachine, AFinishedVisitEndsWithCode1)
{
    Thumpwick& tw = build();
    // Rounds are counted up until the progression calls the game over, so the end of a visit is
    // reached without playing one.
    while (!tw.getProgression().isMinigameOver())
        tw.getProgression().incrementNumRoundsPlayedFor();
    tw.setState(State::PostGame);
    for (int i = 0; i < 200 && tw.getCurrentState() == State::PostGame; ++i)
        frame();
    EXPECT_EQ(tw.getCurrentState(), State::TransitionOutOfMinigame);
    EXPECT_EQ(tw.exitCode, 1);
}

TEST_F(ThumpwickMachine, AStateBeyondTheTableIsIgnored)
{
    Thumpwick& tw = build();
    // One value above the table and one below zero: a check of the upper bound alone would let the
    // second through. The machine must stay in the state it was built in.
    tw.setState(static_cast<State::ThumpwickStateEnum>(11));
    tw.setState(static_cast<State::ThumpwickStateEnum>(-1));
    EXPECT_EQ(tw.getCurrentState(), State::TransitionLettersIn);
}

} // namespace

} // namespace thumpwick_test
