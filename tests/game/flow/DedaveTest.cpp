// The letter reveal: the machine's rules (the free-play letter, the arrows
// wrapping between A and Z, the letter named after quiet frames, the touch
// rules, the help and the hint), and the transformation's numbers (the puffs'
// and the cover's fades, the brush, the dissolve, the reveal and the return to
// the hub).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "RevealLoop.h"
#include "dslib/core/BrontSound.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/flow/DedaveState.h"
#include "game/flow/MainGameState.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/StateParameters.h"
#include "support/GlContext.h"
#include "support/SoundByName.h"
#include "support/SoundFiles.h"

namespace dedave_test {

namespace {

using game::DedaveMenu;
using game::DedaveState;
using game::DedaveTransformationMenu;
using game::the;

// Index of the badge that wiping the last puff unlocks in free play and leaves locked on the
// assembly line.
constexpr unsigned BADGE_FREE_PLAY_TRANSFORMATION = 20;

std::string lower(std::string s)
{
    // The parameter is an unsigned char because tolower has undefined behaviour for a negative
    // char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Gives a sprite's art as a comparable name: lower case, without one leading slash. A null sprite
// or one without a resource loader gives an empty string, so a comparison fails instead of
// crashing. Expected paths go through lower() as well.
std::string artOf(const dslib::NewSpriteObject* sprite)
{
    std::string name = sprite && sprite->getResourceLoader() ? lower(sprite->getResourceLoader()->getName()) : "";
    if (!name.empty() && name[0] == '/') name.erase(0, 1);
    return name;
}

// Drives the machine frame by frame. A test normally calls enter, then untilSwitchOn or
// untilInteraction, and then presses buttons or moves the pen; each helper relies on the stage the
// one before it reached.
class Reveal : public flowtest::RevealLoop {
protected:
    // The state gets ten frames to become current. The cast gives null when another state is
    // running, and the EXPECT does not stop the test, so callers assert on the result before using
    // it.
    DedaveState* enter(bool freePlay, unsigned letter)
    {
        boost::shared_ptr<dslib::GameStateParameters> record(new game::DedaveStateParameters(freePlay, letter));
        game().setGameState(DedaveState::ID, record, false);
        EXPECT_TRUE(stepUntilState(DedaveState::ID, 10));
        return dynamic_cast<DedaveState*>(game().getCurrentGameState());
    }
    // Steps until the opening dialogue has enabled the switch.
    bool untilSwitchOn(DedaveMenu& menu)
    {
        // The 1200 frames are a ceiling, so a dialogue that does not end fails the caller's
        // assertion instead of hanging the test.
        for (int i = 0; i < 1200 && !menu.getSwitch()->isEnabled(); ++i)
            step();
        return menu.getSwitch()->isEnabled();
    }
    // Goes straight to the menu's button handler and does not move the pen, so the effect is there
    // before the next step. Use tap to test how a touch itself is recognised.
    static void press(DedaveMenu& menu, unsigned id)
    {
        // A press is a touch: it ends the child's inactivity.
        the.player->resetInactiveTime();
        menu.evalButtonPress(dslib::ButtonState::GO_DOWN, id);
    }
    // Takes two frames, one with the pen down and one with it lifted at {-1, -1}. Without the
    // second frame the next tap would count as a continued stroke and not as a new touch-down.
    void tap(int x, int y)
    {
        m_pen->next = {x, y};
        step();
        m_pen->next = {-1, -1};
        step();
    }
    static std::pair<int, int> centreOf(const dslib::Object* object)
    {
        const dslib::basic_sBox<int> box = object->getAbsBoundingBox();
        // Coordinates are fixed point with 12 fractional bits, and the pen wants whole pixels.
        // Edges at raw 40960 and 122880, pixels 10 and 30, add up to 163840, halve to 81920 and
        // shift down to pixel 20.
        return {((box.min.x.raw() + box.max.x.raw()) >> 1) >> 12, ((box.min.y.raw() + box.max.y.raw()) >> 1) >> 12};
    }
    // Confirms the letter and steps until wiping is possible.
    void untilInteraction(DedaveState& state)
    {
        // A failed ASSERT here leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(untilSwitchOn(state.getMenu()));
        press(state.getMenu(), DedaveMenu::CONFIRM);
        // Klomper becoming visible is the sign that the cover is opaque and the smoke can be
        // brushed. Forming takes about 120 frames, so 200 leaves room.
        for (int i = 0; i < 200 && !state.getTransformation().getKlomper()->isVisible(); ++i)
            step();
        ASSERT_TRUE(state.getTransformation().getKlomper()->isVisible());
    }
    // Dissolves every puff still standing by touching its centre once.
    void wipeAllPuffs(DedaveTransformationMenu& smoke)
    {
        for (int i = 0; i < DedaveTransformationMenu::PUFF_COUNT; ++i) {
            dslib::NewSpriteObject* puff = smoke.getPuff(i);
            // Puffs already fading or gone are passed over, so this can follow a stroke that has
            // dissolved some of them.
            if (!puff->getRunningEffects().empty() || puff->getOpacity() <= 0) continue;
            // A touch-down takes 8, so starting 2 above the threshold one tap ends 6 below it and
            // dissolves the puff without a long stroke.
            puff->setOpacity(DedaveTransformationMenu::DISSOLVE_OPACITY + 2);
            const auto [x, y] = centreOf(puff);
            tap(x, y);
        }
    }
};

TEST_F(Reveal, FreePlayDrawsALetterFromBToYAndTheArrowsWrapBetweenAAndZ)
{
    // The letter is 1 + draw % 24, counted from A = 0. Draw 23 gives 24, which is Y, and draw 24
    // wraps back to 1, which is B; A and Z cannot come up.
    const struct {
        std::uint32_t draw;
        std::uint32_t letter;
    } draws[] = {{0, 1}, {23, 24}, {24, 1}, {47, 24}};
    for (const auto& d : draws) {
        SCOPED_TRACE(d.draw);
        // Each case needs a fresh game. The framework has already run SetUp once, so TearDown
        // comes first, and the framework's own TearDown matches the last SetUp.
        TearDown();
        SetUp();
        m_random.draws = {d.draw};
        DedaveState* state = enter(true, 0);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->getMenu().letter, d.letter);
        EXPECT_EQ(artOf(state->getMenu().getLetterDisplay()), lower(game::getFullGlyphResourcePath(d.letter, 4)));
    }
    // The loop's state pointer is out of scope here, so the menu of the last case is fetched again
    // from the running game.
    DedaveMenu& menu = dynamic_cast<DedaveState*>(game().getCurrentGameState())->getMenu();
    ASSERT_TRUE(untilSwitchOn(menu));
    // A cannot be drawn, so the letter is set by hand to reach the lower edge, where a plain
    // decrement would leave the range 0 to 25.
    menu.letter = 0;
    press(menu, DedaveMenu::PREVIOUS);
    EXPECT_EQ(menu.letter, 25u) << "before A comes Z";
    press(menu, DedaveMenu::NEXT);
    EXPECT_EQ(menu.letter, 0u) << "after Z comes A";
    press(menu, DedaveMenu::NEXT);
    // The display has to follow the letter: one more step from A shows the art of letter 1.
    EXPECT_EQ(artOf(menu.getLetterDisplay()), lower(game::getFullGlyphResourcePath(1, 4)));
}

// Every character's line is held to the voice it was recorded in as it is
// said (TitleLoop), wherever the title took it from: Bront's praise picked
// from a table and the letter's name built from the letter, each planted in
// Fennet's voice, fail where Bront says them, naming the line and both voices.
TEST_F(Reveal, ALineSaidInAVoiceNotItsOwnFailsWhereItIsSaid)
{
    // The second case plants the name of letter 2 because the test enters the assembly line with
    // letter 2. The first plants all five praises, since any one of them may be picked.
    const struct {
        const char* name;
        bool freePlay;
        std::vector<std::string> planted; // Bront says one of them
    } cases[] = {
        {"a line from a table",
         true,
         {"Global_Bront_AwesomeJob", "Global_Bront_Amazing", "Global_Bront_GreatJob", "Global_Bront_GotThis",
          "Global_Bront_Wow"}},
        {"a line built from the letter", false, {game::getLetterSoundFileWithoutExtension(2, 0, 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (const std::string& line : c.planted)
            plantSpeaker(line, "Fennet");
        // Asks the lines said so far on each call, so the loop below can stop at the frame in
        // which a planted line starts.
        const auto said = [&] {
            for (const LineSaid& s : linesSaid())
                if (std::find(c.planted.begin(), c.planted.end(), s.line) != c.planted.end()) return true;
            return false;
        };
        // The macro demands exactly one non-fatal failure containing the text. The loop therefore
        // stops at the first planted line, as a second one would add a second failure. The EXPECT
        // inside enter counts too, so the switch of state has to succeed.
        EXPECT_NONFATAL_FAILURE(
            {
                if (enter(c.freePlay, 2))
                    for (int i = 0; i < 1200 && !said(); ++i)
                        step();
            },
            " is said by Bront in Fennet's voice (data/audio/lines.txt)");
        EXPECT_TRUE(said());
    }
}

// The companion's cheer after the reveal, where he is a sprite, is queued in
// his voice and held to it there like any actor's line: the seven cheers
// planted in Nubbo's voice fail as the one picked starts, naming it.
TEST_F(Reveal, TheCompanionsCheerAfterTheRevealIsHeldToHisVoiceWhereItIsSaid)
{
    // Only one of these is picked, so the test plants them all and does not depend on which.
    const std::vector<std::string> cheers = {"Global_Klom_Awesome",
                                             "Global_Klom_SoCool",
                                             "Global_Klom_Wow",
                                             "Global_Klom_Yeah_2",
                                             "Global_Klom_HappyTransform_Short",
                                             "Global_Klom_LettersAwesome",
                                             "Global_Klom_LettersFun"};
    m_random.draws = {3};
    DedaveState* state = enter(true, 4);
    ASSERT_NE(state, nullptr);
    untilInteraction(*state);
    // Planting waits until the smoke stands, so that the opening dialogue runs with its own voices
    // and the one expected failure comes from what follows the wiping.
    for (const std::string& line : cheers)
        plantSpeaker(line, "Nubbo");
    const auto said = [&] {
        for (const LineSaid& s : linesSaid())
            if (s.character == "Klom" && std::find(cheers.begin(), cheers.end(), s.line) != cheers.end()) return true;
        return false;
    };
    // Wiping happens inside the macro because the cheer may start as soon as the last puff goes,
    // and its failure has to be caught here.
    EXPECT_NONFATAL_FAILURE(
        {
            wipeAllPuffs(state->getTransformation());
            for (int i = 0; i < 400 && !said(); ++i)
                step();
        },
        " is said by Klom in Nubbo's voice (data/audio/lines.txt)");
    EXPECT_TRUE(said());
}

// Each press restarts the count of quiet frames, and the letter is named when that count runs out,
// so a child who hurries through the alphabet hears only the letter stopped at.
TEST_F(Reveal, TheLetterIsNamedOnceAfterFifteenQuietFrames)
{
    m_random.draws = {5};
    DedaveState* state = enter(true, 0);
    ASSERT_NE(state, nullptr);
    DedaveMenu& menu = state->getMenu();
    ASSERT_TRUE(untilSwitchOn(menu));
    steps(30);
    const std::size_t log = audioLog().size();
    // Quick presses name nothing.
    for (int i = 0; i < 3; ++i) {
        // Three presses with 5 frames after each make 15 frames since the first press. A count
        // that did not restart would have named a letter by now.
        press(menu, DedaveMenu::NEXT);
        steps(5);
    }
    EXPECT_TRUE(menu.isLetterChanged());
    // Draw 5 gives letter 6 and three presses lead to 9, so the name expected is that of the last
    // letter and not of those passed on the way.
    const std::string name = game::getLetterSoundFile(menu.letter, 0, 1);
    EXPECT_FALSE(contains(startedSince(log), name));
    // With the 5 frames after the last press this makes 17 quiet frames, just past the 15 needed.
    steps(12);
    EXPECT_FALSE(menu.isLetterChanged());
    const std::vector<std::string> said = startedSince(log);
    // The name is heard once although three letters were passed, while each press has its own
    // click.
    EXPECT_EQ(std::count(said.begin(), said.end(), name), 1);
    EXPECT_EQ(std::count(said.begin(), said.end(), "h_KROM_MenuSelectSfx_6.ogg"), 3);
}

TEST_F(Reveal, TheAssemblyLineShowsTheLearnedLetterAndAdvancesTheTeachingOrderOnce)
{
    DedaveState* state = enter(false, 7);
    ASSERT_NE(state, nullptr);
    DedaveMenu& menu = state->getMenu();
    // Zero takes in the audio log from its start, because the dialogue begins while enter is still
    // stepping.
    const std::size_t log = 0;
    EXPECT_EQ(artOf(menu.getLetterDisplay()), lower(game::getFullGlyphResourcePath(7, 4)));
    // The letter is given on the assembly line, so the arrows that would change it are off.
    EXPECT_FALSE(menu.getObject("left")->isEnabled());
    EXPECT_FALSE(menu.getObject("right")->isEnabled());
    ASSERT_TRUE(untilSwitchOn(menu));
    std::vector<std::string> lines;
    // Finding the prefix at position 0 means the name starts with it. This keeps the spoken lines
    // and drops music and effects, so the whole order can be compared.
    for (const std::string& f : startedSince(log))
        if (f.rfind("Dedave_", 0) == 0 || f.rfind("Global_Bront_", 0) == 0) lines.push_back(f);
    const std::vector<std::string> expected = {"Dedave_Bront_LearnedLetter.ogg",   game::getLetterSoundFile(7, 0, 1),
                                               "Dedave_Bront_LearnedLetter_2.ogg", game::getLetterSoundFile(7, 1, 1),
                                               "Dedave_Bront_LearnedLetter_3.ogg", "Dedave_Klom_CantWait.ogg",
                                               "Dedave_Bront_MachineOn.ogg"};
    EXPECT_EQ(lines, expected);
    // Read before confirming, so the check does not depend on where the teaching order starts. The
    // second press must change nothing: the position ends at +1, not +2.
    const unsigned position = the.save->getCurAssemblyLineLetterIdx();
    press(menu, DedaveMenu::CONFIRM);
    press(menu, DedaveMenu::CONFIRM);
    EXPECT_TRUE(menu.isConfirmed());
    EXPECT_EQ(the.save->getCurAssemblyLineLetterIdx(), position + 1);
    EXPECT_EQ(state->getTransformation().getLetter(), 7u);
}

TEST_F(Reveal, TouchingTheLetterConfirmsItOnlyOnceTheSwitchIsOnAndOnlyOnATouchDown)
{
    m_random.draws = {3};
    DedaveState* state = enter(true, 0);
    ASSERT_NE(state, nullptr);
    DedaveMenu& menu = state->getMenu();
    const auto [x, y] = centreOf(menu.getLetterDisplay());
    ASSERT_FALSE(menu.getSwitch()->isEnabled());
    // The same tap is used before and after the switch comes on, so the switch is what makes the
    // difference.
    tap(x, y);
    EXPECT_FALSE(menu.isConfirmed()) << "the switch is still off";
    ASSERT_TRUE(untilSwitchOn(menu));
    // A touch that starts beside the letter and slides onto it.
    m_pen->next = {4, 4};
    // The touch-down happens at (4, 4), off the letter. When the pen reaches the letter a frame
    // later it is already down, and that does not count as a touch on it.
    step();
    m_pen->next = {x, y};
    step();
    m_pen->next = {-1, -1};
    // Lifting the pen ends the slide, so the tap below begins with a touch-down of its own.
    step();
    EXPECT_FALSE(menu.isConfirmed());
    const std::size_t log = audioLog().size();
    tap(x, y);
    EXPECT_TRUE(menu.isConfirmed());
    const std::vector<std::string> said = startedSince(log);
    EXPECT_TRUE(contains(said, "Dedave_SFX_LetterConfirm.wav"));
    EXPECT_FALSE(contains(said, "h_KROM_DefaultClickSfx_6.ogg")) << "no click for the letter touch";
    // Confirming turns the switch off again.
    EXPECT_FALSE(menu.getSwitch()->isEnabled());
}

TEST_F(Reveal, FreePlayHelpAlternatesAfterSixHundredInactiveFrames)
{
    m_random.draws = {3};
    DedaveState* state = enter(true, 0);
    ASSERT_NE(state, nullptr);
    DedaveMenu& menu = state->getMenu();
    ASSERT_TRUE(untilSwitchOn(menu));
    the.player->resetInactiveTime();
    const std::size_t log = audioLog().size();
    std::vector<std::string> help;
    // Three waits of 600 frames need 1800, and the remaining 300 leave room for the help lines
    // themselves. The pen stays up throughout, so nothing ends the inactivity.
    for (int i = 0; i < 3 * 700; ++i) {
        step();
    }
    for (const std::string& f : startedSince(log))
        if (f.rfind("Dedave_Nar_Help_", 0) == 0) help.push_back(f);
    // Has to be fatal, as the lines below index the first three entries.
    ASSERT_GE(help.size(), 3u);
    EXPECT_EQ(help[0], "Dedave_Nar_Help_ChooseLetter.ogg");
    EXPECT_EQ(help[1], "Dedave_Nar_Help_MachineOn.ogg");
    EXPECT_EQ(help[2], "Dedave_Nar_Help_ChooseLetter.ogg");
}

TEST_F(Reveal, TheSmokeFormsOverOneHundredTwentyFramesWithElevenPuffs)
{
    m_random.draws = {3};
    DedaveState* state = enter(true, 0);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(untilSwitchOn(state->getMenu()));
    DedaveTransformationMenu& smoke = state->getTransformation();
    // Each puff draws its priority, then its delay: puff i waits 8 * i frames.
    for (std::uint32_t i = 0; i < 11; ++i) {
        // These draws are queued after the dialogue and right before the letter is tapped, so the
        // puffs are the next to take them. Draw i becomes priority 5 + i.
        m_random.draws.push_back(i);
        m_random.draws.push_back(8 * i);
    }
    state->getMenu().tapLetter();
    step();
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(smoke.getPuff(i)->getOpacity(), DedaveTransformationMenu::PUFF_START_OPACITY) << i;
        EXPECT_EQ(smoke.getPuff(i)->getPriority(), 5 + i) << i;
    }
    steps(59);
    // The cover climbs to 4096 in 120 frames, about 34 a frame, so it is at 2048 after 60. The
    // tolerance of 80 allows for a little over two frames.
    EXPECT_NEAR(smoke.getCover()->getOpacity(), 2048, 80) << "the cover is half there after 60 frames";
    EXPECT_EQ(smoke.getPuff(0)->getOpacity(), DedaveTransformationMenu::PUFF_FULL_OPACITY);
    EXPECT_EQ(smoke.getPuff(10)->getOpacity(), DedaveTransformationMenu::PUFF_START_OPACITY) << "waits 80 frames";
    // This makes 115 frames, a few short of the 120 the cover needs. The loop below allows 10
    // more, so Klomper must appear by frame 125.
    steps(55);
    EXPECT_FALSE(smoke.getKlomper()->isVisible()) << "not before the cover is opaque";
    for (int i = 0; i < 10 && !smoke.getKlomper()->isVisible(); ++i)
        step();
    EXPECT_EQ(smoke.getCover()->getOpacity(), 4096);
    EXPECT_TRUE(smoke.getKlomper()->isVisible());
    // Even puff 10, which starts only after 80 frames, must be full by the time wiping begins.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(smoke.getPuff(i)->getOpacity(), DedaveTransformationMenu::PUFF_FULL_OPACITY) << i;
    EXPECT_EQ(artOf(smoke.getKlomper()), lower(game::getFullGlyphResourcePath(state->getMenu().letter, 15) + "_dance"));
}

TEST_F(Reveal, TheBrushTakesEightOnTouchDownAndEightPerPixelMoved)
{
    m_random.draws = {3};
    DedaveState* state = enter(true, 0);
    ASSERT_NE(state, nullptr);
    untilInteraction(*state);
    DedaveTransformationMenu& smoke = state->getTransformation();
    dslib::NewSpriteObject* puff = smoke.getPuff(5);
    const auto [x, y] = centreOf(puff);
    // Opacities are read here rather than taken from constants, so the checks below measure only
    // what the brush removes.
    const int start = puff->getOpacity();
    const int cover = smoke.getCover()->getOpacity();
    const std::size_t log = audioLog().size();
    m_pen->next = {x, y};
    step();
    EXPECT_EQ(puff->getOpacity(), start - 8) << "touch-down";
    // One touch thins the puff and the cover behind it together.
    EXPECT_EQ(smoke.getCover()->getOpacity(), cover - 8);
    step();
    EXPECT_EQ(puff->getOpacity(), start - 8) << "held still";
    // Moving 6 across and 8 down is a distance of 10 pixels, so 8 per pixel takes 80. With the 8
    // from the touch-down the puff has lost 88.
    m_pen->next = {x + 6, y + 8};
    step();
    EXPECT_EQ(puff->getOpacity(), start - 8 - 80) << "moved 10 pixels";
    EXPECT_TRUE(contains(startedSince(log), "Dedave_SFX_WipeSmoke.wav"));
    // Brushing on until it dissolves: it fades out and is counted once.
    int moves = 0;
    // The first move returns to the centre over 10 pixels and takes 80; after that each 6-pixel
    // move takes 48. The limit of 40 moves ends the loop if the puff does not dissolve.
    while (smoke.getWiped() == 0 && moves < 40) {
        m_pen->next = {moves % 2 ? x + 6 : x, y};
        step();
        ++moves;
    }
    EXPECT_EQ(smoke.getWiped(), 1);
    EXPECT_LE(puff->getOpacity(), DedaveTransformationMenu::DISSOLVE_OPACITY);
    // Being counted and being gone are separate: the puff counts as wiped at the threshold, while
    // an effect still fades it out.
    EXPECT_FALSE(puff->getRunningEffects().empty());
    steps(10);
    EXPECT_EQ(smoke.getWiped(), 1) << "a dissolving puff is not brushed again";
    m_pen->next = {-1, -1};
    // With the 10 frames above, the fade has had 105 frames to reach zero.
    steps(95);
    EXPECT_EQ(puff->getOpacity(), 0);
}

TEST_F(Reveal, TheEleventhPuffRevealsTheLetterAndTheHubFollowsAfterTwoHundredUpdates)
{
    for (bool freePlay : {true, false}) {
        SCOPED_TRACE(freePlay ? "free play" : "assembly line");
        TearDown();
        SetUp();
        m_random.draws = {3};
        DedaveState* state = enter(freePlay, 4);
        ASSERT_NE(state, nullptr);
        untilInteraction(*state);
        DedaveTransformationMenu& smoke = state->getTransformation();
        // If the badge were already unlocked, the check after the reveal would prove nothing.
        ASSERT_TRUE(the.save->badgeIsLocked(BADGE_FREE_PLAY_TRANSFORMATION));
        const std::size_t log = audioLog().size();
        wipeAllPuffs(smoke);
        ASSERT_EQ(smoke.getWiped(), DedaveTransformationMenu::PUFF_COUNT);
        // The last tap has already set the countdown going, so it is below its full value here.
        EXPECT_LT(smoke.getRevealCountdown(), DedaveTransformationMenu::REVEAL_UPDATES);
        const std::vector<std::string> said = startedSince(log);
        EXPECT_TRUE(contains(said, "Dedave_Stinger_Reveal.ogg"));
        EXPECT_TRUE(contains(said, game::getLetterSoundFile(smoke.getLetter(), 0, 0)));
        EXPECT_FALSE(the.player->m_hintsEnabled);
        // Only free play earns the badge: it is unlocked there and still locked on the assembly
        // line.
        EXPECT_EQ(the.save->badgeIsLocked(BADGE_FREE_PLAY_TRANSFORMATION), !freePlay);
        int updates = 0;
        while (game().getTransitionStep() == 0 && updates < 400) {
            step();
            ++updates;
        }
        // The frames of the last tap have used up part of the countdown, hence one less than the
        // full number. If no transition began, the loop would stop at 400 and pass this check, and
        // the pending state below would catch it.
        EXPECT_GE(updates, DedaveTransformationMenu::REVEAL_UPDATES - 1);
        EXPECT_EQ(game().getPendingGameStateInfo().id, game::MainGameState::ID);
        const auto* record =
            dynamic_cast<const game::MainGameStateParameters*>(game().getPendingGameStateInfo().parameters.get());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->lastStateInfo, game::MainGameStateParameters::FROM_DEDAVE);
        // No voice may carry over from the reveal into the hub.
        EXPECT_FALSE(the.brontSound->isVOPlaying());
    }
}

TEST_F(Reveal, TheRevealedLetter)
{
    m_random.draws = {3};
    DedaveState* state = enter(true, 0);
    ASSERT_NE(state, nullptr);
    untilInteraction(*state);
    DedaveTransformationMenu& smoke = state->getTransformation();
    // One long stroke across the screen thins the cover away.
    for (int i = 0; i < 16; ++i) {
        // The pen jumps 280 pixels from side to side each frame without lifting, so after the
        // first frame all the thinning comes from movement.
        m_pen->next = {i % 2 ? 300 : 20, 120};
        step();
    }
    m_pen->next = {-1, -1};
    step();
    EXPECT_EQ(smoke.getCover()->getOpacity(), 0);
    wipeAllPuffs(smoke);
    ASSERT_EQ(smoke.getWiped(), DedaveTransformationMenu::PUFF_COUNT);
    // Half of the 200-update countdown, so the letter stands revealed and the return to the hub
    // has not begun.
    steps(100);
    EXPECT_TRUE(
        testsupport::matchesGolden(m_gl->readPixels(), testsupport::sourcePath("game/flow/golden/reveal.png"), 8, 60));
}

} // namespace

namespace {

TEST_F(Reveal, OnTheTabletTheHintButtonWaitsForTheDialogueAndTheSmokeHelpShowsWithTheSmoke)
{
    // Set before entering, so that the screens are built for the tablet.
    g_isKvadra = true;
    m_random.draws = {3};
    DedaveState* state = enter(true, 0);
    ASSERT_NE(state, nullptr);
    DedaveMenu& menu = state->getMenu();
    dslib::Object* hint = menu.getObject(menu.getButtonName(DedaveMenu::TABLET_HINT));
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isEnabled());
    dslib::Object* help = state->getTransformation().getObject("SmokeHelp");
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->isVisible());
    ASSERT_TRUE(untilSwitchOn(menu));
    EXPECT_TRUE(hint->isEnabled());
    // A hint before confirming: the choose-a-letter help cuts in.
    const std::size_t log = audioLog().size();
    press(menu, DedaveMenu::TABLET_HINT);
    step();
    EXPECT_TRUE(contains(startedSince(log), "Dedave_Nar_Help_ChooseLetter.ogg"));
    // The request is used up by the step that answers it, so one press gives one help.
    EXPECT_FALSE(the.player->m_hintRequested);
    press(menu, DedaveMenu::CONFIRM);
    step();
    EXPECT_TRUE(help->isVisible());
    // After confirming, the transformation's hint button asks for the wipe help.
    const std::size_t later = audioLog().size();
    // This goes to the transformation's own handler, as press works only on the letter menu.
    state->getTransformation().evalButtonPress(dslib::ButtonState::GO_DOWN, DedaveTransformationMenu::HINT_BUTTON);
    step();
    EXPECT_TRUE(contains(startedSince(later), "Dedave_Nar_Help_WipeSmoke.ogg"));
}

} // namespace

