/*
 * Turns a parsed JSON layout into the objects of a menu's top and bottom screens. Population first
 * makes the screen roots and sets the backgrounds, then walks the items of each screen: a maker
 * chosen by the type key's hash creates the object, which takes inherited values, then its own,
 * joins its parent, builds its children and is registered with the menu. Two stacks follow the
 * nesting: m_typeKeys holds the types being built and m_names the names used in log lines.
 * Inheritance paths are resolved against the root last recorded in m_fileRoots, so the order in
 * which roots are recorded and dropped matters.
 */
#include "dslib/ui/json/JsonMenuPlugIn.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/LayoutKeys.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/DataLog.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/Screens.h"
#include "dslib/ui/GenericMenu.h"
#include "dslib/ui/NewBorderPanel.h"
#include "dslib/ui/NewPanel.h"

#include <array>
#include <string_view>

namespace dslib {
namespace Json {

// Members are found by the hash of their key, not by its text. The item makers use nameHash and
// recordHash as well.
const std::int32_t bgHash = generateHash("bg");
const std::int32_t nameHash = generateHash("name");
const std::int32_t recordHash = generateHash("record");
const std::int32_t menuPropertiesHash = generateHash("menuProperties");
const std::int32_t inheritFromHash = generateHash("inheritFrom");
const std::int32_t topMenuHash = generateHash("topMenu");
const std::int32_t bottomMenuHash = generateHash("bottomMenu");
const std::int32_t bgManagedByCameraHash = generateHash("isBgManagedByCamera");
const std::int32_t isBorderPanelHash = generateHash("isBorderPanel");

namespace {

// Stands in for the name of an unrecorded item, so that log lines always have something to print.
constexpr std::string_view kAnonymous = "Anonymous Object";

// Containers hold buttons, labels, sprites, check boxes and radio buttons;
// buttons of every kind hold labels and sprites; nothing nests further.
const std::array<JsonMenuPlugIn::Composition, 7> kComposition = {{
    {generateHash("borderPanel"), {1, 0x76}},
    {generateHash("button"), {2, 0x14}},
    {generateHash("label"), {4, 0}},
    {generateHash("panel"), {8, 0x76}},
    {generateHash("spriteObject"), {16, 0}},
    {generateHash("checkbox"), {32, 0x14}},
    {generateHash("radioButton"), {64, 0x14}},
}};

// Items get this before their JSON is read, but screen roots after it, so on a root these two
// indices override whatever its JSON did.
void onBothCameras(Object* obj)
{
    obj->setCameraIndex(0);
    obj->setSwappedCameraIndex(0);
}

// The first element of an array whose "name" is exactly `name`; null when none.
const JsonValue* elementNamed(const JsonValue& array, std::string_view name)
{
    for (const JsonValue& element : array.elements())
        if (element.getByHash(nameHash).asStringView() == name) return &element;
    return nullptr;
}

} // namespace

// A null menu makes beginPopulation() return false. Null includes are allowed: only paths that
// lead into another layout file then fail to resolve.
JsonMenuPlugIn::JsonMenuPlugIn(const std::string& fileName, GenericMenu* menu, const JsonObjectFactory* includes)
    : JsonBasePlugIn(fileName, new JsonMenuMakerDirectory()), m_composition(kComposition), m_menu(menu),
      m_includes(includes)
{}

const JsonMenuPlugIn::ItemCompositionStruct* JsonMenuPlugIn::compositionOf(std::int32_t key) const
{
    for (const Composition& row : m_composition)
        if (row.key == key) return &row.rule;
    return nullptr;
}

// Tests the child's own bit against the owner's mask. A button in a panel gives 0x76 & 2 = 2,
// allowed; a panel in a button gives 0x14 & 8 = 0, refused. A type without a row can neither hold
// nor be held, so a new maker also needs a row in the table before it can nest.
bool JsonMenuPlugIn::mayContain(std::int32_t ownerKey, std::int32_t childKey) const
{
    const ItemCompositionStruct* owner = compositionOf(ownerKey);
    const ItemCompositionStruct* child = compositionOf(childKey);
    return owner && child && (owner->allowedChildFlags & child->itemFlag) != 0;
}

// Needs a menu and "menuProperties" for at least one screen; otherwise it returns false before any
// item is built. Both roots are made before the first item, because items without an owner attach
// to them.
bool JsonMenuPlugIn::beginPopulation()
{
    const JsonValue& root = *m_root;
    if (!m_menu || root.empty()) return false;
    const JsonValue& top = root.getByHash(topMenuHash);
    const JsonValue& bottom = root.getByHash(bottomMenuHash);
    if (top.isEmptyValue() && bottom.isEmptyValue()) return false;
    // A missing screen is an empty value that can still be queried, so the lookups chain without a
    // check at each step.
    const JsonValue& topProps = top.getByHash(menuPropertiesHash);
    const JsonValue& bottomProps = bottom.getByHash(menuPropertiesHash);
    if (topProps.isEmptyValue() && bottomProps.isEmptyValue()) return false;
    bool rootMade = false;
    if (!topProps.isEmptyValue()) rootMade = setUpClientMenuScreenProperties(topProps, false);
    // The call stands left of the || so that the bottom root is made even when the top one has
    // already succeeded.
    if (!bottomProps.isEmptyValue()) rootMade = setUpClientMenuScreenProperties(bottomProps, true) || rootMade;
    if (!rootMade) return false;
    const JsonValue& backgrounds = root.getByHash(bgHash);
    if (backgrounds.isArray()) setUpBackgrounds(backgrounds);
    buildScreen(top, true);
    buildScreen(bottom, false);
    return true;
}

void JsonMenuPlugIn::buildScreen(const JsonValue& screenMenu, bool top)
{
    // Set before the root is looked up, as currentRoot() and plain-name inheritance both choose
    // the screen by this flag.
    m_topScreen = top;
    if (!screenMenu.isObject()) return;
    if (!currentRoot()) {
        // A screen with neither properties nor items is normal and stays silent; only items that
        // would be lost are logged.
        if (screenMenu.size() > 0)
            DSLIB_DATA_LOG("Layout %s: %s has items but no \"menuProperties\"; its items are not built\n",
                           m_fileName.c_str(), top ? "topMenu" : "bottomMenu");
        return;
    }
    for (const JsonValue::Member& member : screenMenu.members()) {
        // The properties have already been used to make the root, and they are not an item type.
        if (member.first == menuPropertiesHash) continue;
        if (!m_makers->getMakerFunc(member.first)) {
            DSLIB_DATA_LOG("Layout %s: unknown item type (name hash %d) in %s ignored\n", m_fileName.c_str(),
                           member.first, top ? "topMenu" : "bottomMenu");
            continue;
        }
        // This key stays at the outermost type while m_typeKeys grows with the nesting. For a
        // label inside a panel it remains the panel key and the top of the stack is the label key;
        // walkPath() needs both.
        m_screenTypeKey = member.first;
        m_typeKeys.push_back(member.first);
        startProduction(member.second);
        m_typeKeys.pop_back();
    }
    m_screenTypeKey = 0;
}

void JsonMenuPlugIn::startProduction(const JsonValue& value)
{
    const MakerFunc maker = m_makers->getMakerFunc(m_screenTypeKey);
    if (!maker) return;
    if (value.isObject())
        createOneOfType(value, maker, nullptr);
    else if (value.isArray())
        createMultipleOfType(value, maker, nullptr);
    else
        DSLIB_DATA_LOG("Layout %s: an item type holds neither an item nor an array of items\n", m_fileName.c_str());
}

Component* JsonMenuPlugIn::currentRoot() const
{
    return m_topScreen ? m_menu->getTopRoot() : m_menu->getBottomRoot();
}

bool JsonMenuPlugIn::setUpClientMenuScreenProperties(const JsonValue& props, bool bottom)
{
    if (props.isEmptyValue()) return false;
    // An empty "menuProperties" never gets here, so each root made has properties to read.
    Component* root = props.getByHash(isBorderPanelHash).asBool() ? static_cast<Component*>(new NewBorderPanel(0, ""))
                                                                  : new NewPanel(0, "", false);
    // The menu receives the root before its JSON is read, and nothing here deletes it if reading
    // fails.
    m_menu->setRoot(bottom, root);
    root->setFlag(Object::FLAG_NOT_DRAWN, true);
    // Inherited values go in first so that the root's own values, read next, replace them.
    checkForParent(props, root);
    if (!root->assignFromJsonData(&props)) return false;
    onBothCameras(root);
    Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    Object* screen = !screens ? nullptr
                              : (bottom ? static_cast<Object*>(screens->getBottomRoot())
                                        : static_cast<Object*>(screens->getTopRoot()));
    // Without the screens service the root stays with the menu only, and this still counts as
    // success.
    if (screen) screen->add(root);
    return true;
}

void JsonMenuPlugIn::setUpBackgrounds(const JsonValue& bgArray)
{
    BGManager* backgrounds = theDSLib ? theDSLib->bgManager : nullptr;
    if (!backgrounds || !bgArray.isArray()) return;
    for (const JsonValue& element : bgArray.elements()) {
        // Backgrounds marked as managed by the camera are left alone here.
        if (element.getByHash(bgManagedByCameraHash).asBool()) continue;
        // Layer 0 is the top screen; an element whose top-screen flag is not true goes to layer 1.
        const unsigned layer = element.getByHash(layoutkey::topScreen).asBool() ? 0 : 1;
        BGLayer* bgLayer = backgrounds->getLayer(layer);
        const std::string name = element.getByHash(layoutkey::resource).asString();
        if (!bgLayer || name.empty() || !bgLayer->isText()) continue;
        // The menu is told the path as well, so it knows which background the layer started with.
        m_menu->setInitialBGPath(layer, name);
        backgrounds->setBg(layer, name, false);
    }
}

bool JsonMenuPlugIn::createOneOfType(const JsonValue& item, MakerFunc maker, Object* owner)
{
    if (!item.isObject()) {
        DSLIB_DATA_LOG("Layout %s: an item that is not an object is skipped\n", m_fileName.c_str());
        return false;
    }
    // The maker may return null for an item it refuses. finishProductAssembly() takes the object
    // over and deletes it if it cannot be placed.
    return finishProductAssembly(item, maker(item), owner);
}

// A failed element does not stop the ones after it, and the result is true even for an empty
// array.
bool JsonMenuPlugIn::createMultipleOfType(const JsonValue& items, MakerFunc maker, Object* owner)
{
    for (const JsonValue& item : items.elements())
        createOneOfType(item, maker, owner);
    return true;
}

bool JsonMenuPlugIn::finishProductAssembly(const JsonValue& item, Object* obj, Object* owner)
{
    const bool record = item.getByHash(recordHash).asBool();
    // Recorded items are found by name, so one without a name key is dropped before anything is
    // pushed on m_names.
    if (record && !item.isValidKey(nameHash)) {
        delete obj;
        return false;
    }
    const std::string_view name = record ? item.getByHash(nameHash).asStringView() : kAnonymous;
    m_names.push_back(name);
    // Nested items go under their owner, outermost ones under the root of the current screen.
    Object* parent = owner ? owner : currentRoot();
    if (!obj || !parent) {
        delete obj;
        m_names.pop_back();
        return false;
    }
    onBothCameras(obj);
    // Inherited values must be applied before the item's own, or the parent would overwrite what
    // the item sets itself.
    checkForParent(item, obj);
    obj->assignFromJsonData(&item);
    parent->add(obj);
    // The children are built while this item's name is still on m_names, since a refused child is
    // logged under it. The result is ignored: an item whose child fails is still registered.
    finishCustomAssembly(item, obj);
    if (record)
        m_menu->recordObject(std::string(name), obj);
    else
        m_menu->addAnonymousObject(obj);
    m_names.pop_back();
    return true;
}

bool JsonMenuPlugIn::finishCustomAssembly(const JsonValue& item, Object* obj)
{
    if (!obj || m_typeKeys.empty()) return false;
    const std::int32_t ownType = m_typeKeys.back();
    // The item's own members come in ascending key order, as the makers'
    // keys do: the makers it names come up in the makers' order, without
    // asking the item for every maker it lacks.
    for (const JsonValue::Member& member : item.members()) {
        const std::int32_t key = member.first;
        const MakerFunc maker = m_makers->getMakerFunc(key);
        // Members that name no maker are plain properties, which assignFromJsonData() has already
        // been given.
        if (!maker) continue;
        const JsonValue& children = member.second;
        if (!mayContain(ownType, key)) {
            DSLIB_DATA_LOG("Layout %s: %.*s may not hold that item type (name hash %d); ignored\n", m_fileName.c_str(),
                           static_cast<int>(m_names.back().size()), m_names.back().data(), key);
            continue;
        }
        // Pushed for the child's own turn in this method and for its plain-name lookups; it must
        // be popped before any return.
        m_typeKeys.push_back(key);
        bool built = true;
        if (children.isObject())
            built = createOneOfType(children, maker, obj);
        else if (children.isArray())
            createMultipleOfType(children, maker, obj);
        m_typeKeys.pop_back();
        // A single child that fails ends the loop, so members with higher keys are not built.
        // Failures inside an array do not, as createMultipleOfType() returns true.
        if (!built) return false;
    }
    return true;
}

void JsonMenuPlugIn::checkForParent(const JsonValue& item, Object* obj)
{
    // The chain starts with the item itself, so an item that inherits from itself is caught as a
    // loop.
    m_inheritChain.assign(1, &item);
    resolveParent(item, obj);
    m_inheritChain.clear();
}

// Recurses to the farthest ancestor and applies values on the way back. If an item inherits from A
// and A from B, B's values go in first, then A's, and the caller adds the item's own last.
void JsonMenuPlugIn::resolveParent(const JsonValue& item, Object* obj)
{
    if (!obj) return;
    const JsonValue& from = item.getByHash(inheritFromHash);
    if (from.isEmptyValue()) return;
    const std::string_view path = from.asStringView();
    if (path.empty()) return;
    const JsonValue* parent = nullptr;
    if (!findParent(path, parent)) {
        clearRootTransitionRecord();
        return;
    }
    // The path was followed but nothing there has the wanted name; the item simply inherits
    // nothing.
    if (!parent) return;
    // Links are compared by address, which identifies an item within the loaded documents.
    for (const JsonValue* link : m_inheritChain) {
        if (link == parent) {
            DSLIB_DATA_LOG("Layout %s: \"inheritFrom\": \"%.*s\" comes back to an item already on its chain; "
                           "the loop is not followed\n",
                           m_fileName.c_str(), static_cast<int>(path.size()), path.data());
            clearRootTransitionRecord();
            return;
        }
    }
    // The starting item counts too, so at most kMaxInheritDepth - 1 ancestors contribute. Those
    // already on the chain still apply their values after the cut.
    if (m_inheritChain.size() >= kMaxInheritDepth) {
        DSLIB_DATA_LOG("Layout %s: \"inheritFrom\" chain longer than %zu items is cut at \"%.*s\"\n",
                       m_fileName.c_str(), kMaxInheritDepth, static_cast<int>(path.size()), path.data());
        clearRootTransitionRecord();
        return;
    }
    m_inheritChain.push_back(parent);
    resolveParent(*parent, obj);
    addVirtualProps(*parent, obj);
    m_inheritChain.pop_back();
    eraseLastKnownRootTransition();
}

bool JsonMenuPlugIn::findParent(std::string_view from, const JsonValue*& parent)
{
    // With no root recorded, the search starts in the layout's own file.
    if (m_fileRoots.empty()) recordRootTransition(*m_root);
    // A path from a file's top ("/file/...") names the same item wherever it
    // is written, and a layout's items share a few such paths: each is
    // followed once a population.
    if (from.empty() || from.front() != '/') return walkPath(from, parent);
    for (const FollowedPath& known : m_followedPaths)
        if (known.path == from) {
            // A remembered path skips the walk, so the root change that walk made is repeated
            // here. Otherwise a relative path in the found parent would be looked up in the wrong
            // file.
            if (known.fileRoot) recordRootTransition(*known.fileRoot);
            if (known.parent) parent = known.parent;
            return known.resolved;
        }
    // Comparing the count before and after the walk shows whether it moved to another root, which
    // the remembered entry must then repeat.
    const std::size_t roots = m_fileRoots.size();
    const JsonValue* found = nullptr;
    const bool resolved = walkPath(from, found);
    if (m_followedPaths.empty()) m_followedPaths.reserve(kUsualFollowedPaths);
    // Failures are remembered too. The entry holds a view of the path and pointers into the
    // documents, so it is valid only while those stay loaded.
    m_followedPaths.push_back({from, m_fileRoots.size() > roots ? m_fileRoots.back() : nullptr, found, resolved});
    if (found) parent = found;
    return resolved;
}

// False means the path broke off on the way; true with parent still null means the last step found
// no match. "/common/topMenu/button/ok" switches to the root of "common", takes its "topMenu",
// then its "button" entry, and there picks the element named "ok".
bool JsonMenuPlugIn::walkPath(std::string_view from, const JsonValue*& parent)
{
    const JsonValue* value = m_fileRoots.back();
    std::string_view wanted = from;
    bool wholeRoot = false;

    if (from.find('/') == std::string_view::npos) {
        // A plain name: a sibling of the same type in the same screen.
        value = &value->getByHash(m_topScreen ? topMenuHash : bottomMenuHash).getByHash(m_screenTypeKey);
        const std::int32_t ownType = m_typeKeys.empty() ? m_screenTypeKey : m_typeKeys.back();
        // For a nested item the search goes one type deeper: a label inside a top-screen button
        // looks under "topMenu", "button", then "label".
        if (ownType != m_screenTypeKey) value = &value->findObject(ownType);
    } else {
        std::size_t start = 0;
        bool first = true;
        while (start <= from.size()) {
            std::size_t end = from.find('/', start);
            if (end == std::string_view::npos) end = from.size();
            const std::string_view segment = from.substr(start, end - start);
            // Only a leading slash with something after it gives an empty first segment here; a
            // path such as "topMenu/button/ok" stays in the current file.
            const bool fileSegment = first && start == 0 && segment.empty() && end < from.size();
            first = false;
            start = end + 1;
            if (fileSegment) {
                // "/name/...": the next segment names a layout file.
                std::size_t fileEnd = from.find('/', start);
                if (fileEnd == std::string_view::npos) fileEnd = from.size();
                const std::string_view file = from.substr(start, fileEnd - start);
                // For a path that is only "/common" this passes the end and stops the loop,
                // leaving the file name as the name the root must carry.
                start = fileEnd + 1;
                if (file == m_fileName) {
                    value = m_root;
                } else {
                    const JsonValue& included =
                        m_includes ? m_includes->grabIncludeFile(std::string(file)) : JsonValue::emptyVal;
                    if (included.isEmptyValue()) return false;
                    value = &included;
                }
                recordRootTransition(*value);
                wanted = file;
                continue;
            }
            wanted = segment;
            const std::int32_t hash = generateHash(segment);
            if (hash == menuPropertiesHash) {
                value = &value->getByHash(hash);
                // Properties are accepted without a name check, and segments after this one are
                // not read.
                wholeRoot = true;
                break;
            }
            if (hash == topMenuHash || hash == bottomMenuHash) {
                value = &value->getByHash(hash);
                if (value->isEmptyValue()) return false;
            } else if (m_makers->getMakerFunc(hash)) {
                value = &value->findObject(hash);
                if (value->isEmptyValue()) return false;
            } else if (value->isObject()) {
                // A lone item instead of an array: its name must match the segment, and the walk
                // stays on it.
                if (value->getByHash(nameHash).asStringView() != segment) return false;
            } else if (value->isArray()) {
                value = elementNamed(*value, segment);
                if (!value) return false;
            }
        }
    }

    if (value->isObject()) {
        if (wholeRoot || value->getByHash(nameHash).asStringView() == wanted) parent = value;
    } else if (value->isArray()) {
        // Reached when the path ends on an array, as a plain name does for a type with several
        // items.
        parent = elementNamed(*value, wanted);
    }
    return true;
}

// Only the parent's "inheritable" object is passed on; its other members, such as its name or
// children, are not.
void JsonMenuPlugIn::addVirtualProps(const JsonValue& parent, Object* obj)
{
    const JsonValue& inheritable = parent.getByHash(layoutkey::inheritable);
    if (inheritable.isObject()) obj->assignFromJsonData(&inheritable);
}

} // namespace Json
} // namespace dslib
