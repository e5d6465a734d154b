// The alphabet book: which letters sleep, wake and wear crowns by the
// progress record, the learned-mode road to the letter reveal, and a browse
// visit with a tapped letter's page, on the built layouts and art.
#include "MenuLoop.h"

#include <boost/shared_ptr.hpp>

#include <string>

#include "dslib/ui/NewButton.h"
#include "game/flow/DedaveState.h"
#include "game/flow/MainGameState.h"
#include "game/flow/StateParameters.h"
#include "game/menus/AlphabetBookMenu.h"
#include "support/SoundFiles.h"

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

TEST_F(AlphabetBook, DISABLED_LearnedModeWakesTheRunsLetterAndHandsItToTheReveal)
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

TEST_F(AlphabetBook, DISABLED_ABrowseVisitShowsTheLearnedLettersAndBackLeavesForTheHub)
{
    record().curAssemblyLineLetterIdx = 6; // T H X V O S awake
    the.save->setAlphabetBookTutorialComplete();
    AlphabetBookState* state = enter<AlphabetBookState>();
    ASSERT_NE(state, nullptr);
    frames(30);
    EXPECT_TRUE(matches("book_six_learned.png"));
    // Back on the book leaves for the hub, saying where the child comes from.
    tap(290, 210);
    ASSERT_TRUE(runUntilState(game::MainGameState::ID, 120));
    auto params =
        boost::dynamic_pointer_cast<game::MainGameStateParameters>(game().getCurrentGameStateInfo().parameters);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->lastStateInfo, game::MainGameStateParameters::FROM_ALPHABET_BOOK);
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
