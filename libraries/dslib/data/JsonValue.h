#pragma once

// A value of the engine's JSON dialect. Objects do not keep their member
// names: a member is known by the dslib::generateHash of its name, and
// members iterate in ascending order of those hashes. There is no floating
// point: the reader turns every non-integer into a real of payload 0.
//
// Lookups that miss answer the shared value emptyVal (type empty), so chains
// of lookups need no checks; writes into emptyVal are refused.
//
// A tree the reader makes keeps its blocks in one arena owned by its root and
// freed with it, without a walk (the arena's rules: JsonPool.h). Such a tree
// is read and changed as any other, in place: every path to a value answers
// that same value, before and after any change, and a reference into the
// tree stays valid under the same rules as on a tree made in code. The
// first change through its root marks the tree changed (one walk); from then
// on its values may hold blocks of their own, and the root's going walks the
// tree to free them. Moving a value out of a changed read tree copies it
// (the value itself stands in the tree's arena) and leaves it null.

#include "dslib/data/JsonPool.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace dslib {
namespace Json {

enum JsonValueType {
    nullValue = 0,
    emptyValue = 1, // what a lookup that found nothing answers
    intValue = 2,
    uintValue = 3,
    realValue = 4,
    stringValue = 5,
    booleanValue = 6,
    arrayValue = 7,
    objectValue = 8,
    stringHashValue = 9,
};

class JsonValue {
public:
    using Array = std::vector<JsonValue, JsonAllocator<JsonValue>>;
    // Members sorted by ascending hash, one per hash. A reference to a member
    // stays valid until a member is added to or removed from the same object.
    using Member = std::pair<std::int32_t, JsonValue>;
    using Object = std::vector<Member, JsonAllocator<Member>>;

    static JsonValue emptyVal;
    static JsonValue null;
    static constexpr std::int32_t minInt = INT32_MIN;
    static constexpr std::int32_t maxInt = INT32_MAX;
    static constexpr std::uint32_t maxUInt = UINT32_MAX;

    JsonValue(JsonValueType type = nullValue) : m_value{}, m_type(type), m_storage(ownBlocks)
    {
        if (type == stringValue || type == arrayValue || type == objectValue || type == stringHashValue) initPayload();
    }
    JsonValue(std::int32_t value);
    JsonValue(std::uint32_t value);
    JsonValue(bool value);
    JsonValue(const char* value);
    JsonValue(const std::string& value);
    // A value of type real with the given 64-bit payload.
    static JsonValue makeReal(std::uint64_t payload);
    // A value of type string hash (-1 means unset).
    static JsonValue makeStringHash(std::int32_t hash);

    JsonValue(const JsonValue& other);
    // Moving leaves the source null; the shared empty value is left as it is.
    // A value of a changed read tree is copied out of it.
    JsonValue(JsonValue&& other) noexcept : m_value(other.m_value), m_type(other.m_type), m_storage(other.m_storage)
    {
        if (other.m_type == emptyValue) return;
        if (inChangedTree(m_storage)) {
            copyOutOfTree(other);
            return;
        }
        other.m_value = {};
        other.m_type = nullValue;
        other.m_storage = ownBlocks;
    }
    ~JsonValue()
    {
        if (m_storage != inTree && (m_type == stringValue || m_type == arrayValue || m_type == objectValue)) release();
    }
    // Relocates a value as it is, wherever its blocks are, leaving the source
    // null: an element moved by its container as it grows (JsonAllocator), or
    // by the values' own code to its place in a tree.
    struct Relocation {};
    JsonValue(Relocation, JsonValue& from) noexcept
        : m_value(from.m_value), m_type(from.m_type), m_storage(from.m_storage)
    {
        if (from.m_type == emptyValue) return;
        from.m_value = {};
        from.m_type = nullValue;
        from.m_storage = ownBlocks;
    }
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    void swap(JsonValue& other) noexcept;
    friend void swap(JsonValue& a, JsonValue& b) noexcept { a.swap(b); }

    JsonValueType type() const { return m_type; }
    bool isNull() const { return m_type == nullValue; }
    bool isEmptyValue() const { return m_type == emptyValue; }
    bool isInt() const { return m_type == intValue; }
    bool isUInt() const { return m_type == uintValue; }
    bool isReal() const { return m_type == realValue; }
    bool isString() const { return m_type == stringValue; }
    bool isBool() const { return m_type == booleanValue; }
    bool isArray() const { return m_type == arrayValue; }
    bool isObject() const { return m_type == objectValue; }

    // Lookups (emptyVal when absent).
    const JsonValue& findObject(std::int32_t hash) const;
    const JsonValue& findObject(const std::string& name) const;
    // Inline: widgets ask every item for each key they know, most of them
    // absent, and layout objects hold a handful of members (see findMember).
    const JsonValue& getByHash(std::int32_t hash) const
    {
        if (m_type != objectValue) return emptyVal;
        if (m_value.object->size() <= kShortWalk) {
            for (const Member& m : *m_value.object)
                if (m.first >= hash) return m.first == hash ? m.second : emptyVal;
            return emptyVal;
        }
        const Member* member = findMember(hash);
        return member ? member->second : emptyVal;
    }
    const JsonValue& operator[](const std::string& name) const;
    const JsonValue& operator[](unsigned index) const;
    JsonValue& operator[](unsigned index);
    bool isValidKey(std::int32_t hash) const;
    bool isValidKey(const std::string& name) const;
    bool isValidIndex(unsigned index) const;
    void getMemberNames(std::vector<std::int32_t>& hashes) const;
    unsigned size() const;
    bool empty() const;

