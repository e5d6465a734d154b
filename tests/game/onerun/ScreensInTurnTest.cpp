// Screens played one after another in one program, as the release test run
// and a long play session both do: nothing one screen leaves behind may
// change the next. Each test starts a fresh title, so what carries over from
// a test to the next is what survives in the program itself; the last test
// plays the paths again in one title.
//
// The paths, in this order: the alphabet book and then the title menu's
// start button; the debug menu and then the title menu's debug button; a
// returning child's tap in the intro; the tracing machine's last stop on the
// assembly line with every star.

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "StrokebyChild.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/Input.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/ui/NewButton.h"
#include "game/flow/JsonMenuState.h"
#include "game/flow/MainGameState.h"
#include "game/flow/ResultsScreenState.h"
#include "game/flow/TitleStates.h"
#include "game/foundation/Save.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/menus/AlphabetBookMenu.h"
#include "game/menus/DebugMenu.h"
#include "game/menus/IntroCutsceneState.h"
#include "game/menus/MainMenuHub.h"
#include "game/menus/MenuFixture.h"
#include "game/minigames/strokeby/StrokebyState.h"
#include "port/Display.h"
#include "support/ScriptedPen.h"

namespace screens_in_turn_test {

namespace {

using game::the;

class ScreensInTurn : public hubmenutest::MenuLoop {
protected:
    void SetUp() override
    {
        MenuLoop::SetUp();
        if (IsSkipped() || HasFatalFailure() || !m_started) return;
        m_pen = new testsupport::ScriptedPen();
        the.input->registerInputSource(Ref<dslib::InputSource>(m_pen));
        // The start-up state loads the record: changes made before would be lost.
        for (int i = 0; i < 600 && m_save->loads.empty(); ++i)
            step();
        if (!the.save->getCurrentSlot()) the.save->loadGame();
        ASSERT_NE(the.save->getCurrentSlot(), nullptr);
        DSLIBI_SetScreenBrightness(0);
    }
    // The debug button shows only with the cheats switch on.
    std::string profile() const override { return "grade = 3\ncheats = on\n"; }

    save::Slot& record() { return *the.save->getCurrentSlot(); }
    dslib::GameStateID current() { return game().getCurrentGameState() ? game().getCurrentGameState()->getId() : -1; }
    bool switching() { return game().getTransitionStep() != dslib::BaseGame::STEP_IDLE; }

    // A tap: the pen down for one frame, then up for one.
    void tap(int x, int y)
    {
        m_pen->next = {x, y};
        step();
        m_pen->next = {-1, -1};
        step();
    }
    void tapOn(const dslib::Object* object)
    {
        ASSERT_NE(object, nullptr);
        const auto box = object->getAbsBoundingBox();
        tap((box.min.x.toInt() + box.max.x.toInt()) / 2, (box.min.y.toInt() + box.max.y.toInt()) / 2);
    }

    // The title menu, entered as the intro leaves for it, once its buttons
    // have landed and input is back.
    game::MainMenuHub* titleMenu()
    {
        game().setGameState(game::JsonMenuState::ID,
                            boost::shared_ptr<game::JSONMenuStateParameters>(new game::JSONMenuStateParameters()),
                            true);
        if (!stepUntilState(game::JsonMenuState::ID, 200)) return nullptr;
        settle();
        auto* state = dynamic_cast<game::JsonMenuState*>(game().getCurrentGameState());
        game::MainMenuHub* hub = state ? state->getMenuHub() : nullptr;
        for (int i = 0; i < 300 && hub && !the.input->isEnabled(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH); ++i)
            step();
        return hub;
    }
    // A tap on the title menu's button leads to the state.
    void tapLeadsTo(const char* button, dslib::GameStateID to)
    {
        game::MainMenuHub* hub = titleMenu();
        ASSERT_NE(hub, nullptr);
        ASSERT_NE(hub->getCurMenu(), nullptr);
        tapOn(hub->getCurMenu()->getObject(button));
        EXPECT_TRUE(stepUntilState(to, 200)) << "a tap on " << button << " leads on";
    }

    // The alphabet book's screens: a browse visit, a tapped letter's page,
    // and back to the hub.
    void visitTheAlphabetBook()
    {
        record().curAssemblyLineLetterIdx = 6;
        the.save->setAlphabetBookTutorialComplete();
        game().setGameState(game::AlphabetBookState::ID,
                            boost::shared_ptr<game::AlphabetStateParameters>(new game::AlphabetStateParameters(true)),
                            true);
        ASSERT_TRUE(stepUntilState(game::AlphabetBookState::ID, 200));
        settle();
        auto* book = dynamic_cast<game::AlphabetBookState*>(game().getCurrentGameState());
        ASSERT_NE(book, nullptr);
        for (int i = 0; i < 60; ++i)
            step();
        tapOn(book->menu.getObject("letter_0"));
        for (int i = 0; i < 600; ++i)
            step();
        tapOn(book->menu.getObject("back"));
        for (int i = 0; i < 600 && current() == game::AlphabetBookState::ID; ++i) {
            tapOn(book->menu.getObject("back"));
            step();
        }
        EXPECT_TRUE(stepUntilState(game::MainGameState::ID, 300));
        settle();
    }

