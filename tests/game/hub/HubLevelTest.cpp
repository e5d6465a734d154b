// The hub level on the title's headless frame loop with the built demo data:
// what it spawns, where the companion enters, the scene it picks on entry,
// the machine hum, the idle line, the two pop-ups, the full meter and a walk
// to a machine door that opens the machine.
#include <cstdlib>
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "app/PlatformHost.h"
#include "dslib/core/BrontSound.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/Camera3D.h"
#include "dslib/render/Screens.h"
#include "dslib/ui/NewLabel.h"
#include "dslib/world/Camera2D.h"
#include "game/flow/DedaveState.h"
#include "game/flow/JsonMenuState.h"
#include "game/flow/MainGameState.h"
#include "game/flow/ResultsScreenState.h"
#include "game/flow/TitleStates.h"
#include "game/foundation/Clickable.h"
#include "game/foundation/FactoryWrapSpriteObject.h"
#include "game/foundation/Hud.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/Player.h"
#include "game/hub/FactoryLevel.h"
#include "game/hub/TransitionObject.h"
#include "port/Display.h"
#include "port/Files.h"
#include "support/GlContext.h"
#include "support/ScriptedPen.h"
#include "support/SoundFiles.h"

namespace hub_level_test {

namespace {

using game::FactoryLevel;
using game::the;
using hubtest::Code;

using hubtest::wholeX;

// Runs the real hub level frame by frame and checks what it spawns, says, shows and asks the game
// to open next. A test usually sets the save record, calls enter() for a level pointer, then
// either calls the level directly or steps frames. Tests share the globals behind the: the save,
// the player and the camera. Sound checks take the length of the audio log before the action and
// look only at what started after that mark, so the mark's place matters.
class Hub : public hubtest::HubLoop {
protected:
    void SetUp() override
    {
        HubLoop::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for again here before the install folder is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The hub's sounds the tests listen for, each 300 ms long.
        for (const vo::Effect& effect : FactoryLevel::MACHINE_SOUNDS)
            silentSounds({effect.name()});
        // Seven files, numbered 2 to 8. The idle test matches their common prefix, so it does not
        // depend on which of them the level picks.
        for (int n = 2; n <= 8; ++n)
            silentSounds({"Factory_Nar_LAL_Inactive" + std::to_string(n) + ".ogg"});
    }
};

TEST_F(Hub, SpawnsTheMascotsDoorsAndSceneryOfTheHubData)
{
    // The save is changed before the hub is entered, so that the level starts up with the
    // tutorials already done.
    pastTutorials();
    FactoryLevel* level = enter(Code::FROM_MAIN_MENU);
    ASSERT_NE(level, nullptr);
    struct Mascot {
        unsigned classId;
        const char* name;
        int x;
    };
    // Nubbo and Fennet each stand in the hub twice, so a class id alone does not tell which one is
    // meant; the lookup needs the name as well. The four at the machines stand 70 pixels right of
    // their doors, for example 470 beside the door at 400.
    for (const Mascot& m :
         {Mascot{game::Bront::CLASS_ID, "Bront", 250}, Mascot{game::Nubbo::CLASS_ID, "NubboAtVaultrix", 470},
          Mascot{game::Nubbo::CLASS_ID, "NubboAtStrokeby", 1130},
          Mascot{game::Fennet::CLASS_ID, "FennetAtPinwhirl", 790},
          Mascot{game::Fennet::CLASS_ID, "FennetAtThumpwick", 1450}}) {
        SCOPED_TRACE(m.name);
        game::CVActor* actor = level->getNPCInstance(m.classId, m.name);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(wholeX(actor->getAbsPosition()), m.x);
    }
    EXPECT_EQ(level->getNPCInstance(game::Nubbo::CLASS_ID, "Bront"), nullptr) << "the class must match too";
    ASSERT_EQ(level->getEntrances().size(), 5u);
    EXPECT_EQ(level->getScenery().size(), 5u);
    // Hum order: catching, tracing, word, ball.
    EXPECT_EQ(wholeX(level->getMachinePosition(0)), 400);
    // The index follows the hum order and not the order along the floor, which is why the
    // positions run 400, 1060, 1380, 720.
    EXPECT_EQ(wholeX(level->getMachinePosition(1)), 1060);
    EXPECT_EQ(wholeX(level->getMachinePosition(2)), 1380);
    EXPECT_EQ(wholeX(level->getMachinePosition(3)), 720);
    ASSERT_NE(level->getLever(), nullptr);
    EXPECT_EQ(level->getLever()->getLinkedToy(), level->getLinkedToy());
    // Without this check the comparison above would also pass if both the lever and the level had
    // no toy.
    EXPECT_NE(level->getLinkedToy(), nullptr);
    EXPECT_FALSE(level->getCover().isVisible());
}

TEST_F(Hub, TheCompanionEntersBesideTheMascotOfWhereTheChildComesFrom)
{
    pastTutorials();
    struct Case {
        Code code;
        unsigned classId;
        const char* mascot;
    };
    const Case cases[] = {
        {Code::FROM_MAIN_MENU, game::Bront::CLASS_ID, "Bront"},
        {Code::FROM_ALPHABET_BOOK, game::Bront::CLASS_ID, "Bront"},
        {Code::FROM_VAULTRIX, game::Nubbo::CLASS_ID, "NubboAtVaultrix"},
        {Code::FROM_PINWHIRL, game::Fennet::CLASS_ID, "FennetAtPinwhirl"},
        {Code::FROM_STROKEBY, game::Nubbo::CLASS_ID, "NubboAtStrokeby"},
        {Code::FROM_THUMPWICK, game::Fennet::CLASS_ID, "FennetAtThumpwick"},
        {Code::FROM_ASSEMBLY_LINE_STAR_MISSED, game::Bront::CLASS_ID, "Bront"},
        {Code::FROM_ASSEMBLY_LINE_LEFT, game::Bront::CLASS_ID, "Bront"},
        {Code(8), game::Bront::CLASS_ID, "Bront"},
    };
    // enter() recognises the new hub by its code alone. Two neighbouring cases with the same code
    // could be handed the hub that is still running, so codes next to each other must differ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mascot + std::string(" code ") + std::to_string(c.code));
        FactoryLevel* level = enter(c.code);
        ASSERT_NE(level, nullptr);
        game::CVActor* mascot = level->getNPCInstance(c.classId, c.mascot);
        ASSERT_NE(mascot, nullptr);
        // The companion stands 70 pixels right of the mascot: 320 beside Bront at 250, 540 beside
        // the Nubbo at 470. Codes without a mascot of their own, such as the alphabet book's or 8,
        // end up beside Bront.
        EXPECT_EQ(wholeX(the.player->getAbsPosition()), wholeX(mascot->getAbsPosition()) + 70);
    }
}

TEST_F(Hub, TheSceneOnEntryFollowsTheSaveRecord)
{
    using Scene = FactoryLevel::EntryScene;
    // levelUps is counted from the slot's original assembly line level. record is the index the
    // level reports for a progress scene, 0 for letter 5, 1 for letter 10 and 3 for letter 20; the
    // other scenes report -1.
    struct Case {
        const char* name;
        Code code;
        bool pinwhirlTutorial, strokebyTutorial, movementTutorial;
        unsigned levelUps, letterIdx, highestPlayed;
        Scene expected;
        int record;
    };
    const Case cases[] = {
        {"first visit: the intro", Code::FROM_MAIN_MENU, false, false, false, 0, 0, 0, Scene::INTRO, -1},
        {"level 1 waits for the tracing tutorial", Code::FROM_MAIN_MENU, true, false, true, 1, 0, 0, Scene::CLOSING,
         -1},
        {"failed line, walking tutorial due", Code(6), true, true, false, 0, 0, 0, Scene::TRY_AGAIN_THEN_MOVEMENT, -1},
        {"passed line, walking tutorial due", Code(8), true, true, false, 0, 0, 0, Scene::SUCCESS_THEN_MOVEMENT, -1},
        {"walking tutorial due", Code::FROM_MAIN_MENU, true, true, false, 0, 0, 0, Scene::MOVEMENT, -1},
        {"line level passed the original: closing", Code(8), true, true, true, 1, 0, 0, Scene::CLOSING, -1},
        {"letter 5: first progress scene", Code(8), true, true, true, 0, 5, 0, Scene::PROGRESS, 0},
        {"jump to 12: only the scene of 5", Code(6), true, true, true, 0, 12, 0, Scene::PROGRESS, 0},
        {"12 after 5 was played: the scene of 10", Code(6), true, true, true, 0, 12, 5, Scene::PROGRESS, 1},
        {"20 after 15", Code::FROM_MAIN_MENU, true, true, true, 0, 20, 15, Scene::PROGRESS, 3},
        {"already played: try again", Code(6), true, true, true, 0, 5, 5, Scene::TRY_AGAIN, -1},
        {"between scenes: success", Code(8), true, true, true, 0, 7, 5, Scene::SUCCESS, -1},
        {"nothing due", Code::FROM_VAULTRIX, true, true, true, 0, 7, 5, Scene::NONE, -1},
    };
    pastTutorials();
    FactoryLevel* level = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new hub is entered only when the code changes. The rest of a case lives in the save
        // slot, which chooseEntryScene() looks at on each call, so the same level can answer for
        // several cases.
        if (!level || level->getLastStateInfo() != c.code) level = enter(c.code);
        ASSERT_NE(level, nullptr);
        // The slot is filled after entering, which overwrites what pastTutorials() set. Each field
        // that the cases vary is written anew, so nothing carries over from the case before.
        save::Slot& slot = *the.save->getCurrentSlot();
        slot.tutorialComplete[MinigamesEnum::PINWHIRL] = c.pinwhirlTutorial;
        slot.tutorialComplete[MinigamesEnum::STROKEBY] = c.strokebyTutorial;
        slot.movementTutorialComplete = c.movementTutorial;
        slot.endCutsceneComplete = 0;
        slot.masteredAssemblyLine = 0;
        // Written relative to the original level so the case holds whatever level the slot started
        // with: levelUps 1 means the line has been raised once, which brings the closing scene.
        slot.assemblyLineLevel = slot.originalAssemblyLineLevel + c.levelUps;
        slot.curAssemblyLineLetterIdx = c.letterIdx;
        slot.highestProgressCutscene = c.highestPlayed;
        // No case expects -2, so a -1 afterwards proves that the call wrote the record even when
        // there is no progress scene.
        int record = -2;
        EXPECT_EQ(static_cast<int>(level->chooseEntryScene(&record)), static_cast<int>(c.expected));
        EXPECT_EQ(record, c.record);
    }
}

