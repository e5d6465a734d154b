// The tester's five toggles, each touched on the built debug layout and then
// seen where it acts: the alphabet book wakes every letter, letter names are
// spoken in the UK form, free play stops levelling, a new heads-up display
// shows the meter's points, and the cutscene engine keeps only short queues.
#include "MenuLoop.h"

#include <string>

#include "dslib/ui/NewLabel.h"
#include "game/foundation/Hud.h"
#include "game/foundation/Letters.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/menus/AlphabetBookMenu.h"
#include "game/menus/DebugMenu.h"
#include "game/progress/PlayerMinigameManager.h"

namespace debug_toggles_test {

namespace {

using game::DebugMenu;
using game::DebugMenuState;
using game::the;

class DebugToggles : public menutest::MenuLoop {
protected:
    DebugMenu* enterDebug()
    {
        DebugMenuState* state = enter<DebugMenuState>();
        return state ? &state->menu : nullptr;
    }
    // Right answers in one-visit runs of the catching machine until six
    // visits are over: the free-play level after them, as "level.sublevel".
    std::string sixRightVisits()
    {
        save::MinigameProgress& progress = record().minigames[MinigamesEnum::VAULTRIX];
        progress.level = progress.subLevel = progress.mastered = 0;
        progress.numRoundsPlayed = progress.numRoundsCorrect = progress.numRoundsIncorrect = 0;
        for (int visit = 0; visit < 6; ++visit) {
            game::PlayerMinigameManager manager(MinigamesEnum::VAULTRIX, true, false);
            for (int round = 0; round < 20 && !manager.isMinigameOver(); ++round) {
                manager.getCorrectLetter();
                manager.endRound(true, nullptr, nullptr);
            }
        }
        return std::to_string(the.save->getMinigameLevel(MinigamesEnum::VAULTRIX)) + "." +
               std::to_string(the.save->getMinigameSubLevel(MinigamesEnum::VAULTRIX));
    }
    bool hudShowsPoints()
    {
        game::Hud hud;
        return hud.getPointsLabel() && hud.getPointsLabel()->isVisible();
    }
};

TEST_F(DebugToggles, EachToggleIsSeenWhereItActs)
{
    record().assemblyLineLevel = 0;
    record().originalAssemblyLineLevel = 0;
    record().curAssemblyLineLetterIdx = 2;
    const std::string usName = game::getLetterSoundFileWithoutExtension(25, game::LTR_SOUND_NAME, 1);
    ASSERT_EQ(sixRightVisits(), "0.1") << "levelling is on before the toggle";
    ASSERT_FALSE(hudShowsPoints());

    DebugMenu* menu = enterDebug();
    ASSERT_NE(menu, nullptr);
    for (const char* toggle :
         {"unlockAllLetters", "languageToggle", "autoLevelToggle", "meterPointsToggle", "cutsceneToggle"}) {
        SCOPED_TRACE(toggle);
        tapOn(menu->getObject(toggle));
    }
    EXPECT_TRUE(the.player->m_unlockAlphabetBook);
    EXPECT_EQ(the.player->m_language, game::Language::UK);
    EXPECT_FALSE(the.player->m_autoLevel);
    EXPECT_TRUE(the.player->m_showMeterPoints);
    ASSERT_NE(the.cutscene, nullptr);
    EXPECT_EQ(the.cutscene->getCutsceneLength(), DebugMenu::SHORT_CUTSCENES);

    // Where each acts.
    EXPECT_NE(game::getLetterSoundFileWithoutExtension(25, game::LTR_SOUND_NAME, 1), usName) << "Z is named the UK way";
    EXPECT_EQ(sixRightVisits(), "0.0") << "free play no longer levels";
    EXPECT_TRUE(hudShowsPoints());
    game::AlphabetBookState* book = enter<game::AlphabetBookState>();
    ASSERT_NE(book, nullptr);
    for (unsigned i = 0; i < 26; ++i) {
        SCOPED_TRACE(i);
        auto* button = dynamic_cast<dslib::NewButton*>(book->menu.getObject("letter_" + std::to_string(i)));
        ASSERT_NE(button, nullptr);
        EXPECT_LT(button->getId() % 1000, 200u) << "awake (ids 100 to 125), not asleep";
    }

    // A second touch of each gives the defaults back.
    menu = enterDebug();
    ASSERT_NE(menu, nullptr);
    for (const char* toggle : {"unlockAllLetters", "languageToggle", "autoLevelToggle"})
        tapOn(menu->getObject(toggle));
    // The menu's own switches start afresh on every visit: the first touch
    // turns the points on again (a second turns them off), and the first
    // touch on the cutscene toggle selects short cutscenes whatever was set.
    tapOn(menu->getObject("meterPointsToggle"));
    EXPECT_TRUE(the.player->m_showMeterPoints);
    tapOn(menu->getObject("meterPointsToggle"));
    tapOn(menu->getObject("cutsceneToggle"));
    EXPECT_FALSE(the.player->m_unlockAlphabetBook);
    EXPECT_EQ(the.player->m_language, game::Language::US);
    EXPECT_TRUE(the.player->m_autoLevel);
    EXPECT_FALSE(the.player->m_showMeterPoints);
    EXPECT_EQ(the.cutscene->getCutsceneLength(), DebugMenu::SHORT_CUTSCENES);
    EXPECT_EQ(game::getLetterSoundFileWithoutExtension(25, game::LTR_SOUND_NAME, 1), usName);
    EXPECT_FALSE(hudShowsPoints());
    EXPECT_EQ(sixRightVisits(), "0.1");
}

} // namespace

} // namespace debug_toggles_test
