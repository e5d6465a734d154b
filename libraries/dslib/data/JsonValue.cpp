/*
 * Stores one JSON value as a tagged union and handles its copying, lookup, conversion, comparison
 * and change. Strings and containers sit behind pointers, and m_storage tells whether they are
 * freed through the pool or go with the arena of a tree that was read. A change inside a container
 * first marks a read tree as changed, then, when an element is added, moves the elements out of an
 * arena buffer, and only then touches the contents. Replacing a value whole goes through release,
 * which needs the old type and storage, before the new payload and type are set. Lookups rely on
 * object members staying in ascending hash order, and those that miss answer the address of
 * emptyVal.
 */
#include "dslib/data/JsonValue.h"

#include "dslib/core/FixedPoint.h"
#include "dslib/core/StringUtils.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <tuple>
#include <utility>

namespace dslib {
namespace Json {

// Layouts are read into hundreds of thousands of values: the storage mark
// lives in the padding after the type.
static_assert(sizeof(JsonValue) == 16);

// Constant-initialised, so they are ready before any other static initialiser runs.
constinit JsonValue JsonValue::emptyVal(emptyValue, SharedTag{});
constinit JsonValue JsonValue::null(nullValue, SharedTag{});

namespace {
// Answered by members() and elements() for values of another type, so a caller can iterate over a
// reference that outlives the value it asked.
const JsonValue::Object s_noMembers;
const JsonValue::Array s_noElements;
} // namespace

void JsonValue::constNullWarning(const JsonValue&)
{}

// The test is on the address, not on the type: a copy of emptyVal also has type emptyValue, yet it
// is an ordinary value and may be written.
bool JsonValue::refuseWrite() const
{
    if (this != &emptyVal) return false;
    constNullWarning(*this);
    return true;
}

// Gives strings and containers a real block even when they are empty, because the other methods
// follow the pointer without a null check. A string hash starts at -1, its unset mark.
void JsonValue::initPayload()
{
    switch (m_type) {
    case stringValue: m_value.string = makeString("", 0); break;
    case arrayValue: m_value.array = newArray(); break;
    case objectValue: m_value.object = newObject(); break;
    case stringHashValue: m_value.i = -1; break;
    default: break;
    }
}

JsonValue::JsonValue(std::int32_t value) : m_value{}, m_type(intValue), m_storage(ownBlocks)
{
    m_value.i = value;
}
JsonValue::JsonValue(std::uint32_t value) : m_value{}, m_type(uintValue), m_storage(ownBlocks)
{
    m_value.u = value;
}
JsonValue::JsonValue(bool value) : m_value{}, m_type(booleanValue), m_storage(ownBlocks)
{
    m_value.b = value;
}
// A null pointer gives an empty string, not a null value.
JsonValue::JsonValue(const char* value) : m_value{}, m_type(stringValue), m_storage(ownBlocks)
{
    m_value.string = makeString(value ? value : "", value ? std::strlen(value) : 0);
}
JsonValue::JsonValue(const std::string& value) : m_value{}, m_type(stringValue), m_storage(ownBlocks)
{
    m_value.string = makeString(value.data(), value.size());
}

// The length is stored in front and no terminator is added, so bytes of zero may stand inside a
// string. "ab" takes 4 + 2 = 6 bytes, and an empty string still takes 4.
char* JsonValue::makeString(const char* bytes, std::size_t length)
{
    const auto n = static_cast<std::uint32_t>(length);
    char* block = static_cast<char*>(JsonPool::allocate(sizeof n + n));
    std::memcpy(block, &n, sizeof n);
    // An empty string may come with a null pointer, which memcpy must not be given.
    if (n) std::memcpy(block + sizeof n, bytes, n);
    return block;
}

// The pool is told the block's size again on release, so it is worked out from the stored length.
// That length must therefore stay as makeString wrote it.
void JsonValue::freeString(char* block)
{
    JsonPool::release(block, sizeof(std::uint32_t) + stringLength(block));
}

// Placement new on a pool block: such a container must end in deleteArray, which runs the
// destructor by hand and returns the block, and never in a plain delete.
JsonValue::Array* JsonValue::newArray()
{
    return new (JsonPool::allocate(sizeof(Array))) Array;
}

JsonValue::Object* JsonValue::newObject()
{
    return new (JsonPool::allocate(sizeof(Object))) Object;
}

void JsonValue::deleteArray(Array* array)
{
    array->~Array();
    JsonPool::release(array, sizeof(Array));
}

void JsonValue::deleteObject(Object* object)
{
    object->~Object();
    JsonPool::release(object, sizeof(Object));
}

std::uint32_t JsonValue::stringLength(const char* block)
{
    std::uint32_t n;
    std::memcpy(&n, block, sizeof n);
    return n;
}

JsonValue JsonValue::makeReal(std::uint64_t payload)
{
    JsonValue v(realValue);
    v.m_value.real = payload;
    return v;
}

JsonValue JsonValue::makeStringHash(std::int32_t hash)
{
    JsonValue v(stringHashValue);
    v.m_value.i = hash;
    return v;
}

// A deep copy. The payload is first taken bit for bit, which is enough for numbers, then strings
// and containers replace the borrowed pointer with blocks of their own. The storage is ownBlocks
// whatever the source had, and the elements are copied by this same constructor, so a copy taken
// from a read tree does not depend on its arena.
JsonValue::JsonValue(const JsonValue& other) : m_value(other.m_value), m_type(other.m_type), m_storage(ownBlocks)
{
    switch (m_type) {
    case stringValue:
        m_value.string = makeString(stringBytes(other.m_value.string), stringLength(other.m_value.string));
        break;
    case arrayValue: m_value.array = new (JsonPool::allocate(sizeof(Array))) Array(*other.m_value.array); break;
    case objectValue: m_value.object = new (JsonPool::allocate(sizeof(Object))) Object(*other.m_value.object); break;
    default: break;
    }
}

namespace {

// A container of a changed read tree that stands in its arena goes with the
// arena; its elements may hold blocks of their own. Its elements' buffer is
// handed back unless it too stands in the arena.
template <class Container>
void destroyInArena(Container* container, bool bufferInArena)
{
    if (bufferInArena) {
        // Only the elements are destroyed here: the container's own destructor would also hand its
        // buffer to the allocator, and that memory belongs to the arena.
        for (auto& element : *container)
            std::destroy_at(&element);
    } else
        container->~Container();
}

} // namespace

// Leaves m_type as it was, so the caller must then either install a payload that fits the type or
// set a new type. Until then a string or container type stands over an empty payload.
void JsonValue::release()
{
    // Three cases: own blocks go back to the pool, a changed read tree is walked for blocks its
    // values may have gained, and an unchanged one needs no walk. A root in a changed tree passes
    // through the walk and then also drops its arena below.
    if (m_storage == ownBlocks) {
        switch (m_type) {
        case stringValue: freeString(m_value.string); break;
        case arrayValue: deleteArray(m_value.array); break;
        case objectValue: deleteObject(m_value.object); break;
        default: break;
        }
    } else if (m_storage & changed) {
        if (m_type == objectValue)
            destroyInArena(m_value.object, m_storage & bufferInArena);
        else if (m_type == arrayValue)
            destroyInArena(m_value.array, m_storage & bufferInArena);
        // (A string of the tree goes with the arena.)
    }
    // An unchanged read tree holds nothing but the arena: it goes at once.
    if (m_storage & ownsArena) {
        // The arena is found from the address of the root's container, its first block. This comes
        // after the walk above, since the containers being walked stand in that arena.
        void* first = m_type == objectValue ? static_cast<void*>(m_value.object) : static_cast<void*>(m_value.array);
        JsonArena::destroy(JsonArena::ofFirstBlock(first));
    }
    m_value = {};
    m_storage = ownBlocks;
}

// Called from the move constructor once the pointers have been taken over. They are dropped
// without being freed, because the source still owns them.
void JsonValue::copyOutOfTree(JsonValue& from) noexcept
{
    // This value has taken the tree's payload as it is; it takes a copy
    // instead, and the value left in the tree frees what is its own.
    m_value = {};
    m_type = nullValue;
    m_storage = ownBlocks;
    // The cast to const picks the copy constructor. With a plain reference the move constructor
    // would be chosen, which would lead straight back here.
    JsonValue copy(static_cast<const JsonValue&>(from));
    relocate(*this, copy);
    from.release();
    from.m_type = nullValue;
}

// Overwrites the target without freeing anything, so the target must hold no blocks at this point,
// or they leak. The pointers and the storage mark travel together, which keeps the later release
// correct. A source of type emptyValue is left untouched, which protects the shared value.
void JsonValue::relocate(JsonValue& to, JsonValue& from) noexcept
{
    to.m_value = from.m_value;
    to.m_type = from.m_type;
    to.m_storage = from.m_storage;
    if (from.m_type == emptyValue) return;
    from.m_value = {};
    from.m_type = nullValue;
    from.m_storage = ownBlocks;
}

void JsonValue::markTreeChanged()
{
    // Through its root only: a value inside an unchanged read tree cannot
    // tell the root that the tree now holds blocks to free, and those would
    // leak with the arena.
    assert((m_storage & ownsArena) && "a value inside a read tree changed past its root");
    markChanged(*this);
}

// Besides telling release to walk the value, the mark makes m_storage differ from inTree. The
// destructor skips values that are exactly inTree, so without the mark blocks added lower down
// would never be reached.
void JsonValue::markChanged(JsonValue& value)
{
    value.m_storage |= changed;
    // Below it, the values the reader made (a read tree nests at most
    // JsonReader::maxNestingDepth deep).
    if (value.m_type == objectValue) {
        // The descent takes only children that are exactly inTree. One that has its own blocks, or
        // is the root of another tree moved in here, frees what it holds by itself.
        for (Member& member : *value.m_value.object)
            if (member.second.m_storage == inTree) markChanged(member.second);
    } else if (value.m_type == arrayValue) {
        for (JsonValue& element : *value.m_value.array)
            if (element.m_storage == inTree) markChanged(element);
    }
}

// Accepts a value with its own blocks, a root, and a value whose tree is already marked. Replacing
// a value under an unmarked root would give it blocks that the root's release never walks to.
void JsonValue::checkReplaceable() const
{
    assert(m_storage != inTree && "a value inside a read tree changed past its root");
}

// Once the elements have left the arena the flag is gone, so later calls return early and the
// container grows like one made in code.
void JsonValue::prepareElementsToMove()
{
    prepareChange();
    if (!(m_storage & bufferInArena)) return;
    // The elements move, as a change of their number may move them in any
    // container; what they hold stays where it is. The container's old
    // buffer, and the container as it was, are the arena's.
    if (m_type == objectValue) {
        // Room for one more than the present count, so the addition that follows does not have to
        // grow the buffer again: 5 members reserve 6 places.
        Object own;
        own.reserve(m_value.object->size() + 1);
        for (Member& member : *m_value.object)
            own.push_back(std::move(member)); // relocated (JsonAllocator)
        // Built at the old container's address, which matters for a root: release finds the arena
        // from that address. The old container is not destroyed, as its members are already null
        // and its buffer is not the allocator's to take back.
        new (m_value.object) Object(std::move(own));
    } else if (m_type == arrayValue) {
        Array own;
        own.reserve(m_value.array->size() + 1);
        for (JsonValue& element : *m_value.array)
            own.push_back(std::move(element)); // relocated (JsonAllocator)
        new (m_value.array) Array(std::move(own));
    }
    // From here release runs the container's full destructor, which returns the new buffer, while
    // the container itself still counts as standing in the arena.
    m_storage &= static_cast<Storage>(~bufferInArena);
}

JsonValue& JsonValue::operator=(const JsonValue& other)
{
    if (this == &other || refuseWrite()) return *this;
    checkReplaceable();
    // With a value assigned from its own child, as in v = v[0], release would destroy the child
    // before it was read. The copy also has its own blocks, so relocating it afterwards cannot tie
    // this value to the other's arena.
    JsonValue copy(other); // first: other may stand under this value
    release();
    relocate(*this, copy);
    return *this;
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept
{
    if (this == &other || refuseWrite()) return *this;
    checkReplaceable();
    JsonValue taken(std::move(other)); // first: other may stand under this value
    release();
    relocate(*this, taken);
    return *this;
}

void JsonValue::swap(JsonValue& other) noexcept
{
    // Both sides are checked, since a swap writes to both. Nothing is exchanged if either one is
    // emptyVal.
    if (this == &emptyVal || &other == &emptyVal) {
        constNullWarning(emptyVal);
        return;
    }
    checkReplaceable();
    other.checkReplaceable();
    // Moving both out first leaves the two values null, which is what relocate needs of its
    // targets.
    JsonValue mine(std::move(*this)), theirs(std::move(other)); // copied out of a changed read tree
    relocate(*this, theirs);
    relocate(other, mine);
}

JsonValue::Member* JsonValue::findMember(std::int32_t hash) const
{
    if (m_type != objectValue) return nullptr;
    // The method is const but hands out a member that can be written: constness does not reach
    // through the pointer. Methods that change members call prepareChange before they use it.
    Object& members = *m_value.object;
    // Members are kept in hash order. Layout objects hold a handful of keys
    // and are asked for many that they lack: a short walk that stops at the
    // first larger hash beats halving there.
    if (members.size() <= kShortWalk) {
        for (Member& m : members)
            if (m.first >= hash) return m.first == hash ? &m : nullptr;
        return nullptr;
    }
    auto it = std::lower_bound(members.begin(), members.end(), hash,
                               [](const Member& m, std::int32_t h) { return m.first < h; });
    return it != members.end() && it->first == hash ? &*it : nullptr;
}

// Unlike operator[], this also looks into an array and answers the member of the first element
// that has it. Elements that are not objects are passed over, because findMember answers null for
// them. It goes one level deep.
const JsonValue& JsonValue::findObject(std::int32_t hash) const
{
    if (m_type == objectValue) return getByHash(hash);
    if (m_type == arrayValue) {
        for (const JsonValue& element : *m_value.array)
            if (const Member* member = element.findMember(hash)) return member->second;
    }
    return emptyVal;
}

const JsonValue& JsonValue::findObject(const std::string& name) const
{
    return findObject(generateHash(name));
}

const JsonValue& JsonValue::operator[](const std::string& name) const
{
    return getByHash(generateHash(name));
}

const JsonValue& JsonValue::operator[](unsigned index) const
{
    if (m_type == arrayValue && index < m_value.array->size()) return (*m_value.array)[index];
    return emptyVal;
}

JsonValue& JsonValue::operator[](unsigned index)
{
    // A null value becomes an empty array, but the array is not grown: index 0 on a null value
    // still answers emptyVal.
    if (m_type == nullValue && !refuseWrite()) becomeEmptyArray();
    // Done before the reference is handed out, as the caller may write through it and the root has
    // to know by then.
    prepareChange();
    if (m_type == arrayValue && index < m_value.array->size()) return (*m_value.array)[index];
    return emptyVal;
}

bool JsonValue::isValidKey(std::int32_t hash) const
{
    return findMember(hash) != nullptr;
}

bool JsonValue::isValidKey(const std::string& name) const
{
    return isValidKey(generateHash(name));
}

bool JsonValue::isValidIndex(unsigned index) const
{
    return m_type == arrayValue && index < m_value.array->size();
}

// Appends in ascending order of hash and does not clear what the vector already holds.
void JsonValue::getMemberNames(std::vector<std::int32_t>& hashes) const
{
    if (m_type != objectValue) return;
    for (const auto& member : *m_value.object)
        hashes.push_back(member.first);
}

unsigned JsonValue::size() const
{
    switch (m_type) {
    case arrayValue: return static_cast<unsigned>(m_value.array->size());
    case objectValue: return static_cast<unsigned>(m_value.object->size());
    case stringValue: return stringLength(m_value.string);
    default: return 0;
    }
}

// Numbers, booleans and null are not empty, even when zero or false. A string hash is empty while
// it is unset.
bool JsonValue::empty() const
{
    switch (m_type) {
    case arrayValue:
    case objectValue:
    case stringValue: return size() == 0;
    case stringHashValue: return m_value.i == -1;
    default: return false;
    }
}

// A number outside the asked type's range answers the nearest end of that
// range rather than its low 32 bits (a real's payload is a signed 64-bit
// number).
std::int32_t JsonValue::asInt() const
{
    switch (m_type) {
    case intValue: return m_value.i;
    case uintValue: return m_value.u > std::uint32_t(maxInt) ? maxInt : static_cast<std::int32_t>(m_value.u);
    case realValue: {
        // The payload is stored unsigned but read as signed: all bits set means -1 and answers -1,
        // while 5000000000 answers maxInt.
        const auto v = static_cast<std::int64_t>(m_value.real);
        return v > maxInt ? maxInt : v < minInt ? minInt : static_cast<std::int32_t>(v);
    }
    case booleanValue: return m_value.b ? 1 : 0;
    default: return 0;
    }
}

std::uint32_t JsonValue::asUInt() const
{
    switch (m_type) {
    case intValue: return m_value.i < 0 ? 0 : static_cast<std::uint32_t>(m_value.i);
    case uintValue: return m_value.u;
    case realValue: {
        // The negative case is tested first, so a payload of -1 answers 0 and not maxUInt. The
        // upper bound is widened to 64 bits to keep the comparison signed: 5000000000 answers
        // 4294967295.
        const auto v = static_cast<std::int64_t>(m_value.real);
        return v < 0 ? 0 : v > std::int64_t(maxUInt) ? maxUInt : static_cast<std::uint32_t>(v);
    }
    case booleanValue: return m_value.b ? 1 : 0;
    default: return 0;
    }
}

bool JsonValue::asBool() const
{
    switch (m_type) {
    case intValue:
    // Reading an int through u is enough here, as the same 32 bits are zero or not under either
    // sign.
    case uintValue: return m_value.u != 0;
    case realValue: return m_value.real != 0;
    case stringValue:
    case arrayValue:
    case objectValue: return size() != 0;
    case booleanValue: return m_value.b;
    default: return false;
    }
}

std::string JsonValue::asString() const
{
    return std::string(asStringView());
}

// The view points into the string's block, so a change that frees the block ends it. Booleans
// answer a literal, and numbers and the remaining types an empty view.
std::string_view JsonValue::asStringView() const
{
    if (m_type == stringValue) return std::string_view(stringBytes(m_value.string), stringLength(m_value.string));
    if (m_type == booleanValue) return m_value.b ? "true" : "false";
    return std::string_view();
}

// A string is hashed anew on each call, so its answer can be compared with a stored string hash.
// Types without a hash answer -1, the same as an unset one.
std::int32_t JsonValue::asStringHash() const
{
    if (m_type == stringValue) return generateHash(asStringView());
    if (m_type == stringHashValue) return m_value.i;
    return -1;
}

std::int64_t JsonValue::asDouble() const
{
    switch (m_type) {
    case intValue: return m_value.i;
    case uintValue: return m_value.u;
    case realValue: return static_cast<std::int64_t>(m_value.real);
    case booleanValue: return m_value.b ? fx::ONE : 0;
    default: return 0;
    }
}

// Tells whether the present content fits the type, not just whether the types are related: int -1
// does not convert to uint, and uint 3000000000 does not convert to int. Zero, false and empty
// contents convert to null. A null value converts to anything, a value of type emptyValue to
// nothing.
bool JsonValue::isConvertibleTo(JsonValueType type) const
{
    switch (m_type) {
    case nullValue: return true;
    case intValue:
        switch (type) {
        case nullValue: return m_value.i == 0;
        case uintValue: return m_value.i >= 0;
        case intValue:
        case realValue:
        case stringValue:
        case booleanValue: return true;
        default: return false;
        }
    case uintValue:
        switch (type) {
        case nullValue: return m_value.u == 0;
        case intValue: return m_value.u <= static_cast<std::uint32_t>(maxInt);
        case uintValue:
        case realValue:
        case stringValue:
        case booleanValue: return true;
        default: return false;
        }
    case realValue: {
        const auto asSigned = static_cast<std::int64_t>(m_value.real);
        switch (type) {
        case nullValue: return m_value.real == 0;
        case intValue: return asSigned >= minInt && asSigned <= maxInt;
        // The upper half is zero just for 0 to maxUInt. A negative payload has its top bits set
        // and so fails the same test.
        case uintValue: return (m_value.real >> 32) == 0;
        case realValue:
        case stringValue:
        case booleanValue: return true;
        default: return false;
        }
    }
    // An empty string passes for any type, while one with content passes only for string or null.
    case stringValue: return type == stringValue || type == nullValue || stringLength(m_value.string) == 0;
    case booleanValue:
        switch (type) {
        case nullValue: return !m_value.b;
        case intValue:
        case uintValue:
        case realValue:
        case stringValue:
        case booleanValue: return true;
        default: return false;
        }
    case arrayValue:
    case objectValue: return type == m_type || type == nullValue || size() == 0;
    case stringHashValue: return type == stringHashValue || type == stringValue;
    case emptyValue:
    default: return false;
    }
}

bool JsonValue::operator==(const JsonValue& other) const
{
    // There is no conversion between types, so int 1 and uint 1 differ.
    if (m_type != other.m_type) return false;
    switch (m_type) {
    case intValue:
    case uintValue:
    case stringHashValue: return m_value.u == other.m_value.u;
    case realValue: return m_value.real == other.m_value.real;
    case stringValue:
        return stringLength(m_value.string) == stringLength(other.m_value.string) &&
               std::memcmp(stringBytes(m_value.string), stringBytes(other.m_value.string),
                           stringLength(m_value.string)) == 0;
    case booleanValue: return m_value.b == other.m_value.b;
    case arrayValue: return *m_value.array == *other.m_value.array;
    // Members are compared pairwise in hash order, so two objects filled in a different order
    // still come out equal.
    case objectValue: return *m_value.object == *other.m_value.object;
    default: return true;
    }
}

bool JsonValue::containsObject(const JsonValue& value) const
{
    if (m_type == objectValue) {
        for (const auto& member : *m_value.object)
            if (member.second == value) return true;
    } else if (m_type == arrayValue) {
        for (const JsonValue& element : *m_value.array)
            if (element == value) return true;
    }
    return false;
}

// Appends copies of the direct children of that type. Deeper levels are not searched, and the
// results do not depend on this value's lifetime.
void JsonValue::getAllOfType(JsonValueType type, std::vector<JsonValue>& out) const
{
    if (m_type == objectValue) {
        for (const auto& member : *m_value.object)
            if (member.second.m_type == type) out.push_back(member.second);
    } else if (m_type == arrayValue) {
        for (const JsonValue& element : *m_value.array)
            if (element.m_type == type) out.push_back(element);
    }
}

JsonValue JsonValue::get(const std::string& name, const JsonValue& defaultValue) const
{
    const JsonValue& found = (*this)[name];
    // Compares addresses, so a member that is present but null is answered as it is, and the
    // default is used just when the name is missing.
    return &found == &emptyVal ? defaultValue : found;
}

JsonValue JsonValue::get(unsigned index, const JsonValue& defaultValue) const
{
    return isValidIndex(index) ? (*this)[index] : defaultValue;
}

JsonValue& JsonValue::addMember(std::int32_t hash)
{
    if (m_type != objectValue) return emptyVal;
    // Needed even when the member already exists, since the caller gets a reference to write
    // through.
    prepareChange();
    if (Member* member = findMember(hash)) return member->second;
    prepareElementsToMove();
    Object& members = *m_value.object;
    // Kept as an index, because the append below may move the buffer and would leave an iterator
    // dangling. It is computed after the elements have moved for the same reason.
    const std::size_t at = std::size_t(std::lower_bound(members.begin(), members.end(), hash,
                                                        [](const Member& m, std::int32_t h) { return m.first < h; }) -
                                       members.begin());
    // Added last, then moved to its place before the larger hashes, each
    // member as it is.
    members.emplace_back(std::piecewise_construct, std::forward_as_tuple(hash), std::forward_as_tuple());
    // With hashes 10, 20, 30 and a new 15, the position is 1. The new member starts at index 3,
    // trades places with 30, then with 20, and stops at index 1. The values go through relocate
    // because an ordinary move would copy each one out of a changed read tree. The held value
    // empties the slot first, so nothing is overwritten while it still owns blocks.
    for (std::size_t i = members.size() - 1; i > at; --i) {
        std::swap(members[i].first, members[i - 1].first);
        JsonValue held(Relocation{}, members[i].second);
        relocate(members[i].second, members[i - 1].second);
        relocate(members[i - 1].second, held);
    }
    return members[at].second;
}

// Works on sorted positions and leaves the members in place. Hashes 7, 3, 7 at positions 0, 1, 2
// give the order 1, 2: the 3 comes first and the second 7 wins over the first.
void JsonValue::orderMembers(const Member* members, std::size_t count, std::vector<std::uint32_t>& order)
{
    order.clear();
    if (count == 0) return;
    // Sorts keys of (hash, position): among equal hashes the member read
    // last stands last of its run, so it is the one kept.
    std::uint64_t local[32];
    std::vector<std::uint64_t> heap;
    std::uint64_t* keys = local;
    if (count > std::size(local)) {
        heap.resize(count);
        keys = heap.data();
    }
    // Flipping the sign bit makes the unsigned order of the keys match the signed order of the
    // hashes: -1 becomes 0x7FFFFFFF and 0 becomes 0x80000000. The position fills the low half, so
    // no two keys are equal and the result does not depend on the sort being stable.
    for (std::size_t i = 0; i < count; ++i)
        keys[i] = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(members[i].first) ^ 0x80000000u) << 32) | i;
    // Up to 32 keys stay in the local buffer and are sorted by insertion, with no allocation.
    // Larger sets use the heap buffer and std::sort.
    if (count <= std::size(local)) {
        for (std::size_t i = 1; i < count; ++i) {
            const std::uint64_t key = keys[i];
            std::size_t j = i;
            for (; j > 0 && keys[j - 1] > key; --j)
                keys[j] = keys[j - 1];
            keys[j] = key;
        }
    } else
        std::sort(keys, keys + count);
    order.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 1 < count && (keys[i + 1] >> 32) == (keys[i] >> 32))
            continue; // a later member of the same hash replaces this one
        // The cast drops the hash in the upper half and leaves the position.
        order.push_back(static_cast<std::uint32_t>(keys[i]));
    }
}

