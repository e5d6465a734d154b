/*
 * Runs the menu in which a letter is chosen and handed to the transformation menu. After
 * construction, init() picks the free-play or the assembly-line opening and queues its dialogue,
 * whose closing callback turns on the switch and the hints. The player then confirms with the
 * switch or by touching the letter itself; both ways meet in tapLetter(), which sets m_confirmed
 * and so ends the choosing. Until then update() also names a newly chosen letter and gives help
 * when the player is idle. The idle help and the hint button share m_helpToggle, so they take
 * turns through the same two free-play lines.
 */
#include "game/flow/DedaveMenu.h"

#include "dslib/core/BrontSound.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewPanel.h"
#include "game/flow/DedaveTransformationMenu.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Letters.h"
#include "game/foundation/MenuAssetSelector.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/foundation/ProgressRandom.h"
#include "game/foundation/Save.h"
#include "game/foundation/TitleSound.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/progress/PlayerMinigameManager.h"
#include <vo/Lines.h>

namespace game {

namespace {

// The length must match the "% 5" in queueFreePlayDialog().
const vo::VoiceLine<vo::voice::Bront> BRONT_CONGRATS_VO[5] = {
    vo::Global_Bront_AwesomeJob, vo::Global_Bront_Amazing, vo::Global_Bront_GreatJob,
    vo::Global_Bront_GotThis,    vo::Global_Bront_Wow,
};

// The length must match the "% 7" in tapLetter().
const vo::VoiceLine<vo::voice::Klom> klomperExcitedVO[7] = {
    vo::h_KLM_Rollacoasta_5,  vo::h_KLM_KlomDiculous_3, vo::h_KLM_KlomperRiffic_3, vo::h_KLM_Klomperstacular_3,
    vo::Global_Klom_BoyOhBoy, vo::Global_Klom_CantWait, vo::Global_Klom_Excited,
};

constexpr std::uint32_t LAST_LETTER = 25;
constexpr std::uint32_t FREE_PLAY_LETTERS = 24; // B to Y

void narrate(const vo::VoiceLine<vo::voice::Nar>& line)
{
    if (the.cutscene) the.cutscene->dialog(line, ics::WAIT, DedaveMenu::LINE_DELAY);
}

} // namespace

// The casts give null when the layout has no such object or one of another type, so later uses of
// m_switch and m_letterDisplay test them first.
DedaveMenu::DedaveMenu()
    : GlyphmillMenu(MenuAssetSelector::getMenuAssetName(MENU_ASSET_DEDAVE)), m_stylus(this, "tutorialStylus"),
      m_switch(dynamic_cast<dslib::NewButton*>(getObject("switch"))), m_left(getObject("left")),
      m_right(getObject("right")), m_letterDisplay(dynamic_cast<dslib::NewSpriteObject*>(getObject("letter"))),
      m_bront(getReferenceSpritePosition("bront"), "characters/bront/"),
      m_klomper(getReferenceSpritePosition("klomper"), "characters/klomper/")
{
    if (dslib::NewPanel* panel = getMenuPanel()) {
        // The panel is given the addresses of members, so the characters live no longer than this
        // menu.
        panel->add(&m_bront);
        panel->add(&m_klomper);
    }
    m_bront.setPriority(CHARACTER_PRIORITY);
    m_klomper.setPriority(CHARACTER_PRIORITY);
    if (dslib::Object* back = getObject("back")) back->setEnabled(false);
    logExit = false;
    if (the.player) {
        the.player->resetInactiveTime();
        // Hints stay off during the opening dialogue; endIntroToDedaveCallback() turns them on
        // again.
        the.player->m_hintsEnabled = false;
    }
    if (dslib::Object* hint = tabletHintButton()) hint->setEnabled(false);
}

// Klomper, then Bront, go before the layout (members in reverse order).
DedaveMenu::~DedaveMenu() = default;

// Null on devices other than the Kvadra, so callers must test the result.
dslib::Object* DedaveMenu::tabletHintButton() const
{
    return g_isKvadra ? getObject(getButtonName(TABLET_HINT)) : nullptr;
}

// Converts only what is shown and handed on. The member letter keeps its plain index of 0 to 25,
// which the stepping and the voice lines rely on.
std::uint32_t DedaveMenu::shownLetter() const
{
    return m_lowerCase ? convertLetterIndex(letter, LETTER_LOWER) : letter;
}

void DedaveMenu::showLetter()
{
    if (!m_letterDisplay) return;
    const std::string name = getFullGlyphResourcePath(shownLetter(), 4);
    if (the.resourceManager)
        m_letterDisplay->setResource(the.resourceManager->get(name), true);
    else
        m_letterDisplay->setResource(name, true);
    m_letterDisplay->playAnim(true, false);
}

void DedaveMenu::showStylusHint()
{
    m_stylus.setVisible(true);
    m_stylus.playAnimLooping("");
}

// Expects freePlay to be set already, and on the assembly line letter too. Only the address of the
// transformation menu is kept, so it must still exist when tapLetter() uses it.
void DedaveMenu::init(DedaveTransformationMenu& transformation)
{
    playMusic(the.brontSound, vo::music::Global_Mus_UI, 51, true);
    m_transformation = &transformation;
    if (m_switch) m_switch->setEnabled(false);
    if (freePlay) {
        // A remainder of 0 gives 1 (B) and 23 gives 24 (Y), so free play does not open on A or Z,
        // though the arrows can reach them.
        letter = progressRand() % FREE_PLAY_LETTERS + 1;
        transformation.setFreePlay(true);
        queueFreePlayDialog();
    } else {
        if (m_left) m_left->setEnabled(false);
        if (m_right) m_right->setEnabled(false);
        queueAssemblyLineDialog();
        // Settled once, before showLetter() below, so the case on screen does not change when
        // tapLetter() moves the assembly-line level on.
        m_lowerCase = the.save && the.save->getAssemblyLineLevel() == 0 && isUkLetterLocale();
    }
    showLetter();
}

void DedaveMenu::queueFreePlayDialog()
{
    if (!the.cutscene) return;
    the.cutscene->begin();
    m_bront.say(BRONT_CONGRATS_VO[progressRand() % 5], TALK_STATE, LINE_DELAY, false);
    m_bront.say(vo::Dedave_Bront_ChooseLetter_1, TALK_STATE, LINE_DELAY, false);
    m_klomper.say(vo::Global_Klom_Yeah_2, TALK_STATE, LINE_DELAY, false);
    // Queued after the lines so that the switch comes on when they are over. The menu passes
    // itself as the data and must still be there when the callback runs.
    the.cutscene->callback(&DedaveMenu::endIntroToDedaveCallback, this, nullptr);
}

void DedaveMenu::queueAssemblyLineDialog()
{
    if (!the.cutscene) return;
    the.cutscene->begin();
    m_bront.say(vo::Dedave_Bront_LearnedLetter, TALK_STATE, 0, false);
    m_bront.say(vo::letterLine<vo::voice::Bront>(letter, 0), TALK_STATE, LINE_DELAY, false);
    m_bront.say(vo::Dedave_Bront_LearnedLetter_2, TALK_STATE, 0, false);
    m_bront.say(vo::letterLine<vo::voice::Bront>(letter, 1), TALK_STATE, LINE_DELAY, false);
    m_bront.say(vo::Dedave_Bront_LearnedLetter_3, TALK_STATE, LINE_DELAY, false);
    m_klomper.say(vo::Dedave_Klom_CantWait, TALK_STATE, LINE_DELAY, false);
    m_bront.say(vo::Dedave_Bront_MachineOn, TALK_STATE, LINE_DELAY, false);
    the.cutscene->callback(&DedaveMenu::endIntroToDedaveCallback, this, nullptr);
}

// A static callback has no object of its own; the menu comes back through the data pointer.
void DedaveMenu::endIntroToDedaveCallback(void* data)
{
    DedaveMenu* menu = static_cast<DedaveMenu*>(data);
    if (!menu) return;
    if (dslib::NewButton* button = menu->m_switch) {
        button->setEnabled(true);
        if (dslib::NewSpriteObject* sprite = button->getSprite()) sprite->playAnim(true, false);
    }
    // The stylus is shown unasked only in free play, and only while the level-up count is exactly
    // 1.
    if (menu->freePlay && the.save && the.save->getNumTimesLeveledUp() == 1) menu->showStylusHint();
    if (the.player) the.player->m_hintsEnabled = true;
    if (dslib::Object* hint = menu->tabletHintButton()) hint->setEnabled(true);
}

// Does not test m_confirmed itself. Callers must, or a second call would raise the assembly-line
// level twice.
void DedaveMenu::tapLetter()
{
    // A touch on the letter calls this from the middle of update(), whose naming step still
    // follows in that pass; clearing the flag keeps the letter from being named over the
    // confirmation.
    m_letterChanged = false;
    m_confirmed = true;
    if (m_transformation) {
        // Passes the index as shown, lower case included, and before the intro starts, so the
        // transformation works on the letter the player saw.
        m_transformation->setLetter(shownLetter());
        m_transformation->activateIntro();
    }
    if (!freePlay) PlayerMinigameManager::incrementAssemblyLineLevel();
    if (m_switch) m_switch->setEnabled(false);
    queueVoice(the.brontSound, vo::fx::Dedave_SFX_LetterConfirm, true);
    queueVoice(the.brontSound, vo::fx::Dedave_SFX_MachineRun, false);
    m_bront.say(freePlay ? vo::plain(vo::Dedave_Bront_WipeSmoke_Short) : vo::Dedave_Bront_WipeSmoke, TALK_STATE,
                LINE_DELAY, false);
    m_klomper.say(klomperExcitedVO[progressRand() % 7], TALK_STATE, LINE_DELAY, false);
}

void DedaveMenu::evalButtonPress(dslib::ButtonState::Type state, unsigned id)
{
    // After confirming, no button gets through, so the letter cannot change under the
    // transformation.
    if (m_confirmed || state != dslib::ButtonState::GO_DOWN) return;
    m_stylus.setVisible(false);
    switch (id) {
    case CONFIRM:
        queueVoice(the.brontSound, vo::fx::h_KROM_DefaultClickSfx_6, true);
        tapLetter();
        break;
    case PREVIOUS:
    case NEXT:
        playEffect(the.brontSound, vo::fx::h_KROM_MenuSelectSfx_6);
        // Steps round in a ring: back from 0 gives 25, and on from 25 gives 0.
        if (id == PREVIOUS)
            letter = letter == 0 ? LAST_LETTER : letter - 1;
        else
            letter = letter < LAST_LETTER ? letter + 1 : 0;
        showLetter();
        // The name is not spoken here; update() waits for a quiet moment, so quick stepping does
        // not speak every letter passed.
        m_letterChanged = true;
        break;
    case TABLET_HINT:
        // Only raises a flag, which update() clears once it has answered the hint.
        if (the.player) the.player->m_hintRequested = true;
        break;
    default: break;
    }
}

void DedaveMenu::update()
{
    dslib::GenericMenu::update();
    Player* player = the.player;
    if (!player) return;
    if (!m_confirmed) {
        const dslib::InputEvent& input = player->m_input;
        // The letter acts as a second confirm button, but only while the switch is enabled, which
        // keeps it dead during the opening dialogue.
        if (input.isNewPress() && m_letterDisplay && m_switch && m_switch->isEnabled() &&
            insideInWholePixels(m_letterDisplay->getAbsBoundingBox(), input.getTouchPos())) {
            tapLetter();
            m_stylus.setVisible(false);
        }
        // Tests for the exact frame, so a change made when the count is already past it waits
        // until the count has started again.
        if (m_letterChanged && player->m_inactiveTime == NAME_QUIET_FRAMES) {
            m_bront.say(vo::letterLine<vo::voice::Bront>(letter, 0), TALK_STATE, LINE_DELAY, false);
            m_letterChanged = false;
        }
        // The reset at the end of this block starts the wait afresh, so help comes once per
        // HELP_FRAMES of idleness and not on each later frame.
        if (player->m_inactiveTime >= HELP_FRAMES) {
            if (!freePlay) {
                narrate(vo::Dedave_Nar_Help_MachineOn);
            } else if (m_helpToggle != 0) {
                narrate(vo::Dedave_Nar_Help_MachineOn);
                m_helpToggle = 0;
            } else {
                // With the toggle at 0 the player is told to choose a letter and it becomes 1; the
                // next help, idle or by hint button, speaks of the machine and sets it back to 0.
                narrate(vo::Dedave_Nar_Help_ChooseLetter);
                showStylusHint();
                ++m_helpToggle;
            }
            player->resetInactiveTime();
        }
    }
    if (player->isHintButtonTouched()) {
        if (the.cutscene) the.cutscene->terminate();
        // Cutting the dialogue short may leave Bront in his talking state, so he is put back by
        // hand.
        m_bront.setState(m_bront.getDefaultState());
        player->playHintSFX();
        // Unlike the idle help, the hint button also answers after confirming, when the task has
        // become wiping the smoke.
        if (m_confirmed) {
            queueVoice(the.brontSound, vo::Dedave_Nar_Help_WipeSmoke, true);
        } else if (!freePlay) {
            queueVoice(the.brontSound, vo::Dedave_Nar_Help_MachineOn, false);
        } else if (m_helpToggle != 0) {
            queueVoice(the.brontSound, vo::Dedave_Nar_Help_MachineOn, true);
            m_helpToggle = 0;
        } else {
            queueVoice(the.brontSound, vo::Dedave_Nar_Help_ChooseLetter, true);
            ++m_helpToggle;
        }
        player->m_hintRequested = false;
    }
}

} // namespace game
