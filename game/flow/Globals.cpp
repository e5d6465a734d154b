#include "game/foundation/Globals.h"

#include "dslib/core/BaseGame.h"
#include "game/flow/GameImpl.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/SoundLevels.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/progress/CVCutscenes.h"
#include "port/Print.h"

namespace game {

Globals the;

namespace {

template <class T>
void destroySlot(T*& slot)
{
    T* object = slot;
    slot = nullptr;
    delete object;
}

template <class T>
void createIfEmpty(T*& slot)
{
    if (!slot) slot = new T();
}

} // namespace

bool Globals::checkParents() const
{
    return this == &the && static_cast<const dslib::GlobalTable*>(this) == theDSLib;
}

bool Globals::checkSize() const
{
    return sizeof(*this) >= sizeof(Globals);
}

bool Globals::initialize()
{
    // Only the one table may become the engine's; any other object fails the
    // parent check below and leaves the engine's table as it was.
    if (this == &the) theDSLib = this;
    if (!checkParents() || !checkSize()) {
        OSi_Printf("Globals sanity checks failed, please see Globals.");
        return false;
    }
    clearSlots();
    game = nullptr;
    save = nullptr;
    player = nullptr;
    cutscene = nullptr;
    cvCutscenes = nullptr;
    return true;
}

void Globals::preGame()
{
    dslib::GlobalTable::preGame();
    applySoundLevels(brontSound, loadSoundLevels());
    createIfEmpty(save);
    persistence = save;
    createIfEmpty(player);
    createIfEmpty(cutscene);
    createIfEmpty(cvCutscenes);
    dslib::BaseGame* started = new dslib::BaseGame(new GameImpl());
    baseGame = started;
    game = started;
    started->init();
}

void Globals::deinit()
{
    // The engine's aliases are emptied with the objects they name, so
    // nothing reaches a destroyed object through them.
    destroySlot(game);
    baseGame = nullptr;
    destroySlot(cvCutscenes);
    destroySlot(cutscene);
    destroySlot(player);
    persistence = nullptr;
    // Changes made since the last save point are not lost at exit.
    if (save) save->saveAtExit();
    destroySlot(save);
    dslib::GlobalTable::deinit();
}

} // namespace game
