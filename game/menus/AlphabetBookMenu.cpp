/*
 * Runs the alphabet book from its state object, which picks browse or learned mode and then calls
 * init. The constructor reads level, position and letter from the save record and builds the
 * hidden letter page; init shifts the button ids so that evalButtonPress can tell from an id alone
 * how a letter stands. After that, update drives learned mode with a frame counter and browse mode
 * with the player's idle time, and gives the page its own update last.
 */
#include "game/menus/AlphabetBookMenu.h"

#include <string>

#include <boost/shared_ptr.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewButton.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Letters.h"
#include "game/foundation/MenuAssetSelector.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/TitleSound.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/progress/MinigameLevelData.h"
#include "port/Display.h"
#include <vo/Lines.h>

namespace game {

DEF_GENERIC_MENU_ID(AlphabetBookMenu);

namespace {

// The letter taught at a position of a level's line; positions outside the
// table read as its first letter.
std::uint32_t lineLetter(std::uint32_t position, std::uint32_t level)
{
    const std::uint32_t at = position + level * kAssemblyLineLettersPerLevel;
    return convertAsciiToAlphaNumIdx(at < kAssemblyLineLevels * kAssemblyLineLettersPerLevel ? AssemblyLineLetters[at]
                                                                                             : AssemblyLineLetters[0]);
}

// Null when the layout has no object of that name or it is not a NewButton, so callers test the
// result.
dslib::NewButton* letterButton(const dslib::GenericMenu& menu, unsigned position)
{
    return dynamic_cast<dslib::NewButton*>(menu.getObject("letter_" + std::to_string(position)));
}

void loopArt(dslib::NewButton* button)
{
    if (button && button->getSprite()) button->getSprite()->playAnim(true, false);
}

} // namespace

AlphabetBookMenu::AlphabetBookMenu() : dslib::GenericMenu(MenuAssetSelector::getMenuAssetName(MENU_ASSET_ALPHABET_BOOK))
{
    const save::Save* record = the.save;
    assemblyLevel = record ? record->getAssemblyLineLevel() : 0;
    assemblyPosition = record ? record->getCurAssemblyLineLetterIdx() : 0;
    // The page takes the level as a constructor argument and keeps its own copy, so the level must
    // be read from the save before this line.
    popUp = std::make_unique<AlphabetBookPopUpMenu>(assemblyLevel);
    if (the.player) the.player->resetInactiveTime();
    playMusic(the.brontSound, MUSIC, 51, true);
    // On a mastered line the saved position does not choose the letter; the player's featured
    // letter does, converted to its upper-case index.
    if (record && record->hasPlayerMasteredAssemblyLine())
        assemblyLetter = convertLetterIndex(the.player ? the.player->m_featuredLetter : 0, LETTER_UPPER);
    else
        assemblyLetter = lineLetter(assemblyPosition, assemblyLevel);
    if (the.player) the.player->m_hintsEnabled = false;
}

AlphabetBookMenu::~AlphabetBookMenu()
{
    popUp.reset();
}

bool AlphabetBookMenu::isA(dslib::GenericMenuID id) const
{
    return id == ID || id == GENERIC_MENU_ID;
}

// Sorts the 26 positions into learned, learned on an earlier level, and asleep. The ids are
// changed by adding to what the button already has, so a second call on the same menu would shift
// them again.
void AlphabetBookMenu::setupLetters()
{
    const save::Save* record = the.save;
    const unsigned startLevel = record ? record->getOriginalAssemblyLineLevel() : 0;
    // The position doubles as the number of letters learned so far: at position 3, buttons 0 to 2
    // are awake and button 3 is the letter of the run itself.
    unsigned count = assemblyPosition;
    if ((record && record->hasPlayerMasteredAssemblyLine()) || (the.player && the.player->m_unlockAlphabetBook))
        count = LETTERS;
    for (unsigned i = 0; i < LETTERS; ++i) {
        dslib::NewButton* button = letterButton(*this, i);
        loopArt(button);
        // The id constants serve as offsets below. Letter 4 has 104 from the layout: learned, it
        // keeps 104; learned on an earlier level, it gains ASLEEP_ID and becomes 304; asleep, it
        // gains AWAKE_ID and becomes 204.
        if (i < count) {
            allAsleep = false;
            if (assemblyLevel != 0) showSprite(getObject("crown_" + std::to_string(i)), true);
        } else if (startLevel < assemblyLevel) {
            // Learned on the level the child started on, not yet on this one.
            if (button) button->setId(button->getId() + ASLEEP_ID);
            allAsleep = false;
        } else if (button) {
            button->setResourceName(getFullGlyphResourcePath(lineLetter(i, assemblyLevel), BOOK_GLYPH_TYPE) + "_sleep");
            // The button has just been given other art, so the loop is started again for it.
            loopArt(button);
            button->setId(button->getId() + AWAKE_ID);
        }
    }
    // With nothing awake the first update snores at once.
    if (allAsleep && the.player) the.player->m_inactiveTime = IDLE_FRAMES;
}

void AlphabetBookMenu::init()
{
    setupLetters();
    dslib::BrontSound* sound = the.brontSound;
    if (browseMode) {
        save::Save* record = the.save;
        if (record && !record->isAlphabetBookTutorialComplete()) {
            // The welcome lines are numbered from 1, so n runs up to and including size().
            for (std::size_t n = 1; n <= vo::AB_Nar_Welcome_.size(); ++n)
                queueVoice(sound, vo::AB_Nar_Welcome_(n), false);
            record->setAlphabetBookTutorialComplete();
        } else if (sound) {
            queueVoice(sound, vo::AB_Nar_Visit_1, false);
        }
        return;
    }
    if (dslib::Object* back = getObject("back")) back->setEnabled(false);
    const bool everyLetterAwake =
        (the.save && the.save->hasPlayerMasteredAssemblyLine()) || (the.player && the.player->m_unlockAlphabetBook);
    // When all letters are awake there is none left to wake and the spotlight scene is skipped,
    // but the timer below still opens the page.
    if (!everyLetterAwake) learnedLetter();
    popUpTimer = 1;
}

void AlphabetBookMenu::learnedLetter()
{
    // A position past the end is held at 25, so the names built from it stay within the layout's
    // letters.
    const unsigned p = assemblyPosition < LETTERS ? assemblyPosition : LETTERS - 1;
    dslib::NewButton* button = letterButton(*this, p);
    if (button) {
        button->setResourceName(getFullGlyphResourcePath(assemblyLetter, BOOK_GLYPH_TYPE) + "_wakeUp");
        loopArt(button);
    }
    dslib::Object* crown = getObject("crown_" + std::to_string(p));
    if (crown && assemblyLevel != 0) {
        crown->setVisible(true);
        if (auto* sprite = dynamic_cast<dslib::NewSpriteObject*>(crown)) sprite->playAnim(false, false);
    }
    dslib::Object* spotlight = getObject("spotlight");
    if (spotlight) {
        spotlight->setVisible(true);
        if (button) spotlight->setPosition(button->getPosition());
    }
    dslib::Object* cover = getObject("coverPixel");
    // Without a cover the page is not darkened, so nothing has to be lifted above it.
    if (!cover) return;
    cover->setVisible(true);
    cover->setColor(COVER_COLOUR);
    cover->setScale(pixelPoint(dslib::LCD_WIDTH, dslib::LCD_HEIGHT));
    cover->setOpacity(COVER_OPACITY);
    // The spotlight, the letter and its crown stand above the darkened page.
    const int base = cover->getPriority();
    if (spotlight) spotlight->setPriority(base + 1);
    if (button) button->setPriority(base + 2);
    if (crown) crown->setPriority(base + 3);
}

void AlphabetBookMenu::leaveForHub()
{
    if (dslib::BaseGame* game = the.game)
        game->setGameState(stateid::MainGame,
                           boost::shared_ptr<MainGameStateParameters>(
                               new MainGameStateParameters(MainGameStateParameters::FROM_ALPHABET_BOOK)),
                           true);
}

void AlphabetBookMenu::evalButtonPress(dslib::ButtonState::Type type, unsigned id)
{
    // Learned mode ignores the buttons here. The id ranges do not overlap, so subtracting a
    // range's base gives the letter back: 304 is letter 4, opened as LEARNED_EARLIER_LEVEL.
    if (type != dslib::ButtonState::GO_DOWN || !browseMode) return;
    dslib::BrontSound* sound = the.brontSound;
    if (id >= AWAKE_ID && id < AWAKE_ID + LETTERS) {
        // Running speech is stopped before the page opens, because showPopUp queues the letter's
        // song and a later stop would cut that off as well.
        if (sound) sound->stopVO();
        popUp->showPopUp(id - AWAKE_ID, false, AlphabetBookPopUpMenu::LEARNED_THIS_LEVEL);
        playEffect(sound, SELECT_SFX);
    } else if (id >= EARLIER_LEVEL_ID && id < EARLIER_LEVEL_ID + LETTERS) {
        if (sound) sound->stopVO();
        popUp->showPopUp(id - EARLIER_LEVEL_ID, false, AlphabetBookPopUpMenu::LEARNED_EARLIER_LEVEL);
        playEffect(sound, SELECT_SFX);
    } else if (id >= ASLEEP_ID && id < ASLEEP_ID + LETTERS) {
        playEffect(sound, SLEEP_SFX);
    } else if (id == BACK_ID) {
        const dslib::BaseGame* game = the.game;
        // A press during a running transition is dropped, so it cannot ask for a second state
        // change.
        if (!game || game->getTransitionStep() != dslib::BaseGame::STEP_IDLE) return;
        leaveForHub();
        playEffect(sound, BACK_SFX);
    }
}

void AlphabetBookMenu::update()
{
    dslib::GenericMenu::update();
    dslib::BrontSound* sound = the.brontSound;
    // Done on the first update in learned mode. The flag is set even when there is no cutscene
    // object, so the request is not tried again.
    if (!browseMode && !gotLetterQueued) {
        if (the.cutscene) the.cutscene->dialog(vo::voice::Bront{}, vo::AB_Bront_GotLetter, ics::NO_WAIT, 0);
        gotLetterQueued = true;
    }
    Player* player = the.player;
    if (popUpTimer != 0) {
        ++popUpTimer;
        // The timer starts at 1, so it first exceeds 120 on the 120th update. From then on the
        // page waits until no voice is playing; without a sound object the delay alone decides.
        if (popUpTimer > POP_UP_DELAY && !(sound && sound->isVOPlaying())) {
            popUp->showPopUp(assemblyLetter, true, AlphabetBookPopUpMenu::LEARNED_THIS_LEVEL);
            popUpTimer = 0;
        }
    } else if (browseMode && !popUp->isVisible(BOTH_SCREENS) && player) {
        if (player->isHomeTouched()) leaveForHub();
        if (player->m_inactiveTime >= IDLE_FRAMES) {
            if (allAsleep) {
                playEffect(sound, SLEEP_SFX);
            } else {
                queueVoice(sound, vo::AB_Nar_Welcome_(idlePromptToggle ? 4 : 2), false);
                idlePromptToggle ^= 1u;
            }
            player->resetInactiveTime();
        }
    }
    // Must stay after the home check above. If the page closed itself on a home touch first, that
    // check would find it hidden and the same touch could also leave the book.
    popUp->update();
}

AlphabetBookState::AlphabetBookState()
{
    const boost::shared_ptr<AlphabetStateParameters> params = readStateParameters<AlphabetStateParameters>();
    // Without parameters the book opens for browsing. The mode has to be set before init, which
    // branches on it.
    menu.browseMode = params ? params->browseMode : true;
    menu.init();
}

AlphabetBookState::~AlphabetBookState() = default;

void AlphabetBookState::update()
{
    GlyphmillState::update();
    menu.update();
}

} // namespace game
