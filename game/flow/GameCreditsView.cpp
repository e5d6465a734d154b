/*
 * Adds a backdrop, a companion and music to the toolkit's credits view, which does the scrolling.
 * The constructor hangs both objects on the top root screen but keeps their ownership, so this
 * view must release them, and the destructor does so.
 */
#include "game/flow/GameCreditsView.h"

#include "dslib/core/BrontSound.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/Screens.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/foundation/Globals.h"
#include "game/foundation/GlyphmillState.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Klomper.h"
#include "port/Display.h"

namespace game {

GameCreditsView::GameCreditsView(dslib::CreditsData* data, unsigned song, dslib::CreditsView::CreditsFontSettings fonts)
    : dslib::CreditsView(data, song, fonts, TOP_SCREEN, MUSIC_SONG)
{
    // A missing picture shows the resource manager's placeholder.
    dslib::ResourceManager* resources = the.resourceManager;
    // Without a resource manager the sprite is built on an empty reference, so m_background is
    // still a valid object for the calls below.
    m_background = new dslib::NewSpriteObject(resources ? resources->get(BACKGROUND_RESOURCE)
                                                        : dslib::ResourceRef<dslib::ResourceData, 0>(),
                                              dslib::NewSpriteObject::TYPE_BILLBOARD, true);
    // With the flag cleared the screen does not delete the sprite along with its children; the
    // destructor decides when it goes.
    m_background->setFlag(dslib::Object::FLAG_OWNED, false);
    m_background->setCameraIndex(GlyphmillState::TITLE_CAMERA);
    m_background->setSwappedCameraIndex(GlyphmillState::TITLE_CAMERA);
    // With no screen the sprite simply has no parent, a case the destructor tells apart through
    // getParent.
    if (dslib::Screen* main = the.screens ? the.screens->getTopRoot() : nullptr) main->add(m_background);
    m_background->setPosition(dslib::basic_sVector<int>(0, 0, 0));
    if (!g_isKvadra) m_background->setPosition(dslib::basic_sVector<int>(BACKGROUND_X, BACKGROUND_Y, 0));
    const dslib::basic_sVector<int> klomperAt = g_isKvadra
                                                    ? dslib::basic_sVector<int>(KVAD_KLOMPER_X, KVAD_KLOMPER_Y, 0)
                                                    : dslib::basic_sVector<int>(KLOMPER_X, KLOMPER_Y, 0);
    m_klomper = new Klomper(klomperAt, true, "characters/klomper/");
    m_klomper->setFlag(dslib::Object::FLAG_OWNED, false);
    m_klomper->setCameraIndex(GlyphmillState::TITLE_CAMERA);
    m_klomper->setSwappedCameraIndex(GlyphmillState::TITLE_CAMERA);
    if (dslib::Screen* main = the.screens ? the.screens->getTopRoot() : nullptr) main->add(m_klomper);
    setMaxYPos(static_cast<unsigned>(dslib::LCD_HEIGHT));
    playMusic(the.brontSound, MUSIC, MUSIC_VOLUME, true);
}

GameCreditsView::~GameCreditsView()
{
    delete m_klomper;
    if (!m_background) return;
    // The screen may be walking its children: let it delete the background.
    if (m_background->getParent())
        m_background->setFlags(m_background->getFlags() | dslib::Object::FLAG_REMOVE_PENDING |
                               dslib::Object::FLAG_OWNED);
    else
        delete m_background;
}

void GameCreditsView::update()
{
    dslib::CreditsView::update();
}

} // namespace game
