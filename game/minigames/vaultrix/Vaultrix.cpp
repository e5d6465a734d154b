/*
 * Runs a letter-catching game: the child taps a pump until letters blow upwards, then touches the
 * copies of one target letter before the round clock runs out. update() works once a frame and
 * calls the current state's function through a table. The usual loop is pumping, blowing, playing,
 * falling and pumping again; a round with nothing caught goes from falling straight back to
 * blowing with the same letters. startGameRound picks the target that speech, display and scoring
 * share, so it has to run before them. Ending a visit raises a pending flag, which handleExits
 * acts on once speech has finished.
 */
#include "game/minigames/vaultrix/Vaultrix.h"

#include <cstdlib>

#include <boost/shared_ptr.hpp>

#include "app/CAppManager.h"
#include "app/CLogFile.h"
#include "app/LogData.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/Box.h"
#include "dslib/core/BroadcastMember.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/Math.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/scene/effects/ShakeSpringEffects.h"
#include "dslib/ui/NewPanel.h"
#include "dslib/world/GameObject.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Letters.h"
#include "game/foundation/MenuAssetSelector.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/StarEvent.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/TitleSound.h"
#include "port/Display.h"
#include <vo/Lines.h>

namespace game {

namespace {

constexpr vo::Tune MUSIC = vo::music::VX_Music;
constexpr vo::Effect SFX_NEW_LETTER = vo::fx::VX_SFX_NewLetter;
constexpr vo::Effect SFX_MACHINE_RUN = vo::fx::VX_SFX_MachineRun;
constexpr vo::Effect SFX_MACHINE_START = vo::fx::VX_SFX_MachineStart;
constexpr vo::Effect SFX_LETTERS_FLY = vo::fx::VX_SFX_LettersFly;
constexpr vo::Effect SFX_LETTER_RETURN = vo::fx::VX_SFX_LetterReturn;
constexpr vo::Effect SFX_PUMP = vo::fx::VX_SFX_Pump;
constexpr vo::Effect STINGER_SUCCESS = vo::fx::Global_Stinger_Success;
constexpr const auto& NUBBO_BYE = vo::Global_Nubbo_VediVaVeraduv;

// Lower-case letters that hang below the line: g, j, p, q, y.
bool hasDescender(std::int32_t letter)
{
    // Capitals are numbered 0-25 and small letters from 26, so g, the seventh letter, is 26 + 6 =
    // 32 and y is 26 + 24 = 50. launchTalkingLetter uses this to land these letters higher.
    return letter == 32 || letter == 35 || letter == 41 || letter == 42 || letter == 50;
}

bool touchInside(const dslib::NewSpriteObject* object, const dslib::basic_sVector<int>& point)
{
    // A missing sprite counts as not touched. Visibility is not asked about, so a hidden sprite is
    // tested like a visible one.
    return object && object->getAbsBoundingBox().contains(point);
}

void showTouchable(dslib::Object* object, bool on)
{
    if (!object) return;
    // A sprite that never takes touches loses its whole touch state.
    if (on)
        object->setFlag(dslib::Object::FLAG_TOUCHABLE, true);
    else
        object->setFlag(dslib::Object::FLAG_TOUCHABLE | dslib::Object::FLAG_TOUCHING |
                            dslib::Object::FLAG_WAS_TOUCHING | dslib::Object::FLAG_DRAG_CANDIDATE |
                            dslib::Object::FLAG_DRAGGING,
                        false);
}

unsigned screenWidthPx()
{
    // The measured width wins when there is one; the fixed widths are the fallback while it is
    // zero or negative.
    if (g_backingScreenWidth > 0) return static_cast<unsigned>(g_backingScreenWidth);
    return g_isKvadra ? 480u : 320u;
}

} // namespace

// Rows are picked by the value of m_state, so their order must follow the state constants. A row
// moved on its own would run another state's frame.
const Vaultrix::StateFunction Vaultrix::VaultrixStateTable[STATE_COUNT] = {
    &Vaultrix::stateTutorial, &Vaultrix::statePumping,      &Vaultrix::stateBlowing,      &Vaultrix::statePlaying,
    &Vaultrix::stateFalling,  &Vaultrix::statePostTutorial, &Vaultrix::stateExitVaultrix,
};

const vo::VoiceLine<vo::voice::Nubbo> Vaultrix::NUBBO_CONGRATS_VO[3] = {
    vo::Global_Nubbo_GreatJob_Klom, vo::Global_Nubbo_KeepItUp, vo::Global_Nubbo_Awesome};
const vo::VoiceLine<vo::voice::Nubbo> Vaultrix::NUBBO_ENCOURAGE_VO[3] = {
    vo::Global_Nubbo_NextTime_1, vo::Global_Nubbo_NextTime_2, vo::Global_Nubbo_NextTime_3};
const vo::VoiceLine<vo::voice::Klom> Vaultrix::KLOMPER_FAILED_LAL[3] = {
    vo::Global_Klom_ThisIsTough, vo::Global_Klom_NextTime, vo::Global_Klom_SoMuchToLearn};

// Looks the sprites up by name and starts the first state. sprite() answers null for an object
// that is not a sprite, which is why the code tests these pointers before use. With no save record
// the tutorial counts as not done, both for the progression manager and for the choice of first
// state.
Vaultrix::Vaultrix(bool freePlay, bool* stars)
    : GlyphmillMenu(MenuAssetSelector::getMenuAssetName(MENU_ASSET_VAULTRIX)), m_letterDisplay(sprite("letterDisplay")),
      m_monitor(sprite("monitor")), m_pumpMeter(sprite("pumpMeter")), m_pump(sprite("pump")),
      m_klomperSprite(sprite("klomper")), m_conveyor(sprite("conveyor")),
      m_nubbo(getReferenceSpritePosition("nubbo"), nubboDir),
      m_klomper(getObject("klomperOffPos") ? getObject("klomperOffPos")->getAbsPosition() : pixelPoint(0, 0),
                klomperDir),
      m_talkingLetter(sprite("talkingLetter")), m_pumpBack(sprite("pumpBack")), m_pumpFront(sprite("pumpFront")),
      m_pipe(sprite("pipe")), m_sparkle1(sprite("sparkles")), m_sparkle2(sprite("sparkles1")),
      m_tutorialStylus(this, "tutorialStylus"), m_talkingLetterStart(getReferenceSpritePosition("talkingLetter")),
      m_klomperHome(getReferenceSpritePosition("klomper")),
      m_klomperOffPos(getReferenceSpritePosition("klomperOffPos")),
      m_landingHeight(getReferenceSpritePosition("talkingLetterLandingYPos").y.toInt()),
      m_progression(MinigamesEnum::VAULTRIX, freePlay, !(the.save && the.save->isVaultrixTutorialComplete()))
{
    // The slots start as copies of one prototype with the same end position. Their sprites are
    // bound later by populateLetterContainer, so the container must be filled first.
    const dslib::Object* endPos = getObject("endPosForLetters");
    const VaultrixLetter prototype(dslib::basic_uVector<int>(endPos ? endPos->getAbsPosition() : pixelPoint(0, 0)));
    m_letters.assign(LETTER_SLOTS, prototype);

    m_freePlay = freePlay ? 1 : 0;
    if (the.input) the.input->subscribe(this);

    addCharacter(m_nubbo);
    addCharacter(m_klomper);
    m_klomper.setVisible(false);

    if (m_freePlay) {
        m_hud.showHud(Hud::LETTER_METER);
    } else {
        // The assembly line hands over the stars it has so far. A null pointer leaves m_stars as
        // it was initialised, and the copy is made before the HUD reads it.
        if (stars)
            for (int i = 0; i < 3; ++i)
                m_stars[i] = stars[i];
        m_hud.getSuccessfulAtMinigame(m_stars);
        m_hud.showHud(Hud::ASSEMBLY_METER);
    }
    m_hud.setHintButtonEnable(false);

    m_letterCount = getNumLetters();
    populateLetterContainer();

    // A child who has done the tutorial starts at the pump. Otherwise the display stays
    // transparent until the tutorial's callback reveals it, and Klomper's sprite is parked at its
    // off position.
    if (isTutorialComplete()) {
        setNubboToGreetThePlayer();
        setStatePumping();
    } else {
        if (m_letterDisplay) m_letterDisplay->setOpacity(0);
        setStateTutorial();
        if (m_klomperSprite) m_klomperSprite->setPosition(m_klomperOffPos);
        setKlomperTo(KLOMPER_STANDING);
    }

    playMusic(the.brontSound, MUSIC, MUSIC_VOLUME, true);
    writeActivityStart();

    m_letterCount = getNumLetters();
    for (dslib::NewSpriteObject* sparkle : {m_sparkle1, m_sparkle2}) {
        if (!sparkle) continue;
        // The sparkles loop from the start but unseen, so setStatePlaying has only to make them
        // visible. They take no touches because they are laid over letters the child must be able
        // to hit.
        sparkle->playAnim(true, false);
        sparkle->setVisible(false);
        showTouchable(sparkle, false);
    }
    // At the top level the target is spoken but not shown. The hidden sprite is still dressed each
    // round, while setStatePumping leaves out the new-letter sound because it asks isVisible().
    if (isTopLevel() && m_letterDisplay) {
        m_letterDisplay->setVisible(false);
        m_displayHidden = true;
    }
}

// The two characters are members, and members are destroyed before the base menu class. They are
// taken out of the panel here so that it keeps no pointers to them, and the input subscription
// ends for the same reason.
Vaultrix::~Vaultrix()
{
    if (dslib::NewPanel* panel = getMenuPanel()) {
        panel->remove(&m_nubbo);
        panel->remove(&m_klomper);
    }
    if (the.input) the.input->unsubscribe(this);
}

dslib::NewSpriteObject* Vaultrix::sprite(const char* name) const
{
    return dynamic_cast<dslib::NewSpriteObject*>(getObject(name));
}

void Vaultrix::addCharacter(CVActor& actor)
{
    // The characters stand on the machine's screen, not in the world.
    actor.setWorldFlag(dslib::GameObject::WF_GRAVITY | dslib::GameObject::WF_VECTOR_COLLISION, false);
    // The actors live inside the machine and not on the heap by themselves, so the panel must not
    // own them.
    actor.setFlag(dslib::Object::FLAG_OWNED, false);
    actor.setPriority(PRIORITY_CHARACTERS);
    if (dslib::NewPanel* panel = getMenuPanel()) panel->add(&actor);
}

void Vaultrix::writeActivityStart() const
{
    CLogFile* log = CAppManager::Instance() ? CAppManager::Instance()->GetLogFile() : nullptr;
    if (!log) return;
    if (m_freePlay) {
        // Levels count from 0 in the save and from 1 in the log: level 0 with sublevel 2 is
        // written as "1.3". The assembly line logs its level without a sublevel.
        const unsigned level = the.save ? the.save->getMinigameLevel(MinigamesEnum::VAULTRIX) : 0;
        const unsigned sub = the.save ? the.save->getMinigameSubLevel(MinigamesEnum::VAULTRIX) : 0;
        const std::string text = std::to_string(level + 1) + "." + std::to_string(sub + 1);
        log->Append(LogData::Pelorin::CActivityStart("VX", "FP", text));
    } else {
        const unsigned level = the.save ? the.save->getAssemblyLineLevel() : 0;
        log->Append(LogData::Pelorin::CActivityStart("AL", "", std::to_string(level + 1)));
    }
}

// ---------------------------------------------------------------- queries

unsigned Vaultrix::currentLevel() const
{
    // Free play and the assembly line keep separate levels. With no save record the level is 0,
    // which gives the smallest round.
    if (!the.save) return 0;
    return m_freePlay ? the.save->getMinigameLevel(MinigamesEnum::VAULTRIX) : the.save->getAssemblyLineLevel();
}

bool Vaultrix::isTopLevel() const
{
    return m_freePlay ? currentLevel() >= 2 : currentLevel() == 1;
}

bool Vaultrix::monitorHelps() const
{
    // Free play helps on levels 0 and 1, the assembly line on level 0. isTopLevel() is false on
    // these levels, so the two answers are never both true.
    return m_freePlay ? currentLevel() <= 1 : currentLevel() == 0;
}

unsigned Vaultrix::getNumLetters() const
{
    // The assembly line skips the middle size: its level 1 already has 9 letters, where free play
    // has 7. getNumLettersCorrect steps at the same levels, giving 2 targets of 5, 3 of 7 and 4 of
    // 9.
    const unsigned level = currentLevel();
    if (level == 0) return 5;
    if (level == 1 && m_freePlay) return 7;
    return 9;
}

unsigned Vaultrix::getNumLettersCorrect() const
{
    const unsigned level = currentLevel();
    if (level == 0) return 2;
    if (level == 1 && m_freePlay) return 3;
    return 4;
}

bool Vaultrix::isRoundOver() const
{
    // The round ends when the targets are used up or the time is. setStateBlowing renews both
    // values, so a replayed round does not end at once.
    return m_targetsLeft <= 0 || m_roundFrames >= getRoundTimeLimit();
}

bool Vaultrix::canTouchALetter() const
{
    // True when a finger has just gone down. A finger that stays down does not count again, so one
    // long press cannot sweep up several letters.
    return m_input.touching && !m_input.touchingLastFrame;
}

bool Vaultrix::canTouchPump() const
{
    if (!canTouchALetter()) return false;
    // A one-shot stroke still playing blocks the next tap, so tapping faster than the animation
    // adds no pumps. A looping animation does not block.
    return !(m_pump && m_pump->isAnimPlaying() && !(m_pump->getAnimFlags() & dslib::NewSpriteObject::ANIM_LOOPING));
}

bool Vaultrix::pumpIsTouched() const
{
    return touchInside(m_pump, m_input.getTouchPos());
}

bool Vaultrix::isTutorialComplete() const
{
    return the.save && the.save->isVaultrixTutorialComplete();
}

bool Vaultrix::effectsIdle(const dslib::NewSpriteObject* s)
{
    // Queued effects count as well as running ones, or a sprite between two effects would look
    // finished. A missing sprite is idle, so states waiting on it do not hang.
    return !s || (s->getRunningEffects().empty() && s->getQueuedEffects().empty());
}

bool Vaultrix::talkingLetterIsReady() const
{
    return effectsIdle(m_talkingLetter);
}

bool Vaultrix::oneShotFinished(const dslib::NewSpriteObject* s) const
{
    return !s || !s->isAnimPlaying();
}

unsigned Vaultrix::meterFrames() const
{
    const dslib::SpriteResourceData* data = m_pumpMeter ? m_pumpMeter->getSpriteData() : nullptr;
    // Answers 0 without a meter or its data. Callers must test for that before they divide by the
    // count.
    return data ? data->getFrameCount() : 0;
}

bool Vaultrix::lettersAllInvisible() const
{
    // A slot without a sprite counts as invisible, since it would otherwise keep stateFalling
    // waiting for ever.
    for (unsigned i = 0; i < m_letterCount && i < m_letters.size(); ++i)
        if (m_letters[i].getSprite() && m_letters[i].getBehavior() != VaultrixLetter::BEHAVIOR_INVISIBLE) return false;
    return true;
}

void Vaultrix::receive(const dslib::Event<dslib::InputEvent>& event)
{
    // Keeps the newest input for the states to read during update(); nothing is acted on here.
    m_input = event.getData();
}

// ---------------------------------------------------------------- speech

void Vaultrix::cutOffSpeech()
{
    // Ends the queued dialogue as well as the voice that is sounding. Code with something new to
    // say calls this first, since calling it afterwards would take the new line away too.
    if (the.cutscene) the.cutscene->terminate();
    if (the.brontSound) the.brontSound->stopVO();
}

void Vaultrix::sayNarrator(const vo::VoiceLine<vo::voice::Nar>& line)
{
    if (the.cutscene) the.cutscene->dialog(line, ics::WAIT, LINE_DELAY);
}

void Vaultrix::sayTargetName()
{
    m_nubbo.say(vo::letterLine<vo::voice::Nubbo>(static_cast<std::uint32_t>(m_targetLetter), 0),
                ics::Cutscene::TALK_STATE, LINE_DELAY, false);
}

void Vaultrix::showTargetOnDisplay()
{
    // A negative target means there is no letter to show, and the display keeps its picture.
    if (!m_letterDisplay || m_targetLetter < 0) return;
    m_letterDisplay->setResource(getFullGlyphResourcePath(static_cast<std::uint32_t>(m_targetLetter), GLYPHS_PLAIN),
                                 false);
}

void Vaultrix::playStylusPrompt()
{
    dslib::NewSpriteObject* stylus = m_tutorialStylus.getSprite();
    // A stylus already showing is left alone, so a repeated prompt does not restart its animation.
    // The next pump tap hides it.
    if (!stylus || stylus->isVisible()) return;
    stylus->setVisible(true);
    m_tutorialStylus.playAnimLooping("");
}

// ---------------------------------------------------------------- the frame

void Vaultrix::update()
{
    dslib::GenericMenu::update();
    m_hud.update();
    m_progression.logThirtyMinuteTimeAchievement();
    if (!m_freePlay) m_progression.logThirtyMinuteLALAchievement();

    // Exits are looked at while no transition is running, so a change already under way is not
    // asked for twice. A true answer ends the frame here, before the state function can queue more
    // speech.
    if (the.game && the.game->getTransitionStep() == dslib::BaseGame::STEP_IDLE && handleExits()) return;

    // The last pump's swelling plays once. When it is over the pipe returns to its looping idle
    // picture; updatePipe raises the flag.
    if (m_pipeSwelling && m_pipe && !m_pipe->isAnimPlaying()) {
        m_pipeSwelling = false;
        m_pipe->setResource(std::string(vaultrixDir) + "bttmPump_idle", true);
        m_pipe->playAnim(true, false);
    }

    // The letters move before the state runs, so stateBlowing and stateFalling judge the behaviour
    // reached in this same frame.
    for (unsigned i = 0; i < m_letterCount && i < m_letters.size(); ++i)
        m_letters[i].update();

    if (m_state < STATE_COUNT) {
        const StateFunction run = VaultrixStateTable[m_state];
        (this->*run)();
    }

    handleMonitor();
    handleBackButton();
    handleMachineSound();
}

void Vaultrix::handleMonitor()
{
    if (!m_monitor || !the.player || m_targetLetter < 0) return;
    const dslib::InputEvent& input = the.player->m_input;
    if (!input.touching || !touchInside(m_monitor, input.getTouchPos())) return;
    // The test above is for a finger that is down, not one that has just landed, so a held finger
    // passes it frame after frame. Waiting for the voice to fall silent keeps the letter's name
    // from being asked for over itself.
    if (the.brontSound && the.brontSound->isVOPlaying()) return;
    if (m_state != STATE_PUMPING && m_state != STATE_BLOWING && m_state != STATE_PLAYING) return;
    if (!monitorHelps()) return;
    sayNarrator(vo::letterLine<vo::voice::Nar>(static_cast<std::uint32_t>(m_targetLetter), 0));
}

void Vaultrix::handleBackButton()
{
    if (!m_hud.backPressed) return;
    if (dslib::Object* back = m_hud.getObject("back")) back->setEnabled(false);
    if (!m_freePlay) {
        bool none[3] = {false, false, false};
        // Leaving early gives up the assembly line: it is ended with three false stars, whatever
        // m_stars holds.
        m_progression.endAssemblyLine(none);
    }
    // setStateExitVaultrix below raises m_exitPending too, but handleExits looks at m_backPending
    // first, so leaving this way gives exit code 3 and not 1.
    m_backPending = 1;
    // Speech is cut before the goodbye is queued; the other way round, the goodbye would be cut as
    // well.
    cutOffSpeech();
    m_nubbo.say(NUBBO_BYE, ics::Cutscene::TALK_STATE, LINE_DELAY, false);
    m_klomper.setState(0);
    m_hud.backPressed = false;
    if (dslib::NewSpriteObject* stylus = m_tutorialStylus.getSprite()) stylus->setVisible(false);
    setStateExitVaultrix();
}

void Vaultrix::handleMachineSound()
{
    dslib::BrontSound* sound = the.brontSound;
    if (!sound) return;
    // The running sound belongs to the playing state: it is started again whenever it has ended,
    // and stopped on the first frame in another state. An id of 0 stands for no sound, so a failed
    // start is tried again on the next frame.
    const bool playing = m_machineSound > 0 && sound->isSFXPlaying(m_machineSound);
    if (m_state == STATE_PLAYING) {
        if (!playing) {
            const std::int32_t id = playEffect(sound, SFX_MACHINE_RUN);
            m_machineSound = id > 0 ? id : 0;
        }
    } else if (playing) {
        sound->stopSFX(m_machineSound);
        m_machineSound = 0;
    } else {
        m_machineSound = 0;
    }
}

void Vaultrix::switchToHub(std::int32_t lastState)
{
    if (!the.game) return;
    the.game->setGameState(stateid::MainGame,
                           boost::shared_ptr<dslib::GameStateParameters>(new MainGameStateParameters(
                               static_cast<MainGameStateParameters::LastStateInfo>(lastState))),
                           true);
}

// Answers true once it has asked for a change of state. Home is tested first and leaves without
// waiting, then the back button, which waits for the goodbye, then the normal end, which waits for
// the HUD banner and the speech.
bool Vaultrix::handleExits()
{
    const std::int32_t hubCode =
        m_freePlay ? MainGameStateParameters::FROM_VAULTRIX : MainGameStateParameters::FROM_ASSEMBLY_LINE_LEFT;
    if (the.player && the.player->isHomeTouched()) {
        exitCode = 3;
        logExit = true;
        if (!m_freePlay) {
            bool none[3] = {false, false, false};
            m_progression.endAssemblyLine(none);
        }
        switchToHub(hubCode);
        m_state = STATE_EXIT_VAULTRIX;
        m_exitPending = 0;
        m_backPending = 0;
        return true;
    }
    if (m_backPending) {
        if (the.brontSound && the.brontSound->isVOPlaying(NUBBO_BYE.name())) return false;
        // The line is queued behind a lead-in: wait until it has played.
        if (the.cutscene && the.cutscene->isPlaying()) return false;
        exitCode = 3;
        logExit = true;
        switchToHub(hubCode);
        m_backPending = 0;
        m_state = STATE_EXIT_VAULTRIX;
        return true;
    }
    if (m_exitPending) {
        if (m_hud.isBannerAnimPlaying()) return false;
        if (the.cutscene && the.cutscene->isPlaying()) return false;
        exitCode = 1;
        if (m_freePlay) {
            logExit = true;
            switchToHub(MainGameStateParameters::FROM_VAULTRIX);
        } else if (m_stars[MinigameStateParameters::STAR_VAULTRIX]) {
            // With this machine's star won the assembly line goes on: the results screen is queued
            // first and Pinwhirl after it, each with its own parameter object holding the same
            // three stars. Without the star the line ends and the child returns to the hub.
            logExit = false;
            if (the.game) {
                boost::shared_ptr<dslib::GameStateParameters> results(
                    new MinigameStateParameters(false, false, m_stars[0], m_stars[1], m_stars[2]));
                boost::shared_ptr<dslib::GameStateParameters> next(
                    new MinigameStateParameters(false, false, m_stars[0], m_stars[1], m_stars[2]));
                the.game->enqueueGameState(stateid::ResultsScreen, results, true);
                the.game->enqueueGameState(stateid::Pinwhirl, next, true);
                the.game->setGameStateFromQueue();
            }
        } else {
            logExit = true;
            m_progression.endAssemblyLine(m_stars);
            switchToHub(MainGameStateParameters::FROM_ASSEMBLY_LINE_STAR_MISSED);
        }
        m_exitPending = 0;
        m_state = STATE_EXIT_VAULTRIX;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- states

void Vaultrix::setStateTutorial()
{
    m_state = STATE_TUTORIAL;
    // The talking actor and the layout's sprite are two pictures of the same Klomper, so one is
    // hidden when the other is shown. stateTutorial swaps them back when the talk is over.
    m_klomper.setVisible(true);
    if (m_klomperSprite) m_klomperSprite->setVisible(false);
    const unsigned talk = ics::Cutscene::TALK_STATE;
    m_nubbo.say(vo::VX_Nubbo_Tut_Welcome_1, talk, LINE_DELAY, false);
    m_nubbo.say(vo::VX_Nubbo_Tut_Welcome_2, talk, LINE_DELAY, false);
    m_klomper.say(vo::VX_Klom_Tut_Welcome_3, talk, LINE_DELAY, false);
    m_nubbo.say(vo::VX_Nubbo_Tut_Welcome_4, talk, LINE_DELAY, false);
    m_klomper.say(vo::VX_Klom_Tut_Welcome_5, talk, LINE_DELAY, false);
    m_nubbo.say(vo::VX_Nubbo_Tut_Welcome_6, talk, LINE_DELAY, false);
    m_nubbo.say(vo::VX_Nubbo_Tut_Welcome_7, talk, LINE_DELAY, false);
    m_nubbo.say(vo::VX_Nubbo_Tut_Welcome_8, talk, LINE_DELAY, false);
    // The callback is queued like a line of speech, so the display lights up after the eighth
    // welcome line and not when this function runs. The stylus is shown through the queue too,
    // though its loop is started straight away.
    if (the.cutscene) the.cutscene->callback(&Vaultrix::display_T_TutorialCallback, this, nullptr);
    m_klomper.say(vo::Global_Klom_Awesome, talk, LINE_DELAY, false);
    if (dslib::NewSpriteObject* stylus = m_tutorialStylus.getSprite()) {
        if (the.cutscene) the.cutscene->setVisible(stylus, true);
        m_tutorialStylus.playAnimLooping("");
    }
    m_nubbo.say(vo::VX_Nubbo_Tut_StartMachine, talk, LINE_DELAY, false);
}

void Vaultrix::stateTutorial()
{
    if (the.cutscene && the.cutscene->isPlaying()) return;
    m_klomper.setVisible(false);
    if (m_klomperSprite) m_klomperSprite->setVisible(true);
    setStatePumping();
}

void Vaultrix::setStatePostTutorial()
{
    m_state = STATE_POST_TUTORIAL;
    m_klomper.setVisible(true);
    if (m_klomperSprite) m_klomperSprite->setVisible(false);
    const unsigned talk = ics::Cutscene::TALK_STATE;
    m_klomper.say(vo::VX_Klom_Finish_2, talk, LINE_DELAY, false);
    m_nubbo.say(vo::VX_Nubbo_Finish_3, talk, LINE_DELAY, false);
    m_nubbo.say(vo::letterLine<vo::voice::Nubbo>(convertAsciiToAlphaNumIdx('T'), LTR_SOUND_NAME), talk, 0, true);
    m_klomper.say(vo::VX_Klom_Finish_4, talk, LINE_DELAY, false);
    m_nubbo.say(vo::Global_Nubbo_HowYouDid, talk, LINE_DELAY, false);
}

void Vaultrix::statePostTutorial()
{
    if (the.cutscene && the.cutscene->isPlaying()) return;
    m_klomper.setVisible(false);
    if (m_klomperSprite) m_klomperSprite->setVisible(true);
    setStateExitVaultrix();
}

// Marks the visit as ending but does not leave; handleExits makes the change in a later frame.
// Until then the back and hint buttons are off, so the child cannot start either again.
void Vaultrix::setStateExitVaultrix()
{
    if (dslib::Object* back = m_hud.getObject("back")) back->setEnabled(false);
    m_hud.setHintButtonEnable(false);
    m_exitPending = 1;
    m_state = STATE_EXIT_VAULTRIX;
}

void Vaultrix::setStatePumping()
{
    // The round is drawn first because the speech and the display below use m_targetLetter. In the
    // tutorial nothing is announced here, as its own talk and callback have done that.
    startGameRound();
    if (isTutorialComplete()) {
        const unsigned talk = ics::Cutscene::TALK_STATE;
        m_nubbo.say(vo::VX_Nubbo_LookForLetter, talk, LINE_DELAY, false);
        sayTargetName();
        showTargetOnDisplay();
        if (m_letterDisplay && m_letterDisplay->isVisible()) playEffect(the.brontSound, SFX_NEW_LETTER);
        if (m_letterDisplay) m_letterDisplay->setOpacity(fx::ONE);
        m_nubbo.say(vo::VX_Nubbo_Tut_StartMachine, talk, LINE_DELAY, false);
    }
    setKlomperTo(KLOMPER_ON);
    m_hud.setHintButtonEnable(true);
    m_state = STATE_PUMPING;
}

void Vaultrix::statePumping()
{
    // While Klomper's switching-on animation plays the function returns early, so taps, prompts
    // and hints wait for it. After a pump stroke he merely drops back to idle, and the rest of the
    // frame runs.
    if (m_klomperState == KLOMPER_ON) {
        if (!oneShotFinished(m_klomperSprite)) return;
        setKlomperTo(KLOMPER_IDLE);
    } else if (m_klomperState != KLOMPER_IDLE && oneShotFinished(m_klomperSprite)) {
        setKlomperTo(KLOMPER_IDLE);
    }

    // The help depends on whether the child has begun to pump. Resetting the inactive time makes
    // the prompt come back after another full wait instead of in each frame.
    if (the.player && the.player->m_inactiveTime > INACTIVITY_LIMIT) {
        if (m_pumps > 0)
            m_nubbo.say(vo::VX_Nubbo_Tut_KeepTapping, ics::Cutscene::TALK_STATE, LINE_DELAY, false);
        else
            sayNarrator(vo::VX_Nar_Help);
        playStylusPrompt();
        the.player->resetInactiveTime();
    }

    if (canTouchPump() && pumpIsTouched()) {
        if (dslib::NewSpriteObject* stylus = m_tutorialStylus.getSprite()) {
            stylus->setVisible(false);
            stylus->setFrame(0);
        }
        cutOffSpeech();
        // m_pumps still holds the count before this tap, so the tutorial's line comes with the
        // first tap of the round.
        if (!isTutorialComplete() && m_pumps == 0)
            m_nubbo.say(vo::VX_Nubbo_Tut_KeepTapping, ics::Cutscene::TALK_STATE, LINE_DELAY, false);
        if (m_pump) m_pump->playAnim(false, false);
        updateGauge(true);
        setKlomperTo(KLOMPER_PUMP);
        // Counted before updatePipe, which builds the picture's name from it: the first tap gives
        // "bttmPump_expand1".
        ++m_pumps;
        updatePipe();
        playEffect(the.brontSound, SFX_PUMP);
    }

    if (m_pumps >= PUMPS_TO_BLOW) {
        m_hud.setHintButtonEnable(false);
        m_pumpingHintPressed = 0;
        setStateBlowing();
        m_pumps = 0;
    }

    if (the.player && the.player->isHintButtonTouched()) {
        cutOffSpeech();
        // The first press gives general help and later ones the letter hint, because the flag
        // stays up until blowing starts. In statePlaying it is dropped after the letter hint, so
        // there the two kinds take turns.
        if (m_pumpingHintPressed) {
            the.player->playLetterHint(static_cast<std::uint32_t>(m_targetLetter), m_progression.getQuestionID());
        } else {
            m_nubbo.setState(0);
            sayNarrator(vo::VX_Nar_Help);
            m_pumpingHintPressed = 1;
            m_progression.logHintRequest();
        }
        the.player->m_hintRequested = false;
    }
}

void Vaultrix::setStateBlowing()
{
    playEffect(the.brontSound, SFX_MACHINE_START);
    // Without a gauge animation the frame reads as all ones and the sprite is
    // left alone; the drain below then never moves it.
    const unsigned frames = meterFrames();
    m_gaugeFrame = frames - 1;
    if (frames > 0) m_pumpMeter->setFrame(m_gaugeFrame);
    m_state = STATE_BLOWING;
    for (unsigned i = 0; i < m_letterCount && i < m_letters.size(); ++i)
        m_letters[i].setBehaviorBlowingUp();
    playEffect(the.brontSound, SFX_LETTERS_FLY);
    // These are set here as well as at the start of a round because a replay comes from
    // stateFalling straight to this function, without passing through startGameRound.
    m_roundFrames = 0;
    m_targetsLeft = static_cast<std::int32_t>(getNumLettersCorrect());
    m_helpSaid = 0;
}

void Vaultrix::stateBlowing()
{
    m_playingHintPressed = 0;
    // A cap on the wait: one letter that did not finish its flight would otherwise hold the game
    // here. Past the limit the letters are put into the touchable behaviour by force and play
    // begins.
    if (m_timeWaited > BLOW_WAIT_LIMIT) {
        for (unsigned i = 0; i < m_letterCount && i < m_letters.size(); ++i)
            m_letters[i].setBehaviorWaitToBeTouched();
        m_timeWaited = 0;
        setStatePlaying();
        return;
    }
    for (unsigned i = 0; i < m_letterCount && i < m_letters.size(); ++i) {
        // One letter still in flight is enough to wait another frame, while slots without a sprite
        // are passed over. m_timeWaited counts those frames and is cleared when play starts, ready
        // for the next flight.
        if (m_letters[i].getBehavior() == VaultrixLetter::BEHAVIOR_BLOWING_UP && m_letters[i].getSprite()) {
            ++m_timeWaited;
            return;
        }
    }
    setStatePlaying();
    m_timeWaited = 0;
}

void Vaultrix::setStatePlaying()
{
    if (isTutorialComplete()) {
        m_nubbo.say(vo::VX_Nubbo_Catch, ics::Cutscene::TALK_STATE, LINE_DELAY, false);
        sayTargetName();
    } else {
        m_nubbo.say(vo::VX_Nubbo_Tut_Catch, ics::Cutscene::TALK_STATE, LINE_DELAY, false);
    }
    // startGameRound has already placed the sparkles. The easiest level has two targets, one for
    // each sparkle.
    if (isEasiestLevel()) {
        if (m_sparkle1) m_sparkle1->setVisible(true);
        if (m_sparkle2) m_sparkle2->setVisible(true);
    }
    m_hud.setHintButtonEnable(true);
    m_state = STATE_PLAYING;
}

void Vaultrix::statePlaying()
{
    // The last tap leaves Klomper in his pump stroke. When it ends he switches off, and when that
    // ends he stands; nothing follows standing, so the chain stops there.
    if (oneShotFinished(m_klomperSprite)) {
        if (m_klomperState == KLOMPER_IDLE || m_klomperState == KLOMPER_PUMP)
            setKlomperTo(KLOMPER_OFF);
        else if (m_klomperState == KLOMPER_OFF)
            setKlomperTo(KLOMPER_STANDING);
    }
    if (m_monitor && m_monitor->isVisible() && !m_monitor->isAnimPlaying()) m_monitor->setVisible(false);

    if (isRoundOver()) {
        m_hud.setHintButtonEnable(false);
        // One catch is enough to close the round and score it. With none, the clean-up is skipped
        // and the same letters come back; m_wrongCount then keeps the misses of the failed try,
        // and they count when the round is scored at last.
        if (m_correctCount > 0) {
            m_replayRound = 0;
            postRoundCleanUp();
        } else {
            m_replayRound = 1;
        }
        setStateFalling();
        return;
    }

    if (the.player && the.player->m_inactiveTime > INACTIVITY_LIMIT) {
        if (isTutorialComplete()) {
            // Below level 2 the prompts take turns: the narrator, the letter line, then the
            // monitor line. From level 2 the index stays at 0 once it is there, so in free play
            // the monitor is not brought up where monitorHelps() is false.
            switch (m_promptIndex) {
            case 0:
                sayNarrator(vo::VX_Nar_Catch_2);
                if ((the.save ? the.save->getMinigameLevel(MinigamesEnum::VAULTRIX) : 0) < 2) m_promptIndex = 1;
                break;
            case 1:
                m_nubbo.say(vo::VX_Nubbo_TapLetter, ics::Cutscene::TALK_STATE, LINE_DELAY, false);
                m_promptIndex = 2;
                break;
            default:
                m_nubbo.say(vo::VX_Nubbo_TapMonitor, ics::Cutscene::TALK_STATE, LINE_DELAY, false);
                m_promptIndex = 0;
                break;
            }
        } else {
            sayNarrator(vo::VX_Nar_Catch_1);
        }
        the.player->resetInactiveTime();
    }

    for (unsigned i = 0; i < m_letterCount && i < m_letters.size(); ++i) {
        VaultrixLetter& letter = m_letters[i];
        if (m_roundFrames == STAGGER_FRAME && letter.getBehavior() == VaultrixLetter::BEHAVIOR_WAIT_FOR_TOUCH)
            letter.setBehaviorStaggering();
        // The first slot that is hit takes the touch, and the break at the end of the loop keeps
        // overlapping letters from sharing it.
        if (!canTouchALetter() || !letter.letterIsTouched(m_input.getTouchPos())) continue;
        cutOffSpeech();
        // The number alone does not settle it: digits and symbols sit in the same slots with
        // numbers of their own, so isLetter() has to agree.
        if (letter.getLetter() == m_targetLetter && letter.isLetter()) {
            if (the.player) the.player->playCorrectAnswerSFX();
            ++m_correctCount;
            --m_targetsLeft;
            letter.setBehaviorFlyToHUD();
            // Each sparkle has the slot it marks on record, so a catch puts out its own sparkle
            // and leaves the other one lit.
            if (m_sparkle1 && m_sparkle1->isVisible() && m_sparkle1Letter == i) m_sparkle1->setVisible(false);
            if (m_sparkle2 && m_sparkle2->isVisible() && m_sparkle2Letter == i) m_sparkle2->setVisible(false);
            if (m_freePlay) {
                // The meter level is held to the range 0-2 before it picks the points: a level of
                // 5 would read entry 2.
                const unsigned meter = the.save ? the.save->getMeterLevel() : 0;
                StarEvent star{dslib::basic_sVector<int>(letter.getLayoutPosition()),
                               VAULTRIX_POINTS[meter < 3 ? meter : 2]};
                dslib::BroadcastMember<StarEvent>::broadcast(star);
            }
            m_progression.logRoundData(true, static_cast<unsigned>(letter.getLetter()));
        } else {
            ++m_wrongCount;
            if (monitorHelps() && m_monitor) {
                m_monitor->setVisible(true);
                m_monitor->playAnim(false, false);
            }
            // In the tutorial the explanation is given once for each flight of letters, since
            // setStateBlowing clears the flag. Further misses get the fade and the wrong-answer
            // sound.
            if (!isTutorialComplete() && !m_helpSaid) {
                m_nubbo.say(vo::VX_Nubbo_Help_Letter, ics::Cutscene::TALK_STATE, LINE_DELAY, false);
                sayTargetName();
                m_helpSaid = 1;
            }
            letter.setBehaviorFading();
            if (the.player) the.player->playWrongAnswerSFX();
            m_progression.logRoundData(false, static_cast<unsigned>(letter.getLetter()));
        }
        break;
    }

    // The clock moves after the touches are handled, so a catch in the round's last frame still
    // counts.
    updateRound();

    if (the.player && the.player->isHintButtonTouched()) {
        if (m_playingHintPressed) {
            the.player->playLetterHint(static_cast<std::uint32_t>(m_targetLetter), m_progression.getQuestionID());
            m_playingHintPressed = 0;
        } else {
            cutOffSpeech();
            m_nubbo.setState(0);
            sayNarrator(isTutorialComplete() ? vo::plain(vo::VX_Nar_Catch_2) : vo::VX_Nar_Catch_1);
            m_playingHintPressed = 1;
            m_progression.logHintRequest();
        }
        the.player->m_hintRequested = false;
    }
}

void Vaultrix::setStateFalling()
{
    m_state = STATE_FALLING;
    playEffect(the.brontSound, SFX_LETTER_RETURN);
    for (unsigned i = 0; i < m_letterCount && i < m_letters.size(); ++i) {
        // Letters on their way to the HUD or fading finish by themselves; those still hanging are
        // told to fall.
        const std::uint32_t b = m_letters[i].getBehavior();
        if (b == VaultrixLetter::BEHAVIOR_WAIT_FOR_TOUCH || b == VaultrixLetter::BEHAVIOR_STAGGERING)
            m_letters[i].setBehaviorFalling();
    }
    if (m_sparkle1) m_sparkle1->setVisible(false);
    if (m_sparkle2) m_sparkle2->setVisible(false);
}

void Vaultrix::sendTalkingLetterOff()
{
    // Half the letter's width is added so that all of it clears the edge: a 60-pixel letter on a
    // 480-pixel screen is sent to 480 + 30 plus the margin. The height stays as it is.
    const dslib::basic_sBox<int> box = m_talkingLetter->getBoundingBox();
    const int halfWidth = (box.max.x.toInt() - box.min.x.toInt()) / 2;
    const int x = static_cast<int>(screenWidthPx()) + halfWidth + TALKING_LETTER_EXIT_MARGIN_PX;
    const int y = m_talkingLetter->getPosition().y.toInt();
    m_talkingLetter->pushEffect(
        new dslib::MoveLinearEffect(dslib::basic_uVector<int>(pixelPoint(x, y)), true, 0, TALKING_LETTER_EXIT_FRAMES));
    m_talkingLetter->pushEffect(new dslib::ShakeEffect(
        0, TALKING_LETTER_EXIT_FRAMES, dslib::basic_uVector<int>::fromRaw(fx::ONE / 2, fx::ONE / 2, 0),
        dslib::basic_uVector<int>::fromRaw(2 * fx::ONE, 2 * fx::ONE, 0), fx::ONE * 3 / 2));
    if (m_conveyor) m_conveyor->playAnim(true, false);
    // The letter is not hidden when it has gone past the edge, so this flag, and not its
    // visibility, keeps stateFalling from sending it again.
    m_letterSent = 1;
}

void Vaultrix::stateFalling()
{
    // A won round comes past this line twice: first when the letter has landed and rested, to send
    // it off, and again when it has gone, to choose what follows.
    if (!lettersAllInvisible() || !talkingLetterIsReady()) return;
    // A replay returns to the flight without pumping, a new target or any scoring. statePlaying
    // sets the flag anew when that try ends.
    if (m_replayRound) {
        setStateBlowing();
        return;
    }
    if (m_talkingLetter && m_talkingLetter->isVisible() && !m_letterSent) {
        sendTalkingLetterOff();
        return;
    }
    if (m_progression.isMinigameOver()) {
        if (!isTutorialComplete()) {
            // Saved before the closing talk starts, so leaving during the talk does not bring the
            // tutorial back.
            if (the.save) the.save->setVaultrixTutorialComplete();
            setStatePostTutorial();
            return;
        }
        m_klomper.setVisible(true);
        if (m_klomperSprite) m_klomperSprite->setVisible(false);
        // One failed round in the visit is enough to lose the success stinger: evaluatePlayerScore
        // clears the flag, and later good rounds do not raise it again.
        if (m_noRoundFailed) {
            if (!m_freePlay) m_nubbo.say(vo::Global_Nubbo_HowYouDid, ics::Cutscene::TALK_STATE, LINE_DELAY, false);
            playMusic(the.brontSound, STINGER_SUCCESS, MUSIC_VOLUME, false);
        } else {
            m_nubbo.say(NUBBO_ENCOURAGE_VO[dslib::Math::rand(3)], TALK_ENCOURAGE, LINE_DELAY, false);
            m_klomper.say(KLOMPER_FAILED_LAL[dslib::Math::rand(3)], ics::Cutscene::TALK_STATE, LINE_DELAY, false);
            if (m_freePlay) m_nubbo.say(NUBBO_BYE, ics::Cutscene::TALK_STATE, LINE_DELAY, false);
        }
        setStateExitVaultrix();
        return;
    }
    if (m_freePlay) {
        if (the.cutscene) the.cutscene->chooseAndPlayVO(&m_nubbo, vo::VX_Nubbo_NewLetter_, &lastNewLetterVOClip);
    } else {
        m_nubbo.say(vo::VX_Nubbo_NewLetter_2, ics::Cutscene::TALK_STATE, LINE_DELAY, false);
    }
    setStatePumping();
}

// ---------------------------------------------------------------- rounds

void Vaultrix::startGameRound()
{
    m_digitShown = 0;
    m_symbolShown = 0;
    m_letterCount = getNumLetters();
    // The count is held between 1 and the number of slots because it is used below as a divisor
    // and as the limit for indexing.
    if (m_letterCount < 1) m_letterCount = 1;
    if (m_letterCount > m_letters.size()) m_letterCount = static_cast<std::uint32_t>(m_letters.size());
    const unsigned targets = getNumLettersCorrect();
    m_targetsLeft = static_cast<std::int32_t>(targets);
    m_targetLetter = static_cast<std::int32_t>(m_progression.getCorrectLetter());

    bool isTarget[LETTER_SLOTS] = {};
    // Targets go to random slots, and a taken slot is stepped past with a wrap at the end: with 5
    // letters, drawing slot 4 twice puts the second target in slot 0. The test against
    // m_letterCount means a free slot is left, without which the inner loop would not end.
    for (unsigned t = 0; t < targets && t < m_letterCount; ++t) {
        unsigned slot = static_cast<unsigned>(std::rand()) % m_letterCount;
        while (isTarget[slot])
            slot = (slot + 1) % m_letterCount;
        isTarget[slot] = true;
    }

    const unsigned level = currentLevel();
    // On level 0 the five slots become two targets, one digit, one symbol and one ordinary decoy.
    // The digit and then the symbol take the first two slots that are not targets.
    const bool easiest = level == 0;
    bool firstTarget = true;
    for (unsigned i = 0; i < m_letterCount; ++i) {
        VaultrixLetter& letter = m_letters[i];
        if (isTarget[i]) {
            letter.changeLetter(static_cast<unsigned>(m_targetLetter), easiest ? GLYPHS_HINT : GLYPHS_PLAIN);
            if (easiest) {
                dslib::NewSpriteObject* sparkle = firstTarget ? m_sparkle1 : m_sparkle2;
                if (firstTarget)
                    m_sparkle1Letter = i;
                else
                    m_sparkle2Letter = i;
                if (sparkle) sparkle->setPosition(dslib::basic_sVector<int>(letter.getLayoutPosition()));
            }
            firstTarget = false;
        } else if (easiest && !m_digitShown) {
            letter.changeLetter(m_progression.getDistractorLetter(PlayerMinigameManager::DistractorEnum::DIGIT),
                                VaultrixLetter::GLYPHS_DIGITS);
            m_digitShown = 1;
        } else if (easiest && !m_symbolShown) {
            letter.changeLetter(m_progression.getDistractorLetter(PlayerMinigameManager::DistractorEnum::SYMBOL),
                                VaultrixLetter::GLYPHS_SYMBOLS);
            m_symbolShown = 1;
        } else {
            std::uint32_t decoy = m_progression.getDistractorLetter(PlayerMinigameManager::DistractorEnum::LETTER);
            // Past level 0 of a mastered assembly line the decoys of a round share one case. After
            // 2 rounds played they are capitals and after 3 small letters; the UK letters swap the
            // two.
            if (!easiest && !m_freePlay && the.save && the.save->hasPlayerMasteredAssemblyLine()) {
                const bool even = (m_progression.getNumRoundsPlayedFor() % 2) == 0;
                const bool upper = isUkLetterLocale() ? !even : even;
                decoy = convertLetterIndex(decoy, upper ? LETTER_UPPER : LETTER_LOWER);
            }
            letter.changeLetter(decoy, GLYPHS_PLAIN);
        }
    }
}

void Vaultrix::updateRound()
{
    // Clock and gauge hold still for the first frames of play, though touches already count.
    // postRoundCleanUp clears m_startDelay and a replay skips it, so a replay does not get this
    // pause again.
    if (m_startDelay < ROUND_START_DELAY) {
        ++m_startDelay;
        return;
    }
    ++m_roundFrames;
    const unsigned frames = meterFrames();
    // The frame has been counted by now, so a round without a usable meter still runs out of time.
    if (frames == 0) return;
    // Spreads the drain over the round by sharing the time limit among the meter's frames. The
    // tick climbs to one past the quotient before the gauge moves, so a quotient of 10 lowers it
    // on each twelfth call.
    const unsigned q = ROUND_TIME_LIMIT / frames;
    if (q >= m_gaugeTick) {
        ++m_gaugeTick;
    } else {
        m_gaugeTick = 0;
        updateGauge(false);
    }
}

void Vaultrix::postRoundCleanUp()
{
    // Scoring reads the counts that are cleared below, so it has to come first.
    evaluatePlayerScore();
    m_roundFrames = 0;
    m_startDelay = 0;
    resetGauge();
    m_wrongCount = 0;
    m_correctCount = 0;
}

void Vaultrix::evaluatePlayerScore()
{
    const bool tutorial = !isTutorialComplete();
    // A round passes with at least one catch and no miss; catching each copy is not asked for.
    // With two targets, one catch and no miss passes when time runs out, while two catches and one
    // miss fail. The tutorial passes regardless.
    const bool correct = tutorial || (m_correctCount > 0 && m_wrongCount == 0);
    if (!correct) {
        m_nubbo.say(NUBBO_ENCOURAGE_VO[static_cast<unsigned>(std::rand()) % 3], TALK_ENCOURAGE, LINE_DELAY, false);
        m_noRoundFailed = 0;
    } else {
        launchTalkingLetter();
        m_nubbo.say(NUBBO_CONGRATS_VO[static_cast<unsigned>(std::rand()) % 3], TALK_PRAISE, LINE_DELAY, false);
    }
    // Read before endRound, which can move the player up: the milestone test below is about the
    // level this round was played on.
    const unsigned level = the.save ? the.save->getMinigameLevel(MinigamesEnum::VAULTRIX) : 0;
    const unsigned sub = the.save ? the.save->getMinigameSubLevel(MinigamesEnum::VAULTRIX) : 0;
    PlayerMinigameManager::Leveling leveling = PlayerMinigameManager::NO_CHANGE;
    m_progression.endRound(correct, m_stars, &leveling);
    if (m_freePlay && leveling == PlayerMinigameManager::SUBLEVEL_UP && level == 2 && sub == 3) {
        Player::logMilestoneEvent(2);
        Player::logMilestoneEvent(3);
    }
    m_hud.levelUp(leveling);
}

void Vaultrix::populateLetterContainer()
{
    // Slots count from 0 and the layout's names from 1, so slot 0 takes "letter1_1".
    for (unsigned i = 0; i < m_letters.size(); ++i)
        m_letters[i].initObjectResource(sprite(("letter1_" + std::to_string(i + 1)).c_str()));
}

// ---------------------------------------------------------------- dressing

void Vaultrix::setKlomperTo(KLOMPER_STATE state)
{
    // The state's value is the index, so the rows must keep the order of KLOMPER_STATE. A new
    // state also needs a row here and a change to the bound below.
    static const struct {
        const char* folder;
        const char* name;
        bool loop;
    } looks[] = {
        {vaultrixDir, "klomper_idle", true}, {vaultrixDir, "klomper_pump", false}, {vaultrixDir, "klomper_off", false},
        {vaultrixDir, "klomper_on", false},  {klomperDir, "idle", true},
    };
    if (state > KLOMPER_STANDING) return;
    m_klomperState = state;
    if (!m_klomperSprite) return;
    // Just these two states move the sprite. Pumping and switching on play wherever it is, and
    // standing keeps the off position that KLOMPER_OFF or the constructor gave it.
    if (state == KLOMPER_IDLE) m_klomperSprite->setPosition(m_klomperHome);
    if (state == KLOMPER_OFF) m_klomperSprite->setPosition(m_klomperOffPos);
    m_klomperSprite->setResource(std::string(looks[state].folder) + looks[state].name, true);
    m_klomperSprite->playAnim(looks[state].loop, false);
}

void Vaultrix::resetGauge()
{
    m_gaugeFrame = 0;
    m_gaugeTick = 0;
    if (m_pumpMeter) m_pumpMeter->setFrame(0);
}

void Vaultrix::updateGauge(bool up)
{
    if (!m_pumpMeter) return;
    const unsigned frames = meterFrames();
    if (up && frames > 0 && m_gaugeFrame < frames) {
        ++m_gaugeFrame;
        m_pumpMeter->setFrame(m_gaugeFrame);
        return;
    }
    // The way down stops at frame 0, so further drain calls in a long round leave the gauge there.
    if (m_gaugeFrame > 0) {
        --m_gaugeFrame;
        m_pumpMeter->setFrame(m_gaugeFrame);
    }
}

void Vaultrix::updatePipe()
{
    if (!m_pipe || m_pumps < 1 || m_pumps > PUMPS_TO_BLOW) return;
    m_pipe->setResource(std::string(vaultrixDir) + "bttmPump_expand" + std::to_string(m_pumps), true);
    // The earlier stages loop while the child goes on tapping. The last one plays once, and the
    // flag lets update() see when it has finished.
    m_pipe->playAnim(m_pumps < PUMPS_TO_BLOW, false);
    m_pipeSwelling = m_pumps == PUMPS_TO_BLOW;
}

void Vaultrix::setNubboToGreetThePlayer()
{
    m_nubbo.say(vo::Global_Nubbo_HiAgain, ics::Cutscene::TALK_STATE, LINE_DELAY, false);
    showTargetOnDisplay();
    if (m_letterDisplay) m_letterDisplay->setOpacity(fx::ONE);
}

void Vaultrix::resetDisplay()
{
    showTargetOnDisplay();
    playEffect(the.brontSound, SFX_NEW_LETTER);
}

void Vaultrix::launchTalkingLetter()
{
    // Nothing is launched while the letter still has effects to run, as new ones would pile up
    // behind them.
    if (!m_talkingLetter || !talkingLetterIsReady() || m_targetLetter < 0) return;
    if (m_pumpBack) m_pumpBack->playAnim(false, false);
    if (m_pumpFront) m_pumpFront->playAnim(false, false);
    sayNarrator(vo::letterLine<vo::voice::Nar>(static_cast<std::uint32_t>(m_targetLetter), 0));
    m_talkingLetter->setPosition(m_talkingLetterStart);
    m_talkingLetter->setVisible(true);
    m_talkingLetter->setResource(getFullGlyphResourcePath(static_cast<std::uint32_t>(m_targetLetter), GLYPHS_TALKING),
                                 false);
    // Screen y grows downwards, so taking pixels off makes a letter with a tail stop higher and
    // leaves room for the tail.
    const int landing = m_landingHeight - (hasDescender(m_targetLetter) ? DESCENDER_LIFT_PX : 0);
    auto* drop = new dslib::MoveLinearEffect(
        dslib::basic_uVector<int>(pixelPoint(m_talkingLetter->getPosition().x.toInt(), landing)), true, 0,
        TALKING_LETTER_DROP_FRAMES);
    drop->setBlocking(true);
    m_talkingLetter->pushEffect(drop);
    // stateFalling waits for both effects through talkingLetterIsReady(), so the letter rests for
    // these frames before it is sent off.
    auto* hold = new dslib::DelayEffect(TALKING_LETTER_HOLD_FRAMES);
    hold->setBlocking(true);
    m_talkingLetter->pushEffect(hold);
    // The belt stands still while the letter lands. sendTalkingLetterOff starts it again and
    // raises the flag that is cleared here.
    if (m_conveyor) m_conveyor->stopAnim();
    m_letterSent = 0;
}

void Vaultrix::display_T_TutorialCallback(void* data)
{
    // data is the machine that setStateTutorial handed to the cutscene queue.
    auto* self = static_cast<Vaultrix*>(data);
    if (!self || !self->m_letterDisplay) return;
    const bool uk = isUkLetterLocale();
    // Number 19 is the capital T, and 26 + 19 = 45 is the small t shown for the UK letters.
    self->m_letterDisplay->setResource(getFullGlyphResourcePath(uk ? 45u : 19u, GLYPHS_PLAIN), false);
    self->m_letterDisplay->setOpacity(fx::ONE);
    if (self->m_letterDisplay->isVisible()) playEffect(the.brontSound, SFX_NEW_LETTER);
}

} // namespace game
