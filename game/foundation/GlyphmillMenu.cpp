/*
 * Gives the activity menus their class id check, layout lookups and the exit record written on
 * destruction.
 */
#include "game/foundation/GlyphmillMenu.h"

#include <cstdint>

#include "app/CAppManager.h"
#include "app/CLogFile.h"
#include "app/LogData.h"
#include "dslib/core/Object.h"
#include "dslib/ui/NewPanel.h"

namespace game {

DEF_GENERIC_MENU_ID(GlyphmillMenu);

GlyphmillMenu::GlyphmillMenu(const std::string& assetName) : dslib::GenericMenu(assetName)
{}

GlyphmillMenu::~GlyphmillMenu()
{
    if (!logExit) return;
    CLogFile* log = CAppManager::Instance() ? CAppManager::Instance()->GetLogFile() : nullptr;
    // Only the low byte is logged: an exitCode of 0x105 is recorded as 5.
    if (log) log->Append(LogData::Pelorin::CActivityExit(0L, static_cast<std::uint8_t>(exitCode & 0xFF)));
}

bool GlyphmillMenu::isA(dslib::GenericMenuID id) const
{
    return id == ID || id == GENERIC_MENU_ID;
}

dslib::basic_sVector<int> GlyphmillMenu::getReferenceSpritePosition(const std::string& name) const
{
    const dslib::Object* marker = getObject(name);
    // A caller can't tell a missing marker from one placed at the origin.
    return marker ? marker->getPosition() : dslib::basic_sVector<int>::fromRaw(0, 0, 0);
}

dslib::NewPanel* GlyphmillMenu::getMenuPanel() const
{
    if (!screenExists(TOP_SCREEN)) return nullptr;
    // Starting from null keeps the answer null if no root is filled in; the cast also gives null
    // for a root of another type.
    dslib::Component* root = nullptr;
    getScreenAs(TOP_SCREEN, dslib::NewPanel::CLASS_ID, root);
    return dynamic_cast<dslib::NewPanel*>(root);
}

} // namespace game
