/*
 * Answers the engine's hooks for the title: it names the first game state, sets up and silences
 * sound, hands frame work to the main state and tears down the globals.
 */
#include "game/foundation/GameImpl.h"

#include "dslib/core/BrontSound.h"
#include "dslib/core/Sound.h"
#include "game/flow/MainGameState.h"
#include "game/flow/StartupState.h"
#include "game/foundation/Globals.h"

namespace game {

dslib::GameStateID GameImpl::getStartupStateID()
{
    return StartupState::ID;
}

void GameImpl::initGameData()
{
    if (the.sound) the.sound->init("sound/sfx.bin", "sound/music.bin");
}

void GameImpl::preTransition()
{
    if (the.brontSound) the.brontSound->stopAll();
}

void GameImpl::prePostFrame()
{
    dslib::BaseGame* game = getBaseGame();
    // The id must match before the cast to MainGameState is valid.
    if (game && game->getCurrentGameState() && game->getCurrentGameState()->getId() == MainGameState::ID)
        static_cast<MainGameState*>(game->getCurrentGameState())->postFrame();
}

void GameImpl::destroyGlobals()
{
    the.deinit();
}

} // namespace game
