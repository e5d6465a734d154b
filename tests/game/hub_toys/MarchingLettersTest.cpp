// The marching letters: the wake boundary, the march in and out, the red
// light after a wrong touch, the plain and sound-out puzzles and their sounds
// and stars.
#include "ToyFixture.h"

#include <algorithm>
#include <cstdlib>

#include "dslib/world/LevelData.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Player.h"
#include "game/hub/MarchingLetters.h"

namespace marching_letters_test {

namespace {

using game::MarchingLetters;
using game::MarchingLettersLetter;
using toytest::px;
using toytest::StarLog;

// The file a sounding letter plays: its line's name, an ".ogg" recording.
std::string soundFileOf(const game::SoundOutLetter& letter)
{
    // The suffix is added so the result can be compared directly with the names getLetterSoundFile
    // returns.
    return std::string(letter.getSound().name()) + ".ogg";
}
using Letters = std::vector<std::string>;

// The spawn x of the light and the middle of the wake range.
constexpr int LIGHT_X = 400;
// Half the width of the wake range, with both ends outside it: around 400 the toy wakes for a
// companion at 351 to 449, not at 350 or 450.
constexpr int WAKE = 50;

// The draws the toy makes from a generator seeded with `seed`.
struct Draw {
    // The slot of the odd letter (0 to 2) and two different letter indices (0 to 25).
    std::uint32_t odd, target, distractor;
};
// Foretells the toy's puzzle by making the same calls to rand in the same order: slot, target,
// then distractor, drawn again while it equals the target. The generator is seeded a second time
// at the end, so the toy must be built right after this call; another rand in between would shift
// its draws away from the returned ones.
Draw drawsFor(unsigned seed)
{
    std::srand(seed);
    Draw d{};
    d.odd = static_cast<std::uint32_t>(std::rand()) % 3;
    d.target = static_cast<std::uint32_t>(std::rand()) % 26;
    do
        d.distractor = static_cast<std::uint32_t>(std::rand()) % 26;
    while (d.distractor == d.target);
    std::srand(seed);
    return d;
}

// Gives the tests a toy whose art is all made in memory, a companion that stays where it is put,
// and helpers that run the toy one update at a time.
class MarchingLettersTest : public toytest::ToyTest {
protected:
    void SetUp() override
    {
        ToyTest::SetUp();
        const std::string base = MarchingLetters::BASE_PATH_FOR_MARCHING_LETTERS_RESOURCES;
        art(base + "green", 0x00FF00FF, 10, 24);
        art(base + "yellow", 0xFFFF00FF, 10, 24);
        art(base + "red", 0xFF0000FF, 10, 24);
        art(base + "belt", 0x404040FF, 64, 8, 3, 4);
        for (std::uint32_t i = 0; i < 26; ++i) {
            // Either puzzle can draw any of the 26 letters, so each gets both pictures: style 1
            // with "_idle_up" for the plain puzzle, style 11 with no suffix for the sound-out one.
            art(game::getFullGlyphResourcePath(i, 1) + "_idle_up", 0xFF00FFFF, 20, 20);
            art(game::getFullGlyphResourcePath(i, 11), 0xFFFFFFFF, 20, 20);
        }
        // The companion, kept still: the tests place it.
        for (const auto& row : game::KlomperAnimationData)
            art(std::string("characters/klomper/") + row.suffix, 0x20A040FF, 16, 24);
        dslib::SpawnObject start{0, 0, 232, nullptr};
        player->spawnKlomper(&start, 1600);
        // The wake check depends on the companion's x, so only companionAt may change it during a
        // test.
        player->disableMovement();
    }
    void TearDown() override
    {
        // Drops the seed a test chose, so the next test does not go on from its draws.
        std::srand(0);
        ToyTest::TearDown();
    }
    void companionAt(int x) { player->setPosition(px(x, 232)); }
    int companionX() const { return player->getAbsPosition().x.raw() >> 12; }
    // The hub's frame: its toy pass first, then the scene tree.
    void step(MarchingLetters& toy)
    {
        toy.update();
        frame();
    }
    // One new touch that lasts exactly one update. The release after the step is what lets the
    // next tap on the same letter count as a new touch.
    void tap(MarchingLetters& toy, std::size_t letter)
    {
        dslib::Object& s = *toy.getLetters()[letter]->getSprite();
        press(s);
        step(toy);
        release(s);
    }
    // Wakes the toy and waits for the letters to stand in line.
    void wakeAndWait(MarchingLetters& toy)
    {
        companionAt(LIGHT_X);
        // The limit of 80 turns a toy that never gets its letters in line into a failure below
        // instead of an endless loop.
        for (int i = 0; i < 80 && toy.getState() != MarchingLetters::WAITING_FOR_PLAYER_TO_TOUCH; ++i)
            step(toy);
        ASSERT_EQ(toy.getState(), MarchingLetters::WAITING_FOR_PLAYER_TO_TOUCH);
    }
    // Finds the first letter that is, or is not, the one to choose. In the sound-out puzzle all
    // three show the target, so the odd one is told by a sound that is not the target's; in the
    // plain puzzle it is the only one showing the target. Returns the letter count if none fits.
    std::size_t indexOf(const MarchingLetters& toy, bool odd) const
    {
        const auto& l = toy.getLetters();
        for (std::size_t i = 0; i < l.size(); ++i) {
            const auto* s = dynamic_cast<const game::SoundOutLetter*>(l[i].get());
            const bool isOdd = s ? soundFileOf(*s) != game::getLetterSoundFile(toy.getTargetLetter(), 1, 4)
                                 : l[i]->getLetter() == toy.getTargetLetter();
            if (isOdd == odd) return i;
        }
        return l.size();
    }
    // Tests compare the light by the name of its animation, which shows that the state and the
    // table of names agree.
    static std::string lightArt(const MarchingLetters& toy)
    {
        return MarchingLetters::ms_RedLightAnimations[toy.getLightState()];
    }

