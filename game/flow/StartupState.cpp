/*
 * Runs two countdowns one after the other, one step per update: the first ends in the load, the
 * second in the grade check and the request for the splash cutscene.
 */
#include "game/flow/StartupState.h"

#include <boost/shared_ptr.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/render/Screens.h"
#include "game/flow/CutsceneState.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Save.h"
#include "game/foundation/StateParameters.h"

namespace game {

StartupState::StartupState()
{
    if (the.screens) the.screens->init(dslib::SCREENS_ONE_FULL, 0);
}

void StartupState::update()
{
    if (m_loadCountdown > 0) {
        if (--m_loadCountdown == 0 && the.save) the.save->loadGame();
        return;
    }
    // Once both counters rest at 0, further updates do nothing, so the cutscene is requested once.
    if (m_gradeCountdown > 0) {
        if (--m_gradeCountdown != 0) return;
        if (the.save) the.save->checkAndUpdatePlayersGrade();
        boost::shared_ptr<CutsceneStateParameters> splash(
            new CutsceneStateParameters(CutsceneStateParameters::SPLASH, 0, false));
        if (dslib::BaseGame* game = the.baseGame) game->setGameState(CutsceneState::ID, splash, false);
    }
}

} // namespace game