    // Conversions. asInt and asUInt answer a number outside their range
    // (a uint above maxInt, a negative int, a real's 64-bit payload) as the
    // nearest end of it.
    std::int32_t asInt() const;
    std::uint32_t asUInt() const;
    bool asBool() const;
    std::string asString() const;
    // What asString answers, without a copy: valid while the value lives
    // unchanged.
    std::string_view asStringView() const;
    std::int32_t asStringHash() const;
    std::int64_t asDouble() const;
    bool isConvertibleTo(JsonValueType type) const;

    bool operator==(const JsonValue& other) const;
    bool operator!=(const JsonValue& other) const { return !(*this == other); }
    bool containsObject(const JsonValue& value) const;
    void getAllOfType(JsonValueType type, std::vector<JsonValue>& out) const;
    JsonValue get(const std::string& name, const JsonValue& defaultValue) const;
    JsonValue get(unsigned index, const JsonValue& defaultValue) const;

    // Changes.
    JsonValue& addMember(std::int32_t hash);
    JsonValue& addArrayElement(unsigned index);
    JsonValue removeMember(std::int32_t hash);
    void clear();

    // Direct access for readers of whole trees (empty containers for other types).
    const Object& members() const;
    const Array& elements() const;
    // The raw 64-bit payload of a real.
    std::uint64_t realPayload() const { return m_type == realValue ? m_value.real : 0; }

    // Called on every write into emptyVal; does nothing.
    static void constNullWarning(const JsonValue& value);

private:
    struct SharedTag {};
    constexpr JsonValue(JsonValueType type, SharedTag) : m_value{}, m_type(type), m_storage(ownBlocks) {}

    // Where a string's or container's blocks are: bits of a value of a read
    // tree, none for a value whose blocks are its own (from the pool), as are
    // those of everything under it.
    using Storage = std::uint8_t;
    static constexpr Storage ownBlocks = 0;
    static constexpr Storage inArena = 1;       // its string, or its container, stands in the tree's arena
    static constexpr Storage bufferInArena = 2; // its container's elements stand in the arena
    static constexpr Storage ownsArena = 4;     // the root: its container is the arena's first block
    static constexpr Storage changed = 8;       // the tree was changed: values under it may hold blocks of their own
    static constexpr Storage inTree = inArena | bufferInArena;
    static constexpr Storage treeRoot = inTree | ownsArena;
    // A value of a changed read tree other than its root: it stands in the
    // arena, or holds values that do, so it is copied out of the tree.
    static bool inChangedTree(Storage storage) { return (storage & (changed | ownsArena)) == changed; }
    void copyOutOfTree(JsonValue& from) noexcept;
    // Before a change to the value's contents: a read tree's root marks its
    // tree changed first (a value inside an unchanged read tree is changed
    // only through its root).
    void prepareChange()
    {
        if (m_storage != ownBlocks && !(m_storage & changed)) markTreeChanged();
    }
    void markTreeChanged();
    static void markChanged(JsonValue& value);
    // Before replacing the value whole: not inside an unchanged read tree.
    void checkReplaceable() const;
    // Before a change that may move the container's elements (an element
    // added or removed): they stand in blocks of its own.
    void prepareElementsToMove();
    // Moves a value as it is into a null one (see Relocation).
    static void relocate(JsonValue& to, JsonValue& from) noexcept;

    friend class JsonReader;
    bool refuseWrite() const;
    void initPayload();
    // Frees the string or container (whatever the storage) and leaves the
    // payload empty, with blocks of its own.
    void release();
    // Turns this value into an empty container of the type, in place when it is one already.
    void becomeEmptyArray();
    void becomeEmptyObject();
    void setString(const char* begin, const char* end);
    void setInt(std::int32_t value);
    void setUInt(std::uint32_t value);
    void setBool(bool value);
    void setNull();
    void setReal(std::uint64_t payload);
    // The positions of the members to keep, in ascending order of hash: of
    // each hash, the member read last.
    static void orderMembers(const Member* members, std::size_t count, std::vector<std::uint32_t>& order);
    // Moves the members at those positions into out, in that order.
    static void takeMembers(Member* members, const std::vector<std::uint32_t>& order, Object& out);
    // Container storage, from the pool of JSON blocks.
    static Array* newArray();
    static Object* newObject();
    static void deleteArray(Array* array);
    static void deleteObject(Object* object);

    // Strings are one block: a 32-bit length, then the bytes.
    static char* makeString(const char* bytes, std::size_t length);
    static void freeString(char* block);
    static std::uint32_t stringLength(const char* block);
    static const char* stringBytes(const char* block) { return block + sizeof(std::uint32_t); }
    Member* findMember(std::int32_t hash) const;
    // Objects of up to this many members are searched by a walk that stops
    // at the first larger hash; larger ones by halving.
    static constexpr std::size_t kShortWalk = 8;

    union Payload {
        std::int32_t i;
        std::uint32_t u;
        std::uint64_t real;
        bool b;
        char* string;
        Array* array;
        Object* object;
    } m_value;
    JsonValueType m_type;
    Storage m_storage; // in the payload's padding: a value stays sixteen bytes
};

// The elements' relocation within their container (JsonAllocator).
inline void relocateElement(JsonValue* to, JsonValue& from) noexcept
{
    ::new (static_cast<void*>(to)) JsonValue(JsonValue::Relocation{}, from);
}
inline void relocateElement(JsonValue::Member* to, JsonValue::Member& from) noexcept
{
    ::new (static_cast<void*>(to)) JsonValue::Member(std::piecewise_construct, std::forward_as_tuple(from.first),
                                                     std::forward_as_tuple(JsonValue::Relocation{}, from.second));
}

} // namespace Json
} // namespace dslib
