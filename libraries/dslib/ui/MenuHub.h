#pragma once
// A menu hub lets one game state switch among several layout menus, one on
// screen at a time, by numeric menu id. The derived hub registers its menus
// (MenuMetaInfo: id and layout name), asks for one with changeToMenu, answers
// their buttons in evalButtonPress and may supply transitions and a per-frame
// step. A change requested with changeToMenu is carried out by the next
// update(): transition out (waiting while isTransitionOutFinished is false),
// unload, load, transition in. So a button handler may request a change
// without the menu that is delivering the event being deleted under it.
//
// A layout that fails to build still gives a current, empty HubMenu.

#include "dslib/ui/GenericMenu.h"

#include <list>
#include <string>
#include <vector>

namespace dslib {

class BaseMenuHub;

// Run-time class id of a hub class; see BaseMenuHub::getTypeIDByName.
using BaseMenuHubID = int;

// The button name a hub answers while no menu is current (empty).
extern const std::string NO_CURRENT_BUTTON_NAME;

class MenuMetaInfo {
public:
    MenuMetaInfo(unsigned id, const std::string& menuName) : m_id(id), m_menuName(menuName) {}
    virtual ~MenuMetaInfo() = default;

    unsigned getId() const { return m_id; }
    const std::string& getMenuName() const { return m_menuName; }

private:
    unsigned m_id;
    std::string m_menuName;
};

// A menu of a hub: every button event of its layout goes to the hub with the
// menu's id; its own handler table and evalButtonPress are not consulted.
class HubMenu : public GenericMenu {
public:
    static const GenericMenuID ID;

    HubMenu(const std::string& layoutName, BaseMenuHub* hub, unsigned menuId);
    ~HubMenu() override;

    void receive(const Event<ButtonEvent>& event) override;
    GenericMenuID getClassId() const override { return ID; }
    bool isA(GenericMenuID id) const override { return id == ID || id == GENERIC_MENU_ID; }

    unsigned getMenuId() const { return m_menuId; }

private:
    BaseMenuHub* m_hub;
    unsigned m_menuId;
};

class BaseMenuHub {
public:
    static constexpr BaseMenuHubID BASE_MENU_HUB_ID = 0;
    static constexpr BaseMenuHubID INVALID_MENU_HUB_ID = -1;

    BaseMenuHub() = default;
    virtual ~BaseMenuHub();
    BaseMenuHub(const BaseMenuHub&) = delete;
    BaseMenuHub& operator=(const BaseMenuHub&) = delete;

    // Requests the first registered menu of that id. False, changing
    // nothing, for an unregistered id and for the id of the current menu.
    virtual bool changeToMenu(unsigned id);
    virtual void evalButtonPress(const Event<ButtonEvent>& event, unsigned menuId) = 0;
    // The derived hub's per-frame step; not run while a transition out is
    // still going.
    virtual void hubUpdate() {}
    // Deletes the current menu.
    virtual void unloadMenu();
    virtual void transitionOut() {}
    virtual bool isTransitionOutFinished() { return true; }
    // Builds the pending menu and makes it current.
    virtual void loadMenu();
    virtual void transitionIn() {}
    virtual BaseMenuHubID getClassId() const = 0;
    virtual bool isA(BaseMenuHubID id) const = 0;

    // The hub owns info from now on.
    void addMenu(MenuMetaInfo* info);
    // Requests the menu that was current before the last change.
    bool returnToLastMenu() { return changeToMenu(m_lastMenuId); }
    // Carries a pending change out, then runs hubUpdate.
    void update();
    // Deletes the current menu and makes `menu` current at once, without
    // transitions; a pending change stays pending. Takes ownership.
    void forceMenu(HubMenu* menu);

    HubMenu* getCurMenu() const { return m_currentMenu; }
    // The current menu's id; without one the pending menu's; else 0.
    unsigned getCurrentMenuId() const;
    // The pending menu's id, else getCurrentMenuId().
    unsigned getPendingMenuId() const;
    unsigned getLastMenuId() const { return m_lastMenuId; }
    // The current menu's name of that button id; empty while none is current.
    const std::string& getCurrentMenuButtonName(unsigned id) const;
    // The current menu's recorded and anonymous objects of that type; nothing
    // while none is current.
    void getAllCurrentMenuObjectOfType(unsigned typeId, std::vector<Object*>& out) const;

    static BaseMenuHubID getTypeIDByName(const char* className);
    static const char* getNameByTypeID(BaseMenuHubID id);
    static std::vector<const char*>& getNameVector();
    const char* getName() const { return getNameByTypeID(getClassId()); }

protected:
    HubMenu* m_currentMenu = nullptr;
    const MenuMetaInfo* m_pendingMenu = nullptr;
    unsigned m_lastMenuId = 0;
    bool m_transitionOutStarted = false;
    std::list<MenuMetaInfo*> m_menus;
};

} // namespace dslib

// Sets a hub class's ID from its own name while the library loads.
#define DEF_MENU_HUB_ID(cls) const dslib::BaseMenuHubID cls::ID = dslib::BaseMenuHub::getTypeIDByName(#cls)
