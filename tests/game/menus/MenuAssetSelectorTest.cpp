/*
 * Checks that a screen's id gives its layout name, with the prefix KVAD_ when g_isKvadra is set,
 * and an empty string outside the table. The tests share that global and change it through a
 * guard.
 */
#include "game/foundation/MenuAssetSelector.h"

#include <gtest/gtest.h>

#include <string>

#include "game/foundation/HostLink.h"

namespace menu_asset_selector_test {

namespace {

// Restores the former value on every way out of the scope, so that no test leaks its edition into
// the next.
struct EditionFlag {
    explicit EditionFlag(bool tablet) : saved(g_isKvadra) { g_isKvadra = tablet; }
    ~EditionFlag() { g_isKvadra = saved; }
    bool saved;
};

TEST(MenuAssetSelector, NamesEveryScreenForBothEditions)
{
    // Indexed by id, so the order must follow the enumerators, and a new id needs a name here.
    const char* const handheld[] = {
        "AlphabetBook",  "AlphabetBook_PopUp", "BadgesMenu",    "Strokeby", "Hud",
        "Intro",         "Vaultrix",           "MicromodsMenu", "Dedave",   "DedaveTransformation",
        "ResultsScreen", "Pinwhirl",           "Title",         "Thumpwick"};
    for (int id = 0; id < game::MENU_ASSET_COUNT; ++id) {
        SCOPED_TRACE(id);
        auto asset = static_cast<game::MenuAssetID>(id);
        {
            EditionFlag flag(false);
            EXPECT_STREQ(handheld[id], game::MenuAssetSelector::getMenuAssetName(asset));
        }
        EditionFlag flag(true);
        EXPECT_EQ(std::string("KVAD_") + handheld[id], game::MenuAssetSelector::getMenuAssetName(asset));
    }
}

TEST(MenuAssetSelector, FlagIsReadAtEveryCall)
{
    // The guard also undoes the direct assignment below.
    EditionFlag flag(false);
    EXPECT_STREQ("Title", game::MenuAssetSelector::getMenuAssetName(game::MENU_ASSET_TITLE));
    g_isKvadra = true;
    EXPECT_STREQ("KVAD_Title", game::MenuAssetSelector::getMenuAssetName(game::MENU_ASSET_TITLE));
}

TEST(MenuAssetSelector, IdOutsideTheTableIsEmpty)
{
    EXPECT_STREQ("", game::MenuAssetSelector::getMenuAssetName(game::MENU_ASSET_COUNT));
    // The largest value the type can hold (its enumerators need four bits).
    EXPECT_STREQ("", game::MenuAssetSelector::getMenuAssetName(static_cast<game::MenuAssetID>(15)));
}

} // namespace

} // namespace menu_asset_selector_test
