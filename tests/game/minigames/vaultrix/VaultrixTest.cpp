// The catching machine: its state's contract with the title, its rounds and
// difficulty, its dressing and every way it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "VaultrixFixture.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/Box.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/flow/CreditsState.h"
#include "game/flow/MainGameState.h"
#include "game/flow/ResultsScreenState.h"
#include "game/flow/TitleStates.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "port/Display.h"
#include "support/GlContext.h"

namespace vaultrix_test {

namespace {

using game::the;
using game::Vaultrix;
using game::VaultrixLetter;
using vaultrixtest::VaultrixLoop;

constexpr unsigned VAULTRIX = MinigamesEnum::VAULTRIX;

// Starts each test after the tutorial and at the lowest levels, so a visit opens at the pump.
// Tests of other levels or of the tutorial undo this themselves before they enter.
class VaultrixGame : public VaultrixLoop {
protected:
    void SetUp() override
    {
        VaultrixLoop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        the.save->setVaultrixTutorialComplete();
        setLevels(0, 0, 0);
    }
    void setLevels(unsigned freePlay, unsigned sub, unsigned assembly)
    {
        // The free play level is set directly, but the assembly line's moves only by single steps,
        // so the loops walk it to the wanted value. At most one of them runs.
        the.save->setMinigameLevel(VAULTRIX, freePlay, sub);
        while (the.save->getAssemblyLineLevel() < assembly)
            the.save->incrementAssemblyLineLevel();
        while (the.save->getAssemblyLineLevel() > assembly)
            the.save->decrementAssemblyLineLevel();
    }
    int countLines(const std::string& needle) const
    {
        const auto lines = usageLog();
        // Counts lines, not occurrences, over the whole log. A test that expects a change takes
        // the count beforehand and compares.
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
    }
    // The record of the switch the machine asked for.
    template <class T>
    const T* pendingRecord(dslib::GameStateID* id = nullptr) const
    {
        // Answers null when the pending record is of another type, though the id is filled in even
        // then. The record belongs to the pending switch, so it has to be read before the switch
        // is carried through.
        const auto& pending = game::the.game->getPendingGameStateInfo();
        if (id) *id = pending.id;
        return dynamic_cast<const T*>(pending.parameters.get());
    }
};

// ---------------------------------------------------------------- the state

TEST_F(VaultrixGame, WithoutARecordTheStateIsFreePlayWithNoStars)
{
    Vaultrix* machine = enterFreePlay();
    ASSERT_NE(machine, nullptr);
    EXPECT_TRUE(machine->isFreePlay());
    EXPECT_EQ(machine->getHud().getHudType(), game::Hud::LETTER_METER);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(machine->getStars()[i]);
    // The visit is logged once, as free play of this machine. Both levels are written counting
    // from one, so level 0 and sub-level 0 become 1.1.
    EXPECT_EQ(countLines("\"activity\":\"VX\""), 1);
    EXPECT_EQ(countLines("\"mode\":\"FP\""), 1);
    EXPECT_EQ(countLines("\"level\":\"1.1\""), 1);
}

TEST_F(VaultrixGame, EnteringTheStateEmptiesTheQueueOfStates)
{
    // A state that has nothing to do with the machine is queued first, so an empty queue
    // afterwards can only come from entering.
    game().enqueueGameState(game::CreditsState::ID, {}, false);
    ASSERT_FALSE(game().isGameStateQueueEmpty());
    ASSERT_NE(enterFreePlay(), nullptr);
    EXPECT_TRUE(game().isGameStateQueueEmpty());
}

TEST_F(VaultrixGame, OnTheAssemblyLineTheStarsAreShownAndTheLineIsLogged)
{
    // Level 1 is logged as 2, again counting from one, and the activity is the line's, not the
    // machine's. The second of the three star flags must come back as star 1, with the meter of
    // the line in place of the letter meter.
    setLevels(0, 0, 1);
    Vaultrix* machine = enterAssemblyLine(false, true, false);
    ASSERT_NE(machine, nullptr);
    EXPECT_FALSE(machine->isFreePlay());
    EXPECT_EQ(machine->getHud().getHudType(), game::Hud::ASSEMBLY_METER);
    EXPECT_TRUE(machine->getStars()[1]);
    EXPECT_EQ(countLines("\"activity\":\"AL\""), 1);
    EXPECT_EQ(countLines("\"level\":\"2\""), 1);
}

// ---------------------------------------------------------------- rounds

TEST_F(VaultrixGame, TheDifficultyFollowsTheLevelOfTheMode)
{
    // In each case the mode that is not played has a level with another difficulty, so reading the
    // wrong one shows. Free play at level 0 is paired with assembly level 1: it must give 5
    // letters, where the line's level would give 9.
    struct Case {
        const char* name;
        bool freePlay;
        unsigned freePlayLevel, assemblyLevel;
        unsigned letters, targets;
        bool displayHidden;
    };
    const Case cases[] = {
        {"free play level 0", true, 0, 1, 5, 2, false}, {"free play level 1", true, 1, 0, 7, 3, false},
        {"free play level 2", true, 2, 0, 9, 4, true},  {"assembly level 0", false, 2, 0, 5, 2, false},
        {"assembly level 1", false, 0, 1, 9, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The levels are set before entering, because the letters and targets are checked without
        // a round having been played.
        setLevels(c.freePlayLevel, 0, c.assemblyLevel);
        Vaultrix* machine = c.freePlay ? enterFreePlay() : enterAssemblyLine();
        ASSERT_NE(machine, nullptr);
        EXPECT_EQ(machine->getLetterCount(), c.letters);
        EXPECT_EQ(machine->getTargetsLeft(), int(c.targets));
        // The targets are counted among the letters themselves and compared with the case, so that
        // the machine's own tally of targets left is not taken on its word.
        unsigned targets = 0;
        for (unsigned i = 0; i < machine->getLetterCount(); ++i)
            if (machine->getLetters()[i].getLetter() == machine->getTargetLetter() &&
                machine->getLetters()[i].isLetter())
                ++targets;
        EXPECT_EQ(targets, c.targets);
        EXPECT_EQ(machine->getLetterDisplay()->isVisible(), !c.displayHidden);
    }
}

TEST_F(VaultrixGame, TheEasiestLevelMarksTheTargetsAndMixesInADigitAndASymbol)
{
    Vaultrix* machine = enterFreePlay();
    ASSERT_NE(machine, nullptr);
    // The five letters of the lowest level must split into two targets, two that are not letters
    // and one other letter.
    int decoys = 0, letters = 0;
    for (unsigned i = 0; i < machine->getLetterCount(); ++i) {
        const VaultrixLetter& l = machine->getLetters()[i];
        if (!l.isLetter())
            ++decoys;
        else if (l.getLetter() != machine->getTargetLetter())
            ++letters;
    }
    EXPECT_EQ(decoys, 2);
    EXPECT_EQ(letters, 1);
    // The sparkles are checked once the letters have landed and wait to be touched.
    ASSERT_TRUE(pumpUntilPlaying(*machine));
    // Each target carries a sparkle, at its place.
    for (unsigned s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        dslib::NewSpriteObject* sparkle = machine->getSparkle(s);
        ASSERT_NE(sparkle, nullptr);
        EXPECT_TRUE(sparkle->isVisible());
        // The sparkle is compared with the place the layout gives the letter, not with where the
        // letter's sprite is at the moment. The conversion only brings both positions to the same
        // vector type.
        bool onATarget = false;
        for (unsigned i = 0; i < machine->getLetterCount(); ++i) {
            const VaultrixLetter& l = machine->getLetters()[i];
            if (l.getLetter() == machine->getTargetLetter() && l.isLetter() &&
                dslib::basic_uVector<int>(sparkle->getPosition()) == l.getLayoutPosition())
                onATarget = true;
        }
        EXPECT_TRUE(onATarget);
    }
    // A caught target takes its sparkle with it.
    catchTargets(*machine, 1);
    // Exactly one of the two sparkles may be left. Which one goes depends on the target that was
    // caught, so the check does not name it.
    EXPECT_NE(machine->getSparkle(0)->isVisible(), machine->getSparkle(1)->isVisible());
}

TEST_F(VaultrixGame, FivePumpsFillTheGaugeSwellThePipeAndBlowTheLetters)
{
    Vaultrix* machine = enterFreePlay();
    ASSERT_NE(machine, nullptr);
    dslib::NewSpriteObject* pipe = machine->getPipe();
    ASSERT_NE(pipe, nullptr);
    // Each stroke waits until Klomper is off the pump and the pump's animation has ended, because
    // a touch before that would not count. The first four strokes raise the pump count and the
    // gauge together and leave the pipe looping. The fifth is checked after the loop, since it
    // sets the count back to 0 while the gauge stands at 5.
    for (unsigned pump = 1; pump <= 5; ++pump) {
        SCOPED_TRACE(pump);
        ASSERT_TRUE(runUntil(
            [&] { return machine->getKlomperState() != Vaultrix::KLOMPER_ON && !machine->getPump()->isAnimPlaying(); },
            600));
        tapCentreOf(machine->getPump());
        if (pump < 5) {
            EXPECT_EQ(machine->getPumps(), pump);
            EXPECT_EQ(machine->getGaugeFrame(), pump);
            EXPECT_TRUE(pipe->getAnimFlags() & dslib::NewSpriteObject::ANIM_LOOPING);
        }
    }
    // The fifth pump blows: the gauge shows its last frame, the pipe swells
    // once and then rests, looping.
    EXPECT_EQ(machine->getState(), Vaultrix::STATE_BLOWING);
    EXPECT_EQ(machine->getPumps(), 0u);
    EXPECT_EQ(machine->getGaugeFrame(), 5u);
    EXPECT_FALSE(pipe->getAnimFlags() & dslib::NewSpriteObject::ANIM_LOOPING);
    // Without the looping flag the swelling comes to an end, which is what the second wait relies
    // on.
    ASSERT_TRUE(runUntil([&] { return machine->getState() == Vaultrix::STATE_PLAYING; }, 200));
    ASSERT_TRUE(runUntil([&] { return !pipe->isAnimPlaying(); }, 200));
    // One more frame lets the machine notice the end of the swelling and put on the picture at
    // rest, which is told by its single frame.
    frame();
    ASSERT_NE(pipe->getSpriteData(), nullptr);
    EXPECT_EQ(pipe->getSpriteData()->getFrameCount(), 1u) << "the pipe at rest";
    for (unsigned i = 0; i < machine->getLetterCount(); ++i)
        EXPECT_EQ(machine->getLetters()[i].getBehavior(), VaultrixLetter::BEHAVIOR_WAIT_FOR_TOUCH);
}

TEST_F(VaultrixGame, AnUntouchedRoundEndsAtFrame300AndBlowsTheSameLettersAgain)
{
    Vaultrix* machine = enterFreePlay();
    ASSERT_NE(machine, nullptr);
    ASSERT_TRUE(pumpUntilPlaying(*machine));
    // Kept to show that the replay asks for the same letter again.
    const int target = machine->getTargetLetter();
    // The count starts on the first frame that shows the playing state, as runUntil stops there,
    // so it takes in the start delay as well. The limit of 1000 keeps a round that never ends from
    // hanging the test.
    int frames = 0;
    while (machine->getState() == Vaultrix::STATE_PLAYING && frames < 1000) {
        frame();
        ++frames;
        // Letters still waiting stagger at round frame 200.
        if (machine->getRoundFrames() == 201) {
            // The counter reads 201 once the update for round frame 200 is done. No letter was
            // touched, so all of them must be staggering.
            for (unsigned i = 0; i < machine->getLetterCount(); ++i)
                EXPECT_EQ(machine->getLetters()[i].getBehavior(), VaultrixLetter::BEHAVIOR_STAGGERING);
        }
    }
    // 30 frames of start delay, then 300 of round.
    EXPECT_EQ(frames, 331);
    // A round nobody touched is to be replayed. After the fall the machine goes straight to
    // blowing, without new pumping, and the round is not counted as played.
    EXPECT_EQ(machine->getState(), Vaultrix::STATE_FALLING);
    EXPECT_TRUE(machine->isReplayRound());
    ASSERT_TRUE(runUntil([&] { return machine->getState() != Vaultrix::STATE_FALLING; }, 200));
    EXPECT_EQ(machine->getState(), Vaultrix::STATE_BLOWING);
    EXPECT_EQ(machine->getTargetLetter(), target);
    EXPECT_EQ(machine->getProgression().getNumRoundsPlayedFor(), 0u);
}

// The blow waits a while for its letters and then gives up on them. A child
// who leaves while the letters fly, again and again, must not use up the
// wait of a later visit: its blow lasts as long as the first one did.
TEST_F(VaultrixGame, LeavingDuringTheBlowDoesNotShortenTheNextVisitsBlow)
{
    // Pumps until the letters blow, then runs the blow for at most `limit`
    // frames; answers the frames it ran.
    auto blow = [&](Vaultrix& machine, int limit) {
        // Pumps by itself instead of calling pumpUntilPlaying, which would run on through the blow
        // that is to be measured. The frames of the last tap are not in the count, and this is the
        // same for every visit, so the results can be compared.
        for (int pumps = 0; pumps < 12 && machine.getState() == Vaultrix::STATE_PUMPING; ++pumps) {
            runUntil(
                [&] {
                    return machine.getState() != Vaultrix::STATE_PUMPING ||
                           (machine.getKlomperState() != Vaultrix::KLOMPER_ON && !machine.getPump()->isAnimPlaying());
                },
                600);
            if (machine.getState() == Vaultrix::STATE_PUMPING) tapCentreOf(machine.getPump());
        }
        EXPECT_EQ(machine.getState(), Vaultrix::STATE_BLOWING);
        int frames = 0;
        while (machine.getState() == Vaultrix::STATE_BLOWING && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    };
    Vaultrix* machine = enterFreePlay();
    ASSERT_NE(machine, nullptr);
    // The first blow runs undisturbed and gives the length that later visits are measured against.
    // The bound of 1000 is only there to end a blow that never finishes.
    const int whole = blow(*machine, 1000);
    ASSERT_EQ(machine->getState(), Vaultrix::STATE_PLAYING);
    // The letters' flights vary by a frame or two from blow to blow.
    const int slack = 4;
    // Keeps the shortened length, whole less slack, clearly above zero: it is a divisor below, and
    // it must still be most of a blow.
    ASSERT_GT(whole, 2 * slack);
    ASSERT_LE(whole, int(Vaultrix::BLOW_WAIT_LIMIT)) << "the letters arrive before the wait runs out";
    // Enough blows, each left before its letters arrive, to pass the wait's
    // limit together: every one of them still blows for as long as it is let.
    const int visits = int(Vaultrix::BLOW_WAIT_LIMIT) / (whole - slack) + 2;
    // The number of visits is chosen so that their blows together pass the limit. With a limit of
    // 100 and a shortened blow of 50, it would be 100 / 50 + 2 = 4 visits and 200 frames. A wait
    // carried over from visit to visit would run out on the way.
    for (int visit = 0; visit < visits; ++visit) {
        machine = enterFreePlay();
        ASSERT_NE(machine, nullptr);
        // Running for the full shortened length shows that this blow was not cut short. Entering
        // again on the next pass abandons it in mid-flight. The numbers in the messages start at 2
        // because the measured blow was the first visit.
        EXPECT_EQ(blow(*machine, whole - slack), whole - slack) << "visit " << visit + 2;
        EXPECT_EQ(machine->getState(), Vaultrix::STATE_BLOWING) << "visit " << visit + 2;
    }
    machine = enterFreePlay();
    ASSERT_NE(machine, nullptr);
    // Only a lower bound is needed: the blow must not be shorter than the first, apart from the
    // slack, and it must end in play.
    EXPECT_GE(blow(*machine, 1000), whole - slack);
    EXPECT_EQ(machine->getState(), Vaultrix::STATE_PLAYING) << "a blow left alone ends with the letters waiting";
}

// The letters of a round that ran out drop back into the machine through
// its top: on their way and where they end, none is drawn over the machine's
// screen (the letter display), in either edition's layout.
TEST_F(VaultrixGame, LettersSuckedBackDropIntoTheMachineClearOfItsScreen)
{
    if (!m_gl || !m_gl->ok()) GTEST_SKIP() << "no GL";
    struct Edition {
        const char* name;
        bool tablet;
    };
    // Puts the edition back when the test is left by any way, including a failed assertion, which
    // returns from the function at once. Later tests would otherwise run with the tablet's layout.
    struct Restore {
        bool edition;
        ~Restore() { g_isKvadra = edition; }
    } restore{g_isKvadra};
    for (const Edition& e : {Edition{"handheld", false}, Edition{"tablet", true}}) {
        SCOPED_TRACE(e.name);
        // Chosen before entering, so that the machine is built with the layout of this edition.
        g_isKvadra = e.tablet;
        // The top level blows all nine letters.
        setLevels(2, 0, 0);
        Vaultrix* machine = enterFreePlay();
        ASSERT_NE(machine, nullptr);
        ASSERT_EQ(machine->getLetterCount(), 9u);
        DSLIBI_SetScreenBrightness(0);
        ASSERT_TRUE(pumpUntilPlaying(*machine));
        ASSERT_TRUE(runUntil([&] { return machine->getState() == Vaultrix::STATE_FALLING; }, 400));
        // The screen as it is with every letter still at its place.
        const dslib::basic_sBox<int> box = machine->getLetterDisplay()->getAbsBoundingBox();
        const int x0 = box.min.x.toInt(), y0 = box.min.y.toInt(), x1 = box.max.x.toInt(), y1 = box.max.y.toInt();
        // The comparison reads single pixels, so the whole box has to lie within the 320 by 240
        // picture.
        ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= 320 && y1 <= 240);
        // Taken as soon as the fall begins, so each later difference inside the box comes from
        // something drawn there since.
        const testsupport::Image before = m_gl->readPixels();
        int frames = 0, changed = 0;
        // Differences are added up over every frame of the fall, not just the last, so a letter
        // that crosses the screen briefly is counted too.
        while (machine->getState() == Vaultrix::STATE_FALLING && frames < 200) {
            frame();
            ++frames;
            const testsupport::Image now = m_gl->readPixels();
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    changed += now.pixel(x, y) != before.pixel(x, y);
        }
        // Guards the check that follows: a fall that ended at once would leave no frame to compare
        // and no pixel changed.
        EXPECT_GE(frames, 30) << "the letters' drop takes 30 frames";
        EXPECT_EQ(changed, 0) << "pixels of the screen a letter covered on its way";
    }
}

TEST_F(VaultrixGame, AllTargetsAndOneWrongTouchIsAFailedRoundWithoutTheTalkingLetter)
{
    Vaultrix* machine = enterFreePlay();
    ASSERT_NE(machine, nullptr);
    ASSERT_TRUE(pumpUntilPlaying(*machine));
    // The wrong touch has to come before the targets, because catching both of them ends the
    // round.
    ASSERT_TRUE(tapWrongLetter(*machine));
    EXPECT_EQ(machine->getWrongCount(), 1u);
    EXPECT_EQ(catchTargets(*machine), 2);
    ASSERT_TRUE(runUntil([&] { return machine->getState() == Vaultrix::STATE_FALLING; }, 60));
    // Unlike a round that ran out, a round with all its targets caught counts as played even when
    // a wrong touch failed it. The talking letter must stay hidden.
    EXPECT_FALSE(machine->noRoundFailed());
    EXPECT_FALSE(machine->getTalkingLetter()->isVisible());
    EXPECT_EQ(machine->getProgression().getNumRoundsPlayedFor(), 1u);
}

TEST_F(VaultrixGame, TheTalkingLetterLandsHigherForALetterWithADescender)
{
    // Upper-case letters are numbered from 0 and lower-case ones from 26, so g is 26 + 6 = 32 and
    // y is 26 + 24 = 50. The lift is in pixels, and since y grows downwards it is taken away from
    // the landing height.
    struct Case {
        const char* name;
        unsigned letter;
        int lift;
    };
    const Case cases[] = {{"lower-case g", 32, 18}, {"upper-case G", 6, 0}, {"lower-case y", 50, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The letter is fixed before entering, and the assertion below makes sure that the machine
        // took it as its target.
        the.player->setLetter(c.letter);
        Vaultrix* machine = enterFreePlay();
        ASSERT_NE(machine, nullptr);
        ASSERT_EQ(machine->getTargetLetter(), int(c.letter));
        ASSERT_TRUE(pumpUntilPlaying(*machine));
        catchTargets(*machine);
        dslib::NewSpriteObject* talking = machine->getTalkingLetter();
        ASSERT_TRUE(runUntil([&] { return talking->isVisible(); }, 60));
        // The drop takes 50 frames; the letter then holds for 60.
        for (int i = 0; i < 80; ++i)
            frame();
        // At 80 frames the drop of 50 is over and the hold, which lasts until 110, is still on, so
        // the letter is at rest when its height is read.
        EXPECT_EQ(talking->getPosition().y.toInt(), machine->getLandingHeight() - c.lift);
        the.player->resetLetter();
    }
}

// ---------------------------------------------------------------- tutorial

TEST_F(VaultrixGame, TheFirstGameIsATutorialThatEndsWithTheFarewellAndIsNotPlayedAgain)
{
    // SetUp marked the tutorial complete in the loaded save. Loading again drops that mark, and
    // the assertion makes sure that the game really starts as a first one.
    m_save->loadGame();
    ASSERT_FALSE(the.save->isVaultrixTutorialComplete());
    Vaultrix* machine = enterFreePlay();
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->getState(), Vaultrix::STATE_TUTORIAL);
    // Klomper exists twice: as the actor who plays the script and as the sprite that works the
    // pump. Just one of them is shown at a time, and they change places when pumping begins.
    EXPECT_TRUE(machine->getKlomper().isVisible());
    EXPECT_FALSE(machine->getKlomperSprite()->isVisible());
    // When the script has played, the machine is pumped; the display shows
    // the tutorial's T.
    ASSERT_TRUE(runUntil([&] { return machine->getState() == Vaultrix::STATE_PUMPING; }, 3000));
    EXPECT_FALSE(machine->getKlomper().isVisible());
    EXPECT_TRUE(machine->getKlomperSprite()->isVisible());
    EXPECT_EQ(machine->getLetterDisplay()->getOpacity(), 4096);
    // Every evaluated tutorial round is correct, even with a wrong touch.
    ASSERT_TRUE(playGame(*machine, true));
    // In an ordinary game the wrong touch made in each round would have turned this false.
    EXPECT_TRUE(machine->noRoundFailed());
    EXPECT_TRUE(the.save->isVaultrixTutorialComplete());
    ASSERT_TRUE(runUntilSwitch(3000));
    // Read while the switch is still pending. The wait below lets it finish, so that the next
    // visit is entered from outside the machine.
    const auto* record = pendingRecord<game::MainGameStateParameters>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->lastStateInfo, game::MainGameStateParameters::FROM_VAULTRIX);
    ASSERT_TRUE(runUntil([&] { return state() == nullptr; }, 60));
    // The next visit starts at the pump.
    machine = enterFreePlay();
    ASSERT_NE(machine, nullptr);
    // With the tutorial marked complete, the machine opens at the pump and skips the script.
    EXPECT_EQ(machine->getState(), Vaultrix::STATE_PUMPING);
}

// ---------------------------------------------------------------- hints

TEST_F(VaultrixGame, TheFirstHintPressRepeatsTheHelpAndTheSecondStartsTheLetterTutorial)
{
    Vaultrix* machine = enterFreePlay();
    ASSERT_NE(machine, nullptr);
    // The pump answers once Klomper has stepped on.
    ASSERT_TRUE(runUntil([&] { return machine->getKlomperState() == Vaultrix::KLOMPER_IDLE; }, 300));
    // Entries may be in the log already, so the presses are measured against this count.
    const int hintsBefore = countLines("HintRequest");
    // The frame after the press lets the engine see the key go up, which makes the second press a
    // new one. The request flag must be down again by then, as the machine has taken the request.
    pressKey(game::Player::KEY_HINT);
    frame();
    EXPECT_EQ(countLines("HintRequest"), hintsBefore + 1) << "a hint request is logged";
    EXPECT_FALSE(the.player->m_hintRequested);
    pressKey(game::Player::KEY_HINT);
    frame();
    // The platform's letter tutorial logs its own hint request.
    EXPECT_GE(countLines("HintRequest"), hintsBefore + 2);
}

// ---------------------------------------------------------------- exits

TEST_F(VaultrixGame, EveryWayOutSwitchesToItsStateWithItsRecordAndExitCode)
{
    using P = game::MainGameStateParameters;
    // The ways out differ in how they are set off and in what they report. In free play the hub
    // gets the same code whether the visit was finished or left, and only the exit code tells them
    // apart: 1 for finished, 3 for left. On the line the hub code differs as well.
    enum How { HOME, BACK, ALL_RIGHT, ALL_WITH_A_WRONG_TOUCH };
    struct Case {
        const char* name;
        bool freePlay;
        How how;
        P::LastStateInfo hubCode;
        int exitCode;
    };
    const Case cases[] = {
        {"home in free play", true, HOME, P::FROM_VAULTRIX, 3},
        {"home on the line", false, HOME, P::FROM_ASSEMBLY_LINE_LEFT, 3},
        {"back in free play", true, BACK, P::FROM_VAULTRIX, 3},
        {"back on the line", false, BACK, P::FROM_ASSEMBLY_LINE_LEFT, 3},
        {"a finished visit in free play", true, ALL_RIGHT, P::FROM_VAULTRIX, 1},
        {"the line's star missed", false, ALL_WITH_A_WRONG_TOUCH, P::FROM_ASSEMBLY_LINE_STAR_MISSED, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log keeps growing from case to case, so each case looks for one record more than
        // there was before it.
        const std::size_t exitsBefore = exitCodes().size();
        Vaultrix* machine = c.freePlay ? enterFreePlay() : enterAssemblyLine();
        ASSERT_NE(machine, nullptr);
        for (int i = 0; i < 10; ++i)
            frame();
        // The home key is simply pressed, and the switch is awaited below. Back is first only
        // marked as pending: the transition is still idle after that frame, and the request to
        // switch comes later. The last two ways play the game to its end.
        switch (c.how) {
        case HOME: pressKey(game::Player::KEY_HOME); break;
        case BACK:
            machine->getHud().backPressed = true;
            frame();
            EXPECT_TRUE(machine->isBackPending());
            EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE);
            break;
        case ALL_RIGHT: ASSERT_TRUE(playGame(*machine, false)); break;
        case ALL_WITH_A_WRONG_TOUCH: ASSERT_TRUE(playGame(*machine, true)); break;
        }
        ASSERT_TRUE(runUntilSwitch(1500));
        dslib::GameStateID id = -1;
        const P* record = pendingRecord<P>(&id);
        // Each of these ways leads to the main game, and the record is read before the switch is
        // carried through.
        EXPECT_EQ(id, game::MainGameState::ID);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->lastStateInfo, c.hubCode);
        // The machine's menu writes its exit record when the state goes.
        ASSERT_TRUE(runUntil([&] { return state() == nullptr; }, 60));
        const std::vector<int> codes = exitCodes();
        // Exactly one exit record may be added for each visit, so leaving twice or not at all
        // would show here.
        ASSERT_EQ(codes.size(), exitsBefore + 1);
        EXPECT_EQ(codes.back(), c.exitCode);
    }
}

TEST_F(VaultrixGame, AStarOnTheLineGoesToTheResultsAndOnToTheBallMachineWithTheStars)
{
    // Enters with no stars, so the one found after the game must have been won in this visit.
    Vaultrix* machine = enterAssemblyLine(false, false, false);
    ASSERT_NE(machine, nullptr);
    ASSERT_TRUE(playGame(*machine, false));
    // The machine's own star is the first of the three. In the record for the results it is the
    // third argument, after two flags that stay false.
    EXPECT_TRUE(machine->getStars()[0]);
    ASSERT_TRUE(runUntilSwitch(1500));
    dslib::GameStateID id = -1;
    const game::MinigameStateParameters* results = pendingRecord<game::MinigameStateParameters>(&id);
    EXPECT_EQ(id, game::ResultsScreenState::ID);
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(*results == game::MinigameStateParameters(false, false, true, false, false));
    // The ball machine waits in the queue with the same record.
    EXPECT_FALSE(game().isGameStateQueueEmpty());
    // The state has to be gone before the log is looked at, because an exit record would be
    // written only at that point.
    ASSERT_TRUE(runUntil([&] { return state() == nullptr; }, 60));
    // Between two stops of the line no exit record is written.
    EXPECT_TRUE(exitCodes().empty());
}

// ---------------------------------------------------------------- pictures

TEST_F(VaultrixGame, ARoundInPlayLooksAsItShould)
{
    // The picture can be compared because the start is fixed: the lowest levels from this fixture
    // and the seeded random numbers from the one below it. Anything that draws an extra random
    // number before the round can change the letters shown and so the picture.
    Vaultrix* machine = enterFreePlay();
    ASSERT_NE(machine, nullptr);
    ASSERT_TRUE(pumpUntilPlaying(*machine));
    DSLIBI_SetScreenBrightness(0);
    // Let the letters settle into their bob's first frames.
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_TRUE(testsupport::matchesGolden(
        m_gl->readPixels(), testsupport::sourcePath("game/minigames/vaultrix/golden/round.png"), 8, 200));
}

} // namespace

} // namespace vaultrix_test
