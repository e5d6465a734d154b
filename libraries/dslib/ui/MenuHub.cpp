/*
 * Carries one game state from menu to menu and passes each menu's button events to the hub. A
 * request only records the pending menu; update then calls the virtual transition, unload and load
 * steps in a fixed order, over several frames if need be. The hub owns the registered infos and
 * the current menu, and the pending pointer refers to one of those infos.
 */
#include "dslib/ui/MenuHub.h"

#include "dslib/ui/ClassIdRegistry.h"

namespace dslib {

const std::string NO_CURRENT_BUTTON_NAME;

DEF_GENERIC_MENU_ID(HubMenu);

HubMenu::HubMenu(const std::string& layoutName, BaseMenuHub* hub, unsigned menuId)
    : GenericMenu(layoutName), m_hub(hub), m_menuId(menuId)
{}

HubMenu::~HubMenu()
{
    m_hub = nullptr;
}

void HubMenu::receive(const Event<ButtonEvent>& event)
{
    if (m_hub) m_hub->evalButtonPress(event, m_menuId);
}

BaseMenuHub::~BaseMenuHub()
{
    delete m_currentMenu;
    for (MenuMetaInfo* info : m_menus)
        delete info;
}

void BaseMenuHub::addMenu(MenuMetaInfo* info)
{
    if (info) m_menus.push_back(info);
}

bool BaseMenuHub::changeToMenu(unsigned id)
{
    if (m_currentMenu && id == getCurrentMenuId()) return false;
    for (const MenuMetaInfo* info : m_menus) {
        if (info->getId() != id) continue;
        // With menu 3 current, a request for 5 makes 3 the last id; with no menu current, 5 itself
        // becomes the last id. A further request before the change is carried out replaces the
        // pending menu.
        m_lastMenuId = m_currentMenu ? getCurrentMenuId() : id;
        m_pendingMenu = info;
        return true;
    }
    return false;
}

void BaseMenuHub::update()
{
    if (!m_pendingMenu) {
        hubUpdate();
        return;
    }
    if (m_currentMenu) {
        // The flag lets transitionOut run once while later updates only poll for its end.
        if (!m_transitionOutStarted) {
            transitionOut();
            m_transitionOutStarted = true;
        }
        if (!isTransitionOutFinished()) return;
        unloadMenu();
        // An overridden unloadMenu may leave the menu in place; loading then waits and the unload
        // is tried again on the next update.
        if (m_currentMenu) {
            hubUpdate();
            return;
        }
    }
    loadMenu();
    transitionIn();
    m_transitionOutStarted = false;
    m_pendingMenu = nullptr;
    hubUpdate();
}

void BaseMenuHub::unloadMenu()
{
    delete m_currentMenu;
    m_currentMenu = nullptr;
}

void BaseMenuHub::loadMenu()
{
    if (m_pendingMenu) m_currentMenu = new HubMenu(m_pendingMenu->getMenuName(), this, m_pendingMenu->getId());
}

void BaseMenuHub::forceMenu(HubMenu* menu)
{
    // Without this test, forcing the menu that is already current would delete it and keep a
    // dangling pointer.
    if (menu == m_currentMenu) return;
    delete m_currentMenu;
    m_currentMenu = menu;
}

unsigned BaseMenuHub::getCurrentMenuId() const
{
    if (m_currentMenu) return m_currentMenu->getMenuId();
    return m_pendingMenu ? m_pendingMenu->getId() : 0;
}

unsigned BaseMenuHub::getPendingMenuId() const
{
    return m_pendingMenu ? m_pendingMenu->getId() : getCurrentMenuId();
}

const std::string& BaseMenuHub::getCurrentMenuButtonName(unsigned id) const
{
    return m_currentMenu ? m_currentMenu->getButtonName(id) : NO_CURRENT_BUTTON_NAME;
}

void BaseMenuHub::getAllCurrentMenuObjectOfType(unsigned typeId, std::vector<Object*>& out) const
{
    if (m_currentMenu) m_currentMenu->getObjectsOfType(typeId, out, GenericMenu::SEARCH_ALL);
}

namespace {

ClassIdRegistry& hubClasses()
{
    // Built on first use, since hub class ids are set during static initialisation, possibly
    // before this file's own globals exist.
    static ClassIdRegistry s_registry{
        "BaseMenuHub",
        "<! BaseMenuHubID OUT OF RANGE !>",
        "IDs out of synch with vectors; DEF_MENU_HUB_ID has probably been omitted at the top of a class "
        "implementation.\n",
        {},
        BaseMenuHub::BASE_MENU_HUB_ID + 1};
    return s_registry;
}

} // namespace

BaseMenuHubID BaseMenuHub::getTypeIDByName(const char* className)
{
    return hubClasses().add(className);
}

const char* BaseMenuHub::getNameByTypeID(BaseMenuHubID id)
{
    return hubClasses().nameOf(id);
}

std::vector<const char*>& BaseMenuHub::getNameVector()
{
    return hubClasses().names;
}

} // namespace dslib
