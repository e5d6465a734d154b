/*
 * Base behaviour of the title's game states: it sets up the screens on entry, silences sound and
 * ends the cutscene on exit, and leaves a state whose menu could not be built. The failed-layout
 * count taken at construction is compared again at each update, before the engine's own update and
 * the cutscene's.
 */
#include "game/foundation/GlyphmillState.h"

#include <boost/shared_ptr.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/render/Screens.h"
#include "dslib/ui/GenericMenu.h"
#include "game/foundation/Globals.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/ics/Cutscene.h"
#include "port/Print.h"

namespace game {

void setUpTitleScreens(int camera)
{
    dslib::Screens* screens = the.screens;
    if (!screens) return;
    screens->init(dslib::SCREENS_ONE_FULL, 0);
    if (dslib::Screen* main = screens->getTopRoot()) {
        main->setCameraIndex(camera);
        main->setSwappedCameraIndex(camera);
    }
}

// The count is taken before a derived constructor's body runs, so menus that fail there are
// noticed: 2 at the start and 3 later means leaving.
GlyphmillState::GlyphmillState() : m_failedLayoutsAtStart(dslib::GenericMenu::getFailedLayoutCount())
{
    setUpTitleScreens(TITLE_CAMERA);
}

GlyphmillState::~GlyphmillState()
{
    if (the.brontSound) {
        the.brontSound->stopAllSFX();
        the.brontSound->stopVO();
    }
    if (the.cutscene) the.cutscene->terminate();
}

void GlyphmillState::leaveIfALayoutFailed()
{
    if (m_leaving || dslib::GenericMenu::getFailedLayoutCount() == m_failedLayoutsAtStart) return;
    // The hub is itself the fallback, so it never leaves this way.
    if (getId() == stateid::MainGame) return;
    dslib::BaseGame* game = the.baseGame;
    if (!game) return;
    // Set only once a game exists to switch, so a null game means another try next update, while a
    // requested switch is not repeated.
    m_leaving = true;
    const auto& history = game->getGameStateHistory();
    // Going back is allowed only to the title menu or the hub, and not to this state's own id; any
    // other history leads to a fresh hub.
    const bool back = !history.empty() && history.front().id != getId() &&
                      (history.front().id == stateid::JsonMenu || history.front().id == stateid::MainGame);
    OSi_Printf("A menu of this screen could not be built; back to %s\n",
               back && history.front().id == stateid::JsonMenu ? "the title menu" : "the hub");
    if (back)
        game->returnToLastGameState(true);
    else
        game->setGameState(stateid::MainGame,
                           boost::shared_ptr<MainGameStateParameters>(
                               new MainGameStateParameters(MainGameStateParameters::FROM_MAIN_MENU)),
                           true);
}

void GlyphmillState::update()
{
    leaveIfALayoutFailed();
    dslib::GameState::update();
    if (the.cutscene) the.cutscene->update();
}

} // namespace game