// Relocates the chosen members, which leaves null values behind at their old places. Members
// passed over by the order, the earlier ones of a repeated hash, stay in the source with what they
// hold.
void JsonValue::takeMembers(Member* members, const std::vector<std::uint32_t>& order, Object& out)
{
    out.clear();
    out.reserve(order.size());
    for (const std::uint32_t position : order) {
        Member& member = members[position];
        out.emplace_back(std::piecewise_construct, std::forward_as_tuple(member.first),
                         std::forward_as_tuple(Relocation{}, member.second));
    }
}

JsonValue& JsonValue::addArrayElement(unsigned)
{
    if (m_type != arrayValue) return emptyVal;
    // This also marks a read tree as changed. The reference answered below lasts until a later
    // change moves the elements again.
    prepareElementsToMove();
    m_value.array->emplace_back();
    return m_value.array->back();
}

// Answers the removed value, or null when there was none. The elements only shift within their
// buffer, so they need not leave the arena first.
JsonValue JsonValue::removeMember(std::int32_t hash)
{
    if (m_type != objectValue) return JsonValue();
    prepareChange();
    Member* member = findMember(hash);
    if (!member) return JsonValue();
    JsonValue removed(std::move(member->second)); // copied out of a changed read tree
    // The members after it move down, each as it is.
    Member* const last = m_value.object->data() + m_value.object->size() - 1;
    // The slot being filled is already null, first through the move above and then through each
    // relocate, so nothing leaks. Removing 20 from 10, 20, 30 moves 30 down and leaves a null last
    // slot for pop_back. If the last member is removed, the loop does not run.
    for (; member != last; ++member) {
        member->first = member[1].first;
        relocate(member->second, member[1].second);
    }
    m_value.object->pop_back();
    return removed;
}

