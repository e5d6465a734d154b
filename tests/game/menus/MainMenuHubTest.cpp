// The title menu hub: how it opens (input off until the drop-in has landed),
// where each of its buttons leads, the cheats switch, the exit pop-up and the
// re-prompt; and the menu state that builds it.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "TabletEdition.h"
#include "dslib/core/BrontSound.h"
#include "dslib/data/Backup.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewButton.h"
#include "dslib/ui/NewLabel.h"
#include "game/flow/CreditsState.h"
#include "game/flow/JsonMenuState.h"
#include "game/flow/MainGameState.h"
#include "game/flow/TitleStates.h"
#include "game/foundation/SoundLevels.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/menus/MainMenuHub.h"
#include "support/MadeUpSounds.h"
#include "support/TempDir.h"

namespace main_menu_hub_test {

namespace {

using game::JsonMenuState;
using game::MainMenuHub;
using game::the;

// Layout names of the title buttons whose touch state EachButtonLeadsWhereItShould checks. The
// options button has its own test and is not listed.
constexpr const char* TITLE_BUTTONS[] = {"btnStart", "button_badges", "button_micromods", "button_credits",
                                         "button_debug"};

// Drives the hub by calling its press handler rather than by scripted touches. The usual order is
// landed(), then press(), then step() or settle(). A hub pointer is good only until the next
// enter(), which sets the menu state anew.
class TitleMenu : public hubmenutest::MenuLoop {
protected:
    // Enters the menu state with a record (none when null) and lets the
    // switch finish.
    JsonMenuState* enter(game::JSONMenuStateParameters* record = new game::JSONMenuStateParameters())
    {
        // The shared pointer takes ownership of the record, so each record can serve one call
        // only. A null record becomes an empty pointer. settle() runs no frame when the game is
        // already idle, so the step() ahead of it makes sure that at least one is run.
        game().setGameState(JsonMenuState::ID, boost::shared_ptr<game::JSONMenuStateParameters>(record), false);
        step();
        settle();
        // Gives null when some other state is current, so callers must check the result before
        // using it.
        return dynamic_cast<JsonMenuState*>(game().getCurrentGameState());
    }
    // Enters the title menu and waits for its buttons to land.
    MainMenuHub* landed()
    {
        // Each call enters the state again, so a test can call this repeatedly for a fresh hub.
        // The hub is returned even if input never came on within the limit.
        JsonMenuState* state = enter();
        if (!state || !state->getMenuHub()) return nullptr;
        MainMenuHub* hub = state->getMenuHub();
        untilInputOn();
        return hub;
    }
    static bool inputOn() { return the.input->isEnabled(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH); }
    // Steps until the buttons take input again (at most 200 frames).
    void untilInputOn()
    {
        // The limit keeps a hub that never turns input on from hanging the run. Nothing is
        // reported on giving up, so a test that depends on it checks inputOn() itself.
        for (int i = 0; i < 200 && !inputOn(); ++i)
            step();
    }
    // Presses the options button of the title menu and steps until the
    // options menu is up (at most 100 frames); false when it never came.
    bool openOptions(MainMenuHub& hub)
    {
        press(hub, MainMenuHub::BUTTON_OPTIONS);
        for (int i = 0; i < 100 && hub.getCurrentMenuId() != MainMenuHub::MENU_OPTIONS; ++i)
            step();
        return hub.getCurrentMenuId() == MainMenuHub::MENU_OPTIONS;
    }
    // Hands the hub a button event directly, past touch and visibility. The defaults, up before
    // and down now, describe a fresh press.
    static void press(MainMenuHub& hub, unsigned id, unsigned menu = MainMenuHub::MENU_TITLE,
                      dslib::ButtonState::Type previous = dslib::ButtonState::UP,
                      dslib::ButtonState::Type state = dslib::ButtonState::DOWN)
    {
        // The event takes the new state before the previous one, the reverse of this function's
        // parameters. It lives on the stack, so its address holds only during the call.
        const dslib::ButtonEvent event{nullptr, id, state, previous};
        hub.evalButtonPress(dslib::Event<dslib::ButtonEvent>{nullptr, &event, nullptr, 0}, menu);
    }
    static bool touchable(MainMenuHub& hub, const char* name)
    {
        // A name that the menu lacks also gives false, so callers expecting false should first
        // make sure the object exists.
        const dslib::Object* object = hub.getCurMenu()->getObject(name);
        return object && object->hasFlag(dslib::Object::FLAG_TOUCHABLE);
    }
    dslib::GameStateID pending() { return game().getPendingGameStateInfo().id; }
};

class TitleMenuWithCheats : public TitleMenu {
    // The fixture writes this text to the profile before the title starts, so the switch has to
    // come from an override and cannot be set in a test body.
    std::string profile() const override { return "grade = 3\ncheats = on\n"; }
};

TEST_F(TitleMenu, TheDefaultRecordOpensTheTitleMenuAndAnyOtherRecordNone)
{
    JsonMenuState* state = enter();
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->getMenuHub(), nullptr);
    EXPECT_EQ(state->getMenuHub()->getCurrentMenuId(), MainMenuHub::MENU_TITLE);
    ASSERT_NE(state->getMenuHub()->getCurMenu(), nullptr);
    EXPECT_TRUE(game().isGameStateQueueEmpty());

