/*
 * Runs one visit to the tracing machine, letter by letter. The constructor builds the scene and
 * starts the first letter, or the intro when the tutorial is not done; from then on mode decides
 * which step update runs and where receive sends input. A traced letter passes through
 * letterComplete into tapping, and endRound starts the next letter or calls endVisit. Cutscene
 * callbacks make the mode changes that wait for spoken lines. Most exits queue the next state and
 * set leaving, and update takes the queue once the voices are quiet.
 */
#include "game/minigames/strokeby/Strokeby.h"

#include <boost/shared_ptr.hpp>

#include "app/CAppManager.h"
#include "app/CLogFile.h"
#include "app/LogData.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Math.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/ui/Component.h"
#include "dslib/ui/NewPanel.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Letters.h"
#include "game/foundation/MenuAssetSelector.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/TitleSound.h"
#include "game/foundation/ics/Cutscene.h"
#include <vo/Lines.h>

namespace game {

const dslib::GenericMenuID Strokeby::ID = dslib::GenericMenu::getTypeIDByName("Strokeby");

// Indexed by mode in update, so the entries must stand in the order of the mode values; one out of
// place would run another mode's step.
const Strokeby::ModeUpdate Strokeby::ms_modeUpdateFunction[MODE_COUNT] = {
    &Strokeby::strokyModeUpdate, &Strokeby::tappingModeUpdate, &Strokeby::introModeUpdate,
    &Strokeby::strokeTutorialModeUpdate, &Strokeby::tappingTutorialModeUpdate};

namespace {

using Vec = dslib::basic_sVector<int>;

constexpr int PAINT_LETTER_PRIORITY = 11;
constexpr int DISABLED_LETTER_PRIORITY = 10;
constexpr unsigned LETTER_FADE_FRAMES = 30;
constexpr const auto& HUB_LEAVE_LINE = vo::Global_Nubbo_VediVaVeraduv;

// Null when the menu has no such object or it is not a sprite, so users of the result must check
// it, as endRound does for conveyor.
dslib::NewSpriteObject* spriteOf(const dslib::GenericMenu& menu, const char* name)
{
    return dynamic_cast<dslib::NewSpriteObject*>(menu.getObject(name));
}

void setGameStateTo(dslib::GameStateID id, boost::shared_ptr<dslib::GameStateParameters> params)
{
    if (the.baseGame) the.baseGame->setGameState(id, params, true);
}

// Only queues the state. update switches to it later through setGameStateFromQueue, which leaves
// time for the closing lines.
void enqueue(dslib::GameStateID id, boost::shared_ptr<dslib::GameStateParameters> params)
{
    if (the.baseGame) the.baseGame->enqueueGameState(id, params, true);
}

boost::shared_ptr<dslib::GameStateParameters> hubFrom(MainGameStateParameters::LastStateInfo from)
{
    return boost::shared_ptr<dslib::GameStateParameters>(new MainGameStateParameters(from));
}

void stopCutsceneAndVoice()
{
    if (the.cutscene) the.cutscene->terminate();
    if (the.brontSound) the.brontSound->stopVO();
}

} // namespace

// Without a save record the tutorial counts as not done. minigameManager gets that answer once,
// here, while isTutorialComplete reads the record afresh on each call.
Strokeby::Strokeby(bool freePlay, bool* starFlags)
    : GlyphmillMenu(MenuAssetSelector::getMenuAssetName(MENU_ASSET_STROKEBY)), isFreePlay(freePlay),
      minigameManager(MinigamesEnum::STROKEBY, freePlay, !(the.save && the.save->isStrokebyTutorialComplete())),
      tutorialStylusDown(this, "tutorialStylusDown"), tutorialStylusAcross(this, "tutorialStylusAcross"),
      nubbo(getReferenceSpritePosition("mascot"), "characters/nubbo/"),
      klomper(getReferenceSpritePosition("klomper"), "characters/klomper/"),
      disabledLetter(dslib::ResourceRef<dslib::ResourceData, 0>(), dslib::NewSpriteObject::TYPE_BILLBOARD, true),
      paintLetter(dslib::ResourceRef<dslib::ResourceData, 0>(), dslib::NewSpriteObject::TYPE_BILLBOARD, true)
{
    menuPanel = getMenuPanel();
    tracerHooks.machine = this;
    tracer.setHooks(&tracerHooks);
    tracer.strict = 1;
    startIndicator = spriteOf(*this, "startIndicator");
    endIndicator = spriteOf(*this, "endIndicator");
    stylus = spriteOf(*this, "stylus");
    conveyor = spriteOf(*this, "ConveyorRight");
    beltReference = getReferenceSpritePosition("referenceBeltLetter");

    if (isFreePlay) {
        hud.showHud(Hud::LETTER_METER);
        // Levels count from 0, so lenient tracing covers the first two levels of free play. The
        // assembly line, and free play without a save record, stay strict.
        if (the.save && the.save->getMinigameLevel(MinigamesEnum::STROKEBY) <= 1) tracer.strict = 0;
    } else {
        for (int i = 0; i < 3; ++i)
            stars[i] = starFlags ? starFlags[i] : false;
        hud.getSuccessfulAtMinigame(stars);
        hud.showHud(Hud::ASSEMBLY_METER);
    }
    hud.setHintButtonEnable(false);

    if (menuPanel) {
        menuPanel->add(&nubbo);
        menuPanel->add(&klomper);
        if (const dslib::Object* o = getObject("mascot")) nubbo.setPriority(o->getPriority());
        if (const dslib::Object* o = getObject("klomper")) klomper.setPriority(o->getPriority());
        const Vec at = getReferenceSpritePosition("letter");
        disabledLetter.setPosition(at);
        menuPanel->add(&disabledLetter);
        disabledLetter.setPriority(DISABLED_LETTER_PRIORITY);
        disabledLetter.setVisible(false);
        paintLetter.setPosition(at);
        menuPanel->add(&paintLetter);
        paintLetter.setPriority(PAINT_LETTER_PRIORITY);
        paintLetter.setVisible(false);
    }
    hideIndicator(startIndicator);
    hideIndicator(endIndicator);
    tutorialStylusDown.hide();
    tutorialStylusAcross.hide();

    // The line that names the letter must follow startNewLetter, which picks it. The argument
    // false leaves out the next-letter line, as the opening line has just been given.
    if (isTutorialComplete()) {
        say(nubbo, vo::SB_Nubbo_PaintStart);
        startNewLetter(false);
        say(nubbo, vo::letterLine<vo::voice::Nubbo>(letter, 0));
    } else
        playIntroCutscene();

    if (the.input) the.input->subscribe(this);
    playMusic(the.brontSound, vo::music::SB_Music, MUSIC_VOLUME, true);

    // The log counts level and sublevel from 1: a saved level 2 and sublevel 7 are written as 3.8.
    if (isFreePlay && the.save) {
        const std::string level = std::to_string(the.save->getMinigameLevel(MinigamesEnum::STROKEBY) + 1) + "." +
                                  std::to_string(the.save->getMinigameSubLevel(MinigamesEnum::STROKEBY) + 1);
        if (CLogFile* log = CAppManager::Instance()->GetLogFile())
            log->Append(LogData::Pelorin::CActivityStart("SB", "FP", level));
    }
}

Strokeby::~Strokeby()
{
    if (the.input) the.input->unsubscribe(this);
    clearTapLetters();
}

// Turns true in the middle of the tutorial visit, when endRound marks the record after the first
// round.
bool Strokeby::isTutorialComplete() const
{
    return the.save && the.save->isStrokebyTutorialComplete();
}

bool Strokeby::ukLocale() const
{
    return the.player && the.player->m_language == Language::UK;
}

void Strokeby::update()
{
    hud.update();
    minigameManager.logThirtyMinuteTimeAchievement();
    if (!isFreePlay) minigameManager.logThirtyMinuteLALAchievement();
    dslib::BaseGame* game = the.baseGame;
    // While a state transition is under way no button and no mode step is handled.
    if (game && game->getTransitionStep() != dslib::BaseGame::STEP_IDLE) return;

    // Home switches without the queue or a closing line. On the assembly line it hands over three
    // false flags, so the line ends without the stars gathered so far.
    if (the.player && the.player->isHomeTouched()) {
        exitCode = 3;
        MainGameStateParameters::LastStateInfo from = MainGameStateParameters::FROM_STROKEBY;
        if (!isFreePlay) {
            bool none[3] = {false, false, false};
            minigameManager.endAssemblyLine(none);
            from = MainGameStateParameters::FROM_ASSEMBLY_LINE_LEFT;
        }
        setGameStateTo(stateid::MainGame, hubFrom(from));
    } else if (leaving && !hud.isBannerAnimPlaying() && game && !game->isGameStateQueueEmpty()) {
        // Repeated on each frame of the wait, so a callback that turns the hint button on
        // meanwhile does not leave it on.
        switchOffBackAndHint();
        // The closing lines are queued with pauses between them: the voice
        // is quiet during a pause, yet the next line is still to come.
        if ((the.brontSound && the.brontSound->isVOPlaying()) || (the.cutscene && the.cutscene->isPlaying())) return;
        game->setGameStateFromQueue();
    }

    if (mode != MODE_TAPPING && the.player && the.player->isHintButtonTouched()) {
        // Running speech is cut first to make way for the hint.
        stopCutsceneAndVoice();
        nubbo.setState(nubbo.getDefaultState());
        // strokeCounter is already 1 while the first stroke is traced, because the tracer counts
        // up as it sets a stroke up; later strokes get the other line.
        if (the.cutscene)
            the.cutscene->dialog(tracer.strokeCounter == 1 ? vo::plain(vo::SB_Nar_TouchLetter) : vo::SB_Nar_NextStroke,
                                 ics::WAIT, LINE_PAUSE);
        the.player->m_hintRequested = false;
        minigameManager.logHintRequest();
    }

    // Testing leaving keeps a second press from queueing a second state.
    if (hud.backPressed && !leaving) {
        exitCode = 3;
        if (isFreePlay)
            enqueue(stateid::MainGame, hubFrom(MainGameStateParameters::FROM_STROKEBY));
        else {
            bool none[3] = {false, false, false};
            minigameManager.endAssemblyLine(none);
            enqueue(stateid::MainGame, hubFrom(MainGameStateParameters::FROM_ASSEMBLY_LINE_LEFT));
        }
        leaving = true;
        switchOffBackAndHint();
        // Must come before the leave line below, or it would cut that line off as well.
        stopCutsceneAndVoice();
        klomper.setState(0);
        say(nubbo, HUB_LEAVE_LINE);
        hud.backPressed = false;
    }

    const std::uint32_t now = mode;
    if (now < MODE_COUNT) {
        const ModeUpdate step = ms_modeUpdateFunction[now];
        (this->*step)();
    }
}

// Only tracing and tapping take stylus input. In the intro and tutorial modes events are dropped,
// and so are all events once an exit is queued.
void Strokeby::receive(const dslib::Event<dslib::InputEvent>& event)
{
    if (leaving) return;
    if (mode == MODE_TRACING)
        tracingReceive(event.getData());
    else if (mode == MODE_TAPPING)
        tappingReceive(event.getData());
}

// Loads the next letter's art and points before it starts the first stroke, since strokes are cut
// out of the points. sayNextLine is false for a visit's first letter, which the opening lines lead
// up to.
void Strokeby::startNewLetter(bool sayNextLine)
{
    mode = MODE_TRACING;
    hud.setHintButtonEnable(true);
    tapCount = 0;
    letter = minigameManager.getCorrectLetter();

    // The lower-case name serves for folder and file, and the prefix carries the case: a capital A
    // gives letters/a/upper_a, or letters/en-gb/a/upper_a for the UK, with _disabled added for
    // disabledLetter.
    const std::string name = getLetterIndexAsString(letter, LETTER_LOWER);
    const std::string path = std::string(BASE_RESOURCE_PATH) + "letters/" + (ukLocale() ? "en-gb/" : "") + name +
                             (isUpperCaseLetter(letter) ? "/upper_" : "/lower_") + name;
    disabledLetter.setResource(path + "_disabled", true);
    disabledLetter.setVisible(true);
    paintLetter.setResource(path, true);
    paintLetter.setFrame(0);
    extractRefPointData();
    paintLetter.setVisible(true);
    paintLetter.pushEffect(new dslib::FadeEffect(LETTER_FADE_FRAMES, fx::ONE, 0, 0));

    playEffect(the.brontSound, vo::fx::SB_SFX_NewLetter);
    if (sayNextLine) {
        // The tutorial's visit asks the other case of its letter next, like
        // the assembly line; the save record counts the tutorial as done from
        // its first round on, so the visit's own flag tells.
        if (!isFreePlay || minigameManager.isTutorial()) {
            say(nubbo, vo::SB_Nubbo_NextCase);
            say(nubbo, ukLocale() ? vo::plain(vo::SB_Nubbo_NextCase_Upper) : vo::SB_Nubbo_NextCase_Lower);
        } else if (the.cutscene)
            the.cutscene->chooseAndPlayVO(&nubbo, vo::SB_Nubbo_NewLetter_, &lastNewLetterVOClip);
    }
    roundCorrect = true;
    startNewStroke();
}

void Strokeby::letterComplete()
{
    hideIndicator(endIndicator);
    // Meter levels above 2 read the same entry as level 2: level 5 is cut to index 2.
    if (isFreePlay && the.save)
        dslib::BroadcastMember<StarEvent>::broadcast(StarEvent{
            disabledLetter.getPosition(), STROKEBY_PAINTLETTER_POINTS[std::min(2u, the.save->getMeterLevel())]});
    say(nubbo, vo::Global_Nubbo_Awesome, CORRECT_ANSWER);
    playEffect(the.brontSound, vo::fx::SB_SFX_MachineRun);
    klomper.setState(CORRECT_ANSWER);
    // receive drops input in this mode, so nothing can be tapped until the callback below enters
    // tapping.
    mode = MODE_TAPPING_TUTORIAL;
    if (isTutorialComplete()) {
        if (the.cutscene) {
            the.cutscene->dialog(vo::letterLine<vo::voice::Nar>(letter, 0), ics::WAIT, LINE_PAUSE);
            the.cutscene->callback(&Strokeby::endTappingTutorialCallback, this, nullptr);
        }
        // Comes after the callback, so tapping need not wait for this line; in the tutorial branch
        // below the callback comes last.
        say(nubbo, vo::SB_Nubbo_TapLetters);
    } else {
        say(nubbo, vo::SB_Nubbo_LettersFinish_1);
        if (the.cutscene) the.cutscene->callback(&Strokeby::endTappingTutorialCallback, this, nullptr);
    }
}

void Strokeby::playIntroCutscene()
{
    say(nubbo, vo::SB_Tut_Nubbo_Intro_1);
    klomper.say(vo::SB_Tut_Klom_Intro_2, TALK, LINE_PAUSE, false);
    say(nubbo, vo::SB_Tut_Nubbo_Intro_3);
    klomper.say(vo::SB_Tut_Klom_Intro_4, TALK, LINE_PAUSE, false);
    say(nubbo, vo::SB_Tut_Nubbo_Intro_5);
    klomper.say(vo::SB_Tut_Klom_Intro_6, TALK, LINE_PAUSE, false);
    say(nubbo, vo::SB_Tut_Nubbo_Intro_7);
    say(nubbo, vo::SB_Nubbo_Start_1);
    // Placed behind the lines, so the first letter waits for the talk to end. The stylus
    // demonstration below is started right away and loops meanwhile.
    if (the.cutscene) the.cutscene->callback(&Strokeby::introCompleteCallback, this, nullptr);
    tutorialStylusDown.playAnimLooping("");
}

void Strokeby::playStrokeTutorial()
{
    mode = MODE_STROKE_TUTORIAL;
    // A hint would terminate the cutscene, and this one carries the callback that returns the
    // machine to tracing.
    hud.setHintButtonEnable(false);
    hideIndicator(endIndicator);
    say(nubbo, vo::Global_Nubbo_GreatJob_Klom);
    say(nubbo, vo::SB_Tut_Nubbo_NextStroke_1);
    klomper.say(vo::SB_Tut_Klom_NextStroke_2, TALK, LINE_PAUSE, false);
    say(nubbo, vo::SB_Tut_Nubbo_NextStroke_3);
    klomper.say(vo::SB_Tut_Klom_NextStroke_4, TALK, LINE_PAUSE, false);
    klomper.say(vo::SB_Tut_Klom_NextStroke_5, TALK, LINE_PAUSE, false);
    if (the.cutscene) the.cutscene->callback(&Strokeby::strokeTutorialCompleteCallback, this, nullptr);
    tutorialStylusAcross.playAnimLooping("");
}

void Strokeby::introCompleteCallback(void* machine)
{
    if (machine) static_cast<Strokeby*>(machine)->startNewLetter(false);
}

void Strokeby::strokeTutorialCompleteCallback(void* machine)
{
    if (!machine) return;
    Strokeby* self = static_cast<Strokeby*>(machine);
    self->mode = MODE_TRACING;
    self->strokeTutorialShown = true;
    self->startNewStroke();
    self->hud.setHintButtonEnable(true);
}

void Strokeby::endTappingTutorialCallback(void* machine)
{
    if (machine) static_cast<Strokeby*>(machine)->enterTappingMode();
}

void Strokeby::endRound()
{
    if (conveyor) conveyor->stopAnim();
    PlayerMinigameManager::Leveling result = PlayerMinigameManager::NO_CHANGE;
    // Read before minigameManager.endRound, which may move the level on; the achievement test
    // below needs the values the round was played at.
    const unsigned level = the.save ? the.save->getMinigameLevel(MinigamesEnum::STROKEBY) : 0;
    const unsigned sublevel = the.save ? the.save->getMinigameSubLevel(MinigamesEnum::STROKEBY) : 0;
    // The tutorial's first round is not logged, because the record is marked complete only further
    // down.
    if (isTutorialComplete()) minigameManager.logRoundData(roundCorrect, letter);
    minigameManager.endRound(roundCorrect, stars, &result);
    if (the.save) the.save->setStrokebyTutorialComplete();
    hud.levelUp(result);
    // Sublevel 7 of level 2 is the step that the activity log writes as 3.8.
    if (isFreePlay && result == PlayerMinigameManager::SUBLEVEL_UP && level == 2 && sublevel == 7)
        Player::logAchievementEarned(1);
    if (!minigameManager.isMinigameOver())
        startNewLetter(true);
    else
        endVisit();
}

// Free play and a missed star lead straight to the hub. An earned star leads to the results screen
// and then to the book or the hub, so the results must be enqueued before either of them.
void Strokeby::endVisit()
{
    exitCode = 1;
    if (isFreePlay) {
        stopCutsceneAndVoice();
        // The success sound is kept for visits without a failure run; the leave line is spoken
        // either way.
        if (!hadFailureRun) playEffect(the.brontSound, vo::fx::Global_Stinger_Success);
        say(nubbo, HUB_LEAVE_LINE);
        enqueue(stateid::MainGame, hubFrom(MainGameStateParameters::FROM_STROKEBY));
    } else if (!stars[MinigameStateParameters::STAR_STROKEBY]) {
        minigameManager.endAssemblyLine(stars);
        enqueue(stateid::MainGame, hubFrom(MainGameStateParameters::FROM_ASSEMBLY_LINE_STAR_MISSED));
    } else {
        enqueue(stateid::ResultsScreen, boost::shared_ptr<dslib::GameStateParameters>(
                                            new MinigameStateParameters(false, false, stars[0], stars[1], stars[2])));
        minigameManager.endAssemblyLine(stars);
        if (minigameManager.shouldGoToDedave(stars)) {
            playEffect(the.brontSound, vo::fx::Global_Stinger_Success);
            // Not browsing: the book wakes the letter just learned.
            enqueue(stateid::AlphabetBook,
                    boost::shared_ptr<dslib::GameStateParameters>(new AlphabetStateParameters(false)));
        } else {
            say(nubbo, NUBBO_ENCOURAGE_VO[dslib::Math::rand(3)]);
            klomper.say(KLOMPER_FAILED_LAL[dslib::Math::rand(3)], TALK, LINE_PAUSE, false);
            enqueue(stateid::MainGame, hubFrom(MainGameStateParameters::FROM_ASSEMBLY_LINE_STAR_MISSED));
        }
    }
    // Set for every outcome above: from now on receive drops input, and update waits for the voice
    // before it takes the queue.
    leaving = true;
    switchOffBackAndHint();
}

void Strokeby::switchOffBackAndHint()
{
    if (dslib::Object* back = hud.getObject("back")) back->setEnabled(false);
    hud.setHintButtonEnable(false);
}

} // namespace game
