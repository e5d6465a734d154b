/*
 * Runs a machine that alternates a picture quiz with ball play. A right answer stores balls and
 * switches the mode; update() steps the board each frame and, once no ball is stored or in flight,
 * starts another quiz or ends the visit. Speech, animations and state changes share one cutscene
 * queue, so the order in which a method queues lines and callbacks is the order the player meets
 * them. The board reports its outcomes back through the owner calls near the end. Leaving only
 * queues the next game state; update() switches when banner and speech are done.
 */
#include "game/minigames/pinwhirl/Pinwhirl.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <boost/shared_ptr.hpp>

#include "app/CAppManager.h"
#include "app/CLogFile.h"
#include "app/LogData.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/Input.h"
#include "dslib/core/Math.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/Component.h"
#include "dslib/ui/NewButton.h"
#include "dslib/ui/NewPanel.h"
#include "game/foundation/BadgeRuleBook.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Letters.h"
#include "game/foundation/MenuAssetSelector.h"
#include "game/foundation/Micromod.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/StarEvent.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/TitleSound.h"
#include "game/foundation/ics/Cutscene.h"
#include <vo/Lines.h>

namespace game {

const vo::VoiceLine<vo::voice::Fennet> FENNET_CONGRATS_VO[3] = {vo::Global_Fennet_GreatJob, vo::Global_Fennet_WayToGo,
                                                                vo::Global_Fennet_DoingGreat};
const vo::VoiceLine<vo::voice::Klom> KLOMPER_MINIGAME_EXITED_VO[5] = {vo::Global_Klom_Awesome, vo::Global_Klom_Yeah_1,
                                                                      vo::Global_Klom_Woohoo_1, vo::Global_Klom_Yeah_2,
                                                                      vo::Global_Klom_Woohoo_2};
const vo::VoiceLine<vo::voice::Fennet> FENNET_ENCOURAGE_VO[3] = {
    vo::Global_Fennet_KeepTrying, vo::Global_Fennet_NextTime, vo::Global_Fennet_TryAgain};
const vo::VoiceLine<vo::voice::Fennet> FENNET_GREETINGS_VO[3] = {vo::Global_Fennet_HiKlomper, vo::Global_Fennet_Hey,
                                                                 vo::Global_Fennet_NiceToSeeAgain};

namespace {

using dslib::Object;

constexpr unsigned TALK = 7;
constexpr int PAUSE = 20;
constexpr std::uint8_t MUSIC_VOLUME = 51;
constexpr unsigned CHEER_STATE = 8;
constexpr unsigned HELP_TALK_STATE = 11;
// Switching touch off also drops the touching and dragging bits, so a touch under way when the
// object is disabled does not stay recorded on it.
constexpr std::uint32_t UNTOUCHABLE_MASK = Object::FLAG_TOUCHABLE | Object::FLAG_TOUCHING | Object::FLAG_WAS_TOUCHING |
                                           Object::FLAG_DRAG_CANDIDATE | Object::FLAG_DRAGGING;
constexpr std::uint32_t TOUCH_MASK = Object::FLAG_TOUCHING | Object::FLAG_WAS_TOUCHING | Object::FLAG_DRAGGING;
constexpr unsigned MACHINE_BUTTONS[] = {2, 9, 10, 11, 12};
constexpr unsigned GLYPHS_BLACK = 4;
constexpr unsigned GLYPHS_SMALL = 9;
constexpr unsigned SPEAKER_FENNET = 3;
constexpr std::uint32_t MILESTONE_PINWHIRL_MASTERED = 4;
constexpr int OBJECT_PRIORITY = 90;
constexpr int BALL_PRIORITY = 85;
// Back pictures come first, then the front ones in the same order, so showCatcherArt finds a
// pose's front picture three places after its back picture. TRUCK_ART must keep this order too.
const char* const CART_ART[6] = {"characters/klomper/cart_idle",      "characters/klomper/cart_walk",
                                 "characters/klomper/cart_catch",     "characters/klomper/cartFront_idle",
                                 "characters/klomper/cartFront_walk", "characters/klomper/cartFront_catch"};
const char* const TRUCK_ART[6] = {"characters/klomper/truck_idle",      "characters/klomper/truck_walk",
                                  "characters/klomper/truck_catch",     "characters/klomper/truckFront_idle",
                                  "characters/klomper/truckFront_walk", "characters/klomper/truckFront_catch"};

// The quiz's question and its spoken help say where the letter's pictures
// carry its sound.
bool soundEndsThePictures(unsigned letter)
{
    return QuizCards::wherePicturesCarrySound(letter) == QuizCards::SoundPlace::END;
}

vo::VoiceLine<vo::voice::Fennet> picturesQuestion(unsigned letter)
{
    return soundEndsThePictures(letter) ? vo::plain(vo::PW_Fennet_Pictures_End) : vo::PW_Fennet_Tut_Pictures_3;
}

vo::VoiceLine<vo::voice::Fennet> picturesHelp(unsigned letter)
{
    return soundEndsThePictures(letter) ? vo::plain(vo::PW_Fennet_Help_Picture_End) : vo::PW_Fennet_Help_Picture;
}

void setTouchable(Object* object, bool touchable)
{
    if (!object) return;
    if (touchable)
        object->setFlag(Object::FLAG_TOUCHABLE, true);
    else
        object->setFlag(UNTOUCHABLE_MASK, false);
}

// Reads the saved flag. The member tutorialComplete starts as a copy of it but turns true in
// mid-visit, while the save is written in endVisit; in between the two differ, and quizButton and
// endVisit test the saved one on purpose.
bool tutorialFlag()
{
    return the.save && the.save->isPinwhirlTutorialComplete();
}

// Gives null both when the name is absent and when the object has another type, so a layout
// mismatch shows up as a null member that the callers test for.
template <class T>
T* findAs(const dslib::GenericMenu& menu, const std::string& name)
{
    return dynamic_cast<T*>(menu.getObject(name));
}

dslib::BaseGame* baseGame()
{
    return the.baseGame;
}

} // namespace

// ---- construction ------------------------------------------------------------

void Pinwhirl::QuizButton::init(int index, Pinwhirl& game)
{
    // The three parts of a card share one index: card 1 is made of "button1", "buttonPicture1" and
    // "button_selectedGlow1". Parts not found stay null.
    button = dynamic_cast<dslib::NewButton*>(game.getIndexedObject("button", index));
    picture = dynamic_cast<dslib::NewSpriteObject*>(game.getIndexedObject("buttonPicture", index));
    glow = dynamic_cast<dslib::NewSpriteObject*>(game.getIndexedObject("button_selectedGlow", index));
}

Pinwhirl::Pinwhirl(bool freePlay, const bool* starFlags)
    : GlyphmillMenu(MenuAssetSelector::getMenuAssetName(MENU_ASSET_PINWHIRL)), isFreePlay(freePlay),
      tutorialComplete(tutorialFlag()), menuPanel(getMenuPanel()), truckCatcher(Micromod::isActivated(TRUCK_MICROMOD)),
      pegLayout(getPegLayoutName()), poof(this, "poof"),
      fennet(getReferenceSpritePosition("mascot"), "characters/fennet/"),
      klomper(getReferenceSpritePosition("klomper"), "characters/klomper/"), tutorialStylus(this, "tutorialStylus"),
      minigameManager(MinigamesEnum::PINWHIRL, freePlay, !tutorialFlag()),
      quizCards(minigameManager.getPinwhirlImages())
{
    launcher = findAs<dslib::NewSpriteObject>(*this, "launcher");
    catcherBack = findAs<dslib::NewSpriteObject>(*this, "catcherBack");
    catcherFront = findAs<dslib::NewSpriteObject>(*this, "catcherFront");
    confetti = findAs<dslib::NewSpriteObject>(*this, "confetti");
    const char* const* art = truckCatcher ? TRUCK_ART : CART_ART;
    for (int i = 0; i < 6; ++i)
        if (the.resourceManager) catcherArt[i] = the.resourceManager->get(art[i]);
    letterDisplay = findAs<dslib::NewSpriteObject>(*this, "letter");
    if (the.resourceManager)
        launcherLetter = new dslib::NewSpriteObject(the.resourceManager->get(TRANSPARENT_PIXEL),
                                                    dslib::NewSpriteObject::TYPE_BILLBOARD, true);
    launcherButton = findAs<dslib::NewButton>(*this, "launcherButton");
    confirmButton = findAs<dslib::NewButton>(*this, "confirmation");
    sparkles = findAs<dslib::NewSpriteObject>(*this, "sparkles");
    if (const Object* marker = getObject("klomper_tutorialPos")) tutorialPosition = marker->getAbsPosition();

    // The title's state base already draws the top screen through its
    // full-screen orthographic camera; the machine uses that one.

    if (!tutorialComplete) {
        // For the tutorial Klomper, the puff and both cart sprites move to the marker. This has to
        // come before the physics world is built, because the catcher's bodies take their start
        // from the back sprite's position.
        klomper.setPosition(tutorialPosition);
        if (poof.getSprite()) {
            const int y = wholePixels(poof.getSprite()->getPosition().y);
            poof.setPosition(pixelPoint(wholePixels(tutorialPosition.x), y));
        }
        if (catcherBack) catcherBack->setPosition(tutorialPosition);
        if (catcherFront) catcherFront->setPosition(tutorialPosition);
    }

    // Without the catcher sprite the board has nothing to build the cart at:
    // the machine then plays without a board (the layout is outside data).
    if (catcherBack)
        physicsWorld = std::make_unique<PachinkoPhysicsWorld>(*this);
    else
        std::printf("Pinwhirl: layout lacks \"catcherBack\"; no board\n");

    if (sparkles) {
        sparkles->setVisible(false);
        setTouchable(sparkles, false);
    }
    // These two layout objects just mark places: the constructor read their positions for the
    // fennet and klomper characters, which are shown in their stead.
    if (Object* mascot = getObject("mascot")) mascot->setVisible(false);
    if (Object* marker = getObject("klomper")) marker->setVisible(false);
    fennet.setPriority(OBJECT_PRIORITY);
    klomper.setPriority(OBJECT_PRIORITY);
    if (menuPanel) {
        menuPanel->add(&fennet);
        menuPanel->add(&klomper);
    }
    // The confetti and the stylus are lent to the peg layout's panel; the destructor takes them
    // back before that layout is destroyed.
    moveToBoard(confetti);
    moveToBoard(tutorialStylus.getSprite());

    for (int i = 0; i < QuizCards::kCards; ++i) {
        QuizButton& quiz = quizButtons[i];
        quiz.init(i, *this);
        if (quiz.button) quiz.button->setEnabled(false);
        if (quiz.picture) quiz.picture->setResource(TRANSPARENT_PIXEL, true);
        if (quiz.glow) quiz.glow->setVisible(false);
    }
    for (int i = 0; i < 4; ++i)
        lights[i] = dynamic_cast<dslib::NewSpriteObject*>(getIndexedObject("light", i));

    if (letterDisplay) letterDisplay->setResource(TRANSPARENT_PIXEL, true);
    // A delta of zero leaves the count alone but still gives the four lights the picture that fits
    // it.
    adjustStoredBallsBy(0);
    if (launcherButton && launcherLetter) {
        // The button deletes it with itself.
        launcherLetter->setFlag(Object::FLAG_OWNED, true);
        launcherButton->add(launcherLetter);
        launcherLetter->setVisible(true);
    } else {
        // With no button to take the letter over, nothing else would free it. The pointer is
        // cleared because startNewQuiz and correctAnswer test it before use.
        delete launcherLetter;
        launcherLetter = nullptr;
    }
    if (launcherButton) launcherButton->setEnabled(false);
    if (confirmButton) confirmButton->setEnabled(false);
    if (catcherBack) catcherBack->playAnim(false, false);
    if (catcherFront) catcherFront->playAnim(false, false);

    if (isFreePlay) {
        hud.showHud(Hud::LETTER_METER);
    } else {
        // A null starFlags counts as no stars won. The copy is later passed to endRound, and
        // endVisit decides from it where the player goes next.
        for (int i = 0; i < 3; ++i)
            stars[i] = starFlags ? starFlags[i] : false;
        hud.getSuccessfulAtMinigame(stars);
        hud.showHud(Hud::ASSEMBLY_METER);
    }
    setHintButton(false);
    setTouchable(getObject(getButtonName(BUTTON_MONITOR)), false);
    // The cart stays hidden while Klomper himself is on screen. introCompleteCallback shows it
    // after a greeting, klomperBecomesCartSequenceCompleteCallback during the tutorial.
    if (catcherBack) catcherBack->setVisible(false);
    if (catcherFront) catcherFront->setVisible(false);

    // Both paths finish by queueing a callback that leads to startNewQuiz, so the first quiz waits
    // until the opening talk has been played.
    if (tutorialComplete)
        greet();
    else
        queueTutorial();

    playMusic(the.brontSound, vo::music::PW_Music, MUSIC_VOLUME, true);

    if (isFreePlay) {
        // Levels count from 0 in the save and from 1 in the log: level 2 with sublevel 3 is logged
        // as "3.4". Without a save the text is "1.1".
        const unsigned level = the.save ? the.save->getMinigameLevel(MINIGAME) : 0;
        const unsigned sublevel = the.save ? the.save->getMinigameSubLevel(MINIGAME) : 0;
        const std::string text = std::to_string(level + 1) + "." + std::to_string(sublevel + 1);
        CLogFile* log = CAppManager::Instance() ? CAppManager::Instance()->GetLogFile() : nullptr;
        if (log) log->Append(LogData::Pelorin::CActivityStart("PW", "FP", text));
    }

    if (the.input) the.input->subscribe(this);
}

Pinwhirl::~Pinwhirl()
{
    // The world goes first, while the panel holding its ball sprites and the layout whose objects
    // its pins refer to both still exist.
    physicsWorld.reset();
    if (the.input && the.input->isSubscribed(this)) the.input->unsubscribe(this);
    // The board's layout goes before the machine's: take back what was lent.
    moveOffBoard(confetti);
    moveOffBoard(tutorialStylus.getSprite());
}

// Changes the object's parent without changing who owns it: the owned flag is lowered for the
// removal and then restored to its former value. If the layout has no panel, the object stays
// where it was.
void Pinwhirl::moveToBoard(Object* object)
{
    dslib::Component* board = pegLayout.getMenuPanel();
    if (!object || !board) return;
    if (Object* parent = object->getParent()) {
        const bool owned = object->hasFlag(Object::FLAG_OWNED);
        object->setFlag(Object::FLAG_OWNED, false);
        parent->remove(object);
        object->setFlag(Object::FLAG_OWNED, owned);
    }
    object->setPriority(OBJECT_PRIORITY);
    board->add(object);
}

void Pinwhirl::moveOffBoard(Object* object)
{
    // An object already under the menu panel is left alone, which covers the case where
    // moveToBoard found no board and moved nothing.
    if (!object || !object->getParent() || object->getParent() == menuPanel) return;
    const bool owned = object->hasFlag(Object::FLAG_OWNED);
    object->setFlag(Object::FLAG_OWNED, false);
    object->getParent()->remove(object);
    object->setFlag(Object::FLAG_OWNED, owned);
    if (menuPanel) menuPanel->add(object);
}

Object* Pinwhirl::getIndexedObject(const std::string& base, int index) const
{
    return getObject(base + std::to_string(index));
}

std::string Pinwhirl::getPegLayoutName()
{
    // Picks one of five layouts, never the one used last. The draw gives 0 to 3, and values from
    // the previous index upward shift by one to step over it. With previous 2, the draws 0, 1, 2,
    // 3 become 0, 1, 3, 4, so the name ends in 1, 2, 4 or 5.
    unsigned r = unsigned(std::rand()) & 3;
    if (previousPegLayout <= r) r = r + 1;
    previousPegLayout = r;
    std::string name = g_isKvadra ? "KVAD_" : "";
    name += "PachinkoPegs";
    if (Micromod::isActivated(PEG_MICROMOD)) name += "Mod";
    return name + std::to_string(r + 1);
}

void Pinwhirl::greet()
{
    if (std::rand() & 1) {
        klomperSays(vo::Global_Klom_HiFennet);
        fennetSays(vo::PW_Welcome_2_A);
    } else {
        fennetSays(FENNET_GREETINGS_VO[std::rand() % 3]);
        klomperSays(vo::PW_Welcome_2_B);
    }
    // The callback is queued ahead of the puff, so Klomper has been swapped for the cart when the
    // puff plays. The quiz lines it adds then follow the puff.
    if (the.cutscene) the.cutscene->callback(&introCompleteCallback, this, nullptr);
    poof.playAnimOnce(ics::WAIT, "", ics::HIDE);
}

// ---- small helpers -----------------------------------------------------------

void Pinwhirl::setHintButton(bool on)
{
    hud.setHintButtonEnable(on);
}

void Pinwhirl::setMachineButtonsTouchable(bool touchable)
{
    for (unsigned id : MACHINE_BUTTONS)
        setTouchable(getObject(getButtonName(id)), touchable);
}

// Ends the queued sequence as well as the line being spoken. Handlers call it before queueing
// their own lines, so that the reply to a touch does not wait behind older talk.
void Pinwhirl::stopQueueAndVoice()
{
    if (the.cutscene) the.cutscene->terminate();
    if (the.brontSound) the.brontSound->stopVO();
}

void Pinwhirl::fennetSays(const vo::VoiceLine<vo::voice::Fennet>& line, int pause, bool repeat)
{
    fennet.say(line, TALK, pause, repeat);
}

void Pinwhirl::klomperSays(const vo::VoiceLine<vo::voice::Klom>& line)
{
    klomper.say(line, TALK, PAUSE, false);
}

void Pinwhirl::sayLetterName(int pause, bool repeat)
{
    fennetSays(vo::letterLine<vo::voice::Fennet>(letter, 0), pause, repeat);
}

void Pinwhirl::sayLetterSound()
{
    fennetSays(vo::letterLine<vo::voice::Fennet>(letter, 1));
}

// This enables the button and starts its animation but leaves the touchable flag alone. That flag
// is set in correctAnswer or, during the tutorial, by enableLauncherButton once the explanation
// has been given.
void Pinwhirl::loopLauncherButton()
{
    if (!launcherButton) return;
    launcherButton->setEnabled(true);
    if (launcherButton->getSprite()) launcherButton->getSprite()->playAnim(true, false);
}

void Pinwhirl::rewindButton(dslib::NewButton* button)
{
    if (!button || !button->getSprite()) return;
    dslib::NewSpriteObject* art = button->getSprite();
    // The button's art and the sprite inside it each hold a frame, so both go back to the first
    // one.
    art->setFrame(0);
    if (art->getSprite()) art->getSprite()->setFrame(0);
}

void Pinwhirl::queueStylusAt(const Object* object, int dy)
{
    if (!object) return;
    dslib::basic_sVector<int> at = object->getAbsPosition();
    // dy is in whole pixels and is converted to the position's number format before it is
    // subtracted. Screen y grows downward, so 20 puts the stylus 20 pixels above the object's
    // position.
    at.y = at.y - X<int, 12u>(dy);
    tutorialStylus.setPosition(at);
    tutorialStylus.playAnimLooping("");
}

void Pinwhirl::hideStylus()
{
    if (tutorialStylus.getSprite() && tutorialStylus.getSprite()->isVisible())
        tutorialStylus.getSprite()->setVisible(false);
}

// ---- callbacks ---------------------------------------------------------------

void Pinwhirl::introCompleteCallback(void* machine)
{
    auto* self = static_cast<Pinwhirl*>(machine);
    self->klomper.setVisible(false);
    if (self->catcherBack) self->catcherBack->setVisible(true);
    if (self->catcherFront) self->catcherFront->setVisible(true);
    if (self->physicsWorld) self->physicsWorld->setCatcherEnabled(true);
    self->startNewQuiz();
}

// Not limited to the tutorial: prepareNextQuiz queues it too, behind the lines that lead into the
// next letter.
void Pinwhirl::startQuizModeTutorialCallback(void* machine)
{
    static_cast<Pinwhirl*>(machine)->startNewQuiz();
}

void Pinwhirl::setTutorialHasPlayed(void* machine)
{
    // Changes this visit's copy only. The save is updated in endVisit, after the closing lines for
    // a first visit have been chosen.
    static_cast<Pinwhirl*>(machine)->tutorialComplete = true;
}

void Pinwhirl::enableMachineButtons(void* machine)
{
    auto* self = static_cast<Pinwhirl*>(machine);
    self->setMachineButtonsTouchable(true);
    self->setHintButton(true);
}

void Pinwhirl::disableMachineButtons(void* machine)
{
    auto* self = static_cast<Pinwhirl*>(machine);
    self->setMachineButtonsTouchable(false);
    self->setHintButton(false);
}

void Pinwhirl::enableLauncherButton(void* machine)
{
    auto* self = static_cast<Pinwhirl*>(machine);
    setTouchable(self->launcherButton, true);
    self->setHintButton(true);
}

void Pinwhirl::display_T_TutorialCallback(void* machine)
{
    auto* self = static_cast<Pinwhirl*>(machine);
    const bool uk = the.player && the.player->m_language == Language::UK;
    // The demonstration letter follows the language: the UK setting shows the small t, the others
    // the capital.
    const unsigned t = convertAsciiToAlphaNumIdx(uk ? 't' : 'T');
    if (self->letterDisplay) {
        self->letterDisplay->setResource(getFullGlyphResourcePath(t, GLYPHS_BLACK), true);
        self->letterDisplay->setVisible(true);
    }
    playEffect(the.brontSound, vo::fx::PW_SFX_NewImages);
}

void Pinwhirl::klomperBecomesCartSequenceCompleteCallback(void* machine)
{
    auto* self = static_cast<Pinwhirl*>(machine);
    self->klomper.setVisible(false);
    if (self->catcherBack) self->catcherBack->setVisible(true);
    if (self->catcherFront) self->catcherFront->setVisible(true);
    if (self->physicsWorld) self->physicsWorld->setCatcherEnabled(true);
    // update() freezes the launch hold while the tutorial has two balls left. Clearing it here,
    // with the button enabled again, lets the launcher swing and the next ball be fired.
    self->loopLauncherButton();
    self->launchHold = 0;
}

// ---- buttons -----------------------------------------------------------------

void Pinwhirl::receive(const dslib::Event<dslib::ButtonEvent>& event)
{
    dslib::BaseGame* game = baseGame();
    // Presses during a screen transition are dropped, and past this point only the moment a button
    // goes down counts, not its release.
    if (game && game->getTransitionStep() != dslib::BaseGame::STEP_IDLE) return;
    const dslib::ButtonEvent& press = event.getData();
    if (press.state != dslib::ButtonState::GO_DOWN) return;
    // The click is skipped while the previous one is still sounding, so quick presses do not stack
    // it.
    if (the.brontSound && !effectPlaying(the.brontSound, curSfx))
        curSfx = playEffect(the.brontSound, vo::fx::h_KROM_MenuSelectSfx_6);
    switch (press.id) {
    case BUTTON_LAUNCHER:
        stopQueueAndVoice();
        hidePoofSprite();
        launchBall();
        break;
    case BUTTON_CONFIRM:
    case BUTTON_MONITOR:
    case 10:
    case 11:
    case 12: quizButton(press.id); break;
    default: break;
    }
}

// ---- the frame ---------------------------------------------------------------

void Pinwhirl::update()
{
    // The menus are updated before the transition test, so they keep running through a screen
    // change while the game logic below stands still.
    GlyphmillMenu::update();
    pegLayout.update();
    hud.update();
    minigameManager.logThirtyMinuteTimeAchievement();
    if (!isFreePlay) minigameManager.logThirtyMinuteLALAchievement();

    dslib::BaseGame* game = baseGame();
    if (game && game->getTransitionStep() != dslib::BaseGame::STEP_IDLE) return;

    if (the.player && the.player->isHomeTouched()) homePressed();

    // The queued state is taken only after the banner and all queued speech have finished. This is
    // how backPressed and endVisit can queue a farewell and the next screen in one go.
    if (mode == MODE_LEAVING && game && !hud.isBannerAnimPlaying() && !(the.cutscene && the.cutscene->isPlaying()) &&
        !game->isGameStateQueueEmpty())
        game->setGameStateFromQueue();

    // The step comes before the balls are counted, so one lost or caught in this frame is already
    // gone from the count. The front half of the cart then copies the place the step gave the back
    // half.
    if (physicsWorld) physicsWorld->updatePhysicsWorld();
    if (catcherFront && catcherBack) catcherFront->setPosition(catcherBack->getPosition());

    // Without a board the count is 0, so ball play still ends when the stored balls have been used
    // up.
    const int inFlight = physicsWorld ? physicsWorld->getNumBallsInPlay() : 0;
    if (mode == MODE_BALL_PLAY) {
        // After the tutorial the hint button follows the balls, on when none is flying. During it
        // this code only switches the button off, and the queued callbacks decide when it comes
        // back.
        if (!tutorialComplete) {
            if (inFlight > 0) setHintButton(false);
        } else {
            setHintButton(inFlight == 0);
        }
        updateLauncher();
    }

    if (the.player && the.player->m_inactiveTime >= IDLE_PROMPT_FRAMES) idlePrompt();

    // Ball play is over when nothing is flying and nothing is left to launch. Both outcomes change
    // the mode, so this block runs once for each round.
    if (mode == MODE_BALL_PLAY && inFlight == 0 && storedBalls == 0) {
        if (minigameManager.isMinigameOver()) {
            endVisit();
            return;
        }
        prepareNextQuiz();
    }

    if (launchHold != 0) {
        // The hold counts down to the next launch, except in the tutorial with two balls left:
        // there it stays put until the cart sequence has been played and its callback clears it.
        if (!(!tutorialComplete && storedBalls == 2)) {
            --launchHold;
            if (launchHold == 0 && storedBalls > 0) loopLauncherButton();
        }
    }
    // Starts the catching lesson after the tutorial launch that leaves two balls, once that ball
    // is gone and the talk is over. Klomper's visibility keeps it from starting twice, since the
    // sequence hides him.
    if (mode == MODE_BALL_PLAY && !tutorialComplete && !(the.cutscene && the.cutscene->isPlaying()) && inFlight == 0 &&
        storedBalls == 2 && klomper.isVisible())
        klomperBecomesCartSequence();

    catcherIdle();

    if (the.player && the.player->isHintButtonTouched()) handleHint();

    if (hud.backPressed) backPressed();
}

// Home leaves at once through setGameState, with no farewell, unlike backPressed, which queues the
// state and lets update() wait for the speech.
void Pinwhirl::homePressed()
{
    exitCode = 3;
    logExit = true;
    if (isFreePlay) {
        leaveToHub(MainGameStateParameters::FROM_PINWHIRL);
    } else {
        // Walking out of the assembly line reports three empty stars, whatever had been won
        // before.
        bool none[3] = {false, false, false};
        minigameManager.endAssemblyLine(none);
        leaveToHub(MainGameStateParameters::FROM_ASSEMBLY_LINE_LEFT);
    }
}

void Pinwhirl::leaveToHub(int lastState)
{
    if (dslib::BaseGame* game = baseGame())
        game->setGameState(stateid::MainGame,
                           boost::shared_ptr<dslib::GameStateParameters>(
                               new MainGameStateParameters(MainGameStateParameters::LastStateInfo(lastState))),
                           true);
}

void Pinwhirl::backPressed()
{
    exitCode = 3;
    disableMachineButtons(this);
    logExit = true;
    // This mode stops quiz answers and cart steering and lets update() take the state queued
    // below. That state must be in the queue, or the wait would not end.
    mode = MODE_LEAVING;
    if (Object* back = hud.getObject(hud.getButtonName(1))) back->setEnabled(false);
    dslib::BaseGame* game = baseGame();
    MainGameStateParameters::LastStateInfo where = MainGameStateParameters::FROM_PINWHIRL;
    if (!isFreePlay) {
        bool none[3] = {false, false, false};
        minigameManager.endAssemblyLine(none);
        where = MainGameStateParameters::FROM_ASSEMBLY_LINE_LEFT;
    }
    if (game)
        game->enqueueGameState(stateid::MainGame,
                               boost::shared_ptr<dslib::GameStateParameters>(new MainGameStateParameters(where)), true);
    stopQueueAndVoice();
    hidePoofSprite();
    klomper.setState(0);
    fennetSays(vo::Global_Fennet_VediVaVeraduv);
    // Lowered so that update() does not run the whole exit again on the next frame.
    hud.backPressed = false;
}

void Pinwhirl::prepareNextQuiz()
{
    if (tutorialComplete) {
        if (isFreePlay) {
            sayLetterName();
            fennetSays(vo::PW_Fennet_MakesTheSound, 0);
            sayLetterSound();
            if (the.cutscene) the.cutscene->chooseAndPlayVO(&fennet, vo::PW_Fennet_NewLetter_, &lastPlayedVOClip);
        } else {
            fennetSays(vo::PW_Fennet_NewLetter_2);
        }
    }
    // The mode changes now, although the new quiz only starts from the callback. Otherwise
    // update() would find ball play still finished on the next frame and queue these lines again.
    // The machine's buttons are off for the same gap.
    mode = MODE_QUIZ;
    disableMachineButtons(this);
    if (the.cutscene) the.cutscene->callback(&startQuizModeTutorialCallback, this, nullptr);
}

// Closes the visit in three steps: puts Klomper back in the cart's place, queues the closing talk,
// then queues the screens to follow. Nothing switches here; update() does that once the talk has
// ended.
void Pinwhirl::endVisit()
{
    setHintButton(false);
    exitCode = 1;
    // More minigames follow in this assembly line, so the exit is not logged yet. The missed-star
    // branch below sets the flag again, because there the line ends early.
    if (!isFreePlay && !minigameManager.isAssemblyLineOver()) logExit = false;
    stopQueueAndVoice();
    if (catcherBack) {
        // Only x is taken from the cart; the puff and Klomper keep their own y, so he reappears
        // where the cart stood but at his usual height.
        const int x = wholePixels(catcherBack->getPosition().x);
        if (poof.getSprite())
            poof.getSprite()->setPosition(pixelPoint(x, wholePixels(poof.getSprite()->getPosition().y)));
        catcherBack->setVisible(false);
        if (catcherFront) catcherFront->setVisible(false);
        klomper.setPosition(pixelPoint(x, wholePixels(klomper.getPosition().y)));
        klomper.setVisible(true);
    }
    if (noWrongAnswer && the.cutscene) the.cutscene->dialog(vo::fx::Global_Stinger_Success, ics::WAIT, PAUSE);
    poof.playAnimOnce(ics::WAIT, "", ics::HIDE);

    const unsigned level = the.save ? the.save->getMinigameLevel(MINIGAME) : 0;
    // The first finished visit is tested before everything else, so its closing talk wins over
    // both free play and star results. It also marks the tutorial as complete in the save, which
    // makes later visits take the other branches.
    if (!tutorialFlag()) {
        fennetSays(vo::Global_Fennet_GreatJob);
        sayLetterName();
        fennetSays(vo::PW_Fennet_MakesTheSound, 0);
        sayLetterSound();
        klomperSays(vo::Global_Klom_Woohoo_1);
        fennetSays(vo::PW_Fennet_End);
        if (the.save) the.save->setPinwhirlTutorialComplete();
    } else if (isFreePlay && level == 0) {
        fennetSays(vo::PW_LAL_Fennet_Learned);
        sayLetterName();
        klomperSays(KLOMPER_MINIGAME_EXITED_VO[dslib::Math::rand(5)]);
    } else if (isFreePlay) {
        fennetSays(vo::Global_Fennet_GreatJob);
        sayLetterName();
        fennetSays(vo::PW_Fennet_MakesTheSound, 0);
        sayLetterSound();
        klomperSays(KLOMPER_MINIGAME_EXITED_VO[dslib::Math::rand(5)]);
    } else if (noWrongAnswer) {
        fennetSays(vo::PW_LAL_Fennet_Learned);
        sayLetterName();
        klomperSays(KLOMPER_MINIGAME_EXITED_VO[dslib::Math::rand(5)]);
        fennetSays(vo::Global_Fennet_HowYouDid);
    } else {
        fennetSays(FENNET_ENCOURAGE_VO[dslib::Math::rand(3)]);
        klomperSays(KLOMPER_FAILED_LAL[dslib::Math::rand(3)]);
    }

    dslib::BaseGame* game = baseGame();
    auto hub = [&](MainGameStateParameters::LastStateInfo where) {
        if (game)
            game->enqueueGameState(stateid::MainGame,
                                   boost::shared_ptr<dslib::GameStateParameters>(new MainGameStateParameters(where)),
                                   true);
    };
    // Free play returns to the hub. In the assembly line a missing star for this machine ends the
    // line there; with the star won, the results screen comes first and a further screen may be
    // queued behind it.
    if (isFreePlay) {
        fennetSays(vo::Global_Fennet_VediVaVeraduv);
        hub(MainGameStateParameters::FROM_PINWHIRL);
    } else if (!stars[MinigameStateParameters::STAR_PINWHIRL]) {
        exitCode = 1;
        logExit = true;
        minigameManager.endAssemblyLine(stars);
        hub(MainGameStateParameters::FROM_ASSEMBLY_LINE_STAR_MISSED);
    } else if (game) {
        auto record = [&] {
            return boost::shared_ptr<dslib::GameStateParameters>(
                new MinigameStateParameters(false, false, stars[0], stars[1], stars[2]));
        };
        game->enqueueGameState(stateid::ResultsScreen, record(), true);
        // While the line goes on, Strokeby follows the results. At its end the line is closed with
        // the stars, and the alphabet book is queued only if the manager asks for it.
        if (!minigameManager.isAssemblyLineOver()) {
            game->enqueueGameState(stateid::Strokeby, record(), true);
        } else {
            minigameManager.endAssemblyLine(stars);
            // Not browsing: the book wakes the letter just learned.
            if (minigameManager.shouldGoToDedave(stars))
                game->enqueueGameState(
                    stateid::AlphabetBook,
                    boost::shared_ptr<dslib::GameStateParameters>(new AlphabetStateParameters(false)), true);
        }
    }
    mode = MODE_LEAVING;
    if (Object* back = hud.getObject(hud.getButtonName(1))) back->setEnabled(false);
}

// ---- the quiz ----------------------------------------------------------------

unsigned Pinwhirl::getLetter()
{
    unsigned chosen = minigameManager.getCorrectLetter();
    // Only UK free play adjusts the letter: level 0 and level 1 convert it with different second
    // arguments, and higher levels keep the manager's letter as it is. With no save the level
    // counts as 0.
    if (isFreePlay && the.player && the.player->m_language == Language::UK) {
        const unsigned level = the.save ? the.save->getMinigameLevel(MINIGAME) : 0;
        if (level == 0)
            chosen = convertLetterIndex(chosen, 1);
        else if (level == 1)
            chosen = convertLetterIndex(chosen, 0);
    }
    return chosen;
}

// Sets up a round: fresh pins, a new letter, the spoken question and the cards. The visible
// changes happen at once, while the speech goes into the queue, so the player can see the cards
// before the question ends.
void Pinwhirl::startNewQuiz()
{
    mode = MODE_QUIZ;
    if (tutorialComplete) setHintButton(true);
    if (launcherLetter) launcherLetter->setResource(TRANSPARENT_PIXEL, true);
    // The board is refilled for each quiz, so pins cleared in the last round are back before the
    // balls are launched.
    if (physicsWorld) physicsWorld->setUpPins(pegLayout);
    letter = getLetter();
    if (letterDisplay) letterDisplay->setResource(getFullGlyphResourcePath(letter, GLYPHS_BLACK), true);
    if (tutorialComplete) setTouchable(getObject(getButtonName(BUTTON_MONITOR)), true);

    playEffect(the.brontSound, vo::fx::PW_SFX_NewImages);
    fennetSays(picturesQuestion(letter));
    sayLetterName();
    sayLetterName(40, true);
    fennetSays(vo::PW_Fennet_MakesTheSound, 0);
    sayLetterSound();

    correctIndex = int(unsigned(std::rand()) % QuizCards::kCards);
    if (!tutorialComplete) queueStylusAt(quizButtons[correctIndex].picture, 0);
    // Draws again while the right card is in the same place as last time. If the last was 1, a
    // draw of 1 is thrown away. This needs at least two cards, or the loop could not end.
    while (int(correctIndex) == previousCorrectIndex)
        correctIndex = int(unsigned(std::rand()) % QuizCards::kCards);
    previousCorrectIndex = correctIndex;

    chooseQuizPictures();
    for (int i = 0; i < QuizCards::kCards; ++i) {
        QuizButton& quiz = quizButtons[i];
        if (quiz.button) {
            quiz.button->setEnabled(true);
            // In the tutorial the cards are enabled but get their touch from enableMachineButtons,
            // queued after this loop, so that the explanation is heard first.
            if (tutorialComplete) setTouchable(quiz.button, true);
        }
        if (quiz.picture) quiz.picture->setVisible(true);
        if (quiz.glow) {
            quiz.glow->stopAnim();
            quiz.glow->setVisible(false);
        }
        // The word does not hold up the queue but the glow after it does, so each card lights
        // while it is named and the next one waits for the glow to finish.
        if (the.cutscene)
            the.cutscene->dialog(vo::voice::Fennet{}, vo::wordLine(quiz.pictureName, vo::BALL_MACHINE), ics::NO_WAIT,
                                 PAUSE);
        CutsceneSprite(quiz.glow).playAnimOnce(ics::WAIT, "", ics::HIDE);
        if (quiz.picture) quiz.picture->setResource(IMAGE_LIBRARY + quiz.pictureName, true);
    }

    if (!tutorialComplete && the.cutscene) the.cutscene->callback(&enableMachineButtons, this, nullptr);

    if (sparkles) {
        if (const QuizButton& right = quizButtons[correctIndex]; right.button)
            sparkles->setPosition(right.button->getPosition());
        // The sparkles give away the right card, so they are hidden at free play level 2 and
        // assembly line level 1. Without a save they are shown.
        const bool hardest = isFreePlay ? (the.save && the.save->getMinigameLevel(MINIGAME) == 2)
                                        : (the.save && the.save->getAssemblyLineLevel() == 1);
        sparkles->setVisible(!hardest);
    }
    // firstTry belongs to one round and is renewed here; noWrongAnswer is left alone, so a mistake
    // counts to the end of the visit.
    firstTry = true;
    hintStage = false;
}

void Pinwhirl::chooseQuizPictures()
{
    QuizCards::Cards names;
    // The deal asks the callback for a picture, saying whether it is for the right card. A right
    // one shows the round's letter, a wrong one a distractor letter drawn anew on every call.
    quizCards.deal(
        letter, correctIndex,
        [this](bool right) {
            const unsigned shown =
                right ? letter : minigameManager.getDistractorLetter(PlayerMinigameManager::DistractorEnum::LETTER);
            return minigameManager.getPinwhirlButtonResource(shown);
        },
        names);
    for (int i = 0; i < QuizCards::kCards; ++i)
        quizButtons[i].pictureName = names[i];
}

void Pinwhirl::quizButton(unsigned id)
{
    // Tested before the mode, so the letter can be repeated outside the quiz as well, whenever the
    // button takes touches.
    if (id == BUTTON_MONITOR) {
        stopQueueAndVoice();
        hidePoofSprite();
        sayLetterName();
        fennetSays(vo::PW_Fennet_MakesTheSound, 0);
        sayLetterSound();
        return;
    }
    if (mode != MODE_QUIZ) return;
    // Confirming relies on selectedIndex. The confirm button is enabled only after a picture has
    // been chosen, and both answers disable it again.
    if (id == BUTTON_CONFIRM) {
        stopQueueAndVoice();
        fennet.setState(0);
        hideStylus();
        const bool right = int(selectedIndex) == int(correctIndex);
        minigameManager.logRoundData(right, quizButtons[selectedIndex].pictureName);
        if (right) {
            correctAnswer(selectedIndex);
            // Level and sublevel are read before endRound, which can report a level change. The
            // milestone needs the values held during the round: a sublevel gained from level 2,
            // sublevel 3.
            const unsigned level = the.save ? the.save->getMinigameLevel(MINIGAME) : 0;
            const unsigned sublevel = the.save ? the.save->getMinigameSubLevel(MINIGAME) : 0;
            PlayerMinigameManager::Leveling result = PlayerMinigameManager::NO_CHANGE;
            minigameManager.endRound(firstTry, stars, &result);
            if (isFreePlay && result == PlayerMinigameManager::SUBLEVEL_UP && level == 2 && sublevel == 3)
                Player::logMilestoneEvent(MILESTONE_PINWHIRL_MASTERED);
            hud.levelUp(result);
        } else {
            wrongAnswer(selectedIndex);
            // During a first visit, with the tutorial not yet saved as complete, mistakes cost
            // neither the first-try credit nor the star-quality ending.
            if (tutorialFlag()) {
                noWrongAnswer = false;
                firstTry = false;
            }
        }
        return;
    }
    // A picture.
    const int s = int(id) - BUTTON_PICTURE_0;
    hideStylus();
    stopQueueAndVoice();
    fennet.setState(0);
    hidePoofSprite();
    pictureSelected = true;
    selectedIndex = s;
    if (the.cutscene)
        the.cutscene->dialog(vo::voice::Fennet{}, vo::wordLine(quizButtons[s].pictureName, vo::BALL_MACHINE), ics::WAIT,
                             PAUSE);
    if (!tutorialComplete) fennetSays(vo::PW_Fennet_TapPurple);
    // One card glows at a time: choosing another moves the glow, so the player can change their
    // mind until the confirm button is pressed.
    for (int i = 0; i < QuizCards::kCards; ++i) {
        QuizButton& quiz = quizButtons[i];
        if (i == s) {
            if (quiz.button) quiz.button->setColor(0x7fff);
            if (quiz.glow) {
                quiz.glow->setVisible(true);
                quiz.glow->playAnim(true, false);
            }
        } else if (quiz.glow) {
            quiz.glow->setVisible(false);
            quiz.glow->stopAnim();
        }
    }
    if (!tutorialComplete) queueStylusAt(confirmButton, 20);
    if (confirmButton) {
        confirmButton->setEnabled(true);
        if (confirmButton->getSprite()) confirmButton->getSprite()->playAnim(true, false);
    }
}

// Moves the machine from quiz to ball play. The chosen card stays in view but takes no more
// touches, the others disappear, and the balls and the launcher's letter are handed out.
void Pinwhirl::correctAnswer(int index)
{
    if (the.player) the.player->playCorrectAnswerSFX();
    if (confirmButton) confirmButton->setEnabled(false);
    rewindButton(confirmButton);
    if (sparkles) sparkles->setVisible(false);
    for (int i = 0; i < QuizCards::kCards; ++i) {
        QuizButton& quiz = quizButtons[i];
        if (i == index) {
            setTouchable(quiz.button, false);
        } else {
            if (quiz.button) quiz.button->setEnabled(false);
            if (quiz.picture) quiz.picture->setVisible(false);
        }
    }
    if (isFreePlay && quizButtons[index].button)
        dslib::BroadcastMember<StarEvent>::broadcast(
            StarEvent{quizButtons[index].button->getAbsPosition(), RIGHT_ANSWER_POINTS});
    pictureSelected = false;
    setTouchable(getObject(getButtonName(BUTTON_MONITOR)), false);
    mode = MODE_BALL_PLAY;
    // In the tutorial the launcher gets its touch from enableLauncherButton, queued behind the
    // explanation below.
    if (tutorialComplete) setTouchable(launcherButton, true);
    playEffect(the.brontSound, vo::fx::PW_SFX_MachineStart);
    adjustStoredBallsBy(BALLS_PER_RIGHT_ANSWER);
    if (launcherLetter) launcherLetter->setResource(getFullGlyphResourcePath(letter, GLYPHS_SMALL), true);
    loopLauncherButton();

    if (!tutorialComplete) {
        if (the.cutscene) the.cutscene->callback(&disableMachineButtons, this, nullptr);
        klomperSays(vo::Global_Klom_IGetIt);
        fennetSays(vo::Global_Fennet_WayToGo);
        fennetSays(vo::PW_Fennet_Start_1);
        klomperSays(vo::Global_Klom_Wow);
        queueStylusAt(launcherButton, 0);
        fennetSays(vo::PW_Fennet_Start_2);
        if (the.cutscene) the.cutscene->callback(&enableLauncherButton, this, nullptr);
    } else {
        fennet.act(CHEER_STATE, ics::NO_WAIT);
        fennetSays(FENNET_CONGRATS_VO[unsigned(std::rand()) % 3]);
    }
}

// Takes the wrong card away and leaves the mode as it is, so the player picks again from the cards
// that remain. The right card is never removed, and the confirm button waits for a new choice.
void Pinwhirl::wrongAnswer(int index)
{
    if (confirmButton) confirmButton->setEnabled(false);
    rewindButton(confirmButton);
    QuizButton& quiz = quizButtons[index];
    if (quiz.button) quiz.button->setEnabled(false);
    if (quiz.picture) quiz.picture->setVisible(false);
    if (quiz.glow) {
        quiz.glow->stopAnim();
        quiz.glow->setVisible(false);
    }
    pictureSelected = false;
    if (the.player) the.player->playWrongAnswerSFX();
    fennet.say(picturesHelp(letter), HELP_TALK_STATE, PAUSE, false);
    sayLetterSound();
}

void Pinwhirl::handleHint()
{
    stopQueueAndVoice();
    hidePoofSprite();
    if (mode == MODE_QUIZ) {
        if (pictureSelected) {
            fennetSays(vo::PW_Fennet_TapPurple);
            minigameManager.logHintRequest();
        } else if (!hintStage) {
            // Help without a chosen card alternates. The first request explains and names every
            // picture, the next plays the letter sound hint, and then it starts over; a new quiz
            // also goes back to the first.
            fennetSays(picturesHelp(letter));
            sayLetterSound();
            for (QuizButton& quiz : quizButtons) {
                if (the.cutscene)
                    the.cutscene->dialog(vo::voice::Fennet{}, vo::wordLine(quiz.pictureName, vo::BALL_MACHINE),
                                         ics::NO_WAIT, PAUSE);
                CutsceneSprite(quiz.glow).playAnimOnce(ics::WAIT, "", ics::HIDE);
            }
            hintStage = true;
            minigameManager.logHintRequest();
        } else {
            if (the.player) the.player->playLetterSoundHint(letter, minigameManager.getQuestionID());
            hintStage = false;
        }
    } else if (mode == MODE_BALL_PLAY) {
        if (the.cutscene) the.cutscene->dialog(vo::PW_Nar_Start_Help_1, ics::WAIT, PAUSE);
        queueStylusAt(launcherButton, 0);
        minigameManager.logHintRequest();
    }
    // Lowered in every mode, so a request made while leaving is used up as well.
    if (the.player) the.player->m_hintRequested = false;
}

// Gives much the same help as handleHint, but logs nothing, does not advance the hint stage and
// leaves queued speech alone.
void Pinwhirl::idlePrompt()
{
    if (mode == MODE_QUIZ) {
        if (pictureSelected) {
            fennetSays(vo::PW_Fennet_TapPurple);
        } else {
            fennetSays(picturesHelp(letter));
            sayLetterSound();
        }
    } else if (mode == MODE_BALL_PLAY && physicsWorld && physicsWorld->getNumBallsInPlay() == 0) {
        if (the.cutscene) the.cutscene->dialog(vo::PW_Nar_Start_Help_1, ics::WAIT, PAUSE);
        queueStylusAt(launcherButton, 0);
    }
    // The timer restarts even if nothing was said, as with a ball in flight, so the next prompt is
    // a full waiting time away.
    if (the.player) the.player->resetInactiveTime();
}

void Pinwhirl::queueTutorial()
{
    ics::Cutscene* queue = the.cutscene;
    if (queue) queue->callback(&disableMachineButtons, this, nullptr);
    fennetSays(vo::Global_Fennet_HiKlomper);
    klomperSays(vo::PW_Welcome_2_B);
    klomperSays(vo::PW_Klom_Tut_Welcome_3);
    fennetSays(vo::PW_Fennet_Tut_Welcome_4);
    if (queue) queue->callback(&display_T_TutorialCallback, this, nullptr);
    klomperSays(vo::Global_Klom_Wow);
    klomperSays(vo::PW_Klom_Tut_LearnSound_1);
    fennetSays(vo::PW_Fennet_Tut_LearnSound_2);
    fennetSays(vo::letterLine<vo::voice::Fennet>(convertAsciiToAlphaNumIdx('T'), LTR_SOUND_SOUND));
    klomperSays(vo::PW_Klom_Tut_LearnSound_4);
    // The two lines below are already queued when this callback runs, so the question that
    // startNewQuiz adds comes after them and closes the exchange.
    if (queue) queue->callback(&startQuizModeTutorialCallback, this, nullptr);
    klomperSays(vo::PW_Klom_Tut_Pictures_1);
    fennetSays(vo::PW_Fennet_Tut_Pictures_2);
}

// ---- ball play ---------------------------------------------------------------

void Pinwhirl::adjustStoredBallsBy(int delta)
{
    // The sum wraps in 16 bits, which tells the two overruns apart. Taking one from 0 gives 65535,
    // at or above 0x8000, and becomes 0; a sum just over the maximum is cut to the maximum.
    const std::uint16_t v = std::uint16_t(storedBalls + delta);
    if (v <= MAX_STORED_BALLS)
        storedBalls = v;
    else
        storedBalls = v >= 0x8000 ? 0 : MAX_STORED_BALLS;
    // Light i is on when more than i balls are stored: with two balls, lights 0 and 1 are on and 2
    // and 3 off.
    for (int i = 0; i < 4; ++i)
        if (lights[i]) lights[i]->setResource(storedBalls > i ? LIGHT_ON_RESOURCE_NAME : LIGHT_OFF_RESOURCE_NAME, true);
    if (storedBalls > 0) loopLauncherButton();
}

void Pinwhirl::updateLauncher()
{
    // The launcher stands still during the hold after a launch, and then swings on from the angle
    // it had.
    if (launchHold != 0 || !launcher) return;
    if (swingPause != 0) {
        --swingPause;
        return;
    }
    dslib::basic_sVector<int> rotation = launcher->getRotation();
    int a = wholePixels(rotation.z);
    // At either limit the direction turns and the pause is set, yet this frame still takes the
    // first step back. The pause therefore passes just inside the limit, and the next move does
    // not count as reaching it again.
    if (a >= SWING_LIMIT) {
        swingDirection = true;
        swingPause = SWING_PAUSE_FRAMES;
    } else if (a <= -SWING_LIMIT) {
        swingDirection = false;
        swingPause = SWING_PAUSE_FRAMES;
    }
    a = swingDirection ? a - SWING_STEP : a + SWING_STEP;
    rotation.z = X<int, 12u>(a);
    launcher->setRotation(rotation);
}

void Pinwhirl::launchBall()
{
    // The order matters: adjustStoredBallsBy enables the launcher again while balls remain, so the
    // button has to be disabled after it. update() brings it back when the hold runs out.
    adjustStoredBallsBy(-1);
    if (launcherButton) launcherButton->setEnabled(false);
    rewindButton(launcherButton);
    launchHold = LAUNCH_HOLD_FRAMES;
    if (!hasObject("launcher") || !the.resourceManager) return;
    auto* ball = new dslib::NewSpriteObject(the.resourceManager->get(BALL_RESOURCE),
                                            dslib::NewSpriteObject::TYPE_BILLBOARD, true);
    ball->setPriority(BALL_PRIORITY);
    if (menuPanel) menuPanel->add(ball);
    // The world takes the sprite over. With no board, a temporary info object takes it instead and
    // releases it when it is destroyed at the end of the statement.
    if (physicsWorld)
        physicsWorld->addBall(launcher, ball);
    else
        PachinkoPhysicsWorld::PhysicsObjInfo release(PachinkoPhysicsWorld::BALL, ball);
    playEffect(the.brontSound, vo::fx::PW_SFX_BallLaunch);
    hideStylus();
}

void Pinwhirl::receive(const dslib::Event<dslib::InputEvent>& event)
{
    const dslib::InputEvent& input = event.getData();
    if (g_isKvadra) {
        const Object* hint = hud.getObject(hud.getButtonName(3));
        // On the tablet a touch that starts on the hint button is remembered until the finger
        // lifts, so sliding off the button does not drive the cart. The comparison holds only for
        // a fresh touch, without the earlier-touch or drag bits.
        if (hint && (hint->getFlags() & (TOUCH_MASK | Object::FLAG_DRAG_CANDIDATE)) == Object::FLAG_TOUCHING)
            tabletHintTouch = true;
        else if (tabletHintTouch && input.touchingLastFrame && !input.touching)
            tabletHintTouch = false;
    }
    if (mode != MODE_BALL_PLAY || !input.touching || tabletHintTouch || !catcherBack) return;
    const int px = input.x;
    const int py = input.y;
    if (launcherButton) {
        const dslib::basic_sBox<int> box = launcherButton->getAbsBoundingBox();
        const int x0 = wholePixels(box.min.x), x1 = wholePixels(box.max.x);
        const int y0 = wholePixels(box.min.y), y1 = wholePixels(box.max.y);
        const int z0 = wholePixels(box.min.z), z1 = wholePixels(box.max.z);
        // A touch on the launcher button fires and must not steer too. The box edges belong to the
        // button, and its depth range has to contain 0.
        if (px >= x0 && px <= x1 && py >= y0 && py <= y1 && z0 <= 0 && 0 <= z1) return;
    }
    // Each event moves the cart one step towards the finger, by the sign of the distance. The dead
    // zone keeps it from stepping back and forth once it is under the finger.
    const int dx = px - wholePixels(catcherBack->getPosition().x);
    if (dx >= -CATCHER_DEAD_ZONE_PX && dx <= CATCHER_DEAD_ZONE_PX) return;
    if (physicsWorld) physicsWorld->moveCatcher(dx > 0 ? 1 : -1);
    // Walking replaces only the idle picture, so a catch animation is not cut short by steering.
    if (catcherBack->getResourceLoader() == catcherArt[ART_IDLE].getLoader()) showCatcherArt(ART_WALK);
}

void Pinwhirl::showCatcherArt(CatcherArt art)
{
    if (catcherBack) {
        catcherBack->setResource(catcherArt[art], true);
        catcherBack->playAnim(false, false);
    }
    if (catcherFront) {
        catcherFront->setResource(catcherArt[art + 3], true);
        catcherFront->playAnim(false, false);
    }
}

void Pinwhirl::catcherIdle()
{
    if (!catcherBack) return;
    const std::uint8_t flags = catcherBack->getAnimFlags();
    const bool running =
        (flags & dslib::NewSpriteObject::ANIM_PLAYING) && !(flags & dslib::NewSpriteObject::ANIM_PAUSED);
    // Walk and catch are played once, and this check in every frame returns the cart to idle when
    // they have ended or been paused. It also starts the idle animation again each time that one
    // runs out.
    if (!running) showCatcherArt(ART_IDLE);
}

void Pinwhirl::klomperBecomesCartSequence()
{
    ics::Cutscene* queue = the.cutscene;
    // Without a queue the sequence cannot run, and the tutorial stays as it is.
    if (!queue) return;
    queue->callback(&disableMachineButtons, this, nullptr);
    fennetSays(vo::PW_Fennet_Tut_Catch_1);
    klomperSays(vo::PW_Klom_Tut_Catch_2);
    // Queued before the sound and the puff, so the cart has taken Klomper's place while they play.
    queue->callback(&klomperBecomesCartSequenceCompleteCallback, this, nullptr);
    queue->playSFX(vo::fx::Global_SFX_Klom_Transform);
    poof.playAnimOnce(ics::WAIT, "", ics::HIDE);
    fennetSays(vo::PW_Nar_Tut_Catch_3);
    fennetSays(vo::PW_Fennet_LaunchNext);
    queue->callback(&enableLauncherButton, this, nullptr);
    // Comes last, so update() and the button code keep to the tutorial's rules until the whole
    // lesson has been heard.
    queue->callback(&setTutorialHasPlayed, this, nullptr);
}

void Pinwhirl::hidePoofSprite()
{
    dslib::NewSpriteObject* sprite = poof.getSprite();
    // A stopped queue can leave the puff halfway, so it is hidden and both its frames are set back
    // for the next time it plays.
    if (!sprite || !sprite->isVisible()) return;
    sprite->setVisible(false);
    sprite->setFrame(0);
    if (sprite->getSprite()) sprite->getSprite()->setFrame(0);
}

void Pinwhirl::ballAlmostCaught()
{
    // The flag lets the catch animation start once instead of at every report of a ball against
    // the cart's wall; clearAlmostCaught opens it again.
    if (almostCaught) return;
    showCatcherArt(ART_CATCH);
    almostCaught = true;
}

void Pinwhirl::ballCaught()
{
    showCatcherArt(ART_CATCH);
    playEffect(the.brontSound, vo::fx::PW_SFX_BallCollect);
    // Praise is added only when the queue is idle, so several catches in a row do not pile up
    // speech. The catch is still counted, and before the badges are checked, so that it can unlock
    // one.
    if (!(the.cutscene && the.cutscene->isPlaying()))
        fennetSays((std::rand() % 2 == 0) ? vo::plain(vo::PW_Fennet_Catch_2) : vo::PW_Fennet_Catch_1);
    if (the.save) the.save->incrementNumBallsCaught();
    BadgeRuleBook::unlockFreeplayBadges(MINIGAME);
}

void Pinwhirl::hitKeyPin()
{
    // The count goes up before the badge check for the same reason. Each such pin also queues the
    // letter's sound.
    if (the.save) the.save->incrementNumPinsHit();
    BadgeRuleBook::unlockFreeplayBadges(MINIGAME);
    sayLetterSound();
}

void Pinwhirl::pinsAllCleared()
{
    fennet.act(CHEER_STATE, ics::NO_WAIT);
    fennetSays(FENNET_CONGRATS_VO[unsigned(std::rand()) % 3]);
}

void Pinwhirl::receivePoints(dslib::basic_sVector<int> position)
{
    if (!isFreePlay) return;
    // Only free play pays points. Meter levels from 3 up use the last table entry, so level 5
    // reads index 2.
    const unsigned level = the.save ? the.save->getMeterLevel() : 0;
    dslib::BroadcastMember<StarEvent>::broadcast(StarEvent{position, PINWHIRL_POINTS[level < 3 ? level : 2]});
}

void Pinwhirl::dropConfetti()
{
    if (confetti) {
        confetti->setVisible(true);
        // Starting from the first frame lets a second drop play in full even if the earlier one is
        // still running.
        confetti->setFrame(0);
        confetti->playAnim(false, false);
    }
    if (the.cutscene) the.cutscene->dialog(vo::fx::Cheer_ResultScreen, ics::WAIT, PAUSE);
}

} // namespace game