    // The expected numbers in the tests follow from these: letters enter at (100, 130) and leave
    // at (340, 130), and the light starts at y 90 and drops towards 120. The record keeps a
    // pointer to this member, so a test that changes a field must do so before it builds the toy.
    game::MarchingLettersParams params{
        100, 150, "objects/interactables/interactable2/belt", 340, 130, {0, 0}, 120, 100, 130, WAKE, 0};
    dslib::SpawnObject record{171, LIGHT_X, 90, &params};
};

TEST_F(MarchingLettersTest, WakesOnlyStrictlyInsideTheWakeRange)
{
    struct Case {
        const char* name;
        int x;
        bool wakes;
    } cases[] = {
        {"exactly the range to the left", LIGHT_X - WAKE, false},
        {"one pixel closer on the left", LIGHT_X - WAKE + 1, true},
        {"exactly the range to the right", LIGHT_X + WAKE, false},
        {"one pixel closer on the right", LIGHT_X + WAKE - 1, true},
        {"at the light", LIGHT_X, true},
        {"the width of the hub away (no wrap)", LIGHT_X + 1600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new toy for each case, since one that has woken would no longer show whether the next
        // position wakes it.
        MarchingLetters toy(&record);
        companionAt(c.x);
        // A single update must be enough: the state, the light and the letters all change in the
        // same one.
        step(toy);
        EXPECT_EQ(toy.getState(), c.wakes ? MarchingLetters::TRANSITIONING_IN : MarchingLetters::INACTIVE);
        EXPECT_EQ(lightArt(toy), c.wakes ? "red" : "green");
        EXPECT_EQ(toy.getLetters()[0]->getBehavior(),
                  c.wakes ? MarchingLettersLetter::TRANSITION_IN : MarchingLettersLetter::INACTIVE);
        EXPECT_EQ(toy.getLetters()[2]->getSprite()->isVisible(), c.wakes);
    }
}

TEST_F(MarchingLettersTest, PlainPuzzleFromWakeToRest)
{
    const Draw d = drawsFor(7);
    MarchingLetters toy(&record);
    StarLog stars;
    ASSERT_EQ(toy.getLetters().size(), 3u);
    EXPECT_EQ(toy.getTargetLetter(), d.target);
    // Slots: end x - 45 - i * ((340 - 101 - 100) / 2), on the start point's y.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& l = *toy.getLetters()[i];
        // The letter to find is the only one showing the target; the other two share the
        // distractor.
        const std::uint32_t shown = i == d.odd ? d.target : d.distractor;
        EXPECT_EQ(l.getLetter(), shown);
        EXPECT_EQ(l.getResourceName(), game::getFullGlyphResourcePath(shown, 1) + "_idle_up");
        // The step is 139 / 2, rounded down to 69, so the slots are 295, 226 and 157: the first
        // letter goes furthest along the belt.
        EXPECT_EQ(l.getSlot(), px(295 - 69 * static_cast<int>(i), 130));
        EXPECT_EQ(l.getPosition(), px(100, 130));
        EXPECT_FALSE(l.getSprite()->isVisible());
        // Later letters start later but have less far to go. Letter 0 covers 195 pixels in frames
        // 0 to 45, letter 2 covers 57 in frames 30 to 45, so they line up at the same moment.
        EXPECT_EQ(l.m_startFrame, 15 * i);
        EXPECT_EQ(l.m_endFrame, 45u);
    }

    companionAt(LIGHT_X);
    step(toy);
    ASSERT_EQ(toy.getState(), MarchingLetters::TRANSITIONING_IN);
    // Touches while the letters march are not judged.
    tap(toy, d.odd);
    EXPECT_TRUE(stars.events.empty());
    companionAt(LIGHT_X + 500); // walking away changes nothing
    // Two updates have already run: the one that woke the toy and the tap.
    int frames = 2;
    while (toy.getLetters()[0]->getPosition() != toy.getLetters()[0]->getSlot() && frames < 100) {
        step(toy);
        ++frames;
    }
    for (const auto& l : toy.getLetters())
        EXPECT_EQ(l->getPosition(), l->getSlot()) << "all three arrive together";
    // Raw positions carry 12 fraction bits, so 4096 is one pixel. The letters need 45 frames and
    // the light 60, so here it must hang strictly between 90 and 120.
    EXPECT_GT(toy.getLight().getPosition().y.raw(), 90 * 4096) << "the light drops over 60 frames";
    EXPECT_LT(toy.getLight().getPosition().y.raw(), 120 * 4096);
    while (toy.getState() == MarchingLetters::TRANSITIONING_IN && frames++ < 100)
        step(toy);
    ASSERT_EQ(toy.getState(), MarchingLetters::WAITING_FOR_PLAYER_TO_TOUCH);
    EXPECT_EQ(lightArt(toy), "yellow");
    EXPECT_TRUE(toy.getConveyor().getAnimFlags() & dslib::NewSpriteObject::ANIM_PAUSED) << "the belt stops";
    EXPECT_EQ(sounds(), Letters{"Global_AssemblyLine_Stop.wav"});

    // A wrong touch says the touched letter and holds the light red for 30 updates.
    const std::size_t wrong = (d.odd + 1) % 3;
    tap(toy, wrong);
    EXPECT_EQ(lightArt(toy), "red");
    EXPECT_EQ(toy.getRedCounter(), 0u);
    for (int i = 0; i < 30; ++i) {
        // Even the right letter must pay nothing and say nothing while the light is red.
        tap(toy, d.odd);
        ASSERT_EQ(lightArt(toy), "red") << i;
    }
    tap(toy, d.odd); // the 31st update turns the light yellow and judges nothing
    EXPECT_EQ(lightArt(toy), "yellow");
    EXPECT_TRUE(stars.events.empty());

    // Two letters touched in one frame: the earlier one in spawn order counts.
    const std::size_t first = std::min<std::size_t>(d.odd, wrong);
    press(*toy.getLetters()[d.odd]->getSprite());
    press(*toy.getLetters()[wrong]->getSprite());
    step(toy);
    release(*toy.getLetters()[d.odd]->getSprite());
    release(*toy.getLetters()[wrong]->getSprite());
    if (first == wrong) {
        EXPECT_TRUE(stars.events.empty());
        EXPECT_EQ(lightArt(toy), "red");
        // The wrong letter won, so the red light must run out again: 30 updates of red and the one
        // that turns it yellow. A tap any sooner would be ignored.
        for (int i = 0; i < 31; ++i)
            step(toy);
        tap(toy, d.odd);
    }
    ASSERT_EQ(stars.events.size(), 1u);
    EXPECT_EQ(stars.events[0].points, 74u) << "touch count 1, completing";
    EXPECT_EQ(stars.events[0].position, screenOf(*toy.getLetters()[d.odd]->getSprite()));
    EXPECT_EQ(m_save->getNumberInteractablesComplete(), 1u);
    EXPECT_EQ(toy.getState(), MarchingLetters::TRANSITIONING_OUT);
    EXPECT_EQ(lightArt(toy), "green");
    EXPECT_FALSE(toy.getConveyor().getAnimFlags() & dslib::NewSpriteObject::ANIM_PAUSED) << "the belt runs again";

    // Each judged wrong touch says its letter once, so the name appears a second time only if the
    // wrong letter also won the double touch. Touches during the march or the red light add
    // nothing to the list.
    const std::string wrongName = game::getLetterSoundFile(toy.getLetters()[wrong]->getLetter(), 0, 4);
    Letters expected{"Global_AssemblyLine_Stop.wav", wrongName};
    if (first == wrong) expected.push_back(wrongName);
    expected.push_back(game::getLetterSoundFile(d.target, 0, 4));
    expected.push_back("Global_AssemblyLine_ChangeDir.wav");
    EXPECT_EQ(sounds(), expected);

    // Letter i reaches the end point after 15 * (i + 1) frames of its move,
    // then hides.
    int arrived[3] = {0, 0, 0};
    for (int f = 1; f <= 70; ++f) {
        step(toy);
        // Only the first frame at the end point is kept, as a letter stays there once hidden. The
        // checks compare gaps between arrivals, so they do not depend on which update starts the
        // move.
        for (int i = 0; i < 3; ++i)
            if (!arrived[i] && toy.getLetters()[i]->getPosition() == px(340, 130)) arrived[i] = f;
    }
    EXPECT_EQ(arrived[1] - arrived[0], 15);
    EXPECT_EQ(arrived[2] - arrived[1], 15);
    EXPECT_EQ(toy.getState(), MarchingLetters::INACTIVE);
    EXPECT_TRUE(toy.isCompleted());
    for (const auto& l : toy.getLetters())
        EXPECT_FALSE(l->getSprite()->isVisible());
    EXPECT_EQ(toy.getLight().getPosition(), px(LIGHT_X, 90)) << "raised again";

    // Leaves the wake range (300 is 100 away, the range 50) and comes back, so the toy sees a
    // fresh approach and not just a companion who stayed.
    companionAt(LIGHT_X - 100);
    step(toy);
    companionAt(LIGHT_X);
    step(toy);
    EXPECT_EQ(toy.getState(), MarchingLetters::INACTIVE) << "a solved toy rests";
}

TEST_F(MarchingLettersTest, SoundOutChoosesTheOddLetterWithTwoTouchesInARow)
{
    // Has to come before the toy is built, since the letters are chosen and given their sounds in
    // its constructor.
    params.soundOut = 1;
    const Draw d = drawsFor(11);
    MarchingLetters toy(&record);
    StarLog stars;
    const std::string right = game::getLetterSoundFile(d.target, 1, 4);
    const std::string odd = game::getLetterSoundFile(d.distractor, 1, 4);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto* l = dynamic_cast<const game::SoundOutLetter*>(toy.getLetters()[i].get());
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getLetter(), d.target) << "all three show the target";
        EXPECT_EQ(l->getResourceName(), game::getFullGlyphResourcePath(d.target, 11));
        EXPECT_EQ(soundFileOf(*l), i == d.odd ? odd : right);
    }
    wakeAndWait(toy);
    const std::size_t a = indexOf(toy, false);
    const std::size_t o = indexOf(toy, true);
    // The helper finds the odd letter by its sound alone; this ties its answer to the foretold
    // slot before the taps rely on it.
    ASSERT_EQ(o, d.odd);

