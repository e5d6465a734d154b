// The tester's screen on its built layout: every picker stays within its
// range at both ends with its arrows off there, any machine starts in free
// play, and the screen never enters the history of states.
#include "MenuLoop.h"

#include <boost/shared_ptr.hpp>

#include <functional>

#include "dslib/core/BaseGame.h"
#include "dslib/ui/NewButton.h"
#include "game/flow/TitleStates.h"
#include "game/foundation/StateParameters.h"
#include "game/menus/AlphabetBookMenu.h"
#include "game/menus/DebugMenu.h"

namespace debug_menu_test {

namespace {

using game::DebugMenu;
using game::DebugMenuState;
using game::the;

// Drives the tester's screen in two ways: the picker tests call its methods directly, and the
// other tests send it button events by id. The menu pointer belongs to the state just entered, so
// a test that enters the screen again must take the new pointer.
class DebugScreen : public menutest::MenuLoop {
protected:
    DebugMenu* enterDebug()
    {
        DebugMenuState* state = enter<DebugMenuState>();
        return state ? &state->menu : nullptr;
    }
    static bool enabled(const DebugMenu& menu, const char* name)
    {
        // A name the layout lacks also reads as off. The picker test therefore sees each arrow on
        // at one end of the range and off at the other, which a misspelt name could not pass.
        const dslib::Object* arrow = menu.getObject(name);
        return arrow && arrow->isEnabled();
    }
    static void press(DebugMenu& menu, unsigned id)
    {
        // The event goes straight to the menu's receive(), so the button's place on the layout
        // does not matter. GO_DOWN coming from UP is the moment of pressing. Both structs are
        // locals that the event only points to, so they last just for this call.
        dslib::ButtonEvent button{nullptr, id, dslib::ButtonState::GO_DOWN, dslib::ButtonState::UP};
        dslib::Event<dslib::ButtonEvent> event{nullptr, &button, nullptr, 0};
        menu.receive(event);
    }
};

// One walk serves each picker: a step down at 0, up to the last value, one step too many, and back
// to 0. The table supplies the methods, the arrow names and the way to read the value.
TEST_F(DebugScreen, EveryPickerStaysInItsRangeWithItsArrowsOffAtTheEnds)
{
    using Step = void (DebugMenu::*)();
    using Value = std::function<unsigned(const DebugMenu&)>;
    // Reading the letter also checks the player's copy, so the two are compared at each stop of
    // the walk and not just at its end.
    const Value letter = [](const DebugMenu& m) {
        EXPECT_EQ(the.player->m_forcedLetter, m.letter) << "the forced letter follows the picker";
        return m.letter;
    };
    // This value and the two below are read from the save, not from the menu, so a picker that
    // changed only its own display would fail.
    const Value assembly = [](const DebugMenu&) { return the.save->getAssemblyLineLevel(); };
    const Value level = [](const DebugMenu& m) { return the.save->getMinigameLevel(m.machine); };
    const Value subLevel = [](const DebugMenu& m) { return the.save->getMinigameSubLevel(m.machine); };
    const Value lastLevel = [](const DebugMenu& m) { return m.numLevels() - 1; };
    // The last sublevel is limited by the labels as well as by the machine: with 5 sublevels and 3
    // labels it would be 2, with 2 sublevels and 3 labels it would be 1.
    const Value lastSubLevel = [](const DebugMenu& m) {
        const unsigned n = m.numSubLevels(0);
        return (n < DebugMenu::SUBLEVEL_LABELS ? n : DebugMenu::SUBLEVEL_LABELS) - 1;
    };
    // The last value is a function because some ranges are known only once the menu stands on the
    // row's machine; the fixed ones ignore the menu.
    struct Case {
        const char* name;
        int assemblyLevel, machine;
        bool letterMode;
        const char *left, *right;
        Step down, up;
        Value value;
        Value last;
    };
    // Last values, not counts: the letter picker has 26 values on level 0 and 52 on level 1, and
    // the assembly-line picker has two.
    const Value fixed25 = [](const DebugMenu&) { return 25u; };
    const Value fixed51 = [](const DebugMenu&) { return 51u; };
    const Value fixed1 = [](const DebugMenu&) { return 1u; };
    const Case cases[] = {
        {"letters on level 0", 0, 0, true, "letterLeft", "letterRight", &DebugMenu::decrementLetter,
         &DebugMenu::incrementLetter, letter, fixed25},
        {"letters on level 1", 1, 0, true, "letterLeft", "letterRight", &DebugMenu::decrementLetter,
         &DebugMenu::incrementLetter, letter, fixed51},
        {"assembly-line level", 0, 0, false, "assemblyLevelLeft", "assemblyLevelRight",
         &DebugMenu::decrementAssemblyLevel, &DebugMenu::incrementAssemblyLevel, assembly, fixed1},
        {"Vaultrix levels", 0, 0, false, "freePlayLeft", "freePlayRight", &DebugMenu::decrementFreePlayLevel,
         &DebugMenu::incrementFreePlayLevel, level, lastLevel},
        {"Thumpwick levels", 0, 3, false, "freePlayLeft", "freePlayRight", &DebugMenu::decrementFreePlayLevel,
         &DebugMenu::incrementFreePlayLevel, level, lastLevel},
        {"Pinwhirl sublevels", 0, 1, false, "freePlaySubLeft", "freePlaySubRight",
         &DebugMenu::decrementFreePlaySubLevel, &DebugMenu::incrementFreePlaySubLevel, subLevel, lastSubLevel},
        {"Strokeby sublevels", 0, 2, false, "freePlaySubLeft", "freePlaySubRight",
         &DebugMenu::decrementFreePlaySubLevel, &DebugMenu::incrementFreePlaySubLevel, subLevel, lastSubLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the screen is entered, so the menu is built on the row's level. The letter
        // rows need this, since their range depends on it.
        record().assemblyLineLevel = std::uint8_t(c.assemblyLevel);
        DebugMenu* menu = enterDebug();
        ASSERT_NE(menu, nullptr);
        // A new menu stands on machine 0, so the number of cycles is the machine's number; the
        // check below fails if either stops being true.
        for (int i = 0; i < c.machine; ++i)
            menu->cycleMinigames();
        ASSERT_EQ(int(menu->machine), c.machine);
        if (c.letterMode) menu->checkLetter();
        ASSERT_EQ(menu->isLetterMode(), c.letterMode);
        // Taken once, before the walk, and above 0 because with a single value both arrows would
        // be off and the two ends could not be told apart.
        const unsigned last = c.last(*menu);
        ASSERT_GT(last, 0u);
        // The low end: a step down stays at 0.
        (menu->*c.down)();
        EXPECT_EQ(c.value(*menu), 0u);
        EXPECT_FALSE(enabled(*menu, c.left));
        EXPECT_TRUE(enabled(*menu, c.right));
        // Exactly as many steps as the range is long: on letter level 0, 25 steps lead from 0 to
        // 25. A step that skipped or stuck would end elsewhere.
        for (unsigned i = 0; i < last; ++i)
            (menu->*c.up)();
        EXPECT_EQ(c.value(*menu), last);
        EXPECT_TRUE(enabled(*menu, c.left));
        EXPECT_FALSE(enabled(*menu, c.right));
        // The high end: a step up stays at the last value.
        (menu->*c.up)();
        EXPECT_EQ(c.value(*menu), last);
        // The same count back must reach 0, so the extra step at the top left nothing behind. It
        // also hands the next row a save that stands at 0.
        for (unsigned i = 0; i < last; ++i)
            (menu->*c.down)();
        EXPECT_EQ(c.value(*menu), 0u);
        EXPECT_FALSE(enabled(*menu, c.left));
        EXPECT_TRUE(enabled(*menu, c.right));
        // The forced letter is kept in the player, which outlives this row's menu, so it is
        // cleared before the next row enters.
        the.player->resetLetter();
    }
}

TEST_F(DebugScreen, TheStartButtonStartsTheSelectedMachineInFreePlay)
{
    // The id is held by reference to the state's own static ID, not copied.
    struct Case {
        const char* name;
        int cycles;
        const dslib::GameStateID& id;
    };
    // Four cycles come round to machine 0 again, so the last row expects the same state as the
    // first.
    const Case cases[] = {
        {"Vaultrix", 0, game::VaultrixState::ID},
        {"Pinwhirl", 1, game::PinwhirlState::ID},
        {"Strokeby", 2, game::StrokebyState::ID},
        {"Thumpwick", 3, game::ThumpwickState::ID},
        {"Vaultrix again after a full round", 4, game::VaultrixState::ID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugMenu* menu = enterDebug();
        ASSERT_NE(menu, nullptr);
        // Button 11 moves to the next machine and button 12 starts the one selected.
        for (int i = 0; i < c.cycles; ++i)
            press(*menu, 11);
        press(*menu, 12);
        // Read straight after the press, while the change of state is still pending. The checks on
        // this reference all come before the run below, which carries the change out.
        const dslib::BaseGame::GameStateInfo& pending = game().getPendingGameStateInfo();
        EXPECT_EQ(pending.id, c.id);
        EXPECT_TRUE(pending.wipe);
        // The parameters are held through a base type; the cast gives null if the menu passed
        // another kind.
        auto params = boost::dynamic_pointer_cast<game::MinigameStateParameters>(pending.parameters);
        ASSERT_NE(params, nullptr);
        EXPECT_TRUE(*params == game::MinigameStateParameters(true, false, false, false, false));
        EXPECT_TRUE(params->isFreePlay);
        EXPECT_FALSE(params->showIntro);
        // The machine must really start within the limit, not just be asked for; the next row then
        // enters the debug screen from there.
        ASSERT_TRUE(runUntilState(c.id, 120));
    }
}

TEST_F(DebugScreen, TheScreenStaysOutOfTheHistoryAndBackReturnsToTheStateBefore)
{
    // Gives the debug screen a state to come back to.
    ASSERT_NE(enter<game::AlphabetBookState>(), nullptr);
    DebugMenu* menu = enterDebug();
    ASSERT_NE(menu, nullptr);
    const auto inHistory = [this](dslib::GameStateID id) {
        for (const auto& info : game().getGameStateHistory())
            if (info.id == id) return true;
        return false;
    };
    // The book being found shows that the history is filled and searched rightly, so the debug
    // screen's absence means something.
    EXPECT_TRUE(inHistory(game::AlphabetBookState::ID));
    EXPECT_FALSE(inHistory(DebugMenuState::ID));
    // Button 0 is the way back. The history is searched once more afterwards, as leaving could
    // also have recorded the screen.
    press(*menu, 0);
    ASSERT_TRUE(runUntilState(game::AlphabetBookState::ID, 120));
    EXPECT_FALSE(inHistory(DebugMenuState::ID));
}

} // namespace

} // namespace debug_menu_test