    // The debug menu, opened from the title menu and left by its back button.
    void visitTheDebugMenu()
    {
        tapLeadsTo("button_debug", game::DebugMenuState::ID);
        settle();
        auto* debug = dynamic_cast<game::DebugMenuState*>(game().getCurrentGameState());
        ASSERT_NE(debug, nullptr);
        for (int i = 0; i < 30; ++i)
            step();
        tapOn(debug->menu.getObject(debug->menu.getButtonName(0)));
        EXPECT_TRUE(stepUntilState(game::JsonMenuState::ID, 200));
        settle();
    }

    // A child who has seen the story taps away from the lead mascot.
    void tapThroughTheIntro()
    {
        the.save->setIntroCutsceneComplete();
        game().setGameState(game::IntroCutsceneState::ID, {}, true);
        ASSERT_TRUE(stepUntilState(game::IntroCutsceneState::ID, 200));
        settle();
        for (int i = 0; i < 30; ++i)
            step();
        tap(10, 10);
        EXPECT_TRUE(stepUntilState(game::JsonMenuState::ID, 200)) << "the tap leaves the intro";
    }

    // The tracing machine as the last stop of a second-level line, the two
    // stars before it earned; every letter traced and every belt letter
    // tapped.
    void finishTheLineAtTheTracingMachine()
    {
        std::srand(1);
        record().assemblyLineLevel = 1;
        the.save->setStrokebyTutorialComplete();
        game().setGameState(game::StrokebyState::ID,
                            boost::shared_ptr<dslib::GameStateParameters>(
                                new game::MinigameStateParameters(false, false, true, true, false)),
                            true);
        ASSERT_TRUE(stepUntilState(game::StrokebyState::ID, 200));
        settle();
        auto* state = dynamic_cast<game::StrokebyState*>(game().getCurrentGameState());
        ASSERT_NE(state, nullptr);
        game::Strokeby& m = state->getMachine();
        for (int i = 0; i < 40000 && current() == game::StrokebyState::ID && !switching(); ++i) {
            trace(m);
            step();
        }
        m_pen->next = {-1, -1};
        for (int i = 0; i < 400 && current() == game::StrokebyState::ID; ++i)
            step();
        EXPECT_EQ(current(), game::ResultsScreenState::ID) << "the results follow the last stop";
        const auto& queue = game().getGameStateQueue();
        ASSERT_EQ(queue.size(), 1u) << "the book waits behind the results";
        EXPECT_EQ(queue.front().id, game::AlphabetBookState::ID);
    }
    // One frame of a child's stylus: along the letter's points, lifted
    // between strokes; then the belt letters, each tapped once on screen.
    void trace(game::Strokeby& m) { flowtest::playStrokebyFrame(m, *m_pen); }

    testsupport::ScriptedPen* m_pen = nullptr;
};

TEST_F(ScreensInTurn, AfterTheAlphabetBookTheTitleMenusStartButtonLeadsToTheHub)
{
    visitTheAlphabetBook();
    tapLeadsTo("btnStart", game::MainGameState::ID);
}

TEST_F(ScreensInTurn, AfterTheDebugMenuTheTitleMenusDebugButtonOpensItAgain)
{
    visitTheDebugMenu();
    tapLeadsTo("button_debug", game::DebugMenuState::ID);
}

TEST_F(ScreensInTurn, AReturningChildsTapLeavesTheIntro)
{
    tapThroughTheIntro();
}

TEST_F(ScreensInTurn, TheTracingMachinesLastStopWithEveryStarShowsTheResultsWithTheBookQueued)
{
    finishTheLineAtTheTracingMachine();
}

// The same paths in one title, one after another.
TEST_F(ScreensInTurn, ThePathsOneAfterAnotherInOneTitle)
{
    visitTheAlphabetBook();
    tapLeadsTo("btnStart", game::MainGameState::ID);
    visitTheDebugMenu();
    tapLeadsTo("button_debug", game::DebugMenuState::ID);
    tapThroughTheIntro();
    finishTheLineAtTheTracingMachine();
}

} // namespace

} // namespace screens_in_turn_test