    struct Case {
        const char* name;
        game::JSONMenuStateParameters* record;
    };
    // A null record and one with a first argument of 1 must both still enter the state, only
    // without a hub. enter() takes over the allocated one.
    const Case cases[] = {{"no record", nullptr}, {"another menu type", new game::JSONMenuStateParameters(1, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JsonMenuState* empty = enter(c.record);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->getMenuHub(), nullptr);
    }
}

TEST_F(TitleMenu, InputStaysOffAndPressesAreDroppedUntilTheButtonsHaveLanded)
{
    // Uses enter() instead of landed(), which would wait until the drop-in was over.
    JsonMenuState* state = enter();
    ASSERT_NE(state, nullptr);
    MainMenuHub* hub = state->getMenuHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->getTrackedObject(), nullptr) << "the drop-in is watched";
    EXPECT_FALSE(inputOn());
    press(*hub, MainMenuHub::BUTTON_START);
    EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE)
        << "a press during the drop-in counts for nothing";
    // A counted start press takes touch away from the buttons, so a button that is still touchable
    // shows the press had no side effect either.
    EXPECT_TRUE(touchable(*hub, "btnStart"));

    int frames = 0;
    while (!inputOn() && frames < 200) {
        step();
        ++frames;
    }
    EXPECT_TRUE(inputOn());
    // Delay and fall add up to 30 to 34 frames, but enter() may already have used some of them
    // before this count began, so the bound is set lower.
    EXPECT_GT(frames, 20) << "the buttons fall for 20 frames behind a 10-14 frame delay";
    EXPECT_EQ(hub->getTrackedObject(), nullptr);
}

TEST_F(TitleMenu, EachButtonLeadsWhereItShould)
{
    struct Case {
        const char* name;
        unsigned id;
        // A pointer to the state's id rather than the id itself, so that null can stand for no
        // switch.
        dslib::GameStateID* to; // null: stays in the title menu
        const char* narration;  // spoken before the switch, or null
        bool disables;
    };
    // The debug button is hidden in this fixture because cheats are off, yet its row works since
    // press() does not look at visibility.
    const Case cases[] = {
        {"start", MainMenuHub::BUTTON_START, &game::MainGameState::ID, nullptr, true},
        {"badges", MainMenuHub::BUTTON_BADGES, &game::BadgesMenuState::ID, "Start_Nar_Badges.ogg", true},
        {"micromods", MainMenuHub::BUTTON_MICROMODS, &game::MicromodsMenuState::ID, "Start_Nar_Micromods.ogg", true},
        {"credits", MainMenuHub::BUTTON_CREDITS, &game::CreditsState::ID, "Credits_Klomper_People.ogg", true},
        {"debug", MainMenuHub::BUTTON_DEBUG, &game::DebugMenuState::ID, nullptr, false},
        {"an unknown id", 77, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainMenuHub* hub = landed();
        ASSERT_NE(hub, nullptr);
        press(*hub, c.id);
        // Checked right after the press, while the title menu is still the current one. Names that
        // are not in the layout are skipped.
        for (const char* name : TITLE_BUTTONS)
            if (hub->getCurMenu()->getObject(name)) {
                EXPECT_EQ(touchable(*hub, name), !c.disables) << name;
            }
        if (c.narration) {
            EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE) << "the narration comes first";
            EXPECT_TRUE(the.cutscene->isPlaying());
            for (int i = 0; i < 100 && game().getTransitionStep() == dslib::BaseGame::STEP_IDLE; ++i)
                step();
            // heard() searches everything started since the test began. No two rows share a
            // narration file, so an earlier row cannot satisfy this check.
            EXPECT_TRUE(heard(c.narration));
        }
        if (c.to) {
            EXPECT_NE(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE);
            EXPECT_EQ(pending(), *c.to);
        } else {
            EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE);
        }
        if (c.id == MainMenuHub::BUTTON_START) {
            // The parameters are read while the switch is still pending, so this has to come
            // before settle().
            auto record =
                boost::dynamic_pointer_cast<game::MainGameStateParameters>(game().getPendingGameStateInfo().parameters);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->lastStateInfo, game::MainGameStateParameters::FROM_MAIN_MENU);
        }
        EXPECT_TRUE(heard(testsupport::fileOf(MainMenuHub::SELECT_SFX)));
        // Lets the switch finish, so that the next row does not enter the title menu in the middle
        // of one.
        settle();
    }
}

