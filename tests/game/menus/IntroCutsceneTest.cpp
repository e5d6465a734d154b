// The opening story: the order of its script, the tap on the lead mascot that
// starts it, and who may leave it early and how.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "dslib/core/BrontSound.h"
#include "dslib/ui/NewButton.h"
#include "game/flow/JsonMenuState.h"
#include "game/foundation/Save.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/menus/IntroCutsceneState.h"

namespace intro_cutscene_test {

namespace {

using game::IntroCutscene;
using game::IntroCutsceneState;
using game::the;

// Enters the opening story and hands it touches without going through a whole game frame, so a
// test can look at the result of one tap before anything else moves. The helpers below read the
// outcome from the game's transition and from the sounds started.
class Intro : public hubmenutest::MenuLoop {
protected:
    IntroCutsceneState* enter(bool seenBefore)
    {
        // Set before the state is entered, as the skip button's visibility depends on it. The flag
        // is only ever set here: passing false relies on a save that has not seen the story.
        if (seenBefore) the.save->setIntroCutsceneComplete();
        game().setGameState(IntroCutsceneState::ID, {}, false);
        // The change of state needs a step to happen. If another state is current after it, the
        // cast gives null and the caller's ASSERT stops the test.
        step();
        return dynamic_cast<IntroCutsceneState*>(game().getCurrentGameState());
    }
    // A touch that began this frame on the lead mascot (or elsewhere).
    static void tap(IntroCutscene& intro, bool onBront)
    {
        newTouch(onBront ? 200 : 10, onBront ? 180 : 10);
        dslib::Object& bront = intro.getBront();
        // The new-touch bits are cleared first in both cases, so a tap elsewhere cannot inherit
        // the touch of an earlier tap on the mascot.
        const std::uint32_t flags = bront.getFlags() & ~IntroCutscene::NEW_TOUCH_MASK;
        bront.setFlags(onBront ? flags | IntroCutscene::NEW_TOUCH_FLAGS : flags);
        // Updates the story alone, then takes the input away so that the next step does not see
        // the same touch again.
        intro.update();
        noInput();
    }
    bool leaving() { return game().getTransitionStep() != dslib::BaseGame::STEP_IDLE; }
    // The story's voice lines, in the order they were spoken.
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; other sounds, such as music, are left out and the order is kept.
        for (const std::string& file : started())
            if (file.rfind("Intro_", 0) == 0 || file.rfind("Global_Klom", 0) == 0) out.push_back(file);
        return out;
    }
};

TEST_F(Intro, TheFirstRunPlaysTheWholeStoryInOrderAndMarksItSeen)
{
    IntroCutsceneState* state = enter(false);
    ASSERT_NE(state, nullptr);
    IntroCutscene& intro = state->getIntro();
    EXPECT_FALSE(state->shouldBeRecorded());
    ASSERT_NE(intro.getSkipButton(), nullptr);
    EXPECT_FALSE(intro.getSkipButton()->isVisible()) << "no skipping on the first run";
    EXPECT_TRUE(intro.isWaitingForTap());
    EXPECT_EQ(intro.getBront().getDefaultState(), unsigned(IntroCutscene::FRONT_IDLE));

    // Taps away from the lead mascot do nothing, however long the child waits.
    for (int i = 0; i < 60; ++i) {
        // Each tap is followed by a step, so time passes as well and a story that began by itself
        // after a while would be noticed.
        tap(intro, false);
        step();
    }
    EXPECT_FALSE(leaving());
    EXPECT_TRUE(intro.isWaitingForTap());

    tap(intro, true);
    EXPECT_FALSE(intro.isWaitingForTap());
    // No step lies between the two readings, so a longer queue could come only from the second
    // tap.
    const std::size_t queued = the.cutscene->getQueueLength();
    tap(intro, true);
    EXPECT_EQ(the.cutscene->getQueueLength(), queued) << "a second tap does not start the story again";

    ASSERT_TRUE(stepUntilState(game::JsonMenuState::ID, 3000));
    // Whole lists are compared, so a line that is missing, repeated or out of place fails alike.
    const std::vector<std::string> expected(std::begin(STORY), std::end(STORY));
    EXPECT_EQ(lines(), expected);
    EXPECT_TRUE(the.save->isIntroCutsceneComplete());
    auto* menu = dynamic_cast<game::JsonMenuState*>(game().getCurrentGameState());
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->getMenuHub(), nullptr) << "the story ends in the title menu";
}