TEST_F(Hub, TheHumFollowsTheNearestDoorWithTenStepsOfHysteresis)
{
    pastTutorials();
    FactoryLevel* level = enter(Code::FROM_MAIN_MENU);
    ASSERT_NE(level, nullptr);
    struct Case {
        const char* name;
        int x;
        int volume;
    };
    // The catching machine's door stands at 400, the ball machine's at 720.
    const Case cases[] = {
        {"at the door: 59", 400, 59},
        {"5 px off: 58 is within 10, kept", 405, 59},
        {"100 px off: 30", 500, 30},
        {"the other side, also 100 px: 30", 300, 30},
        {"250 px off: out of range, left alone", 150, 30},
        {"200 px from the catching door; the ball door wins the comparison at 120 px: 24, kept", 600, 30},
        {"the ball door by the 70 px look-ahead at 190 px: 3", 530, 3},
        {"at the ball door", 720, 59},
    };
    // The order of the cases matters, because each starts from the volume the last one left. At
    // 600 the new value 24 is only 6 away from 30 and is not taken; at 530 the value 3 is 27 away
    // and is. There the ball door is 190 pixels off against 130 for the catching door, but the
    // look-ahead of 70 makes it 120, so it wins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeCompanion(c.x);
        level->playSFXOfClosestMachine();
        EXPECT_EQ(level->getHumVolume(), c.volume);
    }
    const std::size_t log = audioLog().size();
    // At 530 the ball machine is still the chosen one, so the move to 400 changes machines and
    // must start the catching machine's own sound. The mark was taken after the table, so starts
    // from the cases above cannot satisfy the check.
    placeCompanion(530);
    level->playSFXOfClosestMachine();
    placeCompanion(400);
    level->playSFXOfClosestMachine();
    step();
    const std::vector<std::string> started = startedSince(log);
    EXPECT_NE(std::find(started.begin(), started.end(), "Factory_Vaultrix_Machine.wav"), started.end());
}