    tap(toy, a); // a right-sounding letter only sounds
    EXPECT_EQ(toy.getArmCount(), 0u);
    tap(toy, o); // the odd one sounds and arms
    EXPECT_EQ(toy.getArmCount(), 1u);
    tap(toy, a); // a right-sounding one after it: sounds, red light, forgotten
    EXPECT_EQ(toy.getArmCount(), 0u);
    EXPECT_EQ(lightArt(toy), "red");
    for (int i = 0; i < 31; ++i)
        step(toy);
    EXPECT_EQ(lightArt(toy), "yellow");
    // The earlier arming was lost with the red light, so this touch counts as the first again and
    // pays nothing.
    tap(toy, o);
    EXPECT_TRUE(stars.events.empty());
    tap(toy, o); // the second touch in a row solves it, silently
    ASSERT_EQ(stars.events.size(), 1u);
    EXPECT_EQ(stars.events[0].points, 74u);
    EXPECT_EQ(toy.getState(), MarchingLetters::TRANSITIONING_OUT);
    // Five taps reach the letters before the puzzle ends, but only four letter sounds are listed,
    // because the solving touch makes none.
    EXPECT_EQ(sounds(),
              (Letters{"Global_AssemblyLine_Stop.wav", right, odd, right, odd, "Global_AssemblyLine_ChangeDir.wav"}));
}

