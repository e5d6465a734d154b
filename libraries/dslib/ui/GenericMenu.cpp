/*
 * Builds a menu from a layout, keeps its objects in lookup tables, routes its button events and
 * releases everything at the end. initMenu hands the menu to the JSON factory, and the private
 * setters (setRoot, recordObject, addAnonymousObject) fill the tables. Objects are keyed by name
 * hash, while button names map to ids and ids to handlers, so an event travels from id to handler
 * without touching the object table. The tables hold raw pointers, so each release path drops the
 * entries of an object and its contents along with it.
 */
#include "dslib/ui/GenericMenu.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Object.h"
#include "dslib/core/SafeNuke.h"
#include "dslib/core/StringUtils.h"
#include "dslib/render/Screens.h"
#include "dslib/ui/ClassIdRegistry.h"
#include "dslib/ui/Component.h"
#include "dslib/ui/json/JsonObjectFactory.h"

#include <unordered_set>

namespace dslib {

namespace {

constexpr unsigned kButtonClassId = 17;
constexpr unsigned kPanelClassId = 6;
constexpr unsigned kBorderPanelClassId = 7;

// Null until the library and its screens exist; update then leaves the root unattached and tries
// again on its next call.
Object* screenObject(bool bottom)
{
    Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    if (!screens) return nullptr;
    return bottom ? static_cast<Object*>(screens->getBottomRoot()) : static_cast<Object*>(screens->getTopRoot());
}

// The roots a screen value names: top, bottom or both (null slots skipped).
template <typename F>
void forScreen(GenericMenu::menuScreen screen, Component* top, Component* bottom, F&& f)
{
    if ((screen == GenericMenu::TOP_SCREEN || screen == GenericMenu::BOTH_SCREENS) && top) f(top);
    if ((screen == GenericMenu::BOTTOM_SCREEN || screen == GenericMenu::BOTH_SCREENS) && bottom) f(bottom);
}

// Gathers all descendants at every depth but not obj itself, which the caller handles separately.
void collectInside(const Object* obj, std::unordered_set<const Object*>& out)
{
    for (const Object* child : obj->getChildren()) {
        out.insert(child);
        collectInside(child, out);
    }
}

} // namespace

// A lasting object, because getButtonName returns a reference and needs something to refer to when
// no id matches.
const std::string GenericMenu::ms_GenericMenuButtonNoName = "NoName";

GenericMenu::GenericMenu() : JsonClient(0)
{}

GenericMenu::GenericMenu(const std::string& layoutName) : JsonClient(0)
{
    // The derived part is not constructed yet, so virtual calls made on the menu during this
    // population cannot reach a derived override.
    initMenu(layoutName);
}

// Although declared pure virtual, the destructor needs this body because every derived destructor
// calls it.
GenericMenu::~GenericMenu()
{
    deInitMenu();
}

void GenericMenu::initMenu(const std::string& layoutName)
{
    if (m_initialised) return;
    JsonObjectFactory* factory = theDSLib ? theDSLib->jsonObjectFactory : nullptr;
    // A missing factory counts as a failed layout, just like a population that returns false.
    if (factory && factory->populate(layoutName, this))
        m_initialised = true;
    else
        ++ms_failedLayouts;
}

void GenericMenu::deInitMenu()
{
    // Recorded and anonymous objects go before the roots: a parentless root is deleted at once
    // along with the owned objects inside it, which would leave these tables pointing at freed
    // memory.
    for (auto& entry : m_objects)
        safeNuke(entry.second);
    m_objects.clear();
    for (Object*& obj : m_anonymous)
        safeNuke(obj);
    m_anonymous.clear();
    m_buttonHandlers.clear();
    m_buttonNames.clear();
    safeNuke(m_topRoot);
    safeNuke(m_bottomRoot);
    m_initialised = false;
}

void GenericMenu::receive(const Event<ButtonEvent>& event)
{
    const ButtonEvent& data = event.getData();
    const auto handler = m_buttonHandlers.find(data.id);
    if (handler != m_buttonHandlers.end())
        handler->second(data.state, this);
    else
        evalButtonPress(data.state, data.id);
}

void GenericMenu::evalButtonPress(ButtonState::Type, unsigned)
{}

void GenericMenu::update()
{
    if (!m_initialised) return;
    // The parent test makes this cheap to call repeatedly: a root is added once, and again only if
    // it has since been detached.
    if (m_topRoot && !m_topRoot->getParent())
        if (Object* screen = screenObject(false)) screen->add(m_topRoot);
    if (m_bottomRoot && !m_bottomRoot->getParent())
        if (Object* screen = screenObject(true)) screen->add(m_bottomRoot);
}

void GenericMenu::setVisible(menuScreen screen, bool visible)
{
    forScreen(screen, m_topRoot, m_bottomRoot, [visible](Component* root) { root->setVisible(visible); });
}

bool GenericMenu::isVisible(menuScreen screen) const
{
    switch (screen) {
    case TOP_SCREEN: return m_topRoot && m_topRoot->isVisible();
    case BOTTOM_SCREEN: return m_bottomRoot && m_bottomRoot->isVisible();
    case BOTH_SCREENS: {
        // Only existing roots are asked. With just a visible top root the answer is true; any is
        // needed because all starts true and would otherwise report a menu without roots as
        // visible.
        bool any = false;
        bool all = true;
        forScreen(screen, m_topRoot, m_bottomRoot, [&](Component* root) {
            any = true;
            all = all && root->isVisible();
        });
        return any && all;
    }
    }
    return false;
}

// Answers for one screen at a time; BOTH_SCREENS gives false even when two roots exist.
bool GenericMenu::screenExists(menuScreen screen) const
{
    switch (screen) {
    case TOP_SCREEN: return m_topRoot != nullptr;
    case BOTTOM_SCREEN: return m_bottomRoot != nullptr;
    default: return false;
    }
}

void GenericMenu::getScreenAs(menuScreen screen, unsigned typeId, Component*& out) const
{
    if (typeId != kPanelClassId && typeId != kBorderPanelClassId) return;
    Component* root = screen == TOP_SCREEN ? m_topRoot : (screen == BOTTOM_SCREEN ? m_bottomRoot : nullptr);
    if (root && root->instanceOf(typeId)) out = root;
}

std::string GenericMenu::getInitialBGPath(unsigned layer) const
{
    return layer < 2 ? m_initialBGPaths[layer] : std::string();
}

Object* GenericMenu::getObjectHelper(const int& hash) const
{
    const auto found = m_objects.find(hash);
    return found == m_objects.end() ? nullptr : found->second;
}

Object* GenericMenu::getObject(const std::string& name) const
{
    return getObjectHelper(generateHash(name));
}

Object* GenericMenu::getObject(const int& hash) const
{
    return getObjectHelper(hash);
}

bool GenericMenu::hasObject(const std::string& name) const
{
    return getObject(name) != nullptr;
}

bool GenericMenu::eraseObject(const std::string& name)
{
    return eraseObject(generateHash(name));
}

bool GenericMenu::eraseObject(const int& hash)
{
    const auto found = m_objects.find(hash);
    if (found == m_objects.end() || found->second->instanceOf(kButtonClassId)) return false;
    Object* obj = found->second;
    m_objects.erase(found);
    // The walk needs obj's children, so it must come before safeNuke, which may delete obj at
    // once.
    forgetInside(obj);
    safeNuke(obj);
    return true;
}

void GenericMenu::getObjectsOfType(unsigned typeId, std::vector<Object*>& out, ObjectSearchFlag flags) const
{
    // The flags are bits: SEARCH_ALL is 1 | 2 = 3 and passes both tests. out is not cleared first.
    if (flags & SEARCH_RECORDED)
        for (const auto& entry : m_objects)
            if (entry.second->instanceOf(typeId)) out.push_back(entry.second);
    if (flags & SEARCH_ANONYMOUS)
        for (Object* obj : m_anonymous)
            if (obj->instanceOf(typeId)) out.push_back(obj);
}

unsigned GenericMenu::getButtonId(const std::string& name) const
{
    const auto found = m_buttonNames.find(name);
    return found == m_buttonNames.end() ? static_cast<unsigned>(-1) : found->second;
}

// Searches by value through the whole map. The reference points at a map key, so it lasts only
// until deInitMenu clears the names.
const std::string& GenericMenu::getButtonName(unsigned id) const
{
    for (const auto& entry : m_buttonNames)
        if (entry.second == id) return entry.first;
    return ms_GenericMenuButtonNoName;
}

// Works only after population, when the names are known. Handlers are stored by id, so a second
// registration for the same button replaces the first.
void GenericMenu::registerButtonHandler(const std::string& buttonName, ButtonHandler handler)
{
    const auto found = m_buttonNames.find(buttonName);
    if (!handler || found == m_buttonNames.end()) return;
    m_buttonHandlers[found->second] = handler;
}

void GenericMenu::setRoot(bool bottom, Component* root)
{
    // A menu populated again after a failed population drops the old root.
    Component*& slot = bottom ? m_bottomRoot : m_topRoot;
    // Setting the same root again must not release it, hence the comparison.
    if (slot != root) safeNuke(slot);
    slot = root;
}

void GenericMenu::setInitialBGPath(unsigned layer, const std::string& name)
{
    if (layer < 2) m_initialBGPaths[layer] = name;
}

void GenericMenu::recordObject(const std::string& name, Object* obj)
{
    const std::int32_t hash = generateHash(name);
    const auto earlier = m_objects.find(hash);
    if (earlier != m_objects.end()) {
        const auto buttonName = m_buttonNames.find(name);
        // The name gives up the old button's id. If the replacement is a button, its own id is
        // written below; otherwise the entry stays at 0.
        if (buttonName != m_buttonNames.end()) buttonName->second = 0;
        Object* old = earlier->second;
        m_objects.erase(earlier);
        // What stood inside the old object goes with it.
        forgetInside(old);
        safeNuke(old);
    }
    if (obj->instanceOf(kButtonClassId)) {
        NewButton* button = static_cast<NewButton*>(obj);
        // A button that already reports to this menu is not subscribed a second time.
        if (!button->isSubscribed(this)) button->subscribe(this);
        m_buttonNames[name] = button->getId();
    }
    m_objects[hash] = obj;
}

void GenericMenu::addAnonymousObject(Object* obj)
{
    obj->setFlag(Object::FLAG_OWNED, true);
    m_anonymous.push_back(obj);
}

void GenericMenu::forgetInside(Object* obj)
{
    std::unordered_set<const Object*> inside;
    collectInside(obj, inside);
    if (inside.empty()) return;
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (inside.count(it->second)) {
            // Once its entry is gone the menu can no longer release this object, so the owned flag
            // passes that duty to the tree.
            it->second->setFlag(Object::FLAG_OWNED, true);
            it = m_objects.erase(it);
        } else {
            ++it;
        }
    }
    // These need no flag change, since addAnonymousObject already marked them as owned.
    m_anonymous.remove_if([&inside](Object* o) { return inside.count(o) != 0; });
}

namespace {

// A function-local static is built on first use, so class ids can be taken from static
// initialisers in any source file, whatever order those run in.
ClassIdRegistry& menuClasses()
{
    static ClassIdRegistry s_registry{
        "GenericMenu",
        "<! GenericMenuID OUT OF RANGE !>",
        "IDs out of synch with vectors; DEF_GENERIC_MENU_ID has probably been omitted at the top of a class "
        "implementation.\n",
        {},
        GenericMenu::GENERIC_MENU_ID + 1};
    return s_registry;
}

} // namespace

GenericMenuID GenericMenu::getTypeIDByName(const char* className)
{
    return menuClasses().add(className);
}

const char* GenericMenu::getNameByTypeID(GenericMenuID id)
{
    return menuClasses().nameOf(id);
}

std::vector<const char*>& GenericMenu::getNameVector()
{
    return menuClasses().names;
}

} // namespace dslib