TEST_F(Hub, TheIdleLinePlaysOnlyAtExactlyEightHundredFramesAwayFromTheMascots)
{
    pastTutorials();
    FactoryLevel* level = enter(Code::FROM_MAIN_MENU);
    ASSERT_NE(level, nullptr);
    FactoryLevel::ms_checkForInactivity = false;
    struct Case {
        const char* name;
        int x;
        std::uint32_t inactive;
        bool line;
    };
    const Case cases[] = {
        {"799 frames", 1000, 799, false},
        {"800 frames", 1000, 800, true},
        {"801 frames", 1000, 801, false},
        {"800 frames beside the lead mascot", 260, 800, false},
    };
    // The spot at 1000 is 130 pixels from the nearest mascot, the Nubbo at 1130, while 260 is only
    // 10 from Bront. The last case thus has the right count but the wrong place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeCompanion(c.x);
        // The count is set by hand instead of waiting 800 frames, about 13.6 seconds of the loop's
        // clock. level->update() is called directly afterwards, so no whole frame can change the
        // number before the level compares it.
        the.player->m_inactiveTime = c.inactive;
        const std::size_t log = audioLog().size();
        level->update();
        // The level puts the count back to 0 when it plays the line, so a count left standing
        // means that it stayed silent.
        EXPECT_EQ(the.player->m_inactiveTime == 0, c.line);
        step();
        const std::vector<std::string> started = startedSince(log);
        const bool idle = std::any_of(started.begin(), started.end(),
                                      [](const std::string& f) { return f.rfind("Factory_Nar_LAL_Inactive", 0) == 0; });
        EXPECT_EQ(idle, c.line);
        // Stops the line so that it does not run on into the next case.
        if (the.brontSound) the.brontSound->stopVO();
    }
}

