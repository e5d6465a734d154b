#include "dslib/core/StringUtils.h"
#include "dslib/data/JsonReader.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace json_value_test {

using namespace dslib::Json;

namespace {

JsonValue parse(const std::string& text)
{
    JsonReader reader;
    JsonValue root;
    EXPECT_TRUE(reader.parse(text, root)) << reader.getFormatedErrorMessages();
    return root;
}

TEST(JsonValue, ConversionsByType)
{
    struct Case {
        const char* what;
        JsonValue value;
        std::int32_t asInt;
        bool asBool;
        std::string asString;
        std::int64_t asDouble;
        unsigned size;
        bool empty;
    };
    const Case cases[] = {
        {"null", JsonValue(), 0, false, "", 0, 0, false},
        {"empty", JsonValue(emptyValue), 0, false, "", 0, 0, false},
        {"int -3", JsonValue(-3), -3, true, "", -3, 0, false},
        {"uint max", JsonValue(4294967295u), 2147483647, true, "", 4294967295, 0, false},
        // A real outside the int range is held at the range's ends.
        {"real above int", JsonValue::makeReal(0x100000005ull), 2147483647, true, "", 0x100000005ll, 0, false},
        {"real below int", JsonValue::makeReal(std::uint64_t(-3000000000ll)), -2147483647 - 1, true, "", -3000000000ll,
         0, false},
        {"real -7", JsonValue::makeReal(std::uint64_t(-7ll)), -7, true, "", -7, 0, false},
        {"true", JsonValue(true), 1, true, "true", 4096, 0, false},
        {"false", JsonValue(false), 0, false, "false", 0, 0, false},
        {"string", JsonValue("12"), 0, true, "12", 0, 2, false},
        {"empty string", JsonValue(""), 0, false, "", 0, 0, true},
        {"array", parse("[1,2]"), 0, true, "", 0, 2, false},
        {"empty object", JsonValue(objectValue), 0, false, "", 0, 0, true},
        {"unset hash", JsonValue(stringHashValue), 0, false, "", 0, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.asInt, k.value.asInt());
        EXPECT_EQ(k.asBool, k.value.asBool());
        EXPECT_EQ(k.asString, k.value.asString());
        EXPECT_EQ(k.asDouble, k.value.asDouble());
        EXPECT_EQ(k.size, k.value.size());
        EXPECT_EQ(k.empty, k.value.empty());
    }
    EXPECT_EQ(dslib::generateHash("name"), JsonValue("name").asStringHash());
    EXPECT_EQ(77, JsonValue::makeStringHash(77).asStringHash());
    EXPECT_EQ(-1, JsonValue(5).asStringHash());
}

TEST(JsonValue, MissesAnswerTheSharedEmptyValueWhichRefusesWrites)
{
    const JsonValue root = parse(R"({"menu":{"item":[{"one":1},{"two":2}]}})");
    const JsonValue& miss = root.findObject("nothing");
    EXPECT_EQ(&JsonValue::emptyVal, &miss);
    EXPECT_EQ(emptyValue, miss.type());
    EXPECT_EQ(0, miss.asInt());
    EXPECT_EQ(&JsonValue::emptyVal, &root["menu"]["nothing"]["deeper"][3u]);

    // Writes into the shared value change nothing.
    JsonValue& shared = JsonValue::emptyVal;
    shared = JsonValue(5);
    shared.clear();
    shared.addMember(1) = JsonValue("x");
    JsonReader reader;
    EXPECT_TRUE(reader.parse(R"({"a":[1,"s"]})", shared));
    EXPECT_EQ(emptyValue, JsonValue::emptyVal.type());

    // On an array, findObject looks into the first element object that has the member.
    EXPECT_EQ(2, root["menu"]["item"].findObject("two").asInt());
    EXPECT_EQ(&JsonValue::emptyVal, &root["menu"]["item"].getByHash(dslib::generateHash("two")));
}

TEST(JsonValue, EveryMemberIsFoundAndNoOtherAtAnySize)
{
    // Small objects are walked and larger ones halved: both ways must find
    // every member, whatever the sign of its hash, and nothing else. Names
    // alternate between negative and positive hashes.
    std::vector<std::string> names;
    for (int i = 0, wantNegative = 1; names.size() < 12; ++i) {
        const std::string name = "k" + std::to_string(i);
        if ((dslib::generateHash(name) < 0) == (wantNegative == 1)) {
            names.push_back(name);
            wantNegative ^= 1;
        }
    }
    for (std::size_t size = 1; size <= names.size(); ++size) {
        std::string text = "{";
        for (std::size_t i = 0; i < size; ++i)
            text += (i ? ",\"" : "\"") + names[i] + "\":" + std::to_string(i);
        const JsonValue root = parse(text + "}");
        for (std::size_t i = 0; i < size; ++i)
            EXPECT_EQ(int(i), root.getByHash(dslib::generateHash(names[i])).asInt()) << size;
        for (int i = 0; i < 40; ++i)
            EXPECT_FALSE(root.isValidKey(dslib::generateHash("absent" + std::to_string(i)))) << size;
    }
}

TEST(JsonValue, DeepCopiesComparisonsAndChanges)
{
    JsonValue a = parse(R"({"list":[1,"two",{"three":3}],"flag":true})");
    JsonValue b = a;
    EXPECT_TRUE(a == b);
    b.addMember(dslib::generateHash("list"))[2u].addMember(dslib::generateHash("three")) = JsonValue(4);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(3, a["list"][2u]["three"].asInt());

    EXPECT_TRUE(a["list"].containsObject(JsonValue("two")));
    EXPECT_TRUE(a.containsObject(JsonValue(true)));
    EXPECT_FALSE(JsonValue(1) == JsonValue(1u)); // types differ

    std::vector<JsonValue> ints;
    a["list"].getAllOfType(intValue, ints);
    ASSERT_EQ(1u, ints.size());
    EXPECT_EQ(1, ints[0].asInt());

    EXPECT_EQ(9, a.get("missing", JsonValue(9)).asInt());
    EXPECT_EQ("two", a["list"].get(1u, JsonValue()).asString());

    JsonValue removed = a.removeMember(dslib::generateHash("flag"));
    EXPECT_TRUE(removed.asBool());
    EXPECT_FALSE(a.isValidKey("flag"));
    EXPECT_TRUE(a.removeMember(12345).isNull());

    JsonValue n;
    EXPECT_EQ(&JsonValue::emptyVal, &n[0u]); // null becomes an empty array, which does not grow
    EXPECT_TRUE(n.isArray());
    n.addArrayElement(0) = JsonValue(1);
    EXPECT_TRUE(n.isValidIndex(0));
    EXPECT_EQ(&JsonValue::emptyVal, &JsonValue(3).addArrayElement(0));
    n.clear();
    EXPECT_EQ(0u, n.size());
}

TEST(JsonValue, IsConvertibleTo)
{
    struct Case {
        const char* what;
        JsonValue value;
        JsonValueType to;
        bool expected;
    };
    const Case cases[] = {
        {"null to object", JsonValue(), objectValue, true},
        {"int 0 to null", JsonValue(0), nullValue, true},
        {"int 1 to null", JsonValue(1), nullValue, false},
        {"negative int to uint", JsonValue(-1), uintValue, false},
        {"uint above maxInt to int", JsonValue(2147483648u), intValue, false},
        {"uint maxInt to int", JsonValue(2147483647u), intValue, true},
        {"real with high bits to uint", JsonValue::makeReal(1ull << 32), uintValue, false},
        {"real -1 to int", JsonValue::makeReal(~0ull), intValue, true},
        {"string to int", JsonValue("1"), intValue, false},
        {"empty string to int", JsonValue(""), intValue, true},
        {"false to null", JsonValue(false), nullValue, true},
        {"array to object", parse("[1]"), objectValue, false},
        {"empty array to object", JsonValue(arrayValue), objectValue, true},
        {"hash to string", JsonValue::makeStringHash(3), stringValue, true},
        {"hash to int", JsonValue::makeStringHash(3), intValue, false},
        {"empty to null", JsonValue(emptyValue), nullValue, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.expected, k.value.isConvertibleTo(k.to));
    }
}

// The two kinds of tree: as the reader made it (in its root's arena) and
// made in code (a copy, all blocks of its own).
struct TreeKind {
    const char* name;
    bool read;
};
const TreeKind kTreeKinds[] = {{"read", true}, {"made in code", false}};

JsonValue treeOf(const TreeKind& kind, const std::string& text)
{
    JsonValue read = parse(text);
    return kind.read ? std::move(read) : JsonValue(read);
}

std::int32_t h(const char* name)
{
    return dslib::generateHash(name);
}

// References into nested objects and arrays, taken before the root changes,
// read their values after it, on either kind of tree (the sanitizer build
// catches a reference left dangling).
TEST(JsonValue, ReferencesIntoNestedValuesOutliveChangesToTheRoot)
{
    const std::string objectText = R"({"aye":{"bee":7,"str":"seven"},"list":[1,[2,3],{"cee":"deep"}],"gone":1})";
    const std::string arrayText = R"([{"bee":7,"str":"seven"},[1,[2,3],{"cee":"deep"}]])";
    struct Change {
        const char* name;
        bool objectRoot;
        void (*apply)(JsonValue& root);
    };
    const Change changes[] = {
        {"a member added", true, [](JsonValue& root) { root.addMember(h("new")) = JsonValue(5); }},
        {"members added until the root's members move", true,
         [](JsonValue& root) {
             for (int i = 0; i < 40; ++i)
                 root.addMember(h(("new" + std::to_string(i)).c_str())) = JsonValue(i);
         }},
        {"a member there already asked for", true, [](JsonValue& root) { root.addMember(h("gone")) = JsonValue(2); }},
        {"another member removed", true, [](JsonValue& root) { root.removeMember(h("gone")); }},
        {"an element through the non-const index", false, [](JsonValue& root) { static_cast<void>(root[0u]); }},
        {"elements added", false,
         [](JsonValue& root) {
             for (int i = 0; i < 40; ++i)
                 root.addArrayElement(0) = JsonValue(i);
         }},
    };
    for (const TreeKind& kind : kTreeKinds)
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + change.name);
            JsonValue root = treeOf(kind, change.objectRoot ? objectText : arrayText);
            const JsonValue& a = change.objectRoot ? root["aye"] : root[0u];
            const JsonValue& list = change.objectRoot ? root["list"] : root[1u];
            const JsonValue& b = a["bee"];           // a member of a nested object
            const JsonValue& s = a["str"];           // a string member
            const JsonValue& inner = list[1u];       // an array in an array
            const JsonValue& three = inner[1u];      // its element
            const JsonValue& deep = list[2u]["cee"]; // a member of an object in an array
            const std::string_view seven = s.asStringView();
            change.apply(root);
            EXPECT_EQ(7, b.asInt());
            EXPECT_EQ("seven", s.asString());
            EXPECT_EQ("seven", seven);
            ASSERT_EQ(2u, inner.size());
            EXPECT_EQ(2, inner[0u].asInt());
            EXPECT_EQ(3, three.asInt());
            EXPECT_EQ("deep", deep.asString());
        }
}

