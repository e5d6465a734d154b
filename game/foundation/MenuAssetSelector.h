#pragma once
// One place that names the layout of every layout-built screen, so that the
// tablet edition (480-pixel screen) finds its own "KVAD_" twin of each.

namespace game {

enum MenuAssetID {
    MENU_ASSET_ALPHABET_BOOK = 0,
    MENU_ASSET_ALPHABET_BOOK_POPUP = 1,
    MENU_ASSET_BADGES_MENU = 2,
    MENU_ASSET_STROKEBY = 3,
    MENU_ASSET_HUD = 4,
    MENU_ASSET_INTRO = 5,
    MENU_ASSET_VAULTRIX = 6,
    MENU_ASSET_MICROMODS_MENU = 7,
    MENU_ASSET_DEDAVE = 8,
    MENU_ASSET_DEDAVE_TRANSFORMATION = 9,
    MENU_ASSET_RESULTS_SCREEN = 10,
    MENU_ASSET_PINWHIRL = 11,
    MENU_ASSET_TITLE = 12,
    MENU_ASSET_THUMPWICK = 13,
    MENU_ASSET_COUNT = 14
};

class MenuAssetSelector {
public:
    MenuAssetSelector() = default;
    ~MenuAssetSelector() = default;

    // The layout's base name for the running edition, in static storage. The
    // edition flag is read at every call. An id outside the table yields "".
    static const char* getMenuAssetName(MenuAssetID id);
};

} // namespace game