TEST_F(Hub, TheExitPopUpAsksAndEitherStaysOrGoesToTheMainMenu)
{
    pastTutorials();
    FactoryLevel* level = enter(Code::FROM_MAIN_MENU);
    ASSERT_NE(level, nullptr);
    game::Hud* hud = level->getHud();
    ASSERT_NE(hud, nullptr);
    // Stands in for a press of the back button: the level sees the HUD's flag in its update, opens
    // the pop-up and clears the flag, as the first check below shows.
    auto open = [&] {
        hud->backPressed = true;
        level->update();
    };
    open();
    EXPECT_FALSE(hud->backPressed);
    EXPECT_TRUE(level->getPopUpPanel()->isVisible());
    EXPECT_TRUE(level->getExitLabel()->isVisible());
    EXPECT_FALSE(level->getPopUpLetter()->isVisible());
    // The exit question and the machine prompt share one panel and the same two buttons, told
    // apart by the buttons' ids. The ids must therefore be set on each opening, or a press would
    // answer the other question.
    EXPECT_EQ(level->getConfirmButton()->getId(), FactoryLevel::EXIT_LEAVE);
    EXPECT_EQ(level->getCancelButton()->getId(), FactoryLevel::EXIT_STAY);
    EXPECT_TRUE(level->getCover().isVisible());
    EXPECT_EQ(level->getCover().getOpacity(), 1) << "a touch shield, not drawn";

    press(*level, level->getCancelButton(), FactoryLevel::EXIT_STAY);
    EXPECT_FALSE(level->getPopUpPanel()->isVisible());
    EXPECT_FALSE(level->getCover().isVisible());
    EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE);

    // The machine prompt after a cancelled exit has its own ids again.
    level->handleVaultrixPrompt(true);
    EXPECT_EQ(level->getConfirmButton()->getId(), FactoryLevel::PROMPT_GO);
    EXPECT_EQ(level->getCancelButton()->getId(), FactoryLevel::PROMPT_NOT_NOW);
    EXPECT_TRUE(level->getPopUpLetter()->isVisible());
    EXPECT_FALSE(level->getExitLabel()->isVisible());
    press(*level, level->getCancelButton(), FactoryLevel::PROMPT_NOT_NOW);
    EXPECT_FALSE(level->getPopUpPanel()->isVisible());

    open();
    // A press event from a disabled state counts for nothing.
    dslib::ButtonEvent stale{level->getConfirmButton(), FactoryLevel::EXIT_LEAVE, dslib::ButtonState::DOWN,
                             dslib::ButtonState::DISABLED_DOWN};
    level->receive(dslib::Event<dslib::ButtonEvent>{level->getConfirmButton(), &stale, level->getConfirmButton(), 0});
    EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE);
    press(*level, level->getConfirmButton(), FactoryLevel::EXIT_LEAVE);
    // Only the request is checked. The pending state is set at once by the press, without stepping
    // through the change of state.
    EXPECT_EQ(pendingState(), game::JsonMenuState::ID);
}

