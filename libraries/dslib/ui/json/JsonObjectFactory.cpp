/*
 * Runs one population at a time from layout name to built client. populate makes the plug-in,
 * reads the main file into the plug-in's own tree, loads the includes into m_includes and then
 * lets the plug-in build, which reaches the include table through the factory pointer it was
 * given. A non-null m_plugIn marks a population as running, so every way out of populate after
 * that point goes through deinit. The include walk is recursive and ends because a file is
 * followed only when it is newly added to the table. The maker directory and plug-in base at the
 * top supply the type lookup and the ownership that the plug-ins build on.
 */
#include "dslib/ui/json/JsonObjectFactory.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/LayoutKeys.h"
#include "dslib/core/Object.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/JsonReader.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/Screens.h"
#include "dslib/ui/GenericMenu.h"
#include "dslib/ui/json/JsonMenuPlugIn.h"

#include <algorithm>

namespace dslib {

namespace {

const std::int32_t includeHash = generateHash("include");

} // namespace

namespace Json {

bool JsonBaseMakerDirectory::registerMakerFunc(const std::string& typeName, MakerFunc maker)
{
    // Refusing a null maker here lets a null answer from getMakerFunc mean only that the key is
    // not registered.
    if (!maker || typeName.empty()) return false;
    const std::int32_t key = generateHash(typeName);
    // The insertion point keeps the entries ascending by key, which getMakerFunc relies on to stop
    // early. A key already present is found at this same position.
    const auto at = std::lower_bound(m_makers.begin(), m_makers.end(), key,
                                     [](const auto& entry, std::int32_t k) { return entry.first < k; });
    if (at != m_makers.end() && at->first == key) return false;
    m_makers.insert(at, {key, maker});
    return true;
}

MakerFunc JsonBaseMakerDirectory::getMakerFunc(const int& hash) const
{
    // The first key not below the hash settles the answer. With keys 3, 8 and 12, asking for 5
    // stops at 8 and answers null without looking at 12.
    for (const auto& entry : m_makers)
        if (entry.first >= hash) return entry.first == hash ? entry.second : nullptr;
    return nullptr;
}

void JsonBaseMakerDirectory::getRegisteredMakerKeys(std::vector<int>& out) const
{
    for (const auto& entry : m_makers)
        out.push_back(entry.first);
}

JsonBasePlugIn::JsonBasePlugIn(const std::string& fileName, const JsonBaseMakerDirectory* makers)
    : m_fileName(fileName), m_root(new JsonValue()), m_makers(makers)
{}

JsonBasePlugIn::~JsonBasePlugIn()
{
    // The tree was allocated by the constructor and the makers were handed to it, so both end
    // here. Copying is deleted in the header, which keeps a second object from deleting them
    // again.
    delete m_root;
    delete m_makers;
}

} // namespace Json

void JsonObjectFactory::deinit()
{
    // The plug-in goes before the include table because it can hold pointers to values inside the
    // included trees.
    delete m_plugIn;
    // Needed for more than tidiness: ascertainAppropriatePlugIn refuses each population while this
    // pointer is set, and the destructor calls deinit again.
    m_plugIn = nullptr;
    m_includes.clear();
    m_walking.clear();
}

bool JsonObjectFactory::populate(const std::string& name, JsonClient* client)
{
    // A population started from inside another one must not drop the
    // running one's plug-in and includes, so a refusal here returns at once.
    if (!ascertainAppropriatePlugIn(name, client)) return false;
    init();
    // Set before any include is followed, so that a message about a cycle can name the main file
    // as the includer.
    m_walking = name;
    // From here a failure must call deinit, or the plug-in left behind would block every later
    // populate.
    if (!readJsonFile(name, m_plugIn->getRoot())) {
        deinit();
        return false;
    }
    // The order matters: the includes have to be in the table before the plug-in builds, since
    // items may inherit from them. If the includes fail, beginPopulation is not called.
    const bool built = buildHiearchy(m_plugIn->getRoot()) && m_plugIn->beginPopulation();
    if (!built) DSLIB_DATA_LOG("Layout json/%s.json cannot be built into a menu\n", name.c_str());
    deinit();
    return built;
}

bool JsonObjectFactory::ascertainAppropriatePlugIn(const std::string& name, JsonClient* client)
{
    if (m_plugIn) {
        DSLIB_DATA_LOG("JsonObjectFactory: populate of %s refused while another population runs\n", name.c_str());
        return false;
    }
    if (!client || client->getClientType() != 0) return false;
    // Type 0 is carried only by menus.
    m_plugIn = new Json::JsonMenuPlugIn(name, static_cast<GenericMenu*>(client), this);
    return true;
}

bool JsonObjectFactory::isSafeLayoutName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    // The bound includes name.size() so that a trailing slash yields one last empty segment. For
    // "a/" the first pass takes "a" and sets start to 2, then the second finds an empty segment
    // and refuses the name.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string segment = name.substr(start, end - start);
        if (segment == ".." || segment == "." || segment.empty()) return false;
        start = end + 1;
    }
    return true;
}

