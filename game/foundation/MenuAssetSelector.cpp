/*
 * Maps a screen id to its layout name by choosing one of two parallel tables with the edition flag
 * and indexing it with the id.
 */
#include "game/foundation/MenuAssetSelector.h"

#include "game/foundation/HostLink.h"

namespace game {
namespace {

// Entries follow MenuAssetID order, so a new id needs a name at the same position in both tables.
const char* const s_OndrixAssets[MENU_ASSET_COUNT] = {
    "AlphabetBook",  "AlphabetBook_PopUp", "BadgesMenu",    "Strokeby",  "Hud",
    "Intro",         "Vaultrix",           "MicromodsMenu", "Dedave",    "DedaveTransformation",
    "ResultsScreen", "Pinwhirl",           "Title",         "Thumpwick",
};

const char* const s_KvadraAssets[MENU_ASSET_COUNT] = {
    "KVAD_AlphabetBook",  "KVAD_AlphabetBook_PopUp",
    "KVAD_BadgesMenu",    "KVAD_Strokeby",
    "KVAD_Hud",           "KVAD_Intro",
    "KVAD_Vaultrix",      "KVAD_MicromodsMenu",
    "KVAD_Dedave",        "KVAD_DedaveTransformation",
    "KVAD_ResultsScreen", "KVAD_Pinwhirl",
    "KVAD_Title",         "KVAD_Thumpwick",
};

} // namespace

const char* MenuAssetSelector::getMenuAssetName(MenuAssetID id)
{
    // The unsigned cast turns a negative id into a large number, so one comparison rejects both
    // ends.
    if (static_cast<unsigned>(id) >= MENU_ASSET_COUNT) return "";
    return g_isKvadra ? s_KvadraAssets[id] : s_OndrixAssets[id];
}

} // namespace game