namespace {

// While the child wipes, Klomper exclaims after every 40 frames without a
// voice: never over another voice, never the same line twice running, and
// not at all once every puff is wiped.
TEST_F(Reveal, KlomperChattersAfterFortyQuietFramesUntilTheSmokeIsGone)
{
    const std::vector<std::string> chatter = {"Global_Klom_KlomperTime.ogg",  "Global_Klom_HappyTransform_Long.ogg",
                                              "Global_Klom_Ooo.ogg",          "Global_Klom_LetterTime_1.ogg",
                                              "Global_Klom_LetterTime_2.ogg", "Global_Klom_Wow3x.ogg"};
    // Each line gets a silent file to play, so that it occupies the voice for a while and the
    // quiet frames between lines can be counted.
    for (const std::string& name : chatter)
        testsupport::writeSilentWav(m_dir / ("install/audio/" + name), 300);
    m_random.draws = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4};
    DedaveState* state = enter(true, 0);
    ASSERT_NE(state, nullptr);
    untilInteraction(*state);
    DedaveTransformationMenu& smoke = state->getTransformation();

    // Frame by frame: was a voice playing as the frame began, and which
    // chatter line started in it.
    std::vector<std::string> lines;
    int quiet = 0;
    int chattersChecked = 0;
    for (int f = 0; f < 420; ++f) {
        // Sampled before the step, because a chatter line that starts during the step would itself
        // count as a playing voice afterwards.
        const bool voiceBefore = the.brontSound->isVOPlaying();
        const std::size_t log = audioLog().size();
        step();
        for (const std::string& file : startedSince(log)) {
            if (std::find(chatter.begin(), chatter.end(), file) == chatter.end()) continue;
            SCOPED_TRACE(f);
            EXPECT_FALSE(voiceBefore) << "a chatter line over another voice";
            // The first line is not measured: the quiet count starts with this loop and may miss
            // quiet frames that passed before it.
            if (chattersChecked++ > 0) {
                // The line starts during the 40th quiet frame, which is not yet counted, so 39
                // full ones lie behind it.
                EXPECT_EQ(quiet, 39) << "quiet frames before the 40th";
            }
            if (!lines.empty()) {
                EXPECT_NE(file, lines.back()) << "the same line twice running";
            }
            lines.push_back(file);
        }
        // A frame is quiet only if no voice played at its start or its end. The condition groups
        // as (before or after) ? 0 : quiet + 1.
        quiet = voiceBefore || the.brontSound->isVOPlaying() ? 0 : quiet + 1;
    }
    // Five lines in 420 frames leave 84 for each, 40 of them quiet.
    EXPECT_GE(lines.size(), 5u);
    EXPECT_EQ(smoke.getWiped(), 0);