TEST_F(TitleMenu, OnlyAFreshPressCountsAndOptionsOpenTheirMenuAndLeadBack)
{
    MainMenuHub* hub = landed();
    ASSERT_NE(hub, nullptr);
    using S = dslib::ButtonState;
    // Every pair here differs from up to down, the one change that counts. As none of them may
    // leave the menu, a single hub serves all rows and the options walk after them.
    const struct {
        const char* name;
        S::Type previous, state;
    } ignored[] = {{"held", S::DOWN, S::DOWN},
                   {"a disabled look", S::DISABLED_UP, S::DOWN},
                   {"disabled and pressed", S::DISABLED_DOWN, S::DOWN},
                   {"going down", S::UP, S::GO_DOWN},
                   {"a release", S::DOWN, S::UP}};
    for (const auto& c : ignored) {
        SCOPED_TRACE(c.name);
        press(*hub, MainMenuHub::BUTTON_START, MainMenuHub::MENU_TITLE, c.previous, c.state);
        EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE);
    }

    EXPECT_TRUE(openOptions(*hub));
    // Presses made while input is off can be dropped, so the back button waits until it is on
    // again.
    untilInputOn();
    press(*hub, MainMenuHub::OPTIONS_BUTTON_BACK, MainMenuHub::MENU_OPTIONS);
    for (int i = 0; i < 100 && hub->getCurrentMenuId() != MainMenuHub::MENU_TITLE; ++i)
        step();
    EXPECT_EQ(hub->getCurrentMenuId(), MainMenuHub::MENU_TITLE);
    EXPECT_TRUE(heard("Start_Nar_Options.ogg"));
}

// A step of a level on the options screen starts from the level playing, and
// its meter shows the level playing, whether the player's folder takes the
// file or not (here one beneath a regular file, which no user can write).
TEST_F(TitleMenu, TheOptionsMetersShowTheLevelsPlayingWhetherTheFileIsKeptOrNot)
{
    testsupport::TempDir folder("options-folder");
    folder.write("blocked", "a file, not a folder\n");
    // Both paths end in a slash because the file name is appended to them directly. In the second,
    // "blocked" is a regular file, so no folder can exist beneath it.
    const struct {
        const char* name;
        std::string docBase;
        bool kept;
    } folders[] = {{"a folder that takes the file", folder / "data/", true},
                   {"a folder that cannot be written", folder / "blocked/data/", false}};
    for (const auto& c : folders) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(folder / "data");
        std::snprintf(g_DOCBASE, sizeof g_DOCBASE, "%s", c.docBase.c_str());
        // Puts the levels back to their defaults, so the second row does not start from what the
        // first one left playing.
        game::applySoundLevels(the.brontSound, {});
        MainMenuHub* hub = landed();
        ASSERT_NE(hub, nullptr);
        ASSERT_TRUE(openOptions(*hub));
        untilInputOn();
        // Music goes down twice on purpose. In the blocked folder a step taken from the file would
        // start from the default each time, and the second press would end where the first did.
        for (unsigned id :
             {MainMenuHub::OPTIONS_MUSIC_DOWN, MainMenuHub::OPTIONS_MUSIC_DOWN, MainMenuHub::OPTIONS_VOICES_DOWN})
            press(*hub, id, MainMenuHub::MENU_OPTIONS);
        EXPECT_EQ(the.brontSound->getMusicLevel(), 60);
        EXPECT_EQ(the.brontSound->getVoiceLevel(), 80);
        // Gives -1 when the meter is missing or is no sprite, so the comparison fails instead of
        // the test crashing.
        const auto frame = [hub](const char* meter) {
            auto* sprite = dynamic_cast<dslib::NewSpriteObject*>(hub->getCurMenu()->getObject(meter));
            return sprite ? int(sprite->getFrame()) : -1;
        };
        // One meter frame stands for 20 of the level: 60 / 20 = 3 for music after two presses, 80
        // / 20 = 4 for voices after one.
        EXPECT_EQ(frame("music_level"), 3);
        EXPECT_EQ(frame("voices_level"), 4);
        // With nothing saved the load gives the default, STEPS, for both levels. That tells a
        // level that was kept from one that is merely playing.
        const game::SoundLevels kept = game::loadSoundLevels(c.docBase + "sound-levels.txt");
        EXPECT_EQ(kept.music, c.kept ? 3 : game::SoundLevels::STEPS);
        EXPECT_EQ(kept.voices, c.kept ? 4 : game::SoundLevels::STEPS);
        press(*hub, MainMenuHub::OPTIONS_BUTTON_BACK, MainMenuHub::MENU_OPTIONS);
        settle();
    }
}

