/*
 * Connects the title to the engine through hooks: it registers the states, names the first one,
 * loads the sound banks, silences sound before a transition and releases the globals at the end.
 */
#include "game/flow/GameImpl.h"

#include "dslib/core/BrontSound.h"
#include "dslib/core/Sound.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/flow/MainGameState.h"
#include "game/flow/StartupState.h"
#include "game/flow/TitleStates.h"
#include "game/foundation/Globals.h"
#include "game/foundation/SoundNameTable.h"

namespace game {

int SFXTableLookup(const std::string& name)
{
    return findSoundName(soundNameTable, SOUND_NAME_COUNT, name);
}

GameImpl::GameImpl()
{
    registerTitleStates();
}

dslib::GameStateID GameImpl::getStartupStateID()
{
    return StartupState::ID;
}

void GameImpl::initGameData()
{
    // Sound may be absent; the name lookup below is installed regardless.
    if (the.sound) the.sound->init("sound/sfx.bin", "sound/music.bin");
    // Sound triggers named in sprite files resolve through the title's table.
    dslib::NewSpriteObject::ms_pSFXTableFunc = SFXTableLookup;
}

void GameImpl::preTransition()
{
    if (the.brontSound) the.brontSound->stopAll();
}

void GameImpl::prePostFrame()
{
    dslib::BaseGame* game = getBaseGame();
    if (!game || !game->getCurrentGameState()) return;
    // The id is compared before the cast, so other states leave quietly, while a state that bears
    // the hub's id but has another type is reported as an error.
    if (game->getCurrentGameState()->getId() != MainGameState::ID) return;
    if (auto* hub = dynamic_cast<MainGameState*>(game->getCurrentGameState()))
        hub->postFrame();
    else
        game->failOnGetGameStateAsTypeInvalid();
}

void GameImpl::destroyGlobals()
{
    the.deinit();
}

} // namespace game
