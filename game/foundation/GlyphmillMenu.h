#pragma once
// The base of the title's activity screens built from a layout file (the
// letter machines, the results screen, the reward menus, the intro story).
// Besides the generic menu it answers its own menu class id, finds layout
// marker positions, and closes the activity in the platform's usage log:
// when the menu goes, one activity-exit record with the low byte of exitCode
// is appended, unless a derived menu cleared logExit first.

#include <string>

#include "dslib/core/Vector.h"
#include "dslib/ui/GenericMenu.h"

namespace dslib {
class NewPanel;
}

namespace game {

class GlyphmillMenu : public dslib::GenericMenu {
public:
    // Builds the menu from "json/" + assetName + ".json"; the exit record is
    // armed with exit code 5.
    explicit GlyphmillMenu(const std::string& assetName);
    // Appends the activity-exit record when armed, then tears the menu down.
    ~GlyphmillMenu() override;

    dslib::GenericMenuID getClassId() const override { return ID; }
    // True for this class's id and for the generic menu's.
    bool isA(dslib::GenericMenuID id) const override;

    // The 20.12 position of the layout object recorded under name. The
    // activities ask only for markers their layouts hold; an unknown name
    // answers the zero vector.
    dslib::basic_sVector<int> getReferenceSpritePosition(const std::string& name) const;
    // The menu's top-screen root as a panel; null when the layout built no
    // top screen or its root is no panel.
    dslib::NewPanel* getMenuPanel() const;

    static const dslib::GenericMenuID ID;

    // Derived menus set these before the menu goes.
    bool logExit = true;
    int exitCode = DEFAULT_EXIT_CODE;

    static constexpr int DEFAULT_EXIT_CODE = 5;
};

} // namespace game
