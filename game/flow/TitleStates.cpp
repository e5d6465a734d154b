/*
 * Gives the title's state classes their engine ids in a single pass. Each entry hands the engine a
 * class, its queue behaviour and its name, and the returned id is stored in the class's ID, by
 * which code such as StartupState asks for a switch.
 */
#include "game/flow/TitleStates.h"

#include "dslib/data/DataLog.h"
#include "dslib/render/FLCPlayerState.h"
#include "game/flow/CreditsState.h"
#include "game/flow/CutsceneState.h"
#include "game/flow/DedaveState.h"
#include "game/flow/JsonMenuState.h"
#include "game/flow/MainGameState.h"
#include "game/flow/ResultsScreenState.h"
#include "game/flow/StartupState.h"
#include "game/foundation/MinigameState.h"
#include "game/minigames/strokeby/StrokebyState.h"
#include "game/minigames/thumpwick/ThumpwickState.h"
#include "game/minigames/vaultrix/VaultrixState.h"

namespace game {

namespace {

constexpr bool QUEUED = true;
constexpr bool CLEARS_QUEUE = false;

// A built state: its class answers its own history flag.
template <class State>
void add(bool expectsQueued, const char* name)
{
    // An ID is not usable for a switch until this has run. StartupState::ID is a reference to
    // stateid::Startup, so the assignment fills that shared slot too.
    State::ID = dslib::GameState::initAndGetId<State>(expectsQueued, name);
}

} // namespace

void registerTitleStates()
{
    static bool registered = false;
    if (registered) return;
    // Set before the first registration, so a repeated call leaves the ids as they are.
    registered = true;

    // The engine registers its FLC player state itself, first of all.
    if (dslib::FLCPlayerState::ID != 0)
        DSLIB_DATA_LOG("registerTitleStates: FLCPlayerState has id %d; the title's ids follow it\n",
                       int(dslib::FLCPlayerState::ID));
    // The order of these calls decides the ids: with the FLC player at 0, this one gets 1 and the
    // last gets 17. An entry inserted in between moves every later id up by one.
    add<AlphabetBookState>(QUEUED, "AlphabetBookState");
    add<MinigameState>(QUEUED, "MinigameState");
    add<ResultsScreenState>(QUEUED, "ResultsScreenState");
    add<CreditsState>(QUEUED, "CreditsState");
    add<CutsceneState>(QUEUED, "CutsceneState");
    add<JsonMenuState>(QUEUED, "JsonMenuState");
    add<MainGameState>(CLEARS_QUEUE, "MainGameState");
    add<StartupState>(QUEUED, "StartupState");
    add<DedaveState>(QUEUED, "DedaveState");
    add<VaultrixState>(CLEARS_QUEUE, "VaultrixState");
    add<ThumpwickState>(CLEARS_QUEUE, "ThumpwickState");
    add<PinwhirlState>(CLEARS_QUEUE, "PinwhirlState");
    add<StrokebyState>(CLEARS_QUEUE, "StrokebyState");
    add<DebugMenuState>(CLEARS_QUEUE, "DebugMenuState");
    add<MicromodsMenuState>(CLEARS_QUEUE, "MicromodsMenuState");
    add<IntroCutsceneState>(CLEARS_QUEUE, "IntroCutsceneState");
    add<BadgesMenuState>(CLEARS_QUEUE, "BadgesMenuState");
}

} // namespace game
