/*
 * Runs the results conveyor as a small state machine. The constructor reads the switch record and
 * the save, lays out stars and lights for the assembly level and picks the first step; update()
 * then calls one step per frame through a member-function table indexed by m_state. On the results
 * road starsTransitionIn, dropConfettiState and confirmState follow one another, each choosing the
 * next, while the intro road stays in tutorialState and counts its progress in m_introStep. Both
 * roads end in leave(), and a press of button 0 can cut either short.
 */
#include "game/flow/ResultsScreen.h"

#include <boost/shared_ptr.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/render/Screens.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "game/flow/MainGameState.h"
#include "game/flow/TitleStates.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Letters.h"
#include "game/foundation/MenuAssetSelector.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/TitleSound.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/progress/MinigameLevelData.h"
#include <vo/Lines.h>

namespace game {

namespace {

// Names ending in _0 belong to the two-machine belt of level 0, those ending in _1 to the
// three-machine belt. Level 0 has no place for the third star or the middle light, so its second
// machine stands under light 3.
const dslib::basic_sVector<int> STAR_VAULTY_POS_0 = pixelPoint(54, 64);
const dslib::basic_sVector<int> STAR_WHIRLY_POS_0 = pixelPoint(188, 64);
const dslib::basic_sVector<int> LIGHT_1_POS_0 = pixelPoint(54, 0);
const dslib::basic_sVector<int> LIGHT_3_POS_0 = pixelPoint(186, 0);
const dslib::basic_sVector<int> STAR_VAULTY_POS_1 = pixelPoint(0, 64);
const dslib::basic_sVector<int> STAR_WHIRLY_POS_1 = pixelPoint(107, 64);
const dslib::basic_sVector<int> STAR_STROKY_POS_1 = pixelPoint(214, 64);
const dslib::basic_sVector<int> LIGHT_1_POS_1 = pixelPoint(0, 0);
const dslib::basic_sVector<int> LIGHT_2_POS_1 = pixelPoint(115, 0);
const dslib::basic_sVector<int> LIGHT_3_POS_1 = pixelPoint(215, 0);
// The tablet's wider screen centres the belt.
const dslib::basic_sVector<int> TABLET_STAR_OFFSET = pixelPoint(86, 17);
// Lights move sideways only, while stars also move down 17 pixels: on level 0 the first light
// lands at (140, 0) and the first star at (140, 81).
const dslib::basic_sVector<int> TABLET_LIGHT_OFFSET = pixelPoint(86, 0);

// These numbers index m_stars and are also what justPlayedMachine() returns.
constexpr int MACHINE_CATCHING = 0;
constexpr int MACHINE_BALL = 1;
constexpr int MACHINE_TRACING = 2;

// Null, or an object of another type, gives null, so callers need only one check.
dslib::NewSpriteObject* resultsSprite(dslib::Object* object)
{
    return dynamic_cast<dslib::NewSpriteObject*>(object);
}

// False without a base game, so no switch is asked for then.
bool transitionIdle()
{
    return the.baseGame && the.baseGame->getTransitionStep() == dslib::BaseGame::STEP_IDLE;
}

bool voicePlaying()
{
    return the.brontSound && the.brontSound->isVOPlaying();
}

// Also shows the object. On level 0 starStroky and light2 are not placed, so they keep the
// visibility the layout gave them.
void place(dslib::Object* object, const dslib::basic_sVector<int>& position)
{
    if (!object) return;
    object->setPosition(position);
    object->setVisible(true);
}

// Queued effects count as well as running ones, so an object with an effect still to start is not
// taken for finished.
bool resultsHasEffects(const dslib::Object* object)
{
    return object && (!object->getRunningEffects().empty() || !object->getQueuedEffects().empty());
}

} // namespace

// The order must match the Step values, because m_state is used directly as the index.
const ResultsScreen::StepOperation ResultsScreen::ms_ResultsScreenStateTable[NO_STEP] = {
    &ResultsScreen::starsTransitionIn,
    &ResultsScreen::dropConfettiState,
    &ResultsScreen::confirmState,
    &ResultsScreen::tutorialState,
};

// The layout base is built before the mascot, whose position comes from the layout's reference
// sprite. The star flags are copied, so the caller's array need not outlive the call.
ResultsScreen::ResultsScreen(const bool* stars)
    : GlyphmillMenu(MenuAssetSelector::getMenuAssetName(MENU_ASSET_RESULTS_SCREEN)),
      m_bront(getReferenceSpritePosition("bront"), "characters/bront/")
{
    // Without a record the intro flag stays false and the results road is taken.
    if (const boost::shared_ptr<MinigameStateParameters> record = readStateParameters<MinigameStateParameters>())
        m_showIntro = record->showIntro;
    m_introStep = 0;
    m_confirmCount = 0;
    m_state = 0;

    m_starVaulty = getObject("starVaulty");
    m_starWhirly = getObject("starWhirly");
    m_starStroky = getObject("starStroky");
    m_light1 = resultsSprite(getObject("light1"));
    m_light2 = resultsSprite(getObject("light2"));
    m_light3 = resultsSprite(getObject("light3"));
    m_confetti = resultsSprite(getObject("confetti"));
    m_nextButton = getObject("nextButton");

    // Without a save, level, position and letter all stay 0, which gives the two-machine layout.
    if (const save::Save* save = the.save) {
        m_assemblyLevel = int(save->getAssemblyLineLevel());
        m_letterPosition = int(save->getCurAssemblyLineLetterIdx());
        if (save->hasPlayerMasteredAssemblyLine() && the.player) {
            m_letter = int(the.player->m_featuredLetter);
        } else {
            // The save record keeps level and position in range; a damaged
            // pair still reads inside the teaching order.
            unsigned at = unsigned(m_letterPosition) + kAssemblyLineLettersPerLevel * unsigned(m_assemblyLevel);
            // A sum past the end falls back to entry 0, the first letter of the teaching order.
            if (at >= kAssemblyLineLevels * kAssemblyLineLettersPerLevel) at = 0;
            m_letter = int(convertLetterIndex(convertAsciiToAlphaNumIdx(AssemblyLineLetters[at]), LETTER_UPPER));
        }
    }

    if (m_nextButton) m_nextButton->setVisible(false);
    for (int i = 0; i < 3; ++i)
        m_stars[i] = stars && stars[i];
    logExit = false;

    // The mascot is shown only on the intro road. On the results road he stays hidden and his
    // lines go through the cutscene dialogue instead.
    if (m_showIntro) {
        if (m_nextButton) m_nextButton->setVisible(false);
        m_bront.setDefaultState(0);
        m_bront.setVisible(true);
        m_bront.setCameraIndex(0);
        m_bront.setSwappedCameraIndex(0);
        m_bront.setPriority(BRONT_PRIORITY);
        if (the.screens && the.screens->getTopRoot()) the.screens->getTopRoot()->add(&m_bront);
    } else {
        m_bront.setVisible(false);
    }

    const dslib::basic_sVector<int> starOffset = g_isKvadra ? TABLET_STAR_OFFSET : pixelPoint(0, 0);
    const dslib::basic_sVector<int> lightOffset = g_isKvadra ? TABLET_LIGHT_OFFSET : pixelPoint(0, 0);
    // Every level other than 0 gets the three-machine layout.
    if (m_assemblyLevel == 0) {
        m_bront.setPosition(m_bront.getPosition() + pixelPoint(BRONT_SHIFT_LEVEL_0, 0));
        place(m_starVaulty, STAR_VAULTY_POS_0 + starOffset);
        place(m_starWhirly, STAR_WHIRLY_POS_0 + starOffset);
        place(m_light1, LIGHT_1_POS_0 + lightOffset);
        place(m_light3, LIGHT_3_POS_0 + lightOffset);
    } else {
        place(m_starVaulty, STAR_VAULTY_POS_1 + starOffset);
        place(m_starWhirly, STAR_WHIRLY_POS_1 + starOffset);
        place(m_starStroky, STAR_STROKY_POS_1 + starOffset);
        place(m_light1, LIGHT_1_POS_1 + lightOffset);
        place(m_light2, LIGHT_2_POS_1 + lightOffset);
        place(m_light3, LIGHT_3_POS_1 + lightOffset);
    }

    // This must follow the placing above, since the slide takes each star's current position as
    // its goal.
    if (m_showIntro)
        m_state = STEP_TUTORIAL;
    else
        setStarsTransitionIn();

    playMusic(the.brontSound, MUSIC, MUSIC_VOLUME, true);
}

// The mascot, a member, leaves the screen it was added to before the layout goes.
ResultsScreen::~ResultsScreen() = default;

void ResultsScreen::update()
{
    dslib::GenericMenu::update();
    // Any value outside the table, NO_STEP included, runs nothing. A step that changes m_state
    // takes effect on the next frame.
    if (m_state < 0 || m_state >= NO_STEP) return;
    const StepOperation step = ms_ResultsScreenStateTable[m_state];
    (this->*step)();
}

// Both conditions are needed: a machine left without earning its star gives -1, and so does a
// missing game or an empty history. The later steps then celebrate nothing.
int ResultsScreen::justPlayedMachine() const
{
    const dslib::BaseGame* game = the.baseGame;
    const dslib::GameStateID front = game && !game->getGameStateHistory().empty()
                                         ? game->getGameStateHistory().front().id
                                         : dslib::GameState::INVALID_GAMESTATE_ID;
    if (front == dslib::GameState::INVALID_GAMESTATE_ID) return -1;
    if (m_stars[MACHINE_CATCHING] && front == VaultrixState::ID) return MACHINE_CATCHING;
    if (m_stars[MACHINE_BALL] && front == PinwhirlState::ID) return MACHINE_BALL;
    if (m_stars[MACHINE_TRACING] && front == StrokebyState::ID) return MACHINE_TRACING;
    return -1;
}

// The suffix completes the resource path, so "Vaulty_on" becomes "/ui/result/Vaulty_on". Null and
// objects that are not sprites are skipped.
void ResultsScreen::setArt(dslib::Object* object, const char* suffix)
{
    if (dslib::NewSpriteObject* sprite = resultsSprite(object))
        sprite->setResource(std::string(RESOURCE_PATH) + suffix, true);
}

// Each star is moved 500 pixels left and sent back to its place over 150 frames. A star at x 188
// starts at -312 and covers about 3.3 pixels a frame.
void ResultsScreen::setStarsTransitionIn()
{
    for (dslib::Object* star : {m_starVaulty, m_starWhirly, m_starStroky}) {
        if (!star) continue;
        const dslib::basic_sVector<int> home = star->getAbsPosition();
        // Whole pixels: the slide starts on a pixel boundary. The move starts
        // where the star now stands, so that it slides in along the belt.
        const int startX = wholePixels(home.x) - SLIDE_DISTANCE;
        star->setPosition(dslib::basic_sVector<int>(pixelCoord(startX), home.y, home.z));
        star->pushEffect(new dslib::MoveLinearEffect(home, true, 0, SLIDE_FRAMES));
    }
    if (dslib::NewSpriteObject* belt = resultsSprite(getObject("ConveyorBelt"))) belt->playAnim(true, false);

    // The machine just played keeps its star dark for now. With the catching and ball stars earned
    // and the ball machine at the front, Vaulty lights here and Whirly only once the slide has
    // ended.
    const dslib::BaseGame* game = the.baseGame;
    const dslib::GameStateID front = game && !game->getGameStateHistory().empty()
                                         ? game->getGameStateHistory().front().id
                                         : dslib::GameState::INVALID_GAMESTATE_ID;
    if (m_stars[MACHINE_CATCHING] && front != VaultrixState::ID) setArt(m_starVaulty, "Vaulty_on");
    if (m_stars[MACHINE_BALL] && front != PinwhirlState::ID) setArt(m_starWhirly, "Whirly_on");
    if (m_stars[MACHINE_TRACING] && front != StrokebyState::ID) setArt(m_starStroky, "Stroky_on");
    m_state = STEP_STARS_IN;
}

// Returns early each frame until no star has an effect left, then lights the new star once and
// moves on.
void ResultsScreen::starsTransitionIn()
{
    if (resultsHasEffects(m_starVaulty) || resultsHasEffects(m_starWhirly) || resultsHasEffects(m_starStroky)) return;
    if (dslib::NewSpriteObject* belt = resultsSprite(getObject("ConveyorBelt"))) belt->stopAnim();
    switch (justPlayedMachine()) {
    case MACHINE_CATCHING:
        setArt(m_light1, "Light1_on");
        setArt(m_starVaulty, "Vaulty_on");
        break;
    case MACHINE_BALL:
        // The second machine's light is light 3 on level 0 and light 2 otherwise, as in the
        // layout.
        setArt(m_assemblyLevel == 0 ? m_light3 : m_light2, m_assemblyLevel == 0 ? "Light3_on" : "Light2_on");
        setArt(m_starWhirly, "Whirly_on");
        break;
    case MACHINE_TRACING:
        setArt(m_light3, "Light3_on");
        setArt(m_starStroky, "Stroky_on");
        break;
    // With no new star nothing lights up, but the sequence still goes on.
    default: break;
    }
    m_state = STEP_DROP_CONFETTI;
}

// Runs for a single frame. Without a newly earned star it skips the confetti, cheer and
// congratulation, yet still has the letter named.
void ResultsScreen::dropConfettiState()
{
    const int machine = justPlayedMachine();
    dslib::Object* star = machine == MACHINE_CATCHING  ? m_starVaulty
                          : machine == MACHINE_BALL    ? m_starWhirly
                          : machine == MACHINE_TRACING ? m_starStroky
                                                       : nullptr;
    if (star) {
        const dslib::basic_sBox<int> box = star->getAbsBoundingBox();
        // The centre is the mean of the box corners, taken on raw fixed-point values so that the
        // fraction is not rounded to whole pixels: edges at 10 and 15 pixels give 12.5.
        const dslib::basic_sVector<int> centre = dslib::basic_sVector<int>::fromRaw(
            (box.min.x.raw() + box.max.x.raw()) >> 1, (box.min.y.raw() + box.max.y.raw()) >> 1,
            (box.min.z.raw() + box.max.z.raw()) >> 1);
        // Placed before celebrate() shows it, so the confetti first appears on the star.
        if (m_confetti) m_confetti->setPosition(centre);
        celebrate();
        if (machine == MACHINE_CATCHING) {
            if (the.cutscene) the.cutscene->dialog(vo::voice::Bront{}, vo::Results_Congrats_VX, ics::NO_WAIT, 0);
        } else if (machine == MACHINE_BALL) {
            if (the.cutscene) the.cutscene->dialog(vo::voice::Bront{}, vo::Results_Congrats_PW, ics::NO_WAIT, 0);
        } else if (the.cutscene) {
            the.cutscene->dialog(vo::voice::Bront{}, vo::Results_Congrats_SB, ics::NO_WAIT, 0);
        }
    }
    // Asked for after any congratulation, so the letter comes as the second line, or as the only
    // one when no star is new.
    if (the.cutscene)
        the.cutscene->dialog(vo::voice::Bront{}, vo::letterLine<vo::voice::Bront>(unsigned(m_letter), 0), ics::NO_WAIT,
                             0);
    m_state = STEP_CONFIRM;
}

// Does not position the confetti; the caller must have done that.
void ResultsScreen::celebrate()
{
    if (m_confetti) {
        m_confetti->setVisible(true);
        m_confetti->playAnim(true, false);
    }
    queueVoice(the.brontSound, vo::fx::Cheer_ResultScreen, false);
}

void ResultsScreen::confirmState()
{
    // A voice pauses the count but does not reset it: 40 quiet frames, a spoken line and 20 more
    // quiet frames make 60.
    if (!voicePlaying()) ++m_confirmCount;
    if (m_confirmCount >= CONFIRM_FRAMES && transitionIdle() && !voicePlaying()) leave();
}

// Advances only on frames when the cutscene is not playing, one m_introStep at a time. Level 0
// goes through 0, 1 and 3; other levels go through 0, 1, 2 and 3.
void ResultsScreen::tutorialState()
{
    if (the.cutscene && the.cutscene->isPlaying()) return;
    switch (m_introStep) {
    case 0:
        setArt(m_light1, "Light1_on");
        m_bront.say(vo::LAL_Intro_Bront_VX, TALK_STATE, LINE_DELAY, false);
        m_introStep = 1;
        break;
    case 1:
        m_bront.say(vo::LAL_Intro_Bront_PW, TALK_STATE, LINE_DELAY, false);
        // With two machines the closing line follows at once and step 2, which introduces the
        // third machine, is skipped.
        if (m_assemblyLevel == 0) {
            setArt(m_light3, "Light3_on");
            m_bront.say(vo::LAL_Intro_Bront_Gen, TALK_STATE, LINE_DELAY, false);
            m_introStep = 3;
        } else {
            setArt(m_light2, "Light2_on");
            m_introStep = 2;
        }
        break;
    case 2:
        setArt(m_light3, "Light3_on");
        m_bront.say(vo::LAL_Intro_Bront_TW, TALK_STATE, LINE_DELAY, false);
        m_bront.say(vo::LAL_Intro_Bront_Gen, TALK_STATE, LINE_DELAY, false);
        m_introStep = 3;
        break;
    case 3:
        // Retried each frame until the voice has ended and no transition is running.
        if (!voicePlaying() && transitionIdle()) leave();
        break;
    default: break;
    }
}

// Callers check transitionIdle() first, so a second switch is not requested while one is under
// way.
void ResultsScreen::leave()
{
    dslib::BaseGame* game = the.baseGame;
    if (!game) return;
    // Every caller queues a following state; should none be there, the
    // child belongs in the hub rather than back at the title's start.
    if (game->isGameStateQueueEmpty()) {
        boost::shared_ptr<dslib::GameStateParameters> record(new MainGameStateParameters());
        game->setGameState(MainGameState::ID, record, true);
        return;
    }
    game->setGameStateFromQueue();
}

// Reacts only to button 0 going down while no transition runs, whatever step is active. Unlike
// leave(), an empty queue does not lead to the hub here: the sound plays and the screen stays.
void ResultsScreen::receive(const dslib::Event<dslib::ButtonEvent>& event)
{
    const dslib::ButtonEvent& data = event.getData();
    if (data.id != 0 || data.state != dslib::ButtonState::GO_DOWN || !transitionIdle()) return;
    playEffect(the.brontSound, SELECT_SFX);
    if (the.baseGame && !the.baseGame->isGameStateQueueEmpty()) the.baseGame->setGameStateFromQueue();
}

} // namespace game
