/*
 * Sets up and tears down the table through which the program reaches its services. First
 * initialize checks the slot layout and publishes the table, then preGame fills the slots and
 * starts the game, and deinit destroys the title's objects before the engine's.
 */
#include "game/foundation/Globals.h"

#include "dslib/core/BaseGame.h"
#include "game/foundation/GameImpl.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/menus/CVCutscenes.h"
#include "game/progress/Player.h"
#include "game/progress/Save.h"
#include "port/Print.h"

namespace game {

Globals the;

namespace {

// The title's five slots stand behind the engine's last slot, one pointer
// apart from each other.
bool layoutHolds(Globals& table)
{
    const char* engineLast = reinterpret_cast<const char*>(&table.sound);
    const char* titleSlots[] = {reinterpret_cast<const char*>(&table.titleBaseGame),
                                reinterpret_cast<const char*>(&table.save),
                                reinterpret_cast<const char*>(&table.player),
                                reinterpret_cast<const char*>(&table.cutscene),
                                reinterpret_cast<const char*>(&table.cvCutscenes)};
    if (titleSlots[0] <= engineLast) return false;
    for (size_t i = 1; i < sizeof titleSlots / sizeof titleSlots[0]; ++i) {
        // With 4-byte pointers, player (index 2) must lie 8 bytes after titleBaseGame.
        if (titleSlots[i] != titleSlots[0] + i * sizeof(void*)) return false;
    }
    return true;
}

// The slot is emptied before the delete, so a destructor that looks at the table finds null there,
// not an object half destroyed.
template <class T>
void deleteSlot(T*& slot)
{
    T* object = slot;
    slot = nullptr;
    delete object;
}

} // namespace

bool Globals::initialize()
{
    if (!layoutHolds(*this)) {
        OSi_Printf("Globals sanity checks failed, please see Globals %s %s\n", "game/foundation/Globals.h",
                   "game/foundation/Globals.cpp");
        return false;
    }
    clearSlots();
    // The pointers are dropped without a delete, so this must run before preGame or after deinit.
    titleBaseGame = nullptr;
    save = nullptr;
    player = nullptr;
    cutscene = nullptr;
    cvCutscenes = nullptr;
    theDSLib = this;
    return true;
}

void Globals::preGame()
{
    dslib::GlobalTable::preGame();
    if (!save) {
        save = new save::Save();
        persistence = save;
    }
    if (!player) player = new Player();
    if (!cutscene) cutscene = new ics::Cutscene();
    if (!cvCutscenes) cvCutscenes = new CVCutscenes();
    dslib::BaseGame* game = new dslib::BaseGame(new GameImpl());
    baseGame = game;
    // Both slots are set before init, so code it runs can already reach the game through the
    // table.
    titleBaseGame = game;
    game->init();
}

void Globals::deinit()
{
    // The game goes first, while the cutscene, player and save still exist for its destructor.
    deleteSlot(titleBaseGame);
    deleteSlot(cvCutscenes);
    deleteSlot(cutscene);
    deleteSlot(player);
    deleteSlot(save);
    dslib::GlobalTable::deinit();
}

} // namespace game
