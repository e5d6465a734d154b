/*
 * Shows one letter with its song while the mascot sings along. showPopUp sets the glyphs, queues
 * the song and makes the screens visible; update starts the sing animations one after another and
 * decides what follows once the voice is silent: the letter reveal in learned mode, otherwise an
 * idle look with the menu music back. hidePopUp resets the step counter, so the next showing
 * begins at the first step.
 */
#include "game/menus/AlphabetBookPopUpMenu.h"

#include <boost/shared_ptr.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Letters.h"
#include "game/foundation/MenuAssetSelector.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/TitleSound.h"
#include "port/Display.h"

namespace game {

DEF_GENERIC_MENU_ID(AlphabetBookPopUpMenu);

namespace {

dslib::NewSpriteObject* spriteNamed(const dslib::GenericMenu& menu, const char* name)
{
    return dynamic_cast<dslib::NewSpriteObject*>(menu.getObject(name));
}

void setArt(dslib::NewSpriteObject* sprite, const std::string& name, bool loop)
{
    if (!sprite) return;
    // The art is set before the animation starts, so that the new art is what plays.
    sprite->setResource(name, true);
    sprite->playAnim(loop, false);
}

} // namespace

void showSprite(dslib::Object* object, bool visible)
{
    if (object) object->setVisible(visible);
}

// The base class has built the layout before the members are initialised, which is why the sprites
// can be looked up in this list.
AlphabetBookPopUpMenu::AlphabetBookPopUpMenu(unsigned assemblyLineLevel)
    : dslib::GenericMenu(MenuAssetSelector::getMenuAssetName(MENU_ASSET_ALPHABET_BOOK_POPUP)),
      lowercaseLetter(spriteNamed(*this, "lowercase_letter")),
      uppercaseCenterLetter(spriteNamed(*this, "uppercase_center_letter")),
      uppercaseLetter(spriteNamed(*this, "uppercase_letter")), dressedLetter(spriteNamed(*this, "dressed_letter")),
      mascot(spriteNamed(*this, "bront")), assemblyLevel(assemblyLineLevel)
{
    // One pixel stretched over the screen darkens the book behind the page
    // and, being touchable, keeps touches off the book's letters.
    if (dslib::Object* cover = getObject("coverPixel")) {
        cover->setVisible(true);
        cover->setPosition({});
        cover->setColor(COVER_COLOUR);
        cover->setScale(pixelPoint(dslib::LCD_WIDTH, dslib::LCD_HEIGHT));
        cover->setOpacity(COVER_OPACITY);
        cover->setFlag(dslib::Object::FLAG_TOUCHABLE, true);
    }
    // Besides hiding the page, this stops any voice and starts the menu music.
    hidePopUp();
    if (the.player) the.player->m_hintsEnabled = false;
}

AlphabetBookPopUpMenu::~AlphabetBookPopUpMenu() = default;

bool AlphabetBookPopUpMenu::isA(dslib::GenericMenuID id) const
{
    return id == ID || id == GENERIC_MENU_ID;
}

bool AlphabetBookPopUpMenu::hasASecondaryVowelSound() const
{
    // Bit n of the mask stands for letter n. For letter 4 the mask shifted right by 4 is 0x110411,
    // whose lowest bit is 1; for letter 1 the lowest bit is 0. The highest bit set is 24, and the
    // bound also keeps the shift below the width of the type, beyond which it is undefined.
    return letter <= 24 && ((SECONDARY_VOWEL_MASK >> letter) & 1u) != 0;
}

void AlphabetBookPopUpMenu::showPopUp(unsigned newLetter, bool learned, popupType type)
{
    // Starts from the single centred glyph, which stays on level 0 whatever the type is.
    singleGlyph = true;
    showSprite(uppercaseCenterLetter, true);
    showSprite(lowercaseLetter, false);
    showSprite(uppercaseLetter, false);
    // Letters learned on the lower-case level show both cases.
    if (assemblyLevel != 0 && type != LEARNED_EARLIER_LEVEL) {
        singleGlyph = false;
        showSprite(uppercaseCenterLetter, false);
        showSprite(lowercaseLetter, true);
        showSprite(uppercaseLetter, true);
    }
    idle = false;
    // The lower-case glyphs follow the 26 capitals: letter 2 has its small form at 28.
    lowercaseIndex = newLetter + 26;
    letter = newLetter;
    setArt(dressedLetter, getFullGlyphResourcePath(letter, DRESSED_GLYPH_TYPE) + "_dance", true);
    // The vowel test reads letter, so letter must be assigned first.
    singSteps = hasASecondaryVowelSound() ? VOWEL_SING_STEPS : SING_STEPS;
    if (singleGlyph) {
        // A page with one glyph shows the small letter in the UK locale and the capital elsewhere.
        const std::uint32_t shown = isUkLetterLocale() ? convertLetterIndex(letter, LETTER_LOWER) : letter;
        if (uppercaseCenterLetter)
            uppercaseCenterLetter->setResource(getFullGlyphResourcePath(shown, PLAIN_GLYPH_TYPE), true);
    } else {
        if (uppercaseLetter) uppercaseLetter->setResource(getFullGlyphResourcePath(letter, PLAIN_GLYPH_TYPE), true);
        if (lowercaseLetter)
            lowercaseLetter->setResource(getFullGlyphResourcePath(lowercaseIndex, PLAIN_GLYPH_TYPE), true);
    }
    if (learned) {
        learnedMode = true;
        if (dslib::Object* back = getObject("back")) back->setEnabled(false);
    }
    if (dslib::BrontSound* sound = the.brontSound) {
        // The music stays off during the song; hidePopUp or the idle branch of update starts it
        // again.
        sound->stopMusic();
        queueVoice(sound, vo::letterSong(letter), false);
    }
    setVisible(BOTH_SCREENS, true);
}

void AlphabetBookPopUpMenu::hidePopUp()
{
    setVisible(BOTH_SCREENS, false);
    if (dslib::BrontSound* sound = the.brontSound) {
        sound->stopVO();
        playMusic(sound, MUSIC, 51, true);
    }
    // With the mascot stopped and the step back at 1, the next showing can start singing on its
    // first update.
    if (mascot) mascot->stopAnim();
    singStep = 1;
    idle = false;
}

void AlphabetBookPopUpMenu::evalButtonPress(dslib::ButtonState::Type type, unsigned id)
{
    if (type != dslib::ButtonState::GO_DOWN || id != 0) return;
    playEffect(the.brontSound, BACK_SFX);
    hidePopUp();
}

void AlphabetBookPopUpMenu::update()
{
    dslib::GenericMenu::update();
    const bool mascotRunning = mascot && mascot->isAnimPlaying();
    // Starts a step when the one before has ended. With four steps it plays sing1 to sing4 and
    // leaves singStep at 5, which ends the singing.
    if (isVisible(TOP_SCREEN) && mascot && !mascotRunning && singStep <= singSteps) {
        setArt(mascot, SING_ART + std::to_string(singStep), false);
        ++singStep;
    }
    const dslib::BrontSound* sound = the.brontSound;
    // A missing sound object counts as silence.
    if (!sound || !sound->isVOPlaying()) {
        if (learnedMode) {
            if (dslib::BaseGame* game = the.game)
                game->setGameState(stateid::Dedave,
                                   boost::shared_ptr<DedaveStateParameters>(new DedaveStateParameters(false, letter)),
                                   true);
            // Cleared along with the request, so the state change is asked for once.
            learnedMode = false;
        } else if (!idle && mascot && !mascot->isAnimPlaying() && singStep > SING_STEPS) {
            // The condition asks the mascot again because a step may have started earlier in this
            // same update. A page closed by hidePopUp does not get here, since its singStep is
            // back at 1 and advances only while the top screen is visible.
            idle = true;
            playMusic(the.brontSound, MUSIC, 51, true);
            setArt(dressedLetter, getFullGlyphResourcePath(letter, DRESSED_GLYPH_TYPE) + "_idle", true);
            setArt(mascot, BOOK_ART, true);
        }
    }
    // In learned mode the page stays open until the reveal takes over.
    if (!learnedMode && the.player && the.player->isHomeTouched()) hidePopUp();
}

} // namespace game
