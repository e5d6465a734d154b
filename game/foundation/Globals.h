#pragma once
// The title's service table: the engine's table (every engine service slot)
// followed by the title's five slots. There is exactly one, `the`, and the
// engine reaches the same object through `theDSLib` once initialize has run:
// one object of one type, the engine seeing its base.
//
// The title's slots are owned by the table from preGame to deinit. The
// engine's base-game and persistence slots only alias `game` and `save`.

#include "dslib/core/GlobalTable.h"

namespace save {
class Save;
}

namespace game {

class Player;
class CVCutscenes;
namespace ics {
class Cutscene;
}

class Globals : public dslib::GlobalTable {
public:
    // Installs this table as the engine's, checks it (checkParents,
    // checkSize) and empties every slot. When a check fails it prints
    // "Globals sanity checks failed, please see Globals.", changes no slot and
    // returns false: start-up must not go on with this table.
    bool initialize();
    // True when this object is both `the` and the engine's table.
    bool checkParents() const;
    // True when this object is at least as large as a Globals.
    bool checkSize() const;
    // The engine services, then save (also the engine's persistence), player,
    // cutscene and cvCutscenes where empty, then a new base game with the
    // title's hooks (also the engine's base game), which is started at once.
    void preGame();
    // Empties and destroys game, cvCutscenes, cutscene, player and save in
    // that order (the save record is written first when it changed since its
    // last save), then the engine services.
    void deinit();

    // The title's slots, in this order behind the engine's.
    dslib::BaseGame* game = nullptr;
    save::Save* save = nullptr;
    Player* player = nullptr;
    ics::Cutscene* cutscene = nullptr;
    CVCutscenes* cvCutscenes = nullptr;

    static constexpr unsigned TITLE_SLOT_COUNT = 5;
};

// The table adds exactly its five pointer slots to the engine's.
static_assert(sizeof(Globals) == sizeof(dslib::GlobalTable) + Globals::TITLE_SLOT_COUNT * sizeof(void*),
              "the title's table must add exactly its five slots to the engine's");

extern Globals the;

} // namespace game