TEST_F(Hub, TheMachinePromptsGoAsksForTheCatchingMachineOnTheAssemblyLine)
{
    pastTutorials();
    FactoryLevel* level = enter(Code::FROM_MAIN_MENU);
    ASSERT_NE(level, nullptr);
    level->handleVaultrixPrompt(true);
    EXPECT_TRUE(level->getPopUpPanel()->isVisible());
    EXPECT_TRUE(level->getCover().isVisible());
    press(*level, level->getConfirmButton(), FactoryLevel::PROMPT_GO);
    EXPECT_EQ(pendingState(), game::VaultrixState::ID);
    auto params =
        boost::dynamic_pointer_cast<game::MinigameStateParameters>(game().getPendingGameStateInfo().parameters);
    // The cast gives null if the pending state carries parameters of another type, so this must
    // hold before they are read. Unlike a tap on a machine's door, the prompt's answer asks for a
    // game that is not free play.
    ASSERT_TRUE(params);
    EXPECT_FALSE(params->isFreePlay);
    EXPECT_FALSE(params->showIntro);
}

// "Not now" on the machine prompt: the prompt's lines are dropped, the
// prompt and its shield go, the companion stands at rest and may walk and
// be touched again, the back click plays and Bront says he will wait; the
// hub stays. The loop's install folder holds only the files a test puts
// there, so the click has one too: without it the platform refuses the
// start and the log shows no click.
TEST_F(Hub, TheMachinePromptsNotNowClosesItAndBrontSaysHeWillWait)
{
    pastTutorials();
    silentSounds({"Factory_LAL_Bront_NotNow.ogg", "h_KROM_BackSfx_6.ogg"});
    FactoryLevel* level = enter(Code::FROM_MAIN_MENU);
    ASSERT_NE(level, nullptr);
    game::Klomper* klomper = game::the.player->m_avatar;
    ASSERT_NE(klomper, nullptr);
    level->handleVaultrixPrompt(true);
    ASSERT_TRUE(level->getPopUpPanel()->isVisible());
    ASSERT_FALSE(companionMayWalk());
    // The companion is made to talk first, so that state 0 after the press shows a real change and
    // not the state it was already in.
    klomper->setState(game::CVActor::STATE_TALK);
    ASSERT_EQ(klomper->klomperHandler()->getCurrentState(), unsigned(game::CVActor::STATE_TALK));
    const std::string letter = game::getLetterSoundFileWithoutExtension(std::uint32_t(level->getCurrentLetter()), 0, 1);
    const std::size_t log = audioLog().size();

    press(*level, level->getCancelButton(), FactoryLevel::PROMPT_NOT_NOW);
    EXPECT_EQ(klomper->klomperHandler()->getCurrentState(), 0u) << "the companion at rest";
    for (dslib::Object* shown : std::initializer_list<dslib::Object*>{
             level->getPopUpPanel(), level->getPopUpLetter(), level->getConfirmButton(), level->getCancelButton()})
        EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(level->getCover().isVisible()) << "the hub takes touches again";
    EXPECT_TRUE(companionMayWalk());
    EXPECT_TRUE(klomper->hasFlag(dslib::Object::FLAG_TOUCHABLE));
    // Waiting for Bront's line also steps the frames in which dropped lines could still have
    // started. The list taken next covers that whole stretch, so the checks that something was not
    // said have time behind them.
    EXPECT_TRUE(untilStarted("Factory_LAL_Bront_NotNow", log, 600));
    const std::vector<std::string> started = startedSince(log);
    EXPECT_NE(std::find(started.begin(), started.end(), "h_KROM_BackSfx_6.ogg"), started.end()) << "the back click";
    for (const std::string& f : started) {
        EXPECT_NE(f.rfind("Factory_LAL_Bront_Initial", 0), 0u) << "the prompt's lines are dropped";
        EXPECT_NE(f.rfind(letter, 0), 0u) << "the prompt's letter is not said";
    }
    EXPECT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE) << "the hub stays";
}

