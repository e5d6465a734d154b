#pragma once
// Fills a client object from a layout file. A population reads
// "json/" + name + ".json", loads every file named under "include" (and their
// own includes) into an include table, lets the plug-in that knows the
// client's kind build it, and then drops the plug-in and the include table.
// Nothing is kept from one population to the next.

#include "dslib/data/JsonValue.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dslib {

class Object;

class JsonClient {
public:
    // 0 is the menu client, the only kind the factory builds.
    using clientType = std::int32_t;

    explicit JsonClient(clientType type) : m_clientType(type) {}
    ~JsonClient() {}

    clientType getClientType() const { return m_clientType; }

private:
    clientType m_clientType;
};

namespace Json {

using MakerFunc = Object* (*)(const JsonValue& item);

// The makers one plug-in knows, keyed by the hash of the item type name.
class JsonBaseMakerDirectory {
public:
    JsonBaseMakerDirectory() { m_makers.reserve(kUsualMakers); }
    virtual ~JsonBaseMakerDirectory() = default;
    JsonBaseMakerDirectory(const JsonBaseMakerDirectory&) = delete;
    JsonBaseMakerDirectory& operator=(const JsonBaseMakerDirectory&) = delete;

    // False for a null maker, an empty name, or a name already registered
    // (the first registration stays).
    bool registerMakerFunc(const std::string& typeName, MakerFunc maker);
    // Null when nothing is registered under the hash.
    MakerFunc getMakerFunc(const int& hash) const;
    // Appends every registered key in ascending signed order.
    void getRegisteredMakerKeys(std::vector<int>& out) const;

private:
    static constexpr std::size_t kUsualMakers = 8;
    // Ascending by key: a handful of entries, asked for on every item member.
    std::vector<std::pair<std::int32_t, MakerFunc>> m_makers;
};

// Builds one kind of client from a parsed layout; lives for one population.
class JsonBasePlugIn {
public:
    // Takes ownership of `makers`.
    JsonBasePlugIn(const std::string& fileName, const JsonBaseMakerDirectory* makers);
    virtual ~JsonBasePlugIn();
    JsonBasePlugIn(const JsonBasePlugIn&) = delete;
    JsonBasePlugIn& operator=(const JsonBasePlugIn&) = delete;

    virtual bool beginPopulation() = 0;
    virtual void startProduction(const JsonValue& value) = 0;

    const std::string& getFileName() const { return m_fileName; }
    JsonValue& getRoot() { return *m_root; }
    const JsonBaseMakerDirectory* getMakers() const { return m_makers; }

protected:
    std::string m_fileName;
    JsonValue* m_root;
    const JsonBaseMakerDirectory* m_makers;
};

} // namespace Json

class JsonObjectFactory {
public:
    enum IncludeResult : std::uint8_t {
        includeAdded = 0,
        includeKnown = 1,      // already loaded, or the file being populated
        includeUnreadable = 2, // missing, malformed, or a refused name
    };

    JsonObjectFactory() = default;
    ~JsonObjectFactory() { deinit(); }
    JsonObjectFactory(const JsonObjectFactory&) = delete;
    JsonObjectFactory& operator=(const JsonObjectFactory&) = delete;

    void init() {}
    // Drops the current plug-in and the include table.
    void deinit();

    // True only when the client was built. Refused without touching anything
    // while another population runs.
    bool populate(const std::string& name, JsonClient* client);
    bool ascertainAppropriatePlugIn(const std::string& name, JsonClient* client);
    // Reads and parses "json/" + name + ".json". False for a missing file, a
    // parse error, or a name that could leave the layout folder ("..",
    // absolute, backslashes).
    bool readJsonFile(const std::string& name, Json::JsonValue& out);
    // Loads the includes named by `tree`, recursively; see IncludeResult.
    bool buildHiearchy(const Json::JsonValue& tree);
    std::uint8_t addIncludeToHierarchy(const std::string& name);
    // The include table's tree, or JsonValue::emptyVal.
    const Json::JsonValue& grabIncludeFile(const std::string& name) const;
    // With an owner: adds obj to it and answers true. Without: adds obj to
    // the top or bottom screen object by the item's "topScreen" and answers
    // false. No object: false.
    bool addToScreenOrOwner(const Json::JsonValue& item, Object* obj, Object* owner);

    // True while a population runs.
    bool isPopulating() const { return m_plugIn != nullptr; }
    std::size_t getIncludeCount() const { return m_includes.size(); }

    // Whether a layout name from data may be used as a path piece.
    static bool isSafeLayoutName(const std::string& name);

private:
    std::map<std::string, Json::JsonValue> m_includes;
    Json::JsonBasePlugIn* m_plugIn = nullptr;
    // The file whose includes are being followed, for messages.
    std::string m_walking;
};

} // namespace dslib