// Empties the content but keeps the type: a number becomes 0 and an array has no elements.
void JsonValue::clear()
{
    if (m_type == stringValue) {
        if (refuseWrite()) return;
        checkReplaceable();
        // A string gets a new block instead of a shorter length, because freeString works out the
        // block's size from that length.
        char* empty = makeString("", 0);
        release();
        m_value.string = empty;
        return;
    }
    prepareChange();
    switch (m_type) {
    case intValue:
    case uintValue: m_value.u = 0; break;
    case realValue: m_value.real = 0; break;
    case booleanValue: m_value.b = false; break;
    // The elements are destroyed but the vector keeps its buffer, so this also works while the
    // buffer stands in the arena.
    case arrayValue: m_value.array->clear(); break;
    case objectValue: m_value.object->clear(); break;
    case stringHashValue: m_value.i = -1; break;
    default: break;
    }
}

const JsonValue::Object& JsonValue::members() const
{
    return m_type == objectValue ? *m_value.object : s_noMembers;
}

const JsonValue::Array& JsonValue::elements() const
{
    return m_type == arrayValue ? *m_value.array : s_noElements;
}

void JsonValue::becomeEmptyArray()
{
    if (refuseWrite()) return;
    // Reuses the container, with the buffer it has, only when its blocks are its own. An array of
    // a read tree is released and replaced by one from the pool.
    if (m_type == arrayValue && m_storage == ownBlocks) {
        m_value.array->clear();
        return;
    }
    release();
    m_value.array = newArray();
    m_type = arrayValue;
}