TEST_F(Hub, AFullMeterLeadsToTheLetterRevealAlsoFromAnOpenPopUp)
{
    for (bool popUpOpen : {false, true}) {
        SCOPED_TRACE(popUpOpen ? "exit pop-up open" : "hub free");
        pastTutorials();
        FactoryLevel* level = enter(popUpOpen ? Code::FROM_VAULTRIX : Code::FROM_MAIN_MENU);
        ASSERT_NE(level, nullptr);
        if (popUpOpen) {
            level->getHud()->backPressed = true;
            step();
            ASSERT_TRUE(level->getPopUpPanel()->isVisible());
        }
        the.save->setMeterFull(true);
        bool reached = false;
        // The wait ends at the reveal and allows up to 1500 frames, so the test does not depend on
        // how long the hub takes to close. The current state is checked for null before its id is
        // read.
        for (int i = 0; i < 1500 && !reached; ++i) {
            step();
            reached = game().getCurrentGameState() && game().getCurrentGameState()->getId() == game::DedaveState::ID;
        }
        EXPECT_TRUE(reached);
        EXPECT_FALSE(the.save->getIsMeterFull());
        // The world's view went with the hub: the reveal's characters take
        // touches where they stand, not where the hub's view stood.
        step();
        ASSERT_NE(nullptr, the.camera2D);
        EXPECT_EQ(0, the.camera2D->m_topLeft.x.raw());
        EXPECT_EQ(0, the.camera2D->m_topLeft.y.raw());
    }
}

// From the title menu into the hub, then a walk with the pen held high on
// the right until the ball machine's door is near, and a tap on the door.
TEST_F(Hub, AWalkToTheBallMachinesDoorAndATapOpenTheMachineInFreePlay)
{
    pastTutorials();
    game().setGameState(game::JsonMenuState::ID, boost::make_shared<game::JSONMenuStateParameters>(0, 0, 0, 0), false);
    for (int i = 0; i < 20; ++i)
        step();
    FactoryLevel* level = enter(Code::FROM_MAIN_MENU);
    ASSERT_NE(level, nullptr);
    // enter() returns as soon as the level exists. Forty more frames, 680 ms, pass before the
    // picture is compared with the stored one.
    for (int i = 0; i < 40; ++i)
        step();
    EXPECT_TRUE(testsupport::matchesGolden(m_gl->readPixels(), testsupport::sourcePath("game/hub/golden/hub_start.png"),
                                           8, 40));

    game::TransitionObject* door = level->getEntrances()[1];
    ASSERT_EQ(door->getButton().getId(), 1u);
    const int doorX = wholeX(door->getButton().getAbsPosition());
    const int doorY = door->getButton().getAbsPosition().y.raw() >> 12;
    const int startX = wholeX(the.player->getAbsPosition());
    // If the companion began within 60 pixels of the door, the loop below would not run and the
    // test would prove nothing about walking.
    ASSERT_LT(startX, doorX - 60);
    int frames = 0;
    // The pen is held near the top right corner until the companion is within 60 pixels of the
    // door. The limit of 600 frames keeps a companion that does not move from hanging the test;
    // the distance check after the loop then fails.
    while (wholeX(the.player->getAbsPosition()) < doorX - 60 && frames++ < 600) {
        m_pen->next = {dslib::LCD_WIDTH - 10, 10};
        step();
    }
    // The pen is lifted and 60 frames pass before the camera is read, so that the tap is worked
    // out from the view after the walk and not from one still moving.
    m_pen->next = {-1, -1};
    for (int i = 0; i < 60; ++i)
        step();
    EXPECT_GT(wholeX(the.player->getAbsPosition()), startX + 200) << "the companion walked";
    ASSERT_EQ(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE) << "walking opened nothing";
    // Positions are 20.12 fixed point, so the shift by 12 gives whole pixels. Taking off the
    // view's top-left corner turns the door's world position into a screen position, which is what
    // the pen needs.
    const int screenX = doorX - (the.camera2D->m_topLeft.x.raw() >> 12);
    const int screenY = doorY - (the.camera2D->m_topLeft.y.raw() >> 12) - 100;
    ASSERT_GT(screenX, 20);
    ASSERT_LT(screenX, dslib::LCD_WIDTH);
    m_pen->next = {screenX + 25, screenY};
    step();
    EXPECT_EQ(pendingState(), game::PinwhirlState::ID);
    auto params =
        boost::dynamic_pointer_cast<game::MinigameStateParameters>(game().getPendingGameStateInfo().parameters);
    ASSERT_TRUE(params);
    EXPECT_TRUE(params->isFreePlay);
    EXPECT_FALSE(params->showIntro);
    EXPECT_NE(game().getTransitionStep(), dslib::BaseGame::STEP_IDLE);
}

