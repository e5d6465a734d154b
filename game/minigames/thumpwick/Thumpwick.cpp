/*
 * Runs a spelling machine as a table-driven state machine. Each round brings in a three-letter
 * word with one letter to find, lets the child pick and confirm a choice, sends the letters
 * through the pipes, has Klomper hammer them together, and then starts another round or says
 * goodbye. setState runs a state's set function once, and update runs its update function each
 * frame; these wait for animations and effects to end before moving on. The two talking states
 * move on through cutscene callbacks instead. Picks are confirmed in receive but resolved later in
 * updatePlayingState, which the two share through selectedSlot and pickPending.
 */
#include "game/minigames/thumpwick/Thumpwick.h"

#include <boost/shared_ptr.hpp>
#include <cstdlib>

#include "app/CAppManager.h"
#include "app/CLogFile.h"
#include "app/LogData.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/BroadcastMember.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/Math.h"
#include "dslib/core/Object.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/scene/effects/ShakeSpringEffects.h"
#include "dslib/ui/NewButton.h"
#include "dslib/ui/NewPanel.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Letters.h"
#include "game/foundation/MenuAssetSelector.h"
#include "game/foundation/Micromod.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/StarEvent.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/TitleConstants.h"
#include "game/foundation/TitleSound.h"
#include "game/foundation/ics/Cutscene.h"
#include <vo/Lines.h>

