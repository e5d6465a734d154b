#pragma once
// The title's service table: the engine's table followed by the title's own
// slots. There is one, `the`, and the engine reaches the same object.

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
    // Checks the table's layout and empties every slot (the engine's and the
    // title's), installing this table as the engine's; when the checks fail it
    // prints why and leaves the table untouched.
    bool initialize();
    // The engine's second batch, then the title's persistent objects and the
    // base game with the title's hooks, which is started at once.
    void preGame();
    // Deletes the title's objects, then the engine services.
    void deinit();

    dslib::BaseGame* titleBaseGame = nullptr;
    save::Save* save = nullptr;
    Player* player = nullptr;
    ics::Cutscene* cutscene = nullptr;
    CVCutscenes* cvCutscenes = nullptr;
};

extern Globals the;

} // namespace game