TEST_F(MarchingLettersTest, ASuccessWhileTheLightDropsLiftsItFromWhereItStands)
{
    MarchingLetters toy(&record);
    companionAt(LIGHT_X);
    step(toy);
    // Letters arrive at frame 45 of their moves, the light's drop takes 60.
    for (int i = 0; i < 55 && toy.getState() != MarchingLetters::WAITING_FOR_PLAYER_TO_TOUCH; ++i)
        step(toy);
    ASSERT_EQ(toy.getState(), MarchingLetters::WAITING_FOR_PLAYER_TO_TOUCH);
    const int before = toy.getLight().getPosition().y.raw();
    ASSERT_LT(before, 120 * 4096);
    tap(toy, indexOf(toy, true));
    ASSERT_EQ(toy.getState(), MarchingLetters::TRANSITIONING_OUT);
    step(toy);
    step(toy);
    // Smaller y is higher. A lift that began from the full drop at 120 would first put the light
    // below where it stood and fail here.
    EXPECT_LT(toy.getLight().getPosition().y.raw(), before) << "rising at once";
    for (int i = 0; i < 70; ++i)
        step(toy);
    EXPECT_EQ(toy.getLight().getPosition(), px(LIGHT_X, 90));
}

TEST_F(MarchingLettersTest, ALetterSetToItsOwnBehaviourIsLeftAlone)
{
    MarchingLetters toy(&record);
    MarchingLettersLetter& l = *toy.getLetters()[0];
    // The sprite is shown by hand as a marker: an inactive letter is normally hidden, so if
    // entering the behaviour ran again the sprite would vanish.
    l.getSprite()->setVisible(true);
    l.changeBehavior(MarchingLettersLetter::INACTIVE);
    EXPECT_TRUE(l.getSprite()->isVisible()) << "the entry handler did not run again";
    // A value that is none of the behaviours must leave the current one in place.
    l.changeBehavior(static_cast<MarchingLettersLetter::MarchingLettersLetterBehaviors>(7));
    EXPECT_EQ(l.getBehavior(), MarchingLettersLetter::INACTIVE);
}

} // namespace

} // namespace marching_letters_test