bool JsonObjectFactory::readJsonFile(const std::string& name, Json::JsonValue& out)
{
    if (!isSafeLayoutName(name)) {
        DSLIB_DATA_LOG("JsonObjectFactory: layout name \"%s\" refused\n", name.c_str());
        return false;
    }
    ResourceManager* resources = theDSLib ? theDSLib->resourceManager : nullptr;
    if (!resources) return false;
    std::string path;
    // Ten is the length of "json/" plus ".json", so the appends need no second allocation.
    path.reserve(name.size() + 10);
    path.append("json/").append(name).append(".json");
    ResourceRef<ResourceData, 0> found = resources->getNonSafe(path);
    if (!found) {
        DSLIB_DATA_LOG("Layout json/%s.json cannot be read: no such file\n", name.c_str());
        return false;
    }
    ResourceLoader* loader = found.getLoader();
    // Paired with the unload at the end. A return added between the two would skip that unload.
    loader->load();
    bool parsed = false;
    // This reason stands unless the parser reports an error of its own, so it also covers a
    // resource that is not binary and a null payload.
    std::string why = "no data";
    const ResourceData* data = loader->getData();
    if (data && data->getType() == ResourceData::kBinary) {
        const auto* bytes = static_cast<const BinaryResourceData*>(data);
        const char* begin = reinterpret_cast<const char*>(bytes->getPayload());
        Json::JsonReader reader;
        // A null payload stops the expression before the pointer arithmetic and the parse, leaving
        // parsed false.
        parsed = begin && reader.parse(begin, begin + bytes->getPayloadSize(), out);
        if (begin && !parsed && !reader.getErrors().empty()) {
            const Json::JsonReader::ErrorInfo& error = reader.getErrors().front();
            why = reader.getLocationLineAndColumn(error.token_.start_) + ": " + error.message_;
        }
    }
    // One line naming the file, whatever the fault: the menu built from it
    // stays empty.
    if (!parsed) DSLIB_DATA_LOG("Layout json/%s.json cannot be read: %s\n", name.c_str(), why.c_str());
    loader->unload();
    return parsed;
}

bool JsonObjectFactory::buildHiearchy(const Json::JsonValue& tree)
{
    const Json::JsonValue& include = tree.getByHash(includeHash);
    // No "include" key counts as success, and it is also where the recursion through nested
    // includes ends.
    if (include.isEmptyValue()) return true;
    // Follows an added include's own includes with that file as the includer.
    auto follow = [this](const std::string& name) {
        // The current includer is put aside and restored afterwards, so the next element of an
        // array is reported under the right file. The tree passed on is a reference into
        // m_includes, which stays valid while deeper calls insert, because a std::map does not
        // move its elements.
        const std::string includer = std::move(m_walking);
        m_walking = name;
        buildHiearchy(m_includes[name]);
        m_walking = includer;
    };
    if (include.isString()) {
        const std::string name = include.asString();
        // A known file is not followed again, since that happened when it was added. An unreadable
        // single include fails this call, whereas an unreadable array element is skipped. Inside a
        // nested include the result is dropped by follow, so only the main file's single include
        // can stop the population.
        switch (addIncludeToHierarchy(name)) {
        case includeKnown: return true;
        case includeUnreadable: return false;
        default: follow(name); return true;
        }
    }
    if (include.isArray()) {
        for (const Json::JsonValue& element : include.elements()) {
            const std::string name = element.asString();
            const std::uint8_t result = addIncludeToHierarchy(name);
            // An unreadable one was named when it was read, and is skipped.
            if (result == includeAdded) follow(name);
        }
        return true;
    }
    DSLIB_DATA_LOG("Layout \"include\" is neither a name nor an array of names\n");
    return false;
}

std::uint8_t JsonObjectFactory::addIncludeToHierarchy(const std::string& name)
{
    // The main file's tree lives in the plug-in and not in m_includes, so the table lookup below
    // would not catch it.
    if (m_plugIn && name == m_plugIn->getFileName()) {
        // Named after the file whose include closes the cycle.
        DSLIB_DATA_LOG("Layout %s includes %s, the layout being built; the include is ignored\n",
                       (m_walking.empty() ? name : m_walking).c_str(), name.c_str());
        return includeKnown;
    }
    // Tested before reading, so a file included by two others is parsed once.
    if (m_includes.count(name)) return includeKnown;
    // An include is one file name: inheritance paths ("/file/item") give
    // the slash its meaning, so no folder, parent or drive may come with it.
    if (!isPlainFileName(name)) {
        DSLIB_DATA_LOG("Layout include \"%s\" refused: not a plain file name\n", name.c_str());
        return includeUnreadable;
    }
    // Parsed into a local tree first, so a file that fails to parse leaves no entry in the table.
    Json::JsonValue tree;
    if (!readJsonFile(name, tree)) return includeUnreadable;
    // Stored before its own includes are followed, so a cycle ends here.
    m_includes[name] = std::move(tree);
    return includeAdded;
}

const Json::JsonValue& JsonObjectFactory::grabIncludeFile(const std::string& name) const
{
    // Uses find because operator[] would add an empty entry for an unknown name, and that name
    // would then count as loaded.
    const auto found = m_includes.find(name);
    return found == m_includes.end() ? Json::JsonValue::emptyVal : found->second;
}

bool JsonObjectFactory::addToScreenOrOwner(const Json::JsonValue& item, Object* obj, Object* owner)
{
    if (!obj) return false;
    if (owner) {
        owner->add(obj);
        return true;
    }
    // When the library, its screens or the chosen root is absent, obj is attached nowhere. The
    // answer is false either way, so a caller cannot tell this from a successful add to a root.
    Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    if (screens) {
        Object* root = item.getByHash(layoutkey::topScreen).asBool() ? static_cast<Object*>(screens->getTopRoot())
                                                                     : static_cast<Object*>(screens->getBottomRoot());
        if (root) root->add(obj);
    }
    return false;
}

} // namespace dslib
