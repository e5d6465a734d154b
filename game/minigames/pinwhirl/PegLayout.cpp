/*
 * Wraps the generic menu for peg boards: it answers type queries for itself and its base, and
 * checks that the first screen exists before fetching its root panel.
 */
#include "game/minigames/pinwhirl/PegLayout.h"

#include "dslib/ui/NewPanel.h"

namespace game {

DEF_GENERIC_MENU_ID(PegLayout);

PegLayout::PegLayout(const std::string& name) : dslib::GenericMenu(name)
{}

PegLayout::~PegLayout() = default;

bool PegLayout::isA(dslib::GenericMenuID id) const
{
    return id == ID || id == GENERIC_MENU_ID;
}

dslib::Component* PegLayout::getMenuPanel() const
{
    if (!screenExists(TOP_SCREEN)) return nullptr;
    dslib::Component* root = nullptr;
    getScreenAs(TOP_SCREEN, dslib::NewPanel::CLASS_ID, root);
    return root;
}

} // namespace game