    // Once the smoke is gone, silence stays silent.
    wipeAllPuffs(smoke);
    ASSERT_EQ(smoke.getWiped(), DedaveTransformationMenu::PUFF_COUNT);
    const std::size_t after = audioLog().size();
    // More than three times the 40 quiet frames that would bring on another line.
    steps(150);
    for (const std::string& file : startedSince(after))
        EXPECT_EQ(std::find(chatter.begin(), chatter.end(), file), chatter.end()) << file;
}

// The hint before the letter is confirmed: in free play the help cuts into
// the voice that plays; on the assembly line it waits behind it.
TEST_F(Reveal, OnTheAssemblyLineTheHintWaitsForTheVoiceThatPlays)
{
    struct Case {
        const char* name;
        bool freePlay;
        const char* help;
        bool waits;
    };
    // The voice that plays is the same in both cases; only the mode decides whether the help cuts
    // in or waits.
    for (const Case& c : {Case{"free play", true, "Dedave_Nar_Help_ChooseLetter.ogg", false},
                          Case{"assembly line", false, "Dedave_Nar_Help_MachineOn.ogg", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_random.draws = {3};
        DedaveState* state = enter(c.freePlay, 4);
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(untilSwitchOn(state->getMenu()));
        // A voice of 18 frames plays when the hint comes.
        testsupport::SoundByName::queueVO(*the.brontSound, "Dedave_Bront_MachineOn.ogg", true);
        // Without a voice playing at this point there would be nothing to cut into or wait for.
        ASSERT_TRUE(the.brontSound->isVOPlaying("Dedave_Bront_MachineOn"));
        const std::size_t log = audioLog().size();
        the.player->m_hintRequested = true;
        step();
        // The request is cleared at once in both modes, even where the help itself still has to
        // wait.
        EXPECT_FALSE(the.player->m_hintRequested);
        EXPECT_EQ(the.brontSound->isVOPlaying("Dedave_Bront_MachineOn"), c.waits);
        // In the first step exactly one of two things holds: the voice goes on and the help is not
        // heard, or the voice is cut and the help starts.
        EXPECT_EQ(contains(startedSince(log), c.help), !c.waits);
        // Longer than the 18 frames of the voice, so a waiting help has had its turn.
        steps(30);
        EXPECT_TRUE(contains(startedSince(log), c.help)) << "the help is heard in the end";
    }
}

} // namespace

} // namespace dedave_test