// Every change on a read root, and on a value inside the read tree reached
// through its root, leaves what the same change leaves on a tree made in
// code, and frees what it drops (the sanitizer build's leak check).
TEST(JsonValue, EveryChangeToAReadTreeActsAsOnATreeMadeInCode)
{
    const std::string text = R"({"inner":{"key":1,"list":[1,"two",{"ex":3}],"str":"text"},"list":[4,5],"num":6})";
    struct Mutator {
        const char* name;
        void (*apply)(JsonValue& value); // on an object holding "key", "list" and "str"
    };
    const Mutator mutators[] = {
        {"addMember, new", [](JsonValue& v) { v.addMember(h("added")) = JsonValue("x"); }},
        {"addMember, there", [](JsonValue& v) { v.addMember(h("key")) = JsonValue(9); }},
        {"removeMember", [](JsonValue& v) { EXPECT_FALSE(v.removeMember(h("list")).isNull()); }},
        {"removeMember, absent", [](JsonValue& v) { EXPECT_TRUE(v.removeMember(h("absent")).isNull()); }},
        {"clear", [](JsonValue& v) { v.clear(); }},
        {"operator[] of an array", [](JsonValue& v) { v.addMember(h("list"))[1u] = JsonValue("2"); }},
        {"addArrayElement", [](JsonValue& v) { v.addMember(h("list")).addArrayElement(0) = JsonValue(7); }},
        {"copy assigned", [](JsonValue& v) { v = JsonValue(JsonValue(objectValue)); }},
        {"copy of a member assigned over it",
         [](JsonValue& v) {
             const JsonValue member = v["list"];
             v = member;
         }},
        {"moved over", [](JsonValue& v) { v = JsonValue("moved"); }},
        {"swapped",
         [](JsonValue& v) {
             JsonValue other(7);
             v.swap(other);
         }},
        {"a string member cleared", [](JsonValue& v) { v.addMember(h("str")).clear(); }},
    };
    for (const Mutator& m : mutators)
        for (const bool inside : {false, true}) {
            SCOPED_TRACE(std::string(m.name) + (inside ? ", on a value inside" : ", on the root"));
            JsonValue results[2];
            for (const TreeKind& kind : kTreeKinds) {
                JsonValue root = treeOf(kind, text);
                m.apply(inside ? root.addMember(h("inner")) : root);
                results[kind.read ? 0 : 1] = root;
            }
            EXPECT_TRUE(results[0] == results[1]);
        }
}