void JsonValue::becomeEmptyObject()
{
    if (refuseWrite()) return;
    if (m_type == objectValue && m_storage == ownBlocks) {
        m_value.object->clear();
        return;
    }
    release();
    m_value.object = newObject();
    m_type = objectValue;
}

void JsonValue::setString(const char* begin, const char* end)
{
    if (refuseWrite()) return;
    // Copied before release, since the range may lie inside this value's own string.
    char* block = makeString(begin, static_cast<std::size_t>(end - begin));
    release();
    m_value.string = block;
    m_type = stringValue;
}

void JsonValue::setInt(std::int32_t value)
{
    if (refuseWrite()) return;
    // The type is set only after this, because release goes by the old type to decide what to
    // free. The other setters keep the same order.
    release();
    m_value.i = value;
    m_type = intValue;
}

void JsonValue::setUInt(std::uint32_t value)
{
    if (refuseWrite()) return;
    release();
    m_value.u = value;
    m_type = uintValue;
}

void JsonValue::setBool(bool value)
{
    if (refuseWrite()) return;
    release();
    m_value.b = value;
    m_type = booleanValue;
}

void JsonValue::setNull()
{
    if (refuseWrite()) return;
    release();
    m_type = nullValue;
}

void JsonValue::setReal(std::uint64_t payload)
{
    if (refuseWrite()) return;
    release();
    m_value.real = payload;
    m_type = realValue;
}

} // namespace Json
} // namespace dslib
