/*
 * Does all its building in the constructor: screens and a tiled background first, then the records
 * are loaded, made into line data and given to the view. After that, update() only steps the view
 * and checks whether to leave. Two ways lead out, the view saying it is done and a press coming in
 * through receive(), and both wait for an idle transition step before they call exitCredits().
 */
#include "game/flow/CreditsState.h"

#include <vector>

#include <boost/shared_ptr.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/BGSpec.h"
#include "dslib/render/Screens.h"
#include "game/flow/JsonMenuState.h"
#include "game/foundation/Globals.h"
#include "game/foundation/TitleSound.h"
#include <vo/Lines.h>

namespace game {

CreditsState::CreditsState()
{
    if (dslib::Input* input = the.input) input->subscribe(this);
    if (the.screens) the.screens->init(dslib::SCREENS_ONE_FULL, 0);
    if (the.bgManager) {
        dslib::BGSpec layer(dslib::SCREEN_CHOICE_1, dslib::BGSpec::PRESET_TILED);
        layer.priority(BACKGROUND_PRIORITY);
        the.bgManager->init(layer);
    }
    dslib::CreditsDataBuilder builder(TITLE_FONT, WHITE, BODY_FONT, WHITE, TITLE_SPACING, SECTION_SPACING, 0, 0);
    // A missing or damaged file gives an empty roll (the reader logs why),
    // which ends after the view's end wait.
    std::vector<dslib::CreditsRecord> records;
    dslib::CreditsFile::load(DATA_FILE, records);
    // An empty vector may give a null data(), so the count of 0 has to go with it.
    dslib::CreditsData* data =
        builder.createFromCSVStructs(records.data(), static_cast<unsigned>(records.size()), TABLE);
    dslib::CreditsView::CreditsFontSettings fonts;
    fonts.priority = LINE_PRIORITY;
    fonts.colour = LINE_COLOUR;
    m_view = std::make_unique<GameCreditsView>(data, SONG, fonts);
}

CreditsState::~CreditsState()
{
    m_view.reset();
    if (dslib::Input* input = the.input) input->unsubscribe(this);
}

void CreditsState::update()
{
    if (!m_view) return;
    m_view->update();
    const dslib::BaseGame* game = the.baseGame;
    // Asked again after each step of the view, so a roll that ends during a transition can still
    // leave on a later update, whereas receive() drops a press made then.
    if (m_view->shouldLeaveCredits() && game && game->getTransitionStep() == dslib::BaseGame::STEP_IDLE) exitCredits();
}

void CreditsState::receive(const dslib::Event<dslib::InputEvent>& event)
{
    const dslib::InputEvent& input = event.getData();
    if (!input.isNewPress() && !input.keyWentDown(HOME_KEY)) return;
    const dslib::BaseGame* game = the.baseGame;
    if (!game || game->getTransitionStep() != dslib::BaseGame::STEP_IDLE) return;
    queueVoice(the.brontSound, vo::fx::h_KROM_MenuSelectSfx_6, true);
    exitCredits();
}

// Does not look at the transition step itself; the caller must do that first.
void CreditsState::exitCredits()
{
    if (dslib::BaseGame* game = the.baseGame)
        game->setGameState(JsonMenuState::ID, boost::shared_ptr<JSONMenuStateParameters>(new JSONMenuStateParameters()),
                           true);
}

} // namespace game
