// The alphabet book: which letters sleep, wake and wear crowns by the
// progress record, the learned-mode road to the letter reveal, and a browse
// visit with a tapped letter's page, on the built layouts and art.
#include "MenuLoop.h"

#include <boost/shared_ptr.hpp>

#include <string>

#include "dslib/core/BaseGame.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewButton.h"
#include "game/flow/DedaveState.h"
#include "game/flow/MainGameState.h"
#include "game/foundation/StateParameters.h"
#include "game/menus/AlphabetBookMenu.h"
#include "game/menus/AlphabetBookPopUpMenu.h"
#include "support/SoundFiles.h"

namespace alphabet_book_test {

namespace {

using game::AlphabetBookMenu;
using game::AlphabetBookState;
using game::the;

const char kLine[] = "THXVOSCLUZADFNWPKYJEIBMRQG";

class AlphabetBook : public menutest::MenuLoop {
protected:
    unsigned idAt(const AlphabetBookMenu& menu, unsigned position)
    {
        auto* button = dynamic_cast<dslib::NewButton*>(menu.getObject("letter_" + std::to_string(position)));
        return button ? button->getId() : 0;
    }
    bool crownAt(const AlphabetBookMenu& menu, unsigned position)
    {
        const dslib::Object* crown = menu.getObject("crown_" + std::to_string(position));
        return crown && crown->isVisible();
    }
};

TEST_F(AlphabetBook, LettersSleepWakeAndWearCrownsByTheRecord)
{
    struct Case {
        const char* name;
        int level, startLevel, position;
        bool unlock;
        // Ids by position: 1 learned here (100), 3 learned earlier (300), 2 asleep (200).
        int learnedHere, learnedEarlier;
        bool crowns;
    };
    const Case cases[] = {
        {"new record: every letter asleep", 0, 0, 0, false, 0, 0, false},
        {"level 0, position 5", 0, 0, 5, false, 5, 0, false},
        {"level 1 started on 0, position 3", 1, 0, 3, false, 3, 23, true},
        {"level 1 started on 1, position 3", 1, 1, 3, false, 3, 0, true},
        {"the unlock switch wakes every letter", 0, 0, 2, true, 26, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record().assemblyLineLevel = std::uint8_t(c.level);
        record().originalAssemblyLineLevel = std::uint8_t(c.startLevel);
        record().curAssemblyLineLetterIdx = std::uint8_t(c.position);
        the.player->m_unlockAlphabetBook = c.unlock;
        AlphabetBookState* state = enter<AlphabetBookState>();
        ASSERT_NE(state, nullptr);
        const AlphabetBookMenu& menu = state->menu;
        ASSERT_TRUE(menu.isInitialised());
        for (unsigned i = 0; i < 26; ++i) {
            SCOPED_TRACE(i);
            const unsigned letter = unsigned(kLine[i] - 'A');
            const unsigned base = int(i) < c.learnedHere ? 100 : int(i) < c.learnedHere + c.learnedEarlier ? 300 : 200;
            EXPECT_EQ(idAt(menu, i), base + letter);
            EXPECT_EQ(crownAt(menu, i), c.crowns && int(i) < c.learnedHere);
        }
        EXPECT_EQ(menu.allAsleep, c.learnedHere + c.learnedEarlier == 0);
    }
    the.player->m_unlockAlphabetBook = false;
}

TEST_F(AlphabetBook, TheFirstBrowseVisitWelcomesAndLaterOnesOnlyGreet)
{
    ASSERT_FALSE(the.save->isAlphabetBookTutorialComplete());
    ASSERT_NE(enter<AlphabetBookState>(), nullptr);
    EXPECT_TRUE(the.save->isAlphabetBookTutorialComplete());
}

TEST_F(AlphabetBook, LearnedModeWakesTheRunsLetterAndHandsItToTheReveal)
{
    record().curAssemblyLineLetterIdx = 2; // X
    const unsigned X = 'X' - 'A';
    // The song lasts a second: the reveal waits for its end.
    testsupport::writeSilentWav(m_dir / "install/audio/Music_ZORVA_X.ogg", 1000);
    AlphabetBookState* state = enter<AlphabetBookState>(
        boost::shared_ptr<game::AlphabetStateParameters>(new game::AlphabetStateParameters(false)));
    ASSERT_NE(state, nullptr);
    AlphabetBookMenu& menu = state->menu;
    EXPECT_FALSE(menu.browseMode);
    EXPECT_EQ(menu.assemblyLetter, X);
    EXPECT_FALSE(menu.getObject("back")->isEnabled());
    EXPECT_TRUE(menu.getObject("spotlight")->isVisible());
    EXPECT_TRUE(menu.getObject("coverPixel")->isVisible());
    EXPECT_TRUE(menu.gotLetterQueued);
    // The page opens no earlier than 120 frames after the book.
    frames(110);
    EXPECT_EQ(game().getCurrentGameState(), state);
    ASSERT_TRUE(runUntilState(game::DedaveState::ID, 200));
    auto params = boost::dynamic_pointer_cast<game::DedaveStateParameters>(game().getCurrentGameStateInfo().parameters);
    ASSERT_NE(params, nullptr);
    EXPECT_FALSE(params->isFreePlay);
    EXPECT_EQ(params->letter, X);
}

TEST_F(AlphabetBook, ABrowseVisitShowsTheLearnedLettersAndBackLeavesForTheHub)
{
    record().curAssemblyLineLetterIdx = 6; // T H X V O S awake
    the.save->setAlphabetBookTutorialComplete();
    AlphabetBookState* state = enter<AlphabetBookState>();
    ASSERT_NE(state, nullptr);
    frames(30);
    EXPECT_TRUE(matches("book_six_learned.png"));
    // Back on the book leaves for the hub, saying where the child comes from.
    tapOn(state->menu.getObject("back"));
    ASSERT_TRUE(runUntilState(game::MainGameState::ID, 120));
    auto params =
        boost::dynamic_pointer_cast<game::MainGameStateParameters>(game().getCurrentGameStateInfo().parameters);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->lastStateInfo, game::MainGameStateParameters::FROM_ALPHABET_BOOK);
}

// The page of a touched letter: the mascot sings four steps, five for a
// letter with a second vowel sound, one after the other, then holds the book.
TEST_F(AlphabetBook, ThePageSingsFourStepsOrFiveForVowelsThenHoldsTheBook)
{
    the.save->setAlphabetBookTutorialComplete();
    AlphabetBookState* state = enter<AlphabetBookState>();
    ASSERT_NE(state, nullptr);
    game::AlphabetBookPopUpMenu& page = *state->menu.popUp;
    ASSERT_NE(page.mascot, nullptr);
    struct Case {
        char letter;
        unsigned steps;
    };
    for (const Case& c : {Case{'A', 5}, Case{'Y', 5}, Case{'X', 4}}) {
        SCOPED_TRACE(c.letter);
        page.showPopUp(unsigned(c.letter - 'A'), false, game::AlphabetBookPopUpMenu::LEARNED_THIS_LEVEL);
        EXPECT_EQ(page.singSteps, c.steps);
        unsigned started = 0, last = page.singStep;
        int frame = 0;
        // Each step starts when the one before has stopped: a step lasts 20 frames.
        for (; frame < 40 * int(c.steps) && page.singStep <= c.steps + 1; ++frame) {
            this->frame();
            if (page.singStep != last) ++started, last = page.singStep;
            if (page.idle) break;
        }
        frames(2);
        EXPECT_EQ(started, c.steps);
        EXPECT_EQ(page.singStep, c.steps + 1);
        EXPECT_GT(frame, 15 * int(c.steps)) << "the steps overlapped";
        // The mascot now holds the book and sings no more.
        EXPECT_TRUE(page.idle);
        frames(30);
        EXPECT_EQ(page.singStep, c.steps + 1);
        page.hidePopUp();
        EXPECT_EQ(page.singStep, 1u);
    }
}

// Learned mode on the page itself: back is off, and the page asks for the
// letter reveal with the letter (not free play, behind the wipe) only once the
// song has ended.
TEST_F(AlphabetBook, TheLearnedPageAsksForTheRevealOnceTheSongHasEnded)
{
    the.save->setAlphabetBookTutorialComplete();
    testsupport::writeSilentWav(m_dir / "install/audio/Music_ZORVA_Q.ogg", 1000);
    AlphabetBookState* state = enter<AlphabetBookState>();
    ASSERT_NE(state, nullptr);
    game::AlphabetBookPopUpMenu& page = *state->menu.popUp;
    const unsigned Q = 'Q' - 'A';
    page.showPopUp(Q, true, game::AlphabetBookPopUpMenu::LEARNED_THIS_LEVEL);
    EXPECT_FALSE(page.getObject("back")->isEnabled());
    frames(50); // the song lasts 60 frames
    EXPECT_TRUE(the.brontSound->isVOPlaying());
    EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE);
    EXPECT_TRUE(page.learnedMode);
    for (int i = 0; i < 30 && game().getTransitionStep() == dslib::BaseGame::STEP_IDLE; ++i)
        frame();
    const dslib::BaseGame::GameStateInfo& pending = game().getPendingGameStateInfo();
    EXPECT_EQ(pending.id, game::DedaveState::ID);
    auto params = boost::dynamic_pointer_cast<game::DedaveStateParameters>(pending.parameters);
    ASSERT_NE(params, nullptr);
    EXPECT_FALSE(params->isFreePlay);
    EXPECT_EQ(params->letter, Q);
    EXPECT_FALSE(page.learnedMode) << "the reveal is asked for once";
    ASSERT_TRUE(runUntilState(game::DedaveState::ID, 120));
}

TEST_F(AlphabetBook, APageShowsTheDressedLetterItsGlyphAndTheSingingMascot)
{
    the.save->setAlphabetBookTutorialComplete();
    AlphabetBookState* state = enter<AlphabetBookState>();
    ASSERT_NE(state, nullptr);
    state->menu.popUp->showPopUp('H' - 'A', false, game::AlphabetBookPopUpMenu::LEARNED_THIS_LEVEL);
    frames(10);
    // Sprite centres from the built data must land the page's art on the screen.
    const auto box = state->menu.popUp->mascot->getAbsBoundingBox();
    EXPECT_TRUE(box.max.x.toInt() >= 0 && box.min.x.toInt() <= 320)
        << "the built data's sprite centres put the page's art off the screen: the mascot spans x " << box.min.x.toInt()
        << " to " << box.max.x.toInt();
    EXPECT_TRUE(matches("page_h.png"));
}

TEST(AlphabetBookPopUp, VowelsAndYSingFiveSteps)
{
    for (unsigned letter = 0; letter < 26; ++letter) {
        SCOPED_TRACE(letter);
        const bool vowel = std::string("AEIOUY").find(char('A' + letter)) != std::string::npos;
        EXPECT_EQ((game::AlphabetBookPopUpMenu::SECONDARY_VOWEL_MASK >> letter & 1u) != 0, vowel);
    }
}

} // namespace

} // namespace alphabet_book_test