// Both editions read the one options layout: on the tablet's larger screen
// its panel keeps to the middle and its way back to the bottom left corner,
// and the background stays at the top left corner.
TEST_F(TitleMenu, TheOptionsScreenFitsTheTabletsLargerScreen)
{
    // Holds plain numbers, because the handheld objects are not to be relied on once the tablet
    // pass has entered the menu again.
    struct Place {
        int backgroundX, backgroundY, settingsX, settingsY, backX, backY;
    };
    // Reports failure as an empty optional, since the ASSERT macros work only in functions that
    // return void.
    const auto optionsOn = [this](bool tablet) -> std::optional<Place> {
        // Declared outside the if so that the tablet edition lasts until the lambda returns,
        // through the loading of the menu and the reading of the positions.
        std::optional<menutest::TabletEdition> edition;
        if (tablet) edition.emplace();
        MainMenuHub* hub = landed();
        if (!hub) return std::nullopt;
        if (!openOptions(*hub)) return std::nullopt;
        const dslib::Object* background = hub->getCurMenu()->getObject("background");
        const dslib::Object* settings = hub->getCurMenu()->getObject("settings");
        const dslib::Object* back = hub->getCurMenu()->getObject("back");
        if (!background || !settings || !back) return std::nullopt;
        const auto at = [](const dslib::Object* o) { return o->getAbsPosition(); };
        return Place{at(background).x.toInt(), at(background).y.toInt(), at(settings).x.toInt(),
                     at(settings).y.toInt(),   at(back).x.toInt(),       at(back).y.toInt()};
    };
    const std::optional<Place> handheld = optionsOn(false);
    ASSERT_TRUE(handheld.has_value());
    const std::optional<Place> tablet = optionsOn(true);
    ASSERT_TRUE(tablet.has_value());
    EXPECT_EQ(tablet->backgroundX, handheld->backgroundX);
    EXPECT_EQ(tablet->backgroundY, handheld->backgroundY);
    // A centred panel moves by half the extra room, (480 - 320) / 2 = 80 across and (272 - 240) /
    // 2 = 16 down. The back button, tied to the bottom, moves down by the full 32 and not
    // sideways.
    EXPECT_EQ(tablet->settingsX, handheld->settingsX + (480 - 320) / 2);
    EXPECT_EQ(tablet->settingsY, handheld->settingsY + (272 - 240) / 2);
    EXPECT_EQ(tablet->backX, handheld->backX);
    EXPECT_EQ(tablet->backY, handheld->backY + 272 - 240);
}

TEST_F(TitleMenu, WithoutCheatsTheDebugButtonAndTheGradeAreHidden)
{
    MainMenuHub* hub = landed();
    ASSERT_NE(hub, nullptr);
    // The button exists even without cheats and is only hidden and disabled, so code may reach it
    // without a null check in both modes.
    ASSERT_NE(hub->getDebugButton(), nullptr);
    EXPECT_FALSE(hub->getDebugButton()->isVisible());
    EXPECT_FALSE(hub->getDebugButton()->isEnabled());
    EXPECT_FALSE(hub->getCurMenu()->getObject("grade")->isVisible());
}

