/*
 * Lets the child switch micromods on and off by touching slots spread over pages, and holds the
 * game state that runs that menu. The constructor dresses the slots by availability and
 * activation; from then on input takes two paths. Back and the page arrows come in as button
 * events, while slot touches and the home control are polled in update(). A page change sets
 * m_isScrolling, which holds off arrows and slot touches until update() finds the new page at
 * rest. The current page is read from the page indicator, so slides are worked out before the
 * indicator changes.
 */
#include "game/menus/MicromodsMenu.h"

#include <string>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/foundation/BadgeRuleBook.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/MenuAssetSelector.h"
#include "game/foundation/Micromod.h"
#include "game/foundation/Player.h"
#include "game/foundation/TitleSound.h"
#include "game/menus/PagedMenu.h"
#include <vo/Lines.h>

namespace game {

DEF_GENERIC_MENU_ID(MicromodsMenu);

namespace {

// Each micromod's name and description, in slot order: line number 4
// belongs to no micromod.
constexpr unsigned MICROMODS = 8;
const vo::VoiceLine<vo::voice::Nar> MICROMOD_NAME_VO[MICROMODS] = {
    vo::Micromods_Nar_Name_1, vo::Micromods_Nar_Name_2, vo::Micromods_Nar_Name_3, vo::Micromods_Nar_Name_5,
    vo::Micromods_Nar_Name_6, vo::Micromods_Nar_Name_7, vo::Micromods_Nar_Name_8, vo::Micromods_Nar_Name_9,
};
const vo::VoiceLine<vo::voice::Nar> MICROMOD_DESCRIPTION_VO[MICROMODS] = {
    vo::Micromods_Nar_Description_1, vo::Micromods_Nar_Description_2, vo::Micromods_Nar_Description_3,
    vo::Micromods_Nar_Description_5, vo::Micromods_Nar_Description_6, vo::Micromods_Nar_Description_7,
    vo::Micromods_Nar_Description_8, vo::Micromods_Nar_Description_9,
};

} // namespace

// Joins base, slot number and suffix, so each slot needs its own up, down and disabled art under
// its number.
std::string MicromodsMenu::slotArt(unsigned i, const char* suffix)
{
    return MICROMOD_BASE_RESOURCE + std::to_string(i) + suffix;
}

MicromodsMenu::MicromodsMenu() : dslib::GenericMenu(MenuAssetSelector::getMenuAssetName(MENU_ASSET_MICROMODS_MENU))
{
    m_backButton = getObject("back");
    m_leftButton = getObject("left");
    m_rightButton = getObject("right");
    m_pageIndicator = dynamic_cast<dslib::NewSpriteObject*>(getObject("page"));
    m_selection = getObject("curSelection");
    if (g_isKvadra) {
        if (dslib::Object* help = getObject("help")) help->setEnabled(false);
    }
    bool allPresent = true;
    for (unsigned i = 0; i < SLOTS; ++i) {
        // The cast gives null for a missing object or one of another type, so a slot pointer needs
        // a check before use.
        dslib::NewSpriteObject* slot = dynamic_cast<dslib::NewSpriteObject*>(getObject("micromod" + std::to_string(i)));
        m_micromodSlots[i] = slot;
        if (Micromod::isAvailable(i)) {
            if (slot) {
                slot->setFlag(dslib::Object::FLAG_TOUCHABLE, true);
                slot->setResource(slotArt(i, Micromod::isActivated(i) ? MICROMOD_DOWN_RESOURCE : MICROMOD_UP_RESOURCE),
                                  true);
            }
        } else if (i != HIDDEN_SLOT) {
            // Reached only for an unavailable micromod outside the hidden slot; the hidden one
            // must not count as missing, or the welcome could play with every visible slot
            // available.
            if (slot) slot->setResource(slotArt(i, MICROMOD_DISABLED_RESOURCE), true);
            allPresent = false;
        }
    }
    // Must follow the loop, which may just have made this slot touchable.
    if (dslib::NewSpriteObject* hidden = m_micromodSlots[HIDDEN_SLOT]) {
        hidden->setFlags(hidden->getFlags() & ~SLOT_TOUCH_FLAGS);
        hidden->setVisible(false);
    }
    // Measured between the first slots of two neighbouring pages, before anything has slid.
    m_pageWidth = paging::pageWidth(m_micromodSlots[0], m_micromodSlots[PER_PAGE]);
    if (m_leftButton) m_leftButton->setEnabled(false);
    dslib::BrontSound* sound = the.brontSound;
    if (sound) {
        playMusic(sound, MUSIC, 51, true);
        // The welcome lines are numbered from 1, and are spoken only while some micromod is still
        // unavailable.
        if (!allPresent)
            for (std::size_t n = 1; n <= vo::Micromods_Nar_Welcome_.size(); ++n)
                queueVoice(sound, vo::Micromods_Nar_Welcome_(n), false);
    }
}

MicromodsMenu::~MicromodsMenu()
{
    if (dslib::BrontSound* sound = the.brontSound) {
        sound->stopVO();
        sound->stopAllSFX();
    }
}

bool MicromodsMenu::isA(dslib::GenericMenuID id) const
{
    return id == ID || id == GENERIC_MENU_ID;
}

void MicromodsMenu::receive(const dslib::Event<dslib::ButtonEvent>& event)
{
    const dslib::ButtonEvent& button = event.getData();
    if (button.state != dslib::ButtonState::GO_DOWN) return;
    dslib::BrontSound* sound = the.brontSound;
    dslib::BaseGame* game = the.game;
    switch (button.id) {
    case BACK_ID:
        // A press during a state transition is ignored, so it cannot ask for a second return.
        if (!game || game->getTransitionStep() != dslib::BaseGame::STEP_IDLE) return;
        playEffect(sound, BACK_SFX);
        game->returnToLastGameState(true);
        break;
    case LEFT_ID:
        // A new slide takes its targets from the slots' present positions, so starting one in
        // mid-slide would leave the slots out of place.
        if (m_isScrolling) return;
        playEffect(sound, PAGE_SFX);
        scrollLeft();
        break;
    case RIGHT_ID:
        if (m_isScrolling) return;
        playEffect(sound, PAGE_SFX);
        scrollRight();
        break;
    default: break;
    }
}

void MicromodsMenu::moveMicromodsRight()
{
    const unsigned p = paging::pageOf(m_pageIndicator);
    for (unsigned k = 0; k < PER_PAGE; ++k) {
        // Slot k of the next page replaces slot k of this one: from page 0, slot PER_PAGE + k
        // comes in as slot k goes out.
        const unsigned in = PER_PAGE * p + PER_PAGE + k, out = PER_PAGE * p + k;
        if (in >= SLOTS || out >= SLOTS) continue;
        // The hidden slot slides along with its page but is never made visible here.
        if (in != HIDDEN_SLOT && m_micromodSlots[in]) m_micromodSlots[in]->setVisible(true);
        // Read the outgoing slot's position before its own slide starts, since that is where the
        // incoming slot has to land.
        if (m_micromodSlots[out]) paging::slideTo(m_micromodSlots[in], m_micromodSlots[out]->getPosition());
        paging::slideBy(m_micromodSlots[out], -m_pageWidth);
    }
    // The selection mark travels with the slots, so it stays with the chosen one even when that
    // leaves the screen.
    paging::slideBy(m_selection, -m_pageWidth);
}

void MicromodsMenu::moveMicromodsLeft()
{
    const unsigned p = paging::pageOf(m_pageIndicator);
    // The page is unsigned, so the p > 0 test keeps the incoming index from wrapping round on page
    // 0.
    for (unsigned k = 0; k < PER_PAGE && p > 0; ++k) {
        const unsigned in = PER_PAGE * p - PER_PAGE + k, out = PER_PAGE * p + k;
        if (out >= SLOTS) continue;
        if (m_micromodSlots[out]) paging::slideTo(m_micromodSlots[in], m_micromodSlots[out]->getPosition());
        paging::slideBy(m_micromodSlots[out], m_pageWidth);
    }
    paging::slideBy(m_selection, m_pageWidth);
}

void MicromodsMenu::scrollRight()
{
    const unsigned p = paging::pageOf(m_pageIndicator);
    moveMicromodsRight();
    paging::showPage(m_pageIndicator, p + 1);
    if (p + 1 == paging::PAGES - 1 && m_rightButton) m_rightButton->setEnabled(false);
    if (m_leftButton && !m_leftButton->isEnabled()) m_leftButton->setEnabled(true);
    m_isScrolling = true;
}

// Expects a page above 0, as p - 1 is unsigned; the left button is disabled on the first page for
// this reason.
void MicromodsMenu::scrollLeft()
{
    const unsigned p = paging::pageOf(m_pageIndicator);
    moveMicromodsLeft();
    paging::showPage(m_pageIndicator, p - 1);
    if (p - 1 == 0 && m_leftButton) m_leftButton->setEnabled(false);
    if (m_rightButton && !m_rightButton->isEnabled()) m_rightButton->setEnabled(true);
    m_isScrolling = true;
}

// The slot must exist, as it is used without a null check. A touch toggles the micromod, but only
// switching it on speaks its name and description and runs the badge rules.
void MicromodsMenu::touchSlot(unsigned i)
{
    dslib::NewSpriteObject* slot = m_micromodSlots[i];
    dslib::BrontSound* sound = the.brontSound;
    // The touchable flag, set by the constructor for available micromods, decides here between a
    // toggle and the spoken refusal.
    if (!slot->hasFlag(dslib::Object::FLAG_TOUCHABLE)) {
        queueVoice(sound, vo::Micromods_Nar_No_1, true);
        return;
    }
    queueVoice(sound, vo::fx::h_KROM_DefaultClickSfx_6, true);
    if (m_selection) {
        if (!m_selection->isVisible()) m_selection->setVisible(true);
        m_selection->setPosition(slot->getPosition());
    }
    if (Micromod::isActivated(i)) {
        Micromod::setActivated(i, false);
        slot->setResource(slotArt(i, MICROMOD_UP_RESOURCE), true);
        return;
    }
    Micromod::setActivated(i, true);
    // The voice tables hold MICROMODS entries, so a higher slot is switched on without narration.
    if (sound && i < MICROMODS) {
        queueVoice(sound, MICROMOD_NAME_VO[i], false);
        queueVoice(sound, MICROMOD_DESCRIPTION_VO[i], false);
    }
    BadgeRuleBook::unlockMicroModBadges(Badges::MICROMOD);
    slot->setResource(slotArt(i, MICROMOD_DOWN_RESOURCE), true);
}

void MicromodsMenu::update()
{
    dslib::GenericMenu::update();
    Player* player = the.player;
    if (player && player->isHomeTouched() && the.game) the.game->returnToLastGameState(true);
    if (m_isScrolling) {
        // The indicator already shows the new page, so this is the first slot that slid in; it
        // stands for the whole page.
        const unsigned first = PER_PAGE * paging::pageOf(m_pageIndicator);
        if (first >= SLOTS || paging::isStill(m_micromodSlots[first])) m_isScrolling = false;
        // Also returns on the frame the scroll ends, so slot touches count again from the next
        // update.
        return;
    }
    if (!player) return;
    for (unsigned i = 0; i < SLOTS; ++i) {
        if (!player->m_input.isNewPress()) return;
        if (i == HIDDEN_SLOT || !paging::isNewTouchOn(player->m_input, m_micromodSlots[i])) continue;
        touchSlot(i);
    }
}

MicromodsMenuState::MicromodsMenuState()
{
    // The menu's layout is built now: the screens are set up once more for it.
    setUpTitleScreens(TITLE_CAMERA);
}

MicromodsMenuState::~MicromodsMenuState() = default;

// Slot touches, home and the end of a scroll all depend on menu.update() being called here, after
// the base state's step.
void MicromodsMenuState::update()
{
    GlyphmillState::update();
    menu.update();
}

} // namespace game