TEST_F(Hub, EachMachineDoorOnScreen)
{
    pastTutorials();
    struct Case {
        Code code;
        const char* golden;
    };
    for (const Case& c :
         {Case{Code::FROM_VAULTRIX, "hub_vaultrix.png"}, Case{Code::FROM_PINWHIRL, "hub_pinwhirl.png"},
          Case{Code::FROM_STROKEBY, "hub_strokeby.png"}, Case{Code::FROM_THUMPWICK, "hub_thumpwick.png"}}) {
        SCOPED_TRACE(c.golden);
        // The toys draw their letters at random: the same letters whichever
        // tests ran before.
        std::srand(1);
        ASSERT_NE(enter(c.code), nullptr);
        // The companion enters beside the machine named by the code, so each picture shows a
        // different stretch of the hub, taken 40 frames after entry.
        for (int i = 0; i < 40; ++i)
            step();
        EXPECT_TRUE(testsupport::matchesGolden(
            m_gl->readPixels(), testsupport::sourcePath(std::string("game/hub/golden/") + c.golden), 8, 40));
    }
}

} // namespace

namespace {

// On the first visit Bront asks to be tapped; the tap lands where the child
// sees him: his box in the world, less the window of the screen camera that
// draws him (the hub's camera does not start at the world's corner).
TEST_F(Hub, TheFirstVisitsTapOnBrontWhereHeIsDrawnStartsTheAssemblyLine)
{
    FactoryLevel* level = enter(Code::FROM_MAIN_MENU);
    ASSERT_NE(level, nullptr);
    // The tutorials are left undone here, unlike in the other tests, so the save record leads to
    // the introduction. The record pointer may be null when the index is not wanted.
    ASSERT_EQ(level->chooseEntryScene(nullptr), FactoryLevel::EntryScene::INTRO);
    for (int i = 0; i < 60; ++i)
        step();
    game::CVActor* bront = level->getNPCInstance(game::Bront::CLASS_ID, "Bront");
    ASSERT_NE(bront, nullptr);
    const dslib::Camera3D* camera = the.screens->getCamera(bront->getCameraIndex());
    ASSERT_NE(camera, nullptr);
    const auto box = bront->getTouchBox();
    // Adding the two edges and shifting by 13 halves the sum and drops the 12 fraction bits in one
    // go: edges at 200 and 300 pixels give 250. With the camera's eye at 100, the tap lands at
    // screen x 150.
    const int x = ((box.min.x.raw() + box.max.x.raw()) >> 13) - (camera->getEye().x.raw() >> 12);
    const int y = ((box.min.y.raw() + box.max.y.raw()) >> 13) - (camera->getEye().y.raw() >> 12);
    // With the window at 0, a tap at the bare world position would hit Bront too, and the test
    // could not tell the two apart.
    ASSERT_NE(camera->getEye().x.raw() >> 12, 0) << "the window is away from the corner";
    ASSERT_GT(x, 0);
    ASSERT_LT(x, dslib::LCD_WIDTH);
    ASSERT_GT(y, 0);
    ASSERT_LT(y, dslib::LCD_HEIGHT);
    // The tap is down for one frame and then lifted, a fresh press rather than a held pen.
    m_pen->next = {x, y};
    step();
    m_pen->next = {-1, -1};
    bool started = false;
    for (int i = 0; i < 600 && !started; ++i) {
        step();
        started = game().getCurrentGameState() && game().getCurrentGameState()->getId() == game::ResultsScreenState::ID;
    }
    EXPECT_TRUE(started) << "the assembly line opens with the results screen's introduction";
}

} // namespace

} // namespace hub_level_test