TEST_F(TitleMenuWithCheats, WithCheatsTheDebugButtonShowsAndTheGradeIsWritten)
{
    MainMenuHub* hub = landed();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->getDebugButton()->isVisible());
    auto* grade = dynamic_cast<dslib::NewLabel*>(hub->getCurMenu()->getObject("grade"));
    ASSERT_NE(grade, nullptr);
    EXPECT_TRUE(grade->isVisible());
}

TEST_F(TitleMenu, HomeOpensTheExitPopUpWhichCancelHidesAndConfirmLeaves)
{
    MainMenuHub* hub = landed();
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->getPopUpPanel(), nullptr);
    EXPECT_FALSE(hub->getPopUpPanel()->isVisible());
    EXPECT_FALSE(hub->getCover().isVisible());

    // Writes the key straight into the player's last input. The tests then call update() directly
    // instead of step(), as a whole frame could replace that input.
    auto home = [] {
        game::the.player->m_input = dslib::InputEvent();
        game::the.player->m_input.keys = game::Player::KEY_HOME;
    };
    home();
    hub->update();
    // Clears the key, so a later update does not take it for another press of home.
    hubmenutest::MenuLoop::noInput();
    for (dslib::Object* o : std::vector<dslib::Object*>{&hub->getCover(), hub->getPopUpPanel(), hub->getPopUpText(),
                                                        hub->getConfirmButton(), hub->getCancelButton()})
        EXPECT_TRUE(o->isVisible());
    EXPECT_EQ(the.brontSound->getVOQueue().back(), MainMenuHub::EXIT_VO);

    // The pop-up's buttons report through receive(), not through evalButtonPress() with a menu id,
    // so press() is not used here.
    const dslib::ButtonEvent cancel{nullptr, MainMenuHub::BUTTON_EXIT_CANCEL, dslib::ButtonState::DOWN,
                                    dslib::ButtonState::UP};
    hub->receive(dslib::Event<dslib::ButtonEvent>{nullptr, &cancel, nullptr, 0});
    for (dslib::Object* o : std::vector<dslib::Object*>{&hub->getCover(), hub->getPopUpPanel(), hub->getPopUpText(),
                                                        hub->getConfirmButton(), hub->getCancelButton()})
        EXPECT_FALSE(o->isVisible());

    // Once start has been pressed the title menu is no longer live: no pop-up.
    press(*hub, MainMenuHub::BUTTON_START);
    home();
    hub->update();
    EXPECT_FALSE(hub->getPopUpPanel()->isVisible());
}

TEST_F(TitleMenu, EightHundredQuietFramesBringTheWelcomeBack)
{
    MainMenuHub* hub = landed();
    ASSERT_NE(hub, nullptr);
    // The welcome may still be waiting in the queue or may already have left it to play, so both
    // places count.
    auto welcomeQueued = [] {
        const auto& queue = the.brontSound->getVOQueue();
        if (!queue.empty()) return queue.back() == MainMenuHub::WELCOME_VO;
        return the.brontSound->isVOPlaying() && the.brontSound->getVOName() == MainMenuHub::WELCOME_VO;
    };
    // Silences whatever the opening of the menu was still saying, which could otherwise pass for
    // the re-prompt.
    the.brontSound->stopVO();
    // Sets the counter directly instead of running hundreds of frames. One frame short of the
    // limit, update() must neither speak nor change the counter.
    the.player->m_inactiveTime = MainMenuHub::REPROMPT_FRAMES - 1;
    hub->update();
    EXPECT_FALSE(welcomeQueued());
    EXPECT_EQ(the.player->m_inactiveTime, MainMenuHub::REPROMPT_FRAMES - 1);
    the.player->m_inactiveTime = MainMenuHub::REPROMPT_FRAMES;
    hub->update();
    EXPECT_TRUE(welcomeQueued());
    // The counter starts over, so the next welcome needs another full quiet spell.
    EXPECT_EQ(the.player->m_inactiveTime, 0u);
}

} // namespace

} // namespace main_menu_hub_test
