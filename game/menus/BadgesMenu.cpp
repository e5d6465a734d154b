/*
 * Shows the badges in pages, with a shine on the earned ones, and speaks about the badge that is
 * touched. The constructor enables earned badges and disables locked ones, and that flag splits
 * the work: earned badges answer through button events in receive, locked ones through a direct
 * touch test in update. A page turn slides the old badges out and the new ones in, and sets
 * m_isScrolling, which blocks further turns until update finds the new page at rest. The current
 * page is read from the page indicator sprite.
 */
#include "game/menus/BadgesMenu.h"

#include <cstdlib>
#include <string>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/MenuAssetSelector.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/TitleSound.h"
#include "game/menus/PagedMenu.h"
#include <vo/Lines.h>

namespace game {

DEF_GENERIC_MENU_ID(BadgesMenu);

namespace {

// Badge i's line of a family numbered from 1.
template <class Family>
vo::VoiceLine<vo::voice::Nar> numbered(const Family& family, unsigned badge)
{
    return family(badge + 1);
}

} // namespace

BadgesMenu::BadgesMenu() : dslib::GenericMenu(MenuAssetSelector::getMenuAssetName(MENU_ASSET_BADGES_MENU))
{
    m_backButton = getObject("back");
    m_leftButton = getObject("left");
    m_rightButton = getObject("right");
    m_pageIndicator = dynamic_cast<dslib::NewSpriteObject*>(getObject("page"));
    if (g_isKvadra) {
        if (dslib::Object* help = getObject("help")) help->setEnabled(false);
    }
    const save::Save* record = the.save;
    for (unsigned i = 0; i < BADGES; ++i) {
        dslib::Object* badge = getObject("badge" + std::to_string(i));
        m_badgeButtons[i] = badge;
        if (!badge) continue;
        // Without a save record all badges count as locked.
        if (!record || record->badgeIsLocked(i)) {
            badge->setEnabled(false);
            continue;
        }
        badge->setEnabled(true);
        auto* shine = new dslib::NewSpriteObject(the.resourceManager ? the.resourceManager->get(BADGE_SHINE_ANIMATION)
                                                                     : dslib::ResourceRef<dslib::ResourceData, 0>(),
                                                 dslib::NewSpriteObject::TYPE_BILLBOARD, true);
        // The shine is handed to its badge and marked as owned; the menu's destructor does not
        // delete it itself.
        badge->add(shine);
        shine->setFlag(dslib::Object::FLAG_OWNED, true);
        shine->playAnim(true, false);
        // Each shine starts at its own frame so that they do not flash together.
        shine->setFrame(unsigned(std::rand()) & 7u);
        m_badgeShines[i] = shine;
    }
    // Measured between badges in the same slot of the first two pages. This has to happen before
    // any page turn, because turning moves the badges.
    m_pageWidth = paging::pageWidth(m_badgeButtons[0], m_badgeButtons[PER_PAGE]);
    // The menu opens on the first page, which has nothing to its left.
    if (m_leftButton) m_leftButton->setEnabled(false);
    if (dslib::BrontSound* sound = the.brontSound) {
        playMusic(sound, MUSIC, 51, true);
        queueVoice(sound, vo::Badges_Nar_Welcome_1, false);
    }
}

BadgesMenu::~BadgesMenu() = default;

bool BadgesMenu::isA(dslib::GenericMenuID id) const
{
    return id == ID || id == GENERIC_MENU_ID;
}

void BadgesMenu::receive(const dslib::Event<dslib::ButtonEvent>& event)
{
    const dslib::ButtonEvent& button = event.getData();
    if (button.state != dslib::ButtonState::GO_DOWN) return;
    dslib::BrontSound* sound = the.brontSound;
    // Badge ids are tested before the switch, so the ids of the back, left and right buttons must
    // be BADGES or higher to be reached.
    if (button.id < BADGES) {
        if (!sound) return;
        queueVoice(sound, vo::fx::h_KROM_DefaultClickSfx_6, true);
        // A badge speaks its name first and then the line saying that it is earned.
        queueVoice(sound, numbered(vo::Badge_Nar_Name_, button.id), false);
        queueVoice(sound, vo::Badge_Nar_Earned, false);
        return;
    }
    switch (button.id) {
    case BACK_ID:
        queueVoice(sound, vo::fx::h_KROM_BackSfx_6, true);
        if (the.game) the.game->returnToLastGameState(true);
        break;
    case LEFT_ID:
        // A turn takes its targets from the current positions of the badges. Starting one in the
        // middle of a slide would use places where they are only passing through.
        if (m_isScrolling) return;
        queueVoice(sound, vo::fx::h_KROM_MenuSelectSfx_6, true);
        scrollLeft();
        break;
    case RIGHT_ID:
        if (m_isScrolling) return;
        queueVoice(sound, vo::fx::h_KROM_MenuSelectSfx_6, true);
        scrollRight();
        break;
    default: break;
    }
}

void BadgesMenu::moveBadgesRight()
{
    const unsigned p = paging::pageOf(m_pageIndicator);
    for (unsigned j = 0; j < PER_PAGE; ++j) {
        // The same slot on the next page and on this one: on page 1, slot 0 pairs badge 2 *
        // PER_PAGE with badge PER_PAGE.
        const unsigned in = PER_PAGE * p + PER_PAGE + j, out = PER_PAGE * p + j;
        // The last page may be short. As out is smaller than in, this one test keeps both indexes
        // inside the table.
        if (in >= BADGES) continue;
        if (m_badgeButtons[in]) m_badgeButtons[in]->setVisible(true);
        // The incoming badge takes the place of the outgoing one, so that position is read before
        // the outgoing badge is sent away.
        if (m_badgeButtons[out]) paging::slideTo(m_badgeButtons[in], m_badgeButtons[out]->getPosition());
        paging::slideBy(m_badgeButtons[out], -m_pageWidth);
    }
}

void BadgesMenu::moveBadgesLeft()
{
    const unsigned p = paging::pageOf(m_pageIndicator);
    // On page 0 the loop does not run; the unsigned index of the incoming badge would otherwise
    // wrap below zero.
    for (unsigned j = 0; j < PER_PAGE && p > 0; ++j) {
        const unsigned in = PER_PAGE * p - PER_PAGE + j, out = PER_PAGE * p + j;
        if (out >= BADGES) continue;
        if (m_badgeButtons[in]) m_badgeButtons[in]->setVisible(true);
        if (m_badgeButtons[out]) paging::slideTo(m_badgeButtons[in], m_badgeButtons[out]->getPosition());
        paging::slideBy(m_badgeButtons[out], m_pageWidth);
    }
}

void BadgesMenu::scrollRight()
{
    const unsigned p = paging::pageOf(m_pageIndicator);
    // Runs before showPage, because it reads the old page number from the indicator itself.
    moveBadgesRight();
    paging::showPage(m_pageIndicator, p + 1);
    // Compares the new page with the last one: with three pages, a turn from page 1 gives 2 == 2
    // and switches the right button off.
    if (p + 1 == paging::PAGES - 1 && m_rightButton) m_rightButton->setEnabled(false);
    if (m_leftButton && !m_leftButton->isEnabled()) m_leftButton->setEnabled(true);
    m_isScrolling = true;
}

void BadgesMenu::scrollLeft()
{
    // Needs a page of at least 1, as p is unsigned and p - 1 would wrap. The left button is
    // disabled on reaching page 0, which keeps to this.
    const unsigned p = paging::pageOf(m_pageIndicator);
    moveBadgesLeft();
    paging::showPage(m_pageIndicator, p - 1);
    if (p - 1 == 0 && m_leftButton) m_leftButton->setEnabled(false);
    if (m_rightButton && !m_rightButton->isEnabled()) m_rightButton->setEnabled(true);
    m_isScrolling = true;
}

void BadgesMenu::update()
{
    dslib::GenericMenu::update();
    Player* player = the.player;
    if (player && player->isHomeTouched() && the.game) the.game->returnToLastGameState(true);
    if (m_isScrolling) {
        // The indicator already holds the new page, so this is the first badge sliding in. If the
        // table has no badge there, the flag is cleared without waiting.
        const unsigned first = PER_PAGE * paging::pageOf(m_pageIndicator);
        if (first >= BADGES || paging::isStill(m_badgeButtons[first])) m_isScrolling = false;
    }
    if (!player) return;
    for (unsigned i = 0; i < BADGES; ++i) {
        // Without a new press there is nothing to test, and the loop ends at its first badge.
        if (!player->m_input.isNewPress()) return;
        dslib::Object* badge = m_badgeButtons[i];
        // An earned badge answers through its button event.
        if (!badge || badge->isEnabled() || !paging::isNewTouchOn(player->m_input, badge)) continue;
        if (dslib::BrontSound* sound = the.brontSound) {
            queueVoice(sound, vo::fx::h_KROM_DefaultClickSfx_6, true);
            queueVoice(sound, numbered(vo::Badge_Nar_Description_, i), false);
        }
        // One press speaks for one badge only.
        return;
    }
}

BadgesMenuState::BadgesMenuState()
{
    // The menu's layout is built now: the screens are set up once more for it.
    setUpTitleScreens(TITLE_CAMERA);
}

BadgesMenuState::~BadgesMenuState() = default;

void BadgesMenuState::update()
{
    GlyphmillState::update();
    menu.update();
}

} // namespace game