namespace game {

using State = Thumpwick::ThumpwickState;
using dslib::NewSpriteObject;
using dslib::Object;
using Vec = dslib::basic_sVector<int>;

const std::string Thumpwick::KLOMPER_BASE_PATH = "characters/klomper/";
const vo::VoiceLine<vo::voice::Fennet> Thumpwick::FENNET_CONGRATS_VO[3] = {
    vo::Global_Fennet_GreatJob, vo::Global_Fennet_WayToGo, vo::Global_Fennet_DoingGreat};

// Indexed directly by the state's number, so the rows must stay in the enum's order; a row out of
// place would run another state's functions. Each row holds the update function first and the set
// function second.
const Thumpwick::StateRow Thumpwick::ms_ThumpwickStateMachine[State::Count] = {
    {&Thumpwick::updateTutorialState, &Thumpwick::setTutorialState},
    {&Thumpwick::updateTransitionLettersInState, &Thumpwick::setTransitionLettersInState},
    {&Thumpwick::updatePoofLettersInState, &Thumpwick::setPoofLettersInState},
    {&Thumpwick::updatePlayingState, &Thumpwick::setPlayingState},
    {&Thumpwick::updateTransitionLettersOut, &Thumpwick::setTransitionLettersOut},
    {&Thumpwick::updateTransformLettersState, &Thumpwick::setTransformLettersState},
    {&Thumpwick::updateHammerTutorialState, &Thumpwick::setHammerTutorialState},
    {&Thumpwick::updateKlomperTransformState, &Thumpwick::setKlomperTransformState},
    {&Thumpwick::updateHammerTimeState, &Thumpwick::setHammerTimeState},
    {&Thumpwick::updatePostGameState, &Thumpwick::setPostGameState},
    {&Thumpwick::updateTransitionOutOfMinigame, &Thumpwick::setTransitionOutOfMinigame},
};

namespace {

constexpr std::uint8_t THUMPWICK_MUSIC_VOLUME = 51;
// Object flags a touchable layout object loses when it is made untouchable:
// touchable and every touch and drag state.
constexpr std::uint32_t THUMPWICK_TOUCH_BITS = Object::FLAG_TOUCHABLE | Object::FLAG_TOUCHING |
                                               Object::FLAG_WAS_TOUCHING | Object::FLAG_DRAG_CANDIDATE |
                                               Object::FLAG_DRAGGING;
// Pins the mask to the five bits it is built from: 0x790 is bits 4, 7, 8, 9 and 10. If the
// engine's flags are renumbered, the build stops here.
static_assert(THUMPWICK_TOUCH_BITS == 0x790);

// The button's protected art mapping, reached for one state.
struct ButtonArt : dslib::NewButton {
    // mapStateToAnim is protected, so its address is taken through this derived class, which may
    // name it; the resulting member pointer belongs to NewButton and can be called on any
    // NewButton.
    static void mapUp(dslib::NewButton* button, const char* suffix)
    {
        if (button) (button->*(&ButtonArt::mapStateToAnim))(dslib::ButtonState::UP, suffix, true, true);
    }
};

// A missing object reads as the screen's origin, so layout lookups can be passed straight in.
Vec absPos(const Object* object)
{
    return object ? object->getAbsPosition() : pixelPoint(0, 0);
}

// True when nothing is running and nothing is queued. A missing object counts as still, so the
// states that wait on this do not hang when the layout lacks a sprite.
bool hasNoEffects(const Object* object)
{
    return !object || (object->getRunningEffects().empty() && object->getQueuedEffects().empty());
}

bool runs(const NewSpriteObject* sprite)
{
    return sprite && sprite->isAnimPlaying();
}

// Returns 0 without a sprite or its data; callers must rule that out before taking the last frame
// as count - 1, which would wrap round in unsigned arithmetic.
unsigned frames(const NewSpriteObject* sprite)
{
    const dslib::SpriteResourceData* data = sprite ? sprite->getSpriteData() : nullptr;
    return data ? data->getFrameCount() : 0;
}

void show(Object* object, bool visible)
{
    if (object) object->setVisible(visible);
}

void setOpacity(Object* object, int opacity)
{
    if (object) object->setOpacity(opacity);
}

// The machine's art is placed by its top-left corner, as the layout places
// it, so the sprites' own pivots are not read.
void setResource(NewSpriteObject* sprite, const std::string& name)
{
    if (sprite) sprite->setResource(name, false);
}

void play(NewSpriteObject* sprite, bool loop, bool reverse = false)
{
    if (sprite) sprite->playAnim(loop, reverse);
}

void placeAt(Object* object, const Vec& position)
{
    if (object) object->setPosition(position);
}

// Replaces the object's effects by a linear move from where it stands.
void moveOnly(Object* object, const Vec& target, unsigned start, unsigned end)
{
    if (object) object->setEffect(new dslib::MoveLinearEffect(target, true, start, end));
}

// Switching on adds just the touchable bit. Switching off also drops a touch or drag in progress,
// so the object does not stay half pressed: flags 0x7F1 become 0x061.
void setThumpwickTouchable(Object* object, bool touchable)
{
    if (!object) return;
    object->setFlags(touchable ? object->getFlags() | Object::FLAG_TOUCHABLE
                               : object->getFlags() & ~THUMPWICK_TOUCH_BITS);
}

// Whole pixels, both edges inclusive, on the screen's two axes.
bool hits(const Object* object, const Vec& point)
{
    if (!object) return false;
    const dslib::basic_sBox<int> box = object->getAbsBoundingBox();
    return box.min.x.toInt() <= point.x.toInt() && point.x.toInt() <= box.max.x.toInt() &&
           box.min.y.toInt() <= point.y.toInt() && point.y.toInt() <= box.max.y.toInt();
}

// The letter index is turned to lower case first, so either case of a letter gives the same art.
std::string glyph(std::int32_t letter, GlyphType::Enum set)
{
    return getFullGlyphResourcePath(convertLetterIndex(letter, LETTER_LOWER), set);
}

void stopVoice()
{
    if (the.brontSound) the.brontSound->stopVO();
}

void terminateQueue()
{
    if (the.cutscene) the.cutscene->terminate();
}

// Counts from 0; without a save the machine plays at its lowest level.
unsigned machineLevel()
{
    return the.save ? the.save->getMinigameLevel(Thumpwick::MINIGAME) : 0;
}

// The word as Fennet says it.
vo::WordLine wordLine(const std::string& word)
{
    return vo::wordLine(word, vo::WORD_MACHINE);
}

Thumpwick* machineOf(void* data)
{
    return static_cast<Thumpwick*>(data);
}

const dslib::InputEvent* input()
{
    return the.player ? &the.player->m_input : nullptr;
}

// True just for the frame in which the stylus goes down, so holding it counts as one press. It is
// false without a player, so callers may use input() unchecked after it returns true.
bool newPress()
{
    const dslib::InputEvent* in = input();
    return in && in->touching && !in->touchingLastFrame;
}

// Gives null both for a missing name and for an object of another class, which makes the cast
// valid. The pointers kept from here may therefore be null, and the helpers above accept that.
NewSpriteObject* spriteNamed(const Thumpwick& menu, const std::string& name)
{
    Object* object = menu.getObject(name);
    return object && object->instanceOf(NewSpriteObject::CLASS_ID) ? static_cast<NewSpriteObject*>(object) : nullptr;
}

dslib::NewButton* buttonNamed(const Thumpwick& menu, const std::string& name)
{
    Object* object = menu.getObject(name);
    return object && object->instanceOf(dslib::NewButton::CLASS_ID) ? static_cast<dslib::NewButton*>(object) : nullptr;
}

} // namespace

// ---- construction ----------------------------------------------------------

Thumpwick::Thumpwick()
    : GlyphmillMenu(MenuAssetSelector::getMenuAssetName(MENU_ASSET_THUMPWICK)),
      fennet(getReferenceSpritePosition("mascot"), "characters/fennet/"),
      klomper(getReferenceSpritePosition("klomper"), "characters/klomper/"),
      klomperTeleportPosition(absPos(getObject("klomperPositionTeleported"))), tutorialStylus(this, "tutorialStylus"),
      progression(MinigamesEnum::THUMPWICK, true, !isTutorialComplete())
{
    // These pointers are looked up once and kept. They have to be filled before setState below,
    // because the first state's set function already uses them.
    monitor = spriteNamed(*this, "monitor");
    monitorImage = spriteNamed(*this, "monitorImage");
    mechanicalHand = spriteNamed(*this, "mechanicalHand");
    poofEffectCannon = spriteNamed(*this, "poofEffectCannon");
    poofEffectLetter = spriteNamed(*this, "poofEffectLetter");
    klomperSprite = spriteNamed(*this, "klomper");
    klomperEffect = spriteNamed(*this, "klomperEffect");
    klomperEffect2 = spriteNamed(*this, "klomperEffect2");
    conveyor = spriteNamed(*this, "conveyor");
    monitorButton = buttonNamed(*this, "monitorButton");
    confirmButton = buttonNamed(*this, "confirm");

    // The two talking characters are members of this menu, not layout objects, so they are added
    // to the panel by hand and take over the priority of the layout sprites they stand in for.
    if (dslib::NewPanel* panel = getMenuPanel()) {
        panel->add(&fennet);
        if (const Object* mascot = getObject("mascot")) fennet.setPriority(mascot->getPriority());
        panel->add(&klomper);
        if (klomperSprite) klomper.setPriority(klomperSprite->getPriority());
    }
    // Klomper exists twice: the actor klomper, which talks, and the layout's klomperSprite, which
    // idles and becomes the hammer. The code shows one and hides the other at each hand-over, so
    // both calls are needed whenever they swap.
    klomper.setVisible(false);

    hud.showHud(Hud::LETTER_METER);
    hud.setHintButtonEnable(false);

    for (int n = 0; n < 3; ++n)
        topPipes[n] = spriteNamed(*this, "TopPipe" + std::to_string(n + 1));
    for (int n = 0; n < 3; ++n) {
        const std::string number = std::to_string(n + 1);
        wordLetters[n].sprite = spriteNamed(*this, "letter" + number);
        choices[n].sprite = spriteNamed(*this, "selectableLetter" + number);
        // The choices start fully transparent, not hidden: visibility tells whether a slot is used
        // in the round, while opacity tells whether its letter is there to be touched.
        setOpacity(choices[n].sprite, 0);
        // Home positions are read before anything moves; startNewRound puts the letters back on
        // them each round.
        wordLetterHome[n] = absPos(wordLetters[n].sprite);
        choiceHome[n] = absPos(choices[n].sprite);
        pads[n] = spriteNamed(*this, "pad" + number);
        drops[n] = spriteNamed(*this, "drop" + number);
    }
    hit1 = spriteNamed(*this, "hit1");
    hit2 = spriteNamed(*this, "hit2");

    // The greeting is queued before the first state is entered, so lines queued by that state come
    // after it.
    if (isTutorialComplete()) playWelcomeBackCutscene();

    play(klomperSprite, true);
    // Remembered here because the hammer scene moves the sprite away; updatePostGameState brings
    // it back to this spot.
    klomperHomePosition = absPos(klomperSprite);
    show(monitorImage, false);
    show(monitorButton, false);
    setThumpwickTouchable(monitorButton, false);

    if (Micromod::isActivated(3)) {
        setResource(klomperEffect, KLOMPER_POOF_RESOURCE);
        setResource(klomperEffect2, KLOMPER_POOF_RESOURCE);
    }

    // currentState already holds the first state, but its set function has not run yet; this call
    // runs it.
    setState(static_cast<State::ThumpwickStateEnum>(currentState));

    playMusic(the.brontSound, vo::music::TW_Music, THUMPWICK_MUSIC_VOLUME, true);

    // Levels are stored from 0 and logged from 1, so level 0 with sublevel 0 is written as "1.1".
    const unsigned level = machineLevel();
    const unsigned subLevel = the.save ? the.save->getMinigameSubLevel(MINIGAME) : 0;
    const std::string levelText = std::to_string(level + 1) + "." + std::to_string(subLevel + 1);
    if (CAppManager* manager = CAppManager::Instance())
        if (CLogFile* log = manager->GetLogFile()) log->Append(LogData::Pelorin::CActivityStart("TW", "FP", levelText));

    show(poofEffectLetter, false);
    show(poofEffectCannon, false);
}

Thumpwick::~Thumpwick() = default;

// ---- the frame -------------------------------------------------------------

bool Thumpwick::stateChangePending()
{
    // True while a screen transition runs or another game state is already waiting. Used to keep a
    // second state change from being asked for on top of the first, and to ignore buttons
    // meanwhile.
    const dslib::BaseGame* game = the.baseGame;
    return game && (game->getTransitionStep() != dslib::BaseGame::STEP_IDLE ||
                    game->getPendingGameStateInfo().id != dslib::GameState::INVALID_GAMESTATE_ID);
}

// The menu and HUD update first, then the two ways out are checked, and last the current state's
// update runs. Home asks for the main game at once, while the back button goes through the goodbye
// state.
void Thumpwick::update()
{
    GlyphmillMenu::update();
    hud.update();
    progression.logThirtyMinuteTimeAchievement();

    if (the.player && the.player->isHomeTouched() && !stateChangePending()) {
        leaving = true;
        exitCode = 3;
        if (the.baseGame)
            the.baseGame->setGameState(stateid::MainGame,
                                       boost::shared_ptr<MainGameStateParameters>(
                                           new MainGameStateParameters(MainGameStateParameters::FROM_THUMPWICK)),
                                       true);
    }

    // leaving has to be set before setState, since setTransitionOutOfMinigame picks the goodbye
    // from it. The flag is then cleared so one press is handled once, and the controls are
    // switched off while the goodbye plays.
    if (hud.backPressed) {
        leaving = true;
        exitCode = 3;
        setState(State::TransitionOutOfMinigame);
        hud.backPressed = false;
        hud.setHintButtonEnable(false);
        setThumpwickTouchable(monitorButton, false);
        setThumpwickTouchable(confirmButton, false);
        if (Object* back = hud.getObject("back")) back->setEnabled(false);
    }

    // The state is read again here, so after a back press the goodbye state gets its first update
    // in this same frame.
    if (currentState < 0 || currentState >= State::Count) return;
    const StateOperation operation = ms_ThumpwickStateMachine[currentState].update;
    if (operation) (this->*operation)();
}

// A number outside the table is ignored. currentState changes before the set function runs, and
// the caller goes on afterwards, so an update function should return or break once it has called
// this.
void Thumpwick::setState(ThumpwickState::ThumpwickStateEnum state)
{
    if (state < 0 || state >= State::Count) return;
    currentState = state;
    const StateOperation operation = ms_ThumpwickStateMachine[state].set;
    if (operation) (this->*operation)();
}

// ---- voices ----------------------------------------------------------------

void Thumpwick::sayFennet(const vo::VoiceLine<vo::voice::Fennet>& line, unsigned talkState, int delay, bool repeat)
{
    fennet.say(line, talkState, delay, repeat);
}

void Thumpwick::sayKlomper(const vo::VoiceLine<vo::voice::Klom>& line)
{
    klomper.say(line, CVActor::STATE_TALK, 20, false);
}

// ---- round set-up ------------------------------------------------------------

std::string Thumpwick::getCorrectWord()
{
    // Also sets missingIndex, the position of the letter to find. The tutorial uses a fixed word,
    // and the progression is told of it so that its correct letter and distractors match what is
    // shown.
    std::string chosen;
    if (!isTutorialComplete()) {
        chosen = "rat";
        missingIndex = 0;
        progression.setCorrectWord(chosen, 0);
    } else {
        unsigned missing = 0;
        chosen = progression.getCorrectWord(missing, 3);
        missingIndex = static_cast<std::int32_t>(missing);
    }
    // The machine has three slots and reads word[0] to word[2], so a word of another length is
    // replaced, and the progression is told about the replacement.
    if (chosen.size() != 3) {
        chosen = "pig";
        missingIndex = 0;
        progression.setCorrectWord(chosen, 0);
    }
    return chosen;
}

// The lowest level offers two choices, the right one and one distractor; higher levels fill all
// three slots.
std::int32_t Thumpwick::getNumOfDistractors()
{
    return machineLevel() == 0 ? 1 : 2;
}

bool Thumpwick::isTutorialComplete()
{
    return the.save && the.save->isThumpwickTutorialComplete();
}

// Picks two different slots, a and b, for distractors and returns the remaining one for the right
// letter. With r1 = 4 and r2 = 3, a is 1 and b starts at 1 and is raised to 2, so slot 0 is right.
// If distractors is 1, slot 1 gets it and slot 2 stays empty. r1 and r2 must not be negative, or
// the remainders would be too.
std::int32_t Thumpwick::assignSlots(int r1, int r2, std::int32_t distractors, bool distractorIn[3])
{
    const int a = r1 % 3;
    int b = r2 % 2;
    // Maps 0 and 1 onto the two slots other than a: when a is 0 they become 1 and 2, when a is 2
    // they stay 0 and 1.
    if (b >= a) ++b;
    std::int32_t placed = 0;
    std::int32_t right = -1;
    for (int s = 0; s < 3; ++s) {
        distractorIn[s] = false;
        if (s == a || s == b) {
            if (placed != distractors) {
                distractorIn[s] = true;
                ++placed;
            }
        } else {
            right = s;
        }
    }
    return right;
}

// Chooses the word, fills the choice slots and resets the word's letters to their home places. The
// word comes first, because the correct letter and the distractors are asked of the progression
// afterwards.
void Thumpwick::startNewRound()
{
    word = getCorrectWord();
    setResource(monitorImage, MONITOR_IMAGE_BASE_PATH + word);
    const unsigned level = machineLevel();

    // Drawn in two statements so that their order is fixed; as two arguments of one call it would
    // be unspecified.
    const int r1 = std::rand();
    const int r2 = std::rand();
    bool distractorIn[3];
    const std::int32_t right = assignSlots(r1, r2, getNumOfDistractors(), distractorIn);
    for (int s = 0; s < 3; ++s) {
        LetterSlot& slot = choices[s];
        if (distractorIn[s]) {
            slot.letter = static_cast<std::int32_t>(
                progression.getDistractorLetter(PlayerMinigameManager::DistractorEnum::LETTER));
            setResource(slot.sprite, glyph(slot.letter, GlyphType::CurryBlack));
            show(slot.sprite, true);
        } else if (s == right) {
            slot.letter = static_cast<std::int32_t>(progression.getCorrectLetter());
            // On the lowest level the right choice wears the hint art, which sets it apart from
            // the distractor.
            setResource(slot.sprite, glyph(slot.letter, level == 0 ? GlyphType::CurryHint : GlyphType::CurryBlack));
            show(slot.sprite, true);
            correctSlot = s;
        } else {
            // Being invisible marks the slot as empty for this round, and updatePoofLettersInState
            // passes over it.
            show(slot.sprite, false);
        }
        placeAt(slot.sprite, choiceHome[s]);
    }

    for (int n = 0; n < 3; ++n) {
        LetterSlot& letter = wordLetters[n];
        letter.letter = static_cast<std::int32_t>(convertAsciiToAlphaNumIdx(word[n]));
        // The letters that are given show in black. The one to find shows as an outline on levels
        // 0 and 1; above that it is hidden, and the right pick makes it visible.
        if (n != missingIndex) {
            setResource(letter.sprite, glyph(letter.letter, GlyphType::CurryBlack));
            show(letter.sprite, true);
        } else if (level <= 1) {
            setResource(letter.sprite, glyph(letter.letter, GlyphType::CurryOutline));
            show(letter.sprite, true);
        } else {
            setResource(letter.sprite, glyph(letter.letter, GlyphType::CurryBlack));
            show(letter.sprite, false);
        }
        placeAt(letter.sprite, wordLetterHome[n]);
    }

    // The prompt names the letter in the gap, so it waits until this round's
    // word letters are set: asked earlier, it read the previous word's.
    if (isTutorialComplete()) FennetPromptToFindLetter();
}

void Thumpwick::FennetPromptToFindLetter()
{
    // An enabled confirm button means a choice is already made, so the child is told to confirm
    // instead of to look for a letter.
    if (confirmButton && confirmButton->isEnabled()) {
        sayFennet(vo::TW_Fennet_TapPurple);
        return;
    }
    // With no valid missingIndex, letter 0 stands in, so the array is not read out of range.
    const std::uint32_t missing =
        convertLetterIndex(missingIndex >= 0 && missingIndex < 3 ? wordLetters[missingIndex].letter : 0, LETTER_UPPER);
    // Queued ahead of the lines, so the monitor lights up as Fennet starts to speak of the word.
    if (the.cutscene) the.cutscene->callback(&Thumpwick::makeMonitorGlowForTutCutscene, this, nullptr);
    sayFennet(vo::TW_Fennet_CurrentWord);
    sayFennet(vo::TW_Fennet_FindLetter);
    const vo::VoiceLine<vo::voice::Fennet> name = vo::letterLine<vo::voice::Fennet>(missing, LTR_SOUND_NAME);
    sayFennet(name);
    sayFennet(name, CVActor::STATE_TALK, 40, true);
    sayFennet(vo::PW_Fennet_MakesTheSound, CVActor::STATE_TALK, 0);
    sayFennet(vo::letterLine<vo::voice::Fennet>(missing, LTR_SOUND_SOUND));
}

// Shows the highlight art for 60 frames, then fades the button to nothing over 30. The blocking
// delay holds back the fades behind it. The button is left transparent with its highlight art;
// updatePlayingState or tutorialCutsceneComplete restores it.
void Thumpwick::makeMonitorGlowForTutCutscene(void* data)
{
    Thumpwick* machine = machineOf(data);
    dslib::NewButton* button = machine ? machine->monitorButton : nullptr;
    if (!button) return;
    ButtonArt::mapUp(button, "_highlight");
    auto* delay = new dslib::DelayEffect(60);
    delay->setBlocking(true);
    button->setEffect(delay);
    button->pushEffect(new dslib::FadeEffect(0, fx::ONE, 0, fx::ONE));
    button->pushEffect(new dslib::FadeEffect(30, 0, 0, fx::ONE));
}

// Swaps the talking Klomper in for the lines and queues the callback that swaps him out again. The
// round does not wait for this greeting.
void Thumpwick::playWelcomeBackCutscene()
{
    show(klomperSprite, false);
    klomper.setVisible(true);
    sayFennet(vo::TW_Fennet_Start_1);
    sayKlomper(vo::TW_Klom_Start_2);
    sayFennet(vo::TW_Fennet_Start_3);
    if (the.cutscene) the.cutscene->callback(&Thumpwick::welcomeBackCutsceneComplete, this, nullptr);
}

// Also called directly when a press cuts the greeting short; running it twice changes nothing.
void Thumpwick::welcomeBackCutsceneComplete(void* data)
{
    Thumpwick* machine = machineOf(data);
    if (!machine) return;
    machine->klomper.setVisible(false);
    show(machine->klomperSprite, true);
}

// ---- state 0: the first visit's tutorial -----------------------------------

void Thumpwick::setTutorialState()
{
    // Queues the whole lesson at once. The callback queued last is what ends this state, as its
    // update function does nothing.
    show(klomperSprite, false);
    klomper.setVisible(true);
    sayFennet(vo::Global_Fennet_HiKlomper);
    sayKlomper(vo::Global_Klom_HiFennet);
    sayFennet(vo::TW_Fennet_Tut_Intro_1);
    sayKlomper(vo::Global_Klom_Awesome);
    if (the.cutscene) the.cutscene->callback(&Thumpwick::makeMonitorGlowForTutCutscene, this, nullptr);
    sayFennet(vo::TW_Fennet_Tut_Intro_2);
    sayFennet(vo::TW_Fennet_Tut_Intro_3);
    sayKlomper(vo::TW_Klom_Tut_Intro_4);
    sayFennet(vo::TW_Fennet_Tut_Intro_5);
    sayKlomper(vo::TW_Klom_Tut_Intro_6);
    sayFennet(vo::Global_Fennet_Right);
    sayFennet(vo::TW_Fennet_Tut_Intro_7);
    sayFennet(vo::TW_Fennet_Tut_Intro_8);
    if (NewSpriteObject* stylus = tutorialStylus.getSprite()) {
        // The stylus is moved above or below the right choice by taking that letter's x and
        // keeping its own y. Without a valid slot it stays where the layout put it.
        const NewSpriteObject* right = correctSlot >= 0 && correctSlot < 3 ? choices[correctSlot].sprite : nullptr;
        const int x = right ? right->getPosition().x.toInt() : stylus->getPosition().x.toInt();
        tutorialStylus.setPosition(pixelPoint(x, stylus->getPosition().y.toInt()));
        tutorialStylus.playAnimLooping("");
    }
    sayFennet(vo::TW_Fennet_Tut_Intro_9);
    if (the.cutscene) the.cutscene->callback(&Thumpwick::tutorialCutsceneComplete, this, nullptr);
}

// Empty because tutorialCutsceneComplete moves the machine on.
void Thumpwick::updateTutorialState()
{}

void Thumpwick::tutorialCutsceneComplete(void* data)
{
    Thumpwick* machine = machineOf(data);
    if (!machine) return;
    machine->klomper.setVisible(false);
    show(machine->klomperSprite, true);
    // The glow played during the lesson leaves the monitor button transparent and highlighted, so
    // both its art and its opacity are put back before play begins.
    ButtonArt::mapUp(machine->monitorButton, "_up");
    setOpacity(machine->monitorButton, fx::ONE);
    machine->setState(State::Playing);
}

// ---- state 1: the word rides in ----------------------------------------------

void Thumpwick::setTransitionLettersInState()
{
    // Has to come first: it puts the letters at their home places, from which the moves below
    // start.
    startNewRound();
    play(monitor, false);
    playEffect(the.brontSound, vo::fx::TW_SFX_MachineRun);
    for (int n = 0; n < 3; ++n) {
        NewSpriteObject* sprite = wordLetters[n].sprite;
        if (!sprite) continue;
        const Vec pipe = absPos(topPipes[n]);
        // Each letter slides sideways under its pipe over 60 frames: x comes from the pipe and y
        // stays the letter's own.
        moveOnly(sprite, Vec(pipe.x, pixelCoord(sprite->getPosition().y.toInt()), pipe.z), 0, 60);
    }
    play(conveyor, true);
}

// Waits for the monitor's animation before showing the picture on it, then for all three letters
// to stop. The picture and button are shown again on each waiting frame, which does no harm.
void Thumpwick::updateTransitionLettersInState()
{
    if (runs(monitor)) return;
    show(monitorImage, true);
    show(monitorButton, true);
    for (const LetterSlot& letter : wordLetters)
        if (!hasNoEffects(letter.sprite)) return;
    // The pipe over the gap changes colour once the letters have arrived, to point at the place to
    // fill.
    if (missingIndex >= 0 && missingIndex < 3) {
        setResource(topPipes[missingIndex], ORANGE_PIPE_PATH);
        play(topPipes[missingIndex], false);
    }
    if (conveyor) conveyor->stopAnim();
    setState(State::PoofLettersIn);
}

// ---- state 2: the choices come out of the cannon ---------------------------------

void Thumpwick::setPoofLettersInState()
{
    // The slots are served from right to left, 2 down to 0, each after a wait.
    poofSlot = 2;
    poofWait = 0;
}

// Fires one choice at a time. The wait counts 30 updates and the letter comes out on the next one.
// An empty slot does not restart the wait, so the slot after it follows one frame later.
void Thumpwick::updatePoofLettersInState()
{
    if (poofSlot >= 0) {
        if (poofWait != 30) {
            ++poofWait;
            return;
        }
        NewSpriteObject* sprite = choices[poofSlot].sprite;
        if (sprite && sprite->isVisible()) {
            show(poofEffectCannon, true);
            play(poofEffectCannon, false);
            // The resting place must be read before the sprite is moved to the cannon's x, because
            // it is the target of the glide back. The letter turns opaque at the cannon's mouth.
            const Vec before = absPos(sprite);
            const Vec at = sprite->getPosition();
            sprite->setPosition(Vec(pixelCoord(absPos(poofEffectCannon).x.toInt()), at.y, at.z));
            moveOnly(sprite, before, 0, 30);
            sprite->setOpacity(fx::ONE);
            poofWait = 0;
        }
        --poofSlot;
        return;
    }
    // Play starts when the last letter has settled. On a first visit the lesson comes in between,
    // as it needs the choices on screen to point at.
    for (const LetterSlot& choice : choices)
        if (!hasNoEffects(choice.sprite)) return;
    show(poofEffectCannon, false);
    setState(isTutorialComplete() ? State::Playing : State::Tutorial);
}

// ---- state 3: picking ----------------------------------------------------------

void Thumpwick::setPlayingState()
{
    // Clears the previous choice, and restarts the idle clock so that time spent in the earlier
    // scenes does not bring an early prompt.
    selectedSlot = -1;
    if (the.player) the.player->resetInactiveTime();
    for (NewSpriteObject* pad : pads)
        setResource(pad, PAD_UP_RESOURCE);
    setThumpwickTouchable(monitorButton, true);
    hud.setHintButtonEnable(true);
}

void Thumpwick::updatePlayingState()
{
    // Opacity 0 means the glow has finished fading, so the button is brought back with its normal
    // art.
    if (monitorButton && monitorButton->getOpacity() == 0) {
        monitorButton->setOpacity(fx::ONE);
        ButtonArt::mapUp(monitorButton, "_up");
    }
    // While a choice is moving, shaking or fading, nothing below runs: no press is taken and a
    // confirmed pick is not yet resolved.
    for (const LetterSlot& choice : choices)
        if (!hasNoEffects(choice.sprite)) return;

    // Set in receive and handled here, once the picked letter's effects are over. When right, the
    // choice turns transparent and the word's own letter shows in its place. When wrong, the
    // controls that receive locked are opened again and the choice is cleared.
    if (pickPending) {
        pickPending = false;
        if (selectedSlot == correctSlot) {
            setOpacity(choices[selectedSlot].sprite, 0);
            if (missingIndex >= 0 && missingIndex < 3) show(wordLetters[missingIndex].sprite, true);
            setState(State::TransitionLettersOut);
            return;
        }
        hud.setHintButtonEnable(true);
        setThumpwickTouchable(monitorButton, true);
        selectedSlot = -1;
    }

    // Runs once per choice, since the button is then enabled; receive disables it again on
    // confirming.
    if (confirmButton && !confirmButton->isEnabled() && selectedSlot != -1) {
        confirmButton->setEnabled(true);
        play(confirmButton->getSprite(), true);
    }

    // A hint cuts off whatever is being said and returns both characters to state 0 before the
    // narrator speaks. The request flag is cleared so the hint is given and logged once.
    if (the.player && the.player->isHintButtonTouched()) {
        terminateQueue();
        stopVoice();
        fennet.setState(0);
        klomper.setState(0);
        if (the.cutscene) the.cutscene->dialog(vo::TW_Nar_PickLetter_Inactivity, ics::WAIT, 20);
        the.player->m_hintRequested = false;
        progression.logHintRequest();
    }

    // The narrator's line asks for a letter, so it is left out when one is already chosen;
    // Fennet's prompt then asks the child to confirm.
    if (the.player && the.player->m_inactiveTime >= static_cast<std::uint32_t>(INACTIVITY_FRAMES)) {
        if (!(confirmButton && confirmButton->isEnabled()) && the.cutscene)
            the.cutscene->dialog(vo::TW_Nar_PickLetter_Inactivity, ics::WAIT, 20);
        FennetPromptToFindLetter();
        the.player->resetInactiveTime();
    }

    if (!newPress()) return;
    const Vec point = input()->getTouchPos();
    for (int n = 0; n < 3; ++n) {
        const LetterSlot& choice = choices[n];
        // A wrong choice has faded to opacity 0 but is still visible to the engine, so the opacity
        // test is what keeps it from being picked again this round.
        const bool choiceHit = choice.sprite && choice.sprite->getOpacity() != 0 && hits(choice.sprite, point);
        const LetterSlot& letter = wordLetters[n];
        const bool letterHit = !choiceHit && letter.sprite && letter.sprite->isVisible() && hits(letter.sprite, point);
        if (!choiceHit && !letterHit) continue;
        if (NewSpriteObject* stylus = tutorialStylus.getSprite()) stylus->setVisible(false);
        // A press interrupts any speech. The greeting may be among it, so Klomper's two forms are
        // swapped back here at once, without counting on the queued callback.
        terminateQueue();
        welcomeBackCutsceneComplete(this);
        stopVoice();
        // Pressing a choice says its sound and selects it; pressing the selected one again just
        // repeats the sound. A letter of the word says its sound and leaves the selection alone.
        if (choiceHit) {
            sayFennet(vo::letterLine<vo::voice::Fennet>(static_cast<std::uint32_t>(choice.letter), LTR_SOUND_SOUND));
            if (n != selectedSlot) {
                selectedSlot = n;
                for (NewSpriteObject* pad : pads)
                    setResource(pad, PAD_UP_RESOURCE);
                setResource(pads[n], PAD_DOWN_RESOURCE);
            }
        } else {
            sayFennet(vo::letterLine<vo::voice::Fennet>(static_cast<std::uint32_t>(letter.letter), LTR_SOUND_SOUND));
        }
    }
}

// ---- buttons -------------------------------------------------------------------

void Thumpwick::receive(const dslib::Event<dslib::ButtonEvent>& event)
{
    // Acts on the moment a button goes down. The monitor repeats the word; the confirm button
    // starts the picked letter's flight and judges it, leaving the result for updatePlayingState.
    const dslib::ButtonEvent& button = event.getData();
    if (button.state != dslib::ButtonState::GO_DOWN || stateChangePending()) return;

    if (button.id == MONITOR_BUTTON_ID) {
        terminateQueue();
        stopVoice();
        playEffect(the.brontSound, vo::fx::h_KROM_MenuSelectSfx_6);
        if (the.cutscene) the.cutscene->dialog(vo::voice::Fennet{}, wordLine(word), ics::WAIT, 20);
        return;
    }
    if (button.id != CONFIRM_BUTTON_ID) return;
    // The confirm button means nothing without a selected slot, and a letter still in motion is
    // not confirmed a second time.
    if (selectedSlot < 0 || selectedSlot > 2) return;
    NewSpriteObject* selected = choices[selectedSlot].sprite;
    if (!hasNoEffects(selected)) return;

    stopVoice();
    if (confirmButton) {
        if (NewSpriteObject* art = confirmButton->getSprite()) {
            art->setFrame(0);
            art->stopAnim();
        }
        confirmButton->setEnabled(false);
    }
    // The picked letter flies to the gap whether it is right or wrong; the wrong one then also
    // gets a shake and a fade to nothing.
    if (selected && missingIndex >= 0 && missingIndex < 3)
        selected->pushEffect(new dslib::MoveLinearEffect(absPos(wordLetters[missingIndex].sprite), true, 0, 60));

    const bool right = selectedSlot == correctSlot;
    if (right) {
        if (the.player) the.player->playCorrectAnswerSFX();
        sayFennet(vo::Global_Fennet_GreatJob, CVActor::STATE_CORRECT1);
    } else {
        if (selected) {
            selected->pushEffect(new dslib::ShakeEffect(0, 60,
                                                        dslib::basic_sVector<int>::fromRaw(fx::HALF, fx::HALF, 0),
                                                        dslib::basic_sVector<int>::fromRaw(8192, 8192, 0), 6144));
            selected->pushEffect(new dslib::FadeEffect(60, 0, 0, fx::ONE));
        }
        // Two memories with different spans: firstTry is set back after each round and feeds the
        // progression, while hadWrongPick stays set for the rest of the visit and decides how it
        // ends.
        hadWrongPick = true;
        firstTry = false;
        if (the.player) the.player->playWrongAnswerSFX();
        sayFennet(vo::TW_Fennet_NotThisOne, CVActor::STATE_WRONG);
        const std::int32_t missing = missingIndex >= 0 && missingIndex < 3 ? wordLetters[missingIndex].letter : 0;
        sayFennet(vo::letterLine<vo::voice::Fennet>(
            convertLetterIndex(static_cast<std::uint32_t>(missing), LETTER_UPPER), LTR_SOUND_SOUND));
    }
    // From here until the flight is over, hint and monitor are locked. The pad is released and the
    // pick logged while selectedSlot still holds the choice, as updatePlayingState clears it after
    // a wrong one.
    pickPending = true;
    hud.setHintButtonEnable(false);
    setThumpwickTouchable(monitorButton, false);
    setResource(pads[selectedSlot], PAD_UP_RESOURCE);
    progression.logRoundData(right, static_cast<unsigned>(choices[selectedSlot].letter));
}

// ---- state 4: the letters rise into the pipes -------------------------------------

void Thumpwick::setTransitionLettersOut()
{
    // Starts the machine's run: the letter names are queued one by one and the whole word after
    // them, while the pads switch off and the pipes play.
    lettersOutFrames = 0;
    playEffect(the.brontSound, vo::fx::TW_SFX_MachineRun);
    const unsigned level = machineLevel();
    if (level <= 1 && wordLetters[0].sprite)
        setResource(wordLetters[0].sprite, glyph(convertAsciiToAlphaNumIdx(word[0]),
                                                 level == 0 ? GlyphType::CurryHint : GlyphType::CurryBlack));
    for (int n = 0; n < 3; ++n) {
        queueVoice(the.brontSound,
                   vo::letterLine<vo::voice::Fennet>(
                       convertLetterIndex(convertAsciiToAlphaNumIdx(word[n]), LETTER_UPPER), LTR_SOUND_NAME),
                   false);
        setResource(pads[n], PAD_DISABLED_RESOURCE);
        NewSpriteObject* pipe = topPipes[n];
        const unsigned count = frames(pipe);
        // A pipe already on its last frame is left alone, so it doesn't play again from the start.
        // A count of 0 is tested first to keep count - 1 from wrapping.
        if (pipe && (count == 0 || pipe->getFrame() != count - 1)) play(pipe, false);
        // Fades from the present opacity, so a choice that has already faded after a wrong pick
        // starts at 0 and does not flash back.
        if (n != correctSlot && choices[n].sprite)
            choices[n].sprite->setEffect(new dslib::FadeEffect(15, 0, 0, choices[n].sprite->getOpacity()));
    }
    lettersOutStep = 0;
    queueVoice(the.brontSound, wordLine(word), false);
    if (missingIndex >= 0 && missingIndex < 3) {
        // The gap's pipe goes back to the regular art, and as new art it is set to its last frame,
        // matching the pose in which the other pipes end.
        NewSpriteObject* pipe = topPipes[missingIndex];
        setResource(pipe, REGULAR_PIPE_PATH);
        if (pipe) pipe->setFrame(frames(pipe) > 0 ? frames(pipe) - 1 : 0);
    }
}

void Thumpwick::updateTransitionLettersOut()
{
    const auto pipesRun = [this] { return runs(topPipes[0]) || runs(topPipes[1]) || runs(topPipes[2]); };
    const auto lettersStill = [this] {
        return hasNoEffects(wordLetters[0].sprite) && hasNoEffects(wordLetters[1].sprite) &&
               hasNoEffects(wordLetters[2].sprite);
    };
    // Steps in order: a pause, the pipes' animation, the letters' rise, the pipes played
    // backwards, and a short pause. Each step waits for the one before it, so the letters do not
    // move until the pipes are done.
    switch (lettersOutStep) {
    case 0:
        // Counts 121 updates and moves on at the next, which gives the spelled-out letters time to
        // be heard. The counter is set back to 0 because step 4 uses it again.
        if (lettersOutFrames <= 120) {
            ++lettersOutFrames;
        } else {
            lettersOutFrames = 0;
            lettersOutStep = 1;
        }
        break;
    case 1:
        if (pipesRun()) break;
        for (const LetterSlot& letter : wordLetters) {
            const Vec at = absPos(letter.sprite);
            // The letters rise straight up to the top edge over 60 frames, each keeping its x.
            moveOnly(letter.sprite, Vec(at.x, pixelCoord(0), at.z), 0, 60);
        }
        lettersOutStep = 2;
        break;
    case 2:
        if (!lettersStill()) break;
        for (NewSpriteObject* pipe : topPipes)
            play(pipe, false, true);
        lettersOutStep = 3;
        break;
    case 3:
        if (!pipesRun()) lettersOutStep = 4;
        break;
    case 4:
        // Five more updates pass before the change of state.
        if (lettersOutFrames <= 4)
            ++lettersOutFrames;
        else
            setState(State::TransformLetters);
        break;
    default: break;
    }
}

// ---- state 5: coloured letters drop back ----------------------------------------

void Thumpwick::setTransformLettersState()
{
    // The pipes were played backwards at the end of the last state, so they play forwards again
    // before the coloured letters come out.
    transformStep = 0;
    for (NewSpriteObject* pipe : topPipes)
        play(pipe, false);
}

void Thumpwick::updateTransformLettersState()
{
    if (transformStep == 0) {
        if (runs(topPipes[0]) || runs(topPipes[1]) || runs(topPipes[2])) return;
        // The coloured letters come to rest 15 px above the line of the first letters: a home y of
        // 120 gives 105.
        const int lineY = wordLetterHome[0].y.toInt() - 15;
        for (int n = 0; n < 3; ++n) {
            NewSpriteObject* sprite = wordLetters[n].sprite;
            if (!sprite) continue;
            // Each sprite is put at its pipe and given its new art first; the move below then
            // starts from there and changes y alone.
            sprite->setPosition(absPos(topPipes[n]));
            setResource(sprite, glyph(convertAsciiToAlphaNumIdx(word[n]), GlyphType::MediumColored) + "_idle_up");
            sprite->setVisible(true);
            const Vec at = absPos(sprite);
            moveOnly(sprite, Vec(at.x, pixelCoord(lineY), at.z), 0, 60);
        }
        transformStep = 1;
        return;
    }
    if (transformStep != 1) return;
    // Both the letters and the mechanical hand must be still before the drop effects play, each at
    // its letter's resting place.
    for (const LetterSlot& letter : wordLetters)
        if (!hasNoEffects(letter.sprite)) return;
    if (runs(mechanicalHand)) return;
    for (int n = 0; n < 3; ++n) {
        NewSpriteObject* drop = drops[n];
        if (!drop) continue;
        drop->setPosition(wordLetters[n].sprite ? wordLetters[n].sprite->getPosition() : drop->getPosition());
        drop->playAnim(false, false);
        drop->setVisible(true);
    }
    setState(State::HammerTutorial);
}

// ---- state 6: the lines before the hammer -------------------------------------------

void Thumpwick::setHammerTutorialState()
{
    // The talking Klomper takes over from the sprite for these lines. First-time players hear the
    // explanation, others one of five short lines, where the default case covers remainder 4.
    show(klomperSprite, false);
    klomper.setVisible(true);
    if (isTutorialComplete()) {
        switch (std::rand() % 5) {
        case 0: sayKlomper(vo::Global_Klom_KlomperTime); break;
        case 1: sayFennet(vo::TW_Fennet_ThumpyTime); break;
        case 2: sayKlomper(vo::TW_Klom_WordUp); break;
        case 3: sayKlomper(vo::TW_Klom_Whaam); break;
        default: sayKlomper(vo::TW_Klom_Hammer); break;
        }
    } else {
        sayFennet(vo::TW_Fennet_Tut_Hammer_1);
        sayKlomper(vo::TW_Klom_Tut_Hammer_2);
        sayKlomper(vo::TW_Klom_Tut_Hammer_3);
    }
    // Queued after the lines, this callback is what leaves the state; the update function is
    // empty.
    if (the.cutscene) the.cutscene->callback(&Thumpwick::hammerTutorialCutsceneComplete, this, nullptr);
}

void Thumpwick::updateHammerTutorialState()
{}

// Gives the scene back to klomperSprite, which is the one that turns into the hammer.
void Thumpwick::hammerTutorialCutsceneComplete(void* data)
{
    Thumpwick* machine = machineOf(data);
    if (!machine) return;
    machine->klomper.setVisible(false);
    show(machine->klomperSprite, true);
    machine->setState(State::KlomperTransform);
}

// ---- state 7: Klomper turns into the hammer ----------------------------------------

void Thumpwick::setKlomperTransformState()
{
    // The hammer art is loaded while the sprite is hidden, so the change happens behind the first
    // effect.
    setResource(klomperSprite, KLOMPER_BASE_PATH + "hammer_idle");
    show(klomperSprite, false);
    play(klomperSprite, true);
    show(klomperEffect, true);
    playEffect(the.brontSound, vo::fx::Global_SFX_Klom_Transform);
    play(klomperEffect, false);
    klomperTransformStep = 0;
}

void Thumpwick::updateKlomperTransformState()
{
    // When the first effect ends at the old place, the second starts and the sprite appears at the
    // teleport position as the hammer. The state ends with the second effect.
    if (klomperTransformStep == 0) {
        if (runs(klomperEffect)) return;
        klomperTransformStep = 1;
        playEffect(the.brontSound, vo::fx::Global_SFX_Klom_Transform);
        play(klomperEffect2, false);
        show(klomperEffect2, true);
        show(klomperEffect, false);
        placeAt(klomperSprite, klomperTeleportPosition);
        show(klomperSprite, true);
        return;
    }
    if (runs(klomperEffect2)) return;
    show(klomperEffect2, false);
    setState(State::HammerTime);
}

// ---- state 8: the hammer -----------------------------------------------------------

void Thumpwick::setHammerTimeState()
{
    // The idle clock restarts so that the scenes just watched do not count toward the hammer
    // prompt.
    hammerStep = 0;
    if (the.player) the.player->resetInactiveTime();
    hud.setHintButtonEnable(true);
}

void Thumpwick::updateHammerTimeState()
{
    // Step 0 waits for the child to tap the hammer, step 1 for the blow to land, step 2 for the
    // letters to be knocked together, and step 3 holds the finished word before it rides off.
    switch (hammerStep) {
    case 0: {
        if (the.player && the.player->isHintButtonTouched()) {
            terminateQueue();
            stopVoice();
            if (the.cutscene) the.cutscene->dialog(vo::TW_Nar_Thumpy_Inactivity, ics::WAIT, 20);
            the.player->m_hintRequested = false;
            progression.logHintRequest();
        }
        if (the.player && the.player->m_inactiveTime >= static_cast<std::uint32_t>(INACTIVITY_FRAMES)) {
            queueVoice(the.brontSound, vo::TW_Nar_Thumpy_Inactivity, false);
            const Vec at = absPos(klomperSprite);
            // The stylus points from 26 px above the hammer, as y grows downward.
            tutorialStylus.setPosition(Vec(at.x, at.y - pixelCoord(26), at.z));
            tutorialStylus.playAnimLooping("");
            the.player->resetInactiveTime();
        }
        if (newPress() && hits(klomperSprite, input()->getTouchPos())) {
            tutorialStylus.hide();
            setResource(klomperSprite, KLOMPER_BASE_PATH + "hammer_hit");
            play(klomperSprite, false);
            hammerStep = 1;
            playEffect(the.brontSound, vo::fx::TW_SFX_Complete);
            hud.setHintButtonEnable(false);
        }
        break;
    }
    case 1: {
        // The blow lands halfway through the hit animation, by whole division: with 9 frames, at
        // frame 4. Stars and letter moves start then.
        if (!klomperSprite || klomperSprite->getFrame() != frames(klomperSprite) / 2) break;
        const unsigned meter = the.save ? the.save->getMeterLevel() : 0;
        // The points follow the save's meter level, and a level above 2 uses the last entry.
        StarEvent star{absPos(wordLetters[2].sprite),
                       static_cast<std::uint32_t>(THUMPWICK_POINTS[meter < 3 ? meter : 2])};
        dslib::BroadcastMember<StarEvent>::broadcast(star);

        const auto width = [](const NewSpriteObject* sprite) {
            if (!sprite) return 0;
            const dslib::basic_sBox<int> box = sprite->getAbsBoundingBox();
            return box.max.x.toInt() - box.min.x.toInt();
        };
        NewSpriteObject* first = wordLetters[0].sprite;
        NewSpriteObject* second = wordLetters[1].sprite;
        const int w2 = width(second);
        const int w3 = width(wordLetters[2].sprite);
        // The second letter ends one width of the third to the left of it, and the first ends one
        // width of the second to the left of that. With the second at x 100, the third at 160, w2
        // = 30 and w3 = 28, the target is 132; the first moves to 70 and then to 102.
        const Vec target = absPos(wordLetters[2].sprite) - pixelPoint(w3, 0);
        if (first) {
            // The first letter reaches the second in 5 frames; the blocking move keeps its next
            // one waiting. The second sets off at frame 5, so from there the two travel together.
            auto* closeUp = new dslib::MoveLinearEffect(absPos(second) - pixelPoint(w2, 0), true, 0, 5);
            closeUp->setBlocking(true);
            first->setEffect(closeUp);
        }
        moveOnly(second, target, 5, 10);
        if (first) first->pushEffect(new dslib::MoveLinearEffect(target - pixelPoint(w2, 0), true, 0, 5));
        hammerStep = 2;
        setResource(klomperSprite, KLOMPER_BASE_PATH + "hammer_idle");
        play(klomperSprite, true);
        hammerFrames = 0;
        break;
    }
    case 2: {
        // The frame counts follow the moves above: the first hit mark shows shortly before the
        // first letter reaches the second, the other when the second sets off toward the third.
        if (hammerFrames == 2 && hit1) {
            hit1->setPosition(absPos(wordLetters[1].sprite) - pixelPoint(10, 10));
            hit1->playAnim(false, false);
            hit1->setVisible(true);
        }
        if (hammerFrames == 5) {
            play(mechanicalHand, false);
            if (hit2) {
                hit2->setPosition(absPos(wordLetters[2].sprite) - pixelPoint(10, 10));
                hit2->playAnim(false, false);
                hit2->setVisible(true);
            }
        }
        // With all three letters at rest the word is complete: it shifts 40 px left in 7 frames
        // and is spoken. The counter restarts for step 3.
        if (hasNoEffects(wordLetters[0].sprite) && hasNoEffects(wordLetters[1].sprite) &&
            hasNoEffects(wordLetters[2].sprite)) {
            hammerFrames = 0;
            for (const LetterSlot& letter : wordLetters)
                if (letter.sprite) moveOnly(letter.sprite, letter.sprite->getPosition() - pixelPoint(40, 0), 0, 7);
            queueVoice(the.brontSound, wordLine(word), false);
            hammerStep = 3;
            break;
        }
        ++hammerFrames;
        break;
    }
    case 3: {
        // The hand goes back at frame 10 and the word leaves at frame 50, sliding 200 px right
        // over 30 frames. The state changes at once, so the slide goes on during the next one.
        if (hammerFrames == 10) play(mechanicalHand, false, true);
        if (hammerFrames == 50) {
            for (const LetterSlot& letter : wordLetters)
                if (letter.sprite) moveOnly(letter.sprite, letter.sprite->getPosition() + pixelPoint(200, 0), 0, 30);
            play(conveyor, true);
            setState(State::PostGame);
        }
        ++hammerFrames;
        break;
    }
    default: break;
    }
}

// ---- state 9: after the round ---------------------------------------------------------

void Thumpwick::setPostGameState()
{
    // The idle art is loaded while the sprite is hidden, and the effect plays where the hammer
    // stood; Klomper comes back at his home place in updatePostGameState.
    setResource(klomperSprite, KLOMPER_BASE_PATH + "idle");
    play(klomperSprite, true);
    show(klomperSprite, false);
    play(klomperEffect2, false);
    playEffect(the.brontSound, vo::fx::Global_SFX_Klom_Transform);
    show(klomperEffect2, true);

    // Read before endRound, which reports level changes; the milestone tests below are about the
    // sublevel the round was played on.
    const unsigned level = machineLevel();
    const unsigned subLevel = the.save ? the.save->getMinigameSubLevel(MINIGAME) : 0;
    bool stars[3] = {false, false, false};
    PlayerMinigameManager::Leveling result = PlayerMinigameManager::NO_CHANGE;
    // Takes whether the round went without a wrong pick, and fills result, which decides both the
    // milestones and the HUD's level display.
    progression.endRound(firstTry, stars, &result);
    if (result == PlayerMinigameManager::SUBLEVEL_UP && level == 2) {
        if (subLevel == 5) Player::logMilestoneEvent(5);
        if (subLevel == 10) Player::logMilestoneEvent(6);
        if (subLevel == 12) Player::logMilestoneEvent(7);
    }
    hud.levelUp(result);
    // The next round starts with a clean slate, while hadWrongPick is kept for the goodbye.
    firstTry = true;
    postGameStep = 0;
}

void Thumpwick::updatePostGameState()
{
    // The effect at the hammer's place ends first, then the pipes play backwards, and then Klomper
    // reappears at home behind the other effect. When that is over, the visit either goes on or
    // ends.
    switch (postGameStep) {
    case 0:
        if (runs(klomperEffect2)) break;
        show(klomperEffect2, false);
        for (NewSpriteObject* pipe : topPipes)
            play(pipe, false, true);
        postGameStep = 1;
        break;
    case 1:
        if (!runs(topPipes[0]) && !runs(topPipes[1]) && !runs(topPipes[2])) postGameStep = 2;
        break;
    case 2:
        show(klomperEffect, true);
        playEffect(the.brontSound, vo::fx::Global_SFX_Klom_Transform);
        play(klomperEffect, false);
        show(klomperSprite, true);
        placeAt(klomperSprite, klomperHomePosition);
        postGameStep = 3;
        break;
    case 3: {
        if (runs(klomperEffect)) break;
        show(klomperEffect, false);
        // The tutorial counts as done after a whole round, so leaving earlier brings it back on
        // the next visit. It must be saved before the next round starts, since getCorrectWord
        // would otherwise choose the tutorial word again.
        if (the.save && !the.save->isThumpwickTutorialComplete()) the.save->setThumpwickTutorialComplete();
        // exitCode 1 marks a visit that ran to its end; the home and back exits set 3.
        if (progression.isMinigameOver()) {
            exitCode = 1;
            setState(State::TransitionOutOfMinigame);
            break;
        }
        static const vo::VoiceLine<vo::voice::Fennet> NEXT_WORD[3] = {
            vo::TW_Fennet_NewWord_1, vo::PW_Fennet_NewLetter_2, vo::TW_Fennet_NewWord_3};
        sayFennet(NEXT_WORD[dslib::Math::rand(3) % 3]);
        setState(State::TransitionLettersIn);
        break;
    }
    default: break;
    }
}

// ---- state 10: goodbye ------------------------------------------------------------------

void Thumpwick::setTransitionOutOfMinigame()
{
    // The success sound is for a visit that ended by itself without a wrong pick. Old speech is
    // cleared before the goodbye is queued, or the goodbye would be cut off too.
    if (!hadWrongPick && !leaving && the.brontSound) playEffect(the.brontSound, vo::fx::Global_Stinger_Success);
    terminateQueue();
    stopVoice();
    klomper.setState(0);
    // Leaving early gets a farewell and a visit without mistakes gets praise; a finished visit
    // with a wrong pick gets neither line.
    if (leaving)
        sayFennet(vo::Global_Fennet_VediVaVeraduv);
    else if (!hadWrongPick)
        sayFennet(FENNET_CONGRATS_VO[std::rand() % 3], CVActor::STATE_CORRECT1);
    if (Object* back = hud.getObject("back")) back->setEnabled(false);
    hud.setHintButtonEnable(false);
}

// Waits for the voice and then the HUD's banner to finish before asking for the main game. The
// pending test keeps the request from being made again while the change is under way.
void Thumpwick::updateTransitionOutOfMinigame()
{
    if (the.brontSound && the.brontSound->isVOPlaying()) return;
    if (hud.isBannerAnimPlaying()) return;
    if (stateChangePending() || !the.baseGame) return;
    the.baseGame->setGameState(stateid::MainGame,
                               boost::shared_ptr<MainGameStateParameters>(
                                   new MainGameStateParameters(MainGameStateParameters::FROM_THUMPWICK)),
                               true);
}

} // namespace game