TEST_F(Intro, TheCompanionChangesShapeAlongTheScript)
{
    IntroCutsceneState* state = enter(false);
    ASSERT_NE(state, nullptr);
    IntroCutscene& intro = state->getIntro();
    tap(intro, true);
    // Holds the first default state and then each change, so a shape that lasts many steps appears
    // once, while one that came back later would appear again.
    std::vector<unsigned> defaults = {intro.getKlomper().getDefaultState()};
    // Stops as soon as the story starts to leave, because the companion belongs to a state about
    // to be replaced. The limit ends the loop if the story never finishes.
    for (int i = 0; i < 3000 && game().getTransitionStep() == dslib::BaseGame::STEP_IDLE; ++i) {
        step();
        if (defaults.back() != intro.getKlomper().getDefaultState())
            defaults.push_back(intro.getKlomper().getDefaultState());
    }
    const std::vector<unsigned> expected = {IntroCutscene::FRONT_IDLE, IntroCutscene::KITE, IntroCutscene::NORMAL,
                                            IntroCutscene::TRUCK};
    EXPECT_EQ(defaults, expected);
    EXPECT_EQ(intro.getBront().getDefaultState(), unsigned(IntroCutscene::NORMAL));
}

TEST_F(Intro, AReturningChildMayLeaveByATapElsewhereOrTheSkipButton)
{
    struct Case {
        const char* name;
        bool skipButton;
    };
    // Both ways out run on one game: each round enters the story anew and must reach the title
    // menu before the next.
    for (const Case c : {Case{"a tap elsewhere", false}, Case{"the skip button", true}}) {
        SCOPED_TRACE(c.name);
        IntroCutsceneState* state = enter(true);
        ASSERT_NE(state, nullptr);
        IntroCutscene& intro = state->getIntro();
        ASSERT_NE(intro.getSkipButton(), nullptr);
        EXPECT_TRUE(intro.getSkipButton()->isVisible());
        if (c.skipButton) {
            // The release is sent first and must change nothing; otherwise the press after it
            // would prove nothing about which of the two counts.
            const dslib::ButtonEvent up{nullptr, IntroCutscene::SKIP_BUTTON, dslib::ButtonState::UP,
                                        dslib::ButtonState::DOWN};
            intro.receive(dslib::Event<dslib::ButtonEvent>{nullptr, &up, nullptr, 0});
            EXPECT_FALSE(leaving()) << "only the press counts";
            const dslib::ButtonEvent press{nullptr, IntroCutscene::SKIP_BUTTON, dslib::ButtonState::GO_DOWN,
                                           dslib::ButtonState::UP};
            intro.receive(dslib::Event<dslib::ButtonEvent>{nullptr, &press, nullptr, 0});
        } else {
            // The same tap does nothing on the first run; only the flag in the save makes it a way
            // out here.
            tap(intro, false);
        }
        EXPECT_TRUE(leaving());
        // The target is checked while the change is pending, then again by arriving there.
        EXPECT_EQ(game().getPendingGameStateInfo().id, game::JsonMenuState::ID);
        ASSERT_TRUE(stepUntilState(game::JsonMenuState::ID, 200));
        EXPECT_FALSE(the.cutscene->isPlaying()) << "the rest of the script is dropped";
        settle();
    }
}

} // namespace

} // namespace intro_cutscene_test
