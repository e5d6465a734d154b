// The results conveyor between the machines of the assembly line: which star
// and light switch on for each level, machine just played and stars earned,
// where the confetti drops, what is said, when the screen leaves, and the
// intro narration that opens the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "RevealLoop.h"
#include "dslib/core/BrontSound.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/flow/MainGameState.h"
#include "game/flow/ResultsScreenState.h"
#include "game/flow/TitleStates.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Save.h"
#include "game/foundation/StateParameters.h"
#include "support/GlContext.h"

namespace results_screen_test {

namespace {

using game::ResultsScreen;
using game::ResultsScreenState;
using game::the;

// Works on its own copy, so that art names can be compared without regard to case. The lambda
// takes an unsigned char because std::tolower is undefined for a negative char.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Brings up the results screen between a machine and the alphabet book, and reads its stars and
// lights back through the art they show. The level in the save is only ever raised here, so the
// tests that run several cases call TearDown and SetUp between them to start over.
class Results : public flowtest::RevealLoop {
protected:
    // Plays `front` (the machine just left), then opens the results with the
    // stars earned so far, the alphabet book queued behind.
    ResultsScreenState* enter(unsigned level, int front, bool vaultrix, bool pinwhirl, bool strokeby,
                              bool intro = false)
    {
        // Raises the level one at a time; a save already past the wanted level is left as it is.
        while (the.save->getAssemblyLineLevel() < level)
            the.save->incrementAssemblyLineLevel();
        // The machine is really entered first, so that it is the state the results find they came
        // from. The checks are EXPECT because an ASSERT cannot stand in a function that returns a
        // value.
        game().setGameState(front, {}, false);
        EXPECT_TRUE(stepUntilState(front, 10));
        boost::shared_ptr<dslib::GameStateParameters> record(
            new game::MinigameStateParameters(false, intro, vaultrix, pinwhirl, strokeby));
        // Order matters: the results are taken from the front of the queue, and the book left
        // behind them is where the screen goes when it leaves.
        game().enqueueGameState(ResultsScreenState::ID, record, false);
        game().enqueueGameState(game::AlphabetBookState::ID, {}, false);
        game().setGameStateFromQueue();
        EXPECT_TRUE(stepUntilState(ResultsScreenState::ID, 10));
        // Null when another state is current, so every caller asserts on the result before using
        // it.
        return dynamic_cast<ResultsScreenState*>(game().getCurrentGameState());
    }
    // A star or light is on when its sprite's resource is the "_on" picture. The name is compared
    // without its leading slash and in lower case, so "/UI/Result/Light1_on" matches the art
    // "Light1_on". A missing object, one that is no sprite and one without a loader all read as
    // not lit, so a misspelt object name would also satisfy an EXPECT_FALSE.
    static bool lit(const ResultsScreen& menu, const char* object, const char* art)
    {
        const auto* sprite = dynamic_cast<const dslib::NewSpriteObject*>(menu.getObject(object));
        if (!sprite || !sprite->getResourceLoader()) return false;
        std::string name = lower(sprite->getResourceLoader()->getName());
        if (!name.empty() && name[0] == '/') name.erase(0, 1);
        return name == lower(std::string("ui/result/") + art);
    }
};

// One row of the table below. "Nothing" is an empty string and not null, because the test looks at
// the first character of these fields.
struct Case {
    const char* name;
    unsigned level;
    // The address of the state's ID, so that the number is read when the case runs, after its own
    // SetUp, and not when the table is built.
    int* front;
    // In the order enter() takes them: vaultrix, pinwhirl, strokeby.
    bool stars[3];
    // What is lit once the stars have arrived ("" for nothing).
    const char* lightObject;
    const char* lightArt;
    const char* starObject;
    const char* starArt;
    const char* congratulation;  // "" when none
    const char* litFromTheStart; // a star lit during the slide, "" when none
};

TEST_F(Results, TheMachineJustPlayedLightsItsStarAndLightAndGetsTheConfetti)
{
    const Case cases[] = {
        {"level 0, catching machine",
         0,
         &game::VaultrixState::ID,
         {true, false, false},
         "light1",
         "Light1_on",
         "starVaulty",
         "Vaulty_on",
         "Results_Congrats_VX.ogg",
         ""},
        {"level 0, ball machine after the catching star",
         0,
         &game::PinwhirlState::ID,
         {true, true, false},
         "light3",
         "Light3_on",
         "starWhirly",
         "Whirly_on",
         "Results_Congrats_PW.ogg",
         "starVaulty"},
        {"level 1, ball machine lights the middle light",
         1,
         &game::PinwhirlState::ID,
         {true, true, false},
         "light2",
         "Light2_on",
         "starWhirly",
         "Whirly_on",
         "Results_Congrats_PW.ogg",
         "starVaulty"},
        {"level 1, tracing machine",
         1,
         &game::StrokebyState::ID,
         {false, true, true},
         "light3",
         "Light3_on",
         "starStroky",
         "Stroky_on",
         "Results_Congrats_SB.ogg",
         "starWhirly"},
        {"star not earned", 0, &game::VaultrixState::ID, {false, false, false}, "", "", "", "", "", ""},
        {"history front is no machine",
         0,
         &game::AlphabetBookState::ID,
         {true, false, false},
         "",
         "",
         "",
         "",
         "",
         "starVaulty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is already set up when the body starts, so each case takes it down first and
        // builds it again; the last one is left for the framework to take down.
        TearDown();
        SetUp();
        ResultsScreenState* state = enter(c.level, *c.front, c.stars[0], c.stars[1], c.stars[2]);
        ASSERT_NE(state, nullptr);
        ResultsScreen& menu = state->getMenu();
        // Marks the end of the log once the screen is open, so that only sounds started from here
        // on are looked at.
        const std::size_t log = audioLog().size();
        EXPECT_EQ(menu.getState(), ResultsScreen::STEP_STARS_IN);
        if (*c.litFromTheStart) {
            // Drops the four letters of "star": "starVaulty" gives "Vaulty_on".
            const std::string art = std::string(c.litFromTheStart).substr(4) + "_on";
            EXPECT_TRUE(lit(menu, c.litFromTheStart, art.c_str())) << "an earlier star is lit while sliding";
        }
        // The stars slide for 150 frames; the belt stops when they arrive.
        steps(100);
        EXPECT_EQ(menu.getState(), ResultsScreen::STEP_STARS_IN);
        // With the 100 steps above this allows 160, ten more than the slide needs, and a screen
        // that never arrives fails the assertion below instead of hanging.
        for (int i = 0; i < 60 && menu.getState() != ResultsScreen::STEP_CONFIRM; ++i)
            step();
        ASSERT_EQ(menu.getState(), ResultsScreen::STEP_CONFIRM);
        for (const char* light : {"light1", "light2", "light3"}) {
            // The sixth character is the light's digit, so "light2" is checked against
            // "Light2_on".
            const bool on = lit(menu, light, (std::string("Light") + light[5] + "_on").c_str());
            // Checks both ways: the expected light is on and the other two are off. With an empty
            // lightObject no name matches, so all three must be dark.
            EXPECT_EQ(on, std::string(light) == c.lightObject) << light;
        }
        if (*c.starObject) {
            EXPECT_TRUE(lit(menu, c.starObject, c.starArt));
        }
        const dslib::Object* confetti = menu.getObject("confetti");
        // The confetti goes with the congratulation: a star not earned, or a state before the
        // results that is no machine, gets neither.
        EXPECT_EQ(confetti->isVisible(), *c.congratulation != 0);
        if (*c.starObject) {
            const dslib::basic_sBox<int> box = menu.getObject(c.starObject)->getAbsBoundingBox();
            // The middle of the star's absolute box, in raw units of 4096 to a pixel: edges at 10
            // and 110 pixels put the confetti at 60.
            EXPECT_EQ(confetti->getPosition().x.raw(), (box.min.x.raw() + box.max.x.raw()) >> 1);
            EXPECT_EQ(confetti->getPosition().y.raw(), (box.min.y.raw() + box.max.y.raw()) >> 1);
        }
        // The cheer, the congratulation and the letter's name follow one another
        // (the screen may have left by then: its letter is read first).
        const unsigned letter = unsigned(menu.getLetter());
        // Each sound lasts 18 frames, so the three take about 54 one after another and 70 steps
        // reach the last of them.
        steps(70);
        const std::vector<std::string> said = startedSince(log);
        EXPECT_EQ(contains(said, "Cheer_ResultScreen.ogg"), *c.congratulation != 0);
        if (*c.congratulation) {
            EXPECT_TRUE(contains(said, c.congratulation));
        }
        for (const char* other : {"Results_Congrats_VX.ogg", "Results_Congrats_PW.ogg", "Results_Congrats_SB.ogg"}) {
            // Compared as strings, not as pointers. In the rows without a congratulation all three
            // must be absent.
            if (std::string(other) != c.congratulation) {
                EXPECT_FALSE(contains(said, other)) << other;
            }
        }
        // The letter's name is expected in every row, even when no star was earned and nothing is
        // cheered.
        EXPECT_TRUE(contains(said, game::getLetterSoundFile(letter, 0, 1)));
    }
}

TEST_F(Results, TheLevelDecidesHowManyStarsAndLightsStandOnTheBelt)
{
    for (unsigned level : {0u, 1u}) {
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        ResultsScreenState* state = enter(level, game::VaultrixState::ID, true, false, false);
        ASSERT_NE(state, nullptr);
        const ResultsScreen& menu = state->getMenu();
        ASSERT_TRUE(menu.isInitialised()) << "the layout is built";
        // The third star is in the layout at level 0 too; only its visibility differs, so the
        // object must be found at both levels.
        ASSERT_NE(menu.getObject("starStroky"), nullptr) << menu.getRecordedObjects().size();
        EXPECT_EQ(menu.getObject("starStroky")->isVisible(), level == 1);
        EXPECT_EQ(menu.getObject("light2")->isVisible(), level == 1);
        // Ten steps past the 150-frame slide, so the positions read below are the final ones.
        steps(160);
        // Two stars at level 0 stand at 54 and 188; at level 1 the first two stand at 0 and 107,
        // which leaves room for the third at 214.
        const int x0 = level == 0 ? 54 : 0;
        const int x1 = level == 0 ? 188 : 107;
        EXPECT_EQ(menu.getObject("starVaulty")->getPosition().x.raw(), x0 * 4096);
        EXPECT_EQ(menu.getObject("starWhirly")->getPosition().x.raw(), x1 * 4096);
        EXPECT_EQ(menu.getObject("light3")->getPosition().x.raw(), (level == 0 ? 186 : 215) * 4096);
        EXPECT_FALSE(menu.getObject("nextButton")->isVisible());
    }
}

// The stars come in from beyond the left edge and slide along the belt, each
// at its own height all the way, to the places the level gives them.
TEST_F(Results, TheStarsSlideInAlongTheBelt)
{
    // Level 1, because only there do all three stars stand on the belt.
    ResultsScreenState* state = enter(1, game::VaultrixState::ID, true, false, false);
    ASSERT_NE(state, nullptr);
    ResultsScreen& menu = state->getMenu();
    struct Star {
        const char* name;
        int homeX;
        std::int32_t lastX = 0;
        int offTheBelt = 0, backwards = 0;
    };
    Star stars[] = {{"starVaulty", 0}, {"starWhirly", 107}, {"starStroky", 214}};
    for (Star& s : stars) {
        s.lastX = menu.getObject(s.name)->getPosition().x.raw();
        // Measured from each star's own place: starStroky, at home at 214, must start at -236 or
        // further left.
        EXPECT_LE(s.lastX, (s.homeX - 450) * 4096) << s.name << " starts beyond the left edge";
    }
    // The state is checked before the step, so the step on which the stars arrive is still
    // measured and lastX ends as the resting place.
    for (int i = 0; i < 200 && menu.getState() == ResultsScreen::STEP_STARS_IN; ++i) {
        step();
        for (Star& s : stars) {
            const auto at = menu.getObject(s.name)->getPosition();
            s.offTheBelt += at.y.raw() != 64 * 4096;
            // Only a move to the left counts; a frame without movement is allowed.
            s.backwards += at.x.raw() < s.lastX;
            s.lastX = at.x.raw();
        }
    }
    EXPECT_NE(menu.getState(), ResultsScreen::STEP_STARS_IN);
    for (const Star& s : stars) {
        EXPECT_EQ(s.offTheBelt, 0) << s.name << ": frames away from the belt's height";
        EXPECT_EQ(s.backwards, 0) << s.name;
        EXPECT_EQ(s.lastX, s.homeX * 4096) << s.name;
    }
}

TEST_F(Results, TheScreenLeavesSixtyVoiceFreeFramesAfterTheLastVoice)
{
    ResultsScreenState* state = enter(0, game::VaultrixState::ID, true, false, false);
    ASSERT_NE(state, nullptr);
    ResultsScreen& menu = state->getMenu();
    for (int i = 0; i < 200 && menu.getState() != ResultsScreen::STEP_CONFIRM; ++i)
        step();
    ASSERT_EQ(menu.getState(), ResultsScreen::STEP_CONFIRM);
    // While a voice plays nothing is counted.
    int frames = 0;
    // The limit of 200 ends the wait if a voice never stops, and the assertion after the loop then
    // reports it.
    while (the.brontSound->isVOPlaying() && frames < 200) {
        EXPECT_EQ(menu.getConfirmCount(), 0u);
        step();
        ++frames;
    }
    ASSERT_FALSE(the.brontSound->isVOPlaying());
    // Stops one short of the limit, so that the single step below is the one that starts the
    // switch. The count grows only in silence, which is why the voices must have ended first.
    while (menu.getConfirmCount() < ResultsScreen::CONFIRM_FRAMES - 1)
        step();
    EXPECT_EQ(game().getTransitionStep(), 0) << "no switch before the 60th silent frame";
    step();
    EXPECT_NE(game().getTransitionStep(), 0);
    EXPECT_EQ(game().getPendingGameStateInfo().id, game::AlphabetBookState::ID);
}

TEST_F(Results, WithNothingQueuedTheChildGoesToTheHubNotBackToTheStart)
{
    ResultsScreenState* state = enter(0, game::VaultrixState::ID, true, false, false);
    ASSERT_NE(state, nullptr);
    // Removes the alphabet book that enter() queued, which would otherwise be the next state.
    game().clearGameStateQueue();
    ResultsScreen& menu = state->getMenu();
    // Slide, voices and silent frames come to about 150 + 54 + 60 = 264 steps, well inside the
    // 400.
    for (int i = 0; i < 400 && game().getTransitionStep() == 0; ++i)
        step();
    EXPECT_EQ(game().getPendingGameStateInfo().id, game::MainGameState::ID);
    // Shows that the screen left by way of its silent count.
    EXPECT_NE(menu.getConfirmCount(), 0u);
}

TEST_F(Results, TheNextButtonOnlyWorksOutsideASwitchAndWithAQueue)
{
    ResultsScreenState* state = enter(0, game::VaultrixState::ID, true, false, false);
    ASSERT_NE(state, nullptr);
    ResultsScreen& menu = state->getMenu();
    // The second field is the button's number; the event goes straight to the menu, without a
    // touch on the screen.
    const dslib::ButtonEvent press{nullptr, 0, dslib::ButtonState::GO_DOWN, dslib::ButtonState::UP};
    const dslib::Event<dslib::ButtonEvent> event{nullptr, &press, nullptr, 0};
    const std::size_t log = audioLog().size();
    game().clearGameStateQueue();
    menu.receive(event);
    // The press is heard even though there is nowhere to go.
    EXPECT_TRUE(contains(startedSince(log), "h_KROM_MenuSelectSfx_6.ogg"));
    EXPECT_EQ(game().getTransitionStep(), 0) << "an empty queue changes nothing";
    game().enqueueGameState(game::AlphabetBookState::ID, {}, false);
    const dslib::ButtonEvent other{nullptr, 1, dslib::ButtonState::GO_DOWN, dslib::ButtonState::UP};
    menu.receive(dslib::Event<dslib::ButtonEvent>{nullptr, &other, nullptr, 0});
    EXPECT_EQ(game().getTransitionStep(), 0) << "only button 0 counts";
    // The ignored button left the queue alone, so the same press now finds the book in it and the
    // switch is pending at once, without a step.
    menu.receive(event);
    EXPECT_EQ(game().getPendingGameStateInfo().id, game::AlphabetBookState::ID);
}

TEST_F(Results, TheIntroNamesTheMachinesLightingTheirLightsOneByOne)
{
    for (unsigned level : {0u, 1u}) {
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        // Taken before the screen opens, unlike in the first test, so that a line spoken while it
        // is being entered is not missed.
        const std::size_t log = audioLog().size();
        ResultsScreenState* state = enter(level, game::VaultrixState::ID, false, false, false, true);
        ASSERT_NE(state, nullptr);
        ResultsScreen& menu = state->getMenu();
        EXPECT_EQ(menu.getState(), ResultsScreen::STEP_TUTORIAL);
        EXPECT_TRUE(menu.getBront().isVisible());
        // One step in, the first machine's light is on while the last is still dark, so the lights
        // do not come on together.
        step();
        EXPECT_TRUE(lit(menu, "light1", "Light1_on"));
        EXPECT_FALSE(lit(menu, "light3", "Light3_on"));
        int frames = 0;
        while (game().getTransitionStep() == 0 && frames < 600) {
            step();
            ++frames;
        }
        EXPECT_EQ(game().getPendingGameStateInfo().id, game::AlphabetBookState::ID);
        EXPECT_TRUE(lit(menu, "light3", "Light3_on"));
        EXPECT_EQ(lit(menu, "light2", "Light2_on"), level == 1);
        const std::vector<std::string> said = startedSince(log);
        std::vector<std::string> lines;
        // Searching backwards from position 0 can match only at the start, so this keeps the intro
        // lines and drops music and effects. Their order is kept, so the comparison below also
        // catches a line repeated or out of turn.
        for (const std::string& f : said)
            if (f.rfind("LAL_Intro_", 0) == 0) lines.push_back(f);
        const std::vector<std::string> expected =
            level == 0 ? std::vector<std::string>{"LAL_Intro_Bront_VX.ogg", "LAL_Intro_Bront_PW.ogg",
                                                  "LAL_Intro_Bront_Gen.ogg"}
                       : std::vector<std::string>{"LAL_Intro_Bront_VX.ogg", "LAL_Intro_Bront_PW.ogg",
                                                  "LAL_Intro_Bront_TW.ogg", "LAL_Intro_Bront_Gen.ogg"};
        EXPECT_EQ(lines, expected);
        EXPECT_FALSE(contains(said, "Cheer_ResultScreen.ogg")) << "no confetti on the intro";
    }
}

TEST_F(Results, ThreeStarsOnTheBelt)
{
    ResultsScreenState* state = enter(1, game::StrokebyState::ID, true, true, true);
    ASSERT_NE(state, nullptr);
    ResultsScreen& menu = state->getMenu();
    // Ends on the first frame after the slide, so the golden picture is taken at the same moment
    // of the confetti on each run.
    for (int i = 0; i < 200 && menu.getState() != ResultsScreen::STEP_CONFIRM; ++i)
        step();
    ASSERT_EQ(menu.getState(), ResultsScreen::STEP_CONFIRM);
    for (const char* star : {"starVaulty", "starWhirly", "starStroky"})
        EXPECT_TRUE(lit(menu, star, (std::string(star).substr(4) + "_on").c_str())) << star;
    EXPECT_TRUE(testsupport::matchesGolden(m_gl->readPixels(),
                                           testsupport::sourcePath("game/flow/golden/results_three_stars.png"), 8, 60));
}

} // namespace

namespace {

TEST_F(Results, OnTheTabletTheBeltIsShiftedRight)
{
    // Set before enter(), so that the screen is opened with the tablet's layout.
    g_isKvadra = true;
    ResultsScreenState* state = enter(1, game::VaultrixState::ID, true, false, false);
    ASSERT_NE(state, nullptr);
    const ResultsScreen& menu = state->getMenu();
    ASSERT_TRUE(menu.isInitialised());
    steps(160);
    // The star moves 86 pixels right and 17 down, from 214, 64 to 300, 81. The light moves right
    // by the same 86, from 115 to 201, but stays at height 0.
    EXPECT_EQ(menu.getObject("starStroky")->getPosition().x.raw(), (214 + 86) * 4096);
    EXPECT_EQ(menu.getObject("starStroky")->getPosition().y.raw(), (64 + 17) * 4096);
    EXPECT_EQ(menu.getObject("light2")->getPosition().x.raw(), (115 + 86) * 4096);
    EXPECT_EQ(menu.getObject("light2")->getPosition().y.raw(), 0);
}

} // namespace

} // namespace results_screen_test
