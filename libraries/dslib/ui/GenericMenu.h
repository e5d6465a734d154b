#pragma once
// The base of every menu and screen built from a layout file. Constructing a
// menu from a layout name has the JSON object factory build it: one root
// panel per screen, the widgets inside, and the named ("record") objects and
// buttons recorded here. Afterwards the menu finds objects by name (the case
// of A to Z does not matter), hears the button events of every recorded
// button and dispatches them by button id, attaches its roots to the screens,
// shows and hides them, and tears the whole tree down when it goes.
//
// The menu owns every object it built: recorded ones, anonymous ones (which
// also carry the owned flag) and the two roots. Objects still hanging in a
// tree are released through the remove-pending flag, so their parent deletes
// them at its next update; parentless ones are deleted at once.
//
// Every menu class has a run-time class id from getTypeIDByName, taken while
// the library's static initialisers run (DEF_GENERIC_MENU_ID).

#include "dslib/core/Sender.h"
#include "dslib/ui/NewButton.h"
#include "dslib/ui/json/JsonObjectFactory.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace dslib {

class Component;
class Object;

namespace Json {
class JsonMenuPlugIn;
}

// Run-time class id of a menu class; see GenericMenu::getTypeIDByName.
using GenericMenuID = int;

class GenericMenu : public Listener<ButtonEvent>, public JsonClient {
public:
    enum menuScreen {
        TOP_SCREEN = 0,
        BOTTOM_SCREEN = 1,
        BOTH_SCREENS = 2,
    };
    enum ObjectSearchFlag {
        SEARCH_RECORDED = 1,
        SEARCH_ANONYMOUS = 2,
        SEARCH_ALL = SEARCH_RECORDED | SEARCH_ANONYMOUS,
    };
    using ButtonHandler = void (*)(ButtonState::Type state, GenericMenu* menu);

    static constexpr GenericMenuID GENERIC_MENU_ID = 0;
    static constexpr GenericMenuID INVALID_GENERIC_MENU_ID = -1;
    // What getButtonName answers for an id no recorded button carries.
    static const std::string ms_GenericMenuButtonNoName;

    // Nothing is read; initMenu builds the menu later.
    GenericMenu();
    // Builds the menu from "json/" + layoutName + ".json" (see initMenu).
    explicit GenericMenu(const std::string& layoutName);
    // Every menu class supplies its own destructor.
    ~GenericMenu() override = 0;

    // Looks the button id up in the handler table; without a handler the
    // event goes to evalButtonPress.
    void receive(const Event<ButtonEvent>& event) override;
    // Attaches roots that hang in no tree to their screens (once initialised).
    virtual void update();
    virtual void setVisible(menuScreen screen, bool visible);
    // Buttons without a registered handler end here; the base does nothing.
    virtual void evalButtonPress(ButtonState::Type state, unsigned id);
    virtual GenericMenuID getClassId() const = 0;
    virtual bool isA(GenericMenuID id) const = 0;

    // Populates the menu unless it is already initialised. A failed population
    // leaves it uninitialised (with whatever was built), so it may be retried.
    void initMenu(const std::string& layoutName);
    // Releases everything the population built and clears initialised.
    void deInitMenu();
    bool isInitialised() const { return m_initialised; }
    // How many populations have failed in this process (a layout missing,
    // unreadable, or not a menu). A screen compares it with the count at its
    // start to learn that one of its menus could not be built.
    static unsigned getFailedLayoutCount() { return ms_failedLayouts; }

    // The recorded object under the name's hash (or the hash); null when none.
    Object* getObject(const std::string& name) const;
    Object* getObject(const int& hash) const;
    Object* getObjectHelper(const int& hash) const;
    bool hasObject(const std::string& name) const;
    // Releases one recorded object (and forgets what stood inside it). False
    // when nothing is recorded under the name and for buttons of every kind,
    // which stay recorded and heard until the menu goes.
    bool eraseObject(const std::string& name);
    bool eraseObject(const int& hash);
    // Appends recorded objects answering instanceOf(typeId) in hash order,
    // then anonymous ones in creation order, as the flags ask.
    void getObjectsOfType(unsigned typeId, std::vector<Object*>& out, ObjectSearchFlag flags) const;

    // The id recorded for exactly that name (case matters); -1 when none.
    unsigned getButtonId(const std::string& name) const;
    // The first name (bytewise order) recorded with that id, or "NoName".
    const std::string& getButtonName(unsigned id) const;
    // Nothing happens for a null handler or a name no recorded button carries.
    void registerButtonHandler(const std::string& buttonName, ButtonHandler handler);

    bool isVisible(menuScreen screen) const;
    bool screenExists(menuScreen screen) const;
    // Sets out to the root of screen 0 or 1 when it answers typeId 6 (panel)
    // or 7 (border panel); leaves out unchanged otherwise.
    void getScreenAs(menuScreen screen, unsigned typeId, Component*& out) const;
    // The background the layout set on layer 0 or 1; empty otherwise.
    std::string getInitialBGPath(unsigned layer) const;

    Component* getTopRoot() const { return m_topRoot; }
    Component* getBottomRoot() const { return m_bottomRoot; }
    const std::list<Object*>& getAnonymousObjects() const { return m_anonymous; }
    const std::map<std::int32_t, Object*>& getRecordedObjects() const { return m_objects; }

    static GenericMenuID getTypeIDByName(const char* className);
    static const char* getNameByTypeID(GenericMenuID id);
    static std::vector<const char*>& getNameVector();
    const char* getName() const { return getNameByTypeID(getClassId()); }

private:
    friend class Json::JsonMenuPlugIn;

    // The build's side of the tables (used by the menu plug-in).
    void setRoot(bool bottom, Component* root);
    void setInitialBGPath(unsigned layer, const std::string& name);
    // Records obj under name, replacing (and releasing) an earlier record of
    // the same hash; buttons are heard and their name maps to their id.
    void recordObject(const std::string& name, Object* obj);
    void addAnonymousObject(Object* obj);
    // Drops the table entries of everything standing inside obj, which is
    // about to go, and makes those objects owned so they go with it.
    void forgetInside(Object* obj);

    std::string m_initialBGPaths[2];
    std::map<std::string, std::uint32_t> m_buttonNames;
    std::map<std::uint32_t, ButtonHandler> m_buttonHandlers;
    std::map<std::int32_t, Object*> m_objects;
    std::list<Object*> m_anonymous;
    Component* m_topRoot = nullptr;
    Component* m_bottomRoot = nullptr;
    bool m_initialised = false;
    static inline unsigned ms_failedLayouts = 0;
};

} // namespace dslib

// Sets a menu class's ID from its own name while the library loads; put it at
// the top of the class's implementation file.
#define DEF_GENERIC_MENU_ID(cls) const dslib::GenericMenuID cls::ID = dslib::GenericMenu::getTypeIDByName(#cls)