// Every path into a tree answers the same value after any change made
// through its root: a reference taken by lookup before the change is the
// value a lookup finds after it, reading what the change left, on a read
// tree as on one made in code. Only what the change gives up goes: the
// elements of the container whose number of elements changed (they move)
// and what stood under a value replaced whole. A value moved or swapped out
// of the tree lives on after the root (the sanitizer build catches a value
// left in the root's arena, and a block of the tree's never freed).
TEST(JsonValue, EveryPathIntoATreeAnswersTheSameValueAfterAnyChange)
{
    const std::string text =
        R"({"aye":{"bee":7,"str":"seven","sub":{"cee":1}},"list":[1,[2,3],{"dee":"deep"}],"gone":1})";
    // The values looked up, each under its container.
    struct Path {
        const char* name;
        const char* in;
        const JsonValue& (*find)(const JsonValue& root);
    };
    const Path paths[] = {
        {"aye", "root", [](const JsonValue& r) -> const JsonValue& { return r["aye"]; }},
        {"list", "root", [](const JsonValue& r) -> const JsonValue& { return r["list"]; }},
        {"bee", "aye", [](const JsonValue& r) -> const JsonValue& { return r["aye"]["bee"]; }},
        {"str", "aye", [](const JsonValue& r) -> const JsonValue& { return r["aye"]["str"]; }},
        {"sub", "aye", [](const JsonValue& r) -> const JsonValue& { return r["aye"]["sub"]; }},
        {"cee", "sub", [](const JsonValue& r) -> const JsonValue& { return r["aye"]["sub"]["cee"]; }},
        {"inner", "list", [](const JsonValue& r) -> const JsonValue& { return r["list"][1u]; }},
        {"three", "inner", [](const JsonValue& r) -> const JsonValue& { return r["list"][1u][1u]; }},
        {"third", "list", [](const JsonValue& r) -> const JsonValue& { return r["list"][2u]; }},
        {"dee", "third", [](const JsonValue& r) -> const JsonValue& { return r["list"][2u]["dee"]; }},
    };
    auto container = [&](const std::string& name) {
        for (const Path& p : paths)
            if (name == p.name) return std::string(p.in);
        return std::string();
    };
    // A change through the root, the container whose elements it moves and
    // the value it replaces whole ("" for none), a value it changes and what
    // that value reads after it, and what the outside value reads then.
    struct Change {
        const char* name;
        void (*apply)(JsonValue& root, JsonValue& outside);
        const char* moves;
        const char* replaces;
        const char* seen;
        const char* reads;
        const char* outside;
    };
    const Change changes[] = {
        {"a member set", [](JsonValue& r, JsonValue&) { r.addMember(h("aye")).addMember(h("bee")) = JsonValue(8); }, "",
         "bee", "bee", "8", R"("outside")"},
        {"a member's type changed",
         [](JsonValue& r, JsonValue&) { r.addMember(h("aye")).addMember(h("sub")) = JsonValue("sub"); }, "", "sub",
         "sub", R"("sub")", R"("outside")"},
        {"a container replaced", [](JsonValue& r, JsonValue&) { r.addMember(h("list")) = parse("[9]"); }, "", "list",
         "list", "[9]", R"("outside")"},
        {"a member added", [](JsonValue& r, JsonValue&) { r.addMember(h("aye")).addMember(h("new")) = JsonValue(5); },
         "aye", "", "aye", R"({"bee":7,"str":"seven","sub":{"cee":1},"new":5})", R"("outside")"},
        {"a member removed", [](JsonValue& r, JsonValue&) { r.addMember(h("aye")).removeMember(h("bee")); }, "aye", "",
         "aye", R"({"str":"seven","sub":{"cee":1}})", R"("outside")"},
        {"a member added to the root", [](JsonValue& r, JsonValue&) { r.addMember(h("new")) = JsonValue(5); }, "root",
         "", "dee", R"("deep")", R"("outside")"},
        {"a member removed from the root", [](JsonValue& r, JsonValue&) { r.removeMember(h("gone")); }, "root", "",
         "cee", "1", R"("outside")"},
        {"an element pushed",
         [](JsonValue& r, JsonValue&) { r.addMember(h("list")).addArrayElement(0) = JsonValue(4); }, "list", "", "list",
         R"([1,[2,3],{"dee":"deep"},4])", R"("outside")"},
        {"an element set", [](JsonValue& r, JsonValue&) { r.addMember(h("list"))[1u][0u] = JsonValue("two"); }, "", "",
         "inner", R"(["two",3])", R"("outside")"},
        {"a container cleared", [](JsonValue& r, JsonValue&) { r.addMember(h("list"))[1u].clear(); }, "", "inner",
         "inner", "[]", R"("outside")"},
        {"a string cleared", [](JsonValue& r, JsonValue&) { r.addMember(h("aye")).addMember(h("str")).clear(); }, "",
         "str", "str", R"("")", R"("outside")"},
        {"a text read into a member",
         [](JsonValue& r, JsonValue&) {
             JsonReader reader;
             EXPECT_TRUE(reader.parse(R"({"new":[1]})", r.addMember(h("aye")).addMember(h("sub"))));
         },
         "", "sub", "sub", R"({"new":[1]})", R"("outside")"},
        {"a member swapped with an outside value",
         [](JsonValue& r, JsonValue& outside) { r.addMember(h("aye")).addMember(h("sub")).swap(outside); }, "", "sub",
         "sub", R"("outside")", R"({"cee":1})"},
        {"a member moved out",
         [](JsonValue& r, JsonValue& outside) { outside = std::move(r.addMember(h("list"))[2u]); }, "", "third",
         "third", "null", R"({"dee":"deep"})"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        JsonValue results[2];
        for (const TreeKind& kind : kTreeKinds) {
            SCOPED_TRACE(kind.name);
            JsonValue outside("outside");
            {
                JsonValue root = treeOf(kind, text);
                const JsonValue* before[std::size(paths)];
                for (std::size_t i = 0; i < std::size(paths); ++i)
                    before[i] = &paths[i].find(root);
                change.apply(root, outside);
                for (std::size_t i = 0; i < std::size(paths); ++i) {
                    // Given up: an element of the container whose elements
                    // moved, or what stood under the value replaced.
                    bool gone = container(paths[i].name) == change.moves;
                    for (std::string up = paths[i].in; !up.empty() && !gone; up = container(up))
                        gone = up == change.replaces;
                    if (gone) continue;
                    SCOPED_TRACE(paths[i].name);
                    const JsonValue& now = paths[i].find(root);
                    EXPECT_EQ(&now, before[i]) << "a path answers another value than before the change";
                    if (change.seen == std::string(paths[i].name)) {
                        EXPECT_TRUE(*before[i] == parse(change.reads)) << "a change not seen where it was made";
                    }
                }
                results[kind.read ? 0 : 1] = root;
            }
            // The root has gone; the outside value reads on.
            EXPECT_TRUE(outside == parse(change.outside));
        }
        EXPECT_TRUE(results[0] == results[1]);
    }
}

#ifndef NDEBUG
// A value inside a read tree is changed only through its root (the arena's
// rule 2, JsonPool.h): reaching past it is caught in debug builds.
TEST(JsonValueDeathTest, AChangeInsideAReadTreePastItsRootIsCaught)
{
    JsonValue root = parse(R"({"inner":{"key":1}})");
    EXPECT_DEATH(const_cast<JsonValue&>(root["inner"]).addMember(h("key")), "past its root");
}
#endif

} // namespace

} // namespace json_value_test
