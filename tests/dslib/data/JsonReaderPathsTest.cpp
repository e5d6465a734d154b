// The reader takes shortcuts for the common cases (short integers converted
// while scanned, strings scanned many characters at a time, member order
// sorted by key) and the values it builds live in one arena per tree. These tests
// hold the shortcuts to the same results as the general rules, at the
// lengths and places where the two meet.

#include "dslib/core/StringUtils.h"
#include "dslib/data/JsonReader.h"

#include "JsonParse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace json_reader_paths_test {

using dslib::Json::JsonReader;
using dslib::Json::JsonValue;
using dslib::Json::JsonValueType;

namespace {

// The integer rule written out: exact from -2147483648 to 4294967295, beyond
// that a real holding the value, saturated to 64 bits.
void expectInteger(const std::string& digits, bool negative, const JsonValue& v)
{
    unsigned long long magnitude = 0;
    bool huge = false;
    for (char c : digits) {
        huge = huge || magnitude > 100000000000ull;
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    }
    if (huge || magnitude > (negative ? 2147483648ull : 4294967295ull)) {
        EXPECT_EQ(dslib::Json::realValue, v.type());
        if (!huge) {
            EXPECT_EQ(negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude), v.asDouble());
        }
    } else if (negative) {
        EXPECT_EQ(dslib::Json::intValue, v.type());
        EXPECT_EQ(-static_cast<long long>(magnitude), v.asDouble());
    } else {
        EXPECT_EQ(magnitude > 2147483647ull ? dslib::Json::uintValue : dslib::Json::intValue, v.type());
        EXPECT_EQ(static_cast<long long>(magnitude), v.asDouble());
    }
}

TEST(JsonReaderPaths, IntegersOfEveryLengthInEveryPlace)
{
    std::vector<std::string> numbers = {
        "0",          "7",          "00",         "999999999",     "000000009",
        "1000000000", "0000000001", "2147483639", "2147483640",    "2147483647",
        "2147483648", "4294967289", "4294967290", "429496729",     "0004294967289",
        "4294967295", "4294967296", "2147483649", "0002147483648", "99999999999999999999"};
    for (std::size_t length = 1; length <= 12; ++length) {
        numbers.push_back(std::string(length, '9'));
        numbers.push_back("1" + std::string(length - 1, '0'));
        numbers.push_back(std::string(length - 1, '0') + "5");
    }
    for (const std::string& digits : numbers)
        for (bool negative : {false, true}) {
            const std::string n = (negative ? "-" : "") + digits;
            SCOPED_TRACE(n);
            expectInteger(digits, negative, parseOk(n));
            expectInteger(digits, negative, parseOk(" " + n + "\n"));
            const JsonValue array = parseOk("[" + n + "," + n + " ]");
            expectInteger(digits, negative, array[0u]);
            expectInteger(digits, negative, array[1u]);
            expectInteger(digits, negative, parseOk("{\"k\":" + n + "}")["k"]);
        }
}

TEST(JsonReaderPaths, NumbersEndWhereTheTextEnds)
{
    // The text is given by range: digits beyond it are not part of the number.
    const std::string buffer = "12345678901234";
    JsonReader reader;
    for (std::size_t length = 1; length <= buffer.size(); ++length) {
        SCOPED_TRACE(length);
        JsonValue root;
        ASSERT_TRUE(reader.parse(buffer.data(), buffer.data() + length, root));
        expectInteger(buffer.substr(0, length), false, root);
    }
    JsonValue root;
    const std::string minus = "-12";
    ASSERT_TRUE(reader.parse(minus.data(), minus.data() + 1, root));
    EXPECT_EQ(dslib::Json::intValue, root.type());
    EXPECT_EQ(0, root.asInt());
    ASSERT_TRUE(reader.parse("-1.5", root)); // the general way still decides what is real
    EXPECT_EQ(dslib::Json::realValue, root.type());
    ASSERT_TRUE(reader.parse("[12e1,3]", root));
    EXPECT_EQ(dslib::Json::realValue, root[0u].type());
    EXPECT_EQ(3, root[1u].asInt());
}

TEST(JsonReaderPaths, StringsAndNamesOfEveryLength)
{
    for (std::size_t length = 0; length <= 70; ++length) {
        SCOPED_TRACE(length);
        std::string plain;
        for (std::size_t i = 0; i < length; ++i)
            plain += static_cast<char>('A' + i % 26);
        // Plain, and with an escape at the start, the middle and the end.
        EXPECT_EQ(plain, parseOk("\"" + plain + "\"").asString());
        for (std::size_t at : {std::size_t{0}, length / 2, length}) {
            const std::string escaped = "\"" + plain.substr(0, at) + "\\\"" + plain.substr(at) + "\"";
            EXPECT_EQ(plain.substr(0, at) + "\"" + plain.substr(at), parseOk(escaped).asString());
        }
        // As a member name, hashed as the engine hashes it.
        const JsonValue object = parseOk("{\"" + plain + "\":1, \"x" + plain + "\\n\":2}");
        EXPECT_EQ(1, object.getByHash(dslib::generateHash(plain)).asInt());
        EXPECT_EQ(2, object.getByHash(dslib::generateHash("x" + plain + "\n")).asInt());

        // A string cut off by the end of the range is an error even when the
        // bytes after the range would close it.
        const std::string cut = "[\"" + plain + "\"]";
        JsonReader reader;
        JsonValue root;
        EXPECT_FALSE(reader.parse(cut.data(), cut.data() + cut.size() - 2, root));
        EXPECT_EQ("* Line 1, Column 2\n  Syntax error: value, object or array expected.\n",
                  reader.getFormatedErrorMessages());
        EXPECT_FALSE(reader.parse(cut.data(), cut.data() + cut.size() - 3 - length / 2, root));
    }
}

TEST(JsonReaderPaths, MembersSortedAndDeduplicatedAtEverySize)
{
    // Names repeat every `distinct` members; the member read last of each name wins.
    for (int count : {1, 2, 9, 31, 32, 33, 64, 300})
        for (int distinct : {1, 3, 1000}) {
            SCOPED_TRACE(std::to_string(count) + " members, " + std::to_string(distinct) + " names");
            std::string text = "{";
            std::map<std::int32_t, int> expected;
            for (int i = 0; i < count; ++i) {
                const std::string name = "member" + std::to_string(i % distinct);
                text += (i ? ", \"" : "\"") + name + "\": " + std::to_string(i);
                expected[dslib::generateHash(name)] = i;
            }
            const JsonValue object = parseOk(text + "}");
            ASSERT_EQ(expected.size(), object.size());
            auto want = expected.begin();
            for (const JsonValue::Member& member : object.members()) {
                EXPECT_EQ(want->first, member.first);
                EXPECT_EQ(want->second, member.second.asInt());
                ++want;
            }
        }

    // Objects of one shape after another, then shapes that differ in order, in a
    // repeated name or in one name.
    const JsonValue list = parseOk(R"([{"na":1,"nb":2,"nc":3}, {"na":4,"nb":5,"nc":6}, {"nc":7,"nb":8,"na":9},
                                       {"na":10,"nb":11,"na":12}, {"na":13,"nb":14,"nd":15},
                                       {"na":16,"nb":17,"nc":18}])");
    // Per object, the values of na, nb, nc and nd (-1: absent).
    const int expected[6][4] = {{1, 2, 3, -1},    {4, 5, 6, -1},    {9, 8, 7, -1},
                                {12, 11, -1, -1}, {13, 14, -1, 15}, {16, 17, 18, -1}};
    for (unsigned i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const JsonValue& object = list[i];
        unsigned size = 0;
        for (int k = 0; k < 4; ++k) {
            const std::string name = std::string("n") + static_cast<char>('a' + k);
            EXPECT_EQ(expected[i][k], object.isValidKey(name) ? object[name].asInt() : -1) << name;
            size += expected[i][k] >= 0;
        }
        EXPECT_EQ(size, object.size());
        for (std::size_t m = 1; m < object.members().size(); ++m)
            EXPECT_LT(object.members()[m - 1].first, object.members()[m].first);
    }
}

TEST(JsonReaderPaths, ValuesOfEverySizeLiveAndDieAnywhere)
{
    // Strings and containers of every block size, copied, moved and freed in
    // an order other than the one they were made in.
    std::vector<JsonValue> values;
    for (std::size_t length = 0; length <= 600; length += 7) {
        values.emplace_back(std::string(length, 'x'));
        std::string list = "[";
        for (std::size_t i = 0; i < length / 7; ++i)
            list += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
        values.push_back(parseOk(list + "]"));
    }
    const std::vector<JsonValue> copies(values.rbegin(), values.rend());
    for (std::size_t i = 0; i < values.size(); i += 2)
        values[i] = JsonValue();
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        if (i % 2)
            EXPECT_TRUE(values[i] == copies[values.size() - 1 - i]);
        else
            EXPECT_TRUE(values[i].isNull());
    }
    EXPECT_EQ(595u, copies[1].size());
    EXPECT_EQ(85u, copies[0].size());

    // More freed at once than a thread keeps, then made again.
    for (int round = 0; round < 2; ++round) {
        std::vector<JsonValue> many(40000, JsonValue("twenty bytes or more"));
        EXPECT_EQ("twenty bytes or more", many.back().asString());
    }

    // A tree read on one thread and freed on another, while both read more.
    const std::string layout = R"({"menu":{"items":["a","bb",{"c":[1,2,3]}],"name":"menu"}})";
    JsonValue made;
    std::thread reader([&] { made = parseOk(layout); });
    reader.join();
    std::thread other([&] {
        JsonValue mine = parseOk(layout);
        made = JsonValue();
        EXPECT_EQ("menu", mine["menu"]["name"].asString());
    });
    JsonValue local = parseOk(layout);
    other.join();
    EXPECT_TRUE(made.isNull());
    EXPECT_EQ(3, local["menu"]["items"][2u]["c"][2u].asInt());
}

TEST(JsonReaderPaths, AParseReplacesTheWholeRootKeepingWhatWasReadBeforeAnError)
{
    JsonReader reader;
    JsonValue root = parseOk(R"({"old":1})");
    ASSERT_FALSE(reader.parse(R"({"new":2,"bad":})", root));
    EXPECT_EQ(2u, root.size()); // what was read before the error
    EXPECT_EQ(2, root["new"].asInt());
    EXPECT_TRUE(root["bad"].isNull());
    EXPECT_FALSE(root.isValidKey("old"));

    ASSERT_TRUE(reader.parse("[3]", root));
    EXPECT_EQ(3, root[0u].asInt());
    ASSERT_TRUE(reader.parse(R"("text")", root)); // a root that is no container
    EXPECT_EQ("text", root.asString());
    ASSERT_FALSE(reader.parse("{", root));
    EXPECT_TRUE(root.isObject());
    EXPECT_EQ(0u, root.size());
    ASSERT_FALSE(reader.parse("", root));
    EXPECT_TRUE(root.isNull());
}

// A read tree's blocks belong to its root and go with it: every value taken
// out of it (copied, or moved out by a change) and every change to it must
// stand on blocks of its own.
TEST(JsonReaderPaths, ValuesTakenFromAReadTreeOutliveIt)
{
    const std::string layout = R"({"menu":{"items":["a","bb",{"c":[1,2,3]}],"name":"menu"},"title":"t"})";
    JsonValue items, name, removed, element;
    {
        JsonValue tree = parseOk(layout);
        items = tree["menu"]["items"];
        name = tree["menu"]["name"];
        removed = tree.removeMember(dslib::generateHash("title")); // the tree copies itself out first
        EXPECT_EQ("menu", tree["menu"]["name"].asString());
        EXPECT_FALSE(tree.isValidKey("title"));
        JsonValue array = parseOk("[[1,2],\"x\"]");
        array[0u].addArrayElement(2) = JsonValue(3);
        element = array[0u];
        array.clear();
        EXPECT_EQ(0u, array.size());
    }
    EXPECT_EQ(3u, items.size());
    EXPECT_EQ(3, items[2u]["c"][2u].asInt());
    EXPECT_EQ("menu", name.asString());
    EXPECT_EQ("t", removed.asString());
    ASSERT_EQ(3u, element.size());
    EXPECT_EQ(3, element[2u].asInt());

    // A read tree moved into a made one goes with it; a made one moved into
    // a read root's place frees the read tree.
    JsonValue made(dslib::Json::objectValue);
    made.addMember(7) = parseOk(layout);
    EXPECT_EQ("t", made.members()[0].second["title"].asString());
    JsonValue read = parseOk(layout);
    read = std::move(made);
    EXPECT_EQ("t", read.members()[0].second["title"].asString());
    JsonValue swapped = parseOk("[1]");
    swap(swapped, read);
    EXPECT_EQ(1, read[0u].asInt());
}

TEST(JsonReaderPaths, BlocksLargerThanTheArenasRuns)
{
    // A string and an array each larger than the runs a tree's blocks are
    // taken from, between small values read before and after them.
    const std::string longText(200000, 'y');
    std::string list = "[";
    for (int i = 0; i < 9000; ++i)
        list += (i ? "," : "") + std::to_string(i);
    list += "]";
    const JsonValue tree = parseOk(R"({"before":"b","long":")" + longText + R"(","list":)" + list + R"(,"after":"a"})");
    EXPECT_EQ("b", tree["before"].asString());
    EXPECT_EQ(longText, tree["long"].asString());
    ASSERT_EQ(9000u, tree["list"].size());
    EXPECT_EQ(8999, tree["list"][8999u].asInt());
    EXPECT_EQ("a", tree["after"].asString());
}

TEST(JsonReaderPaths, MovingOutOfTheSharedEmptyValueLeavesIt)
{
    JsonValue array = parseOk("[1]");
    JsonValue& missing = array[5u];
    ASSERT_EQ(&JsonValue::emptyVal, &missing);
    JsonValue taken(std::move(missing));
    EXPECT_TRUE(taken.isEmptyValue());
    JsonValue assigned;
    assigned = std::move(array[6u]);
    EXPECT_TRUE(assigned.isEmptyValue());
    EXPECT_EQ(dslib::Json::emptyValue, JsonValue::emptyVal.type());
}

} // namespace

} // namespace json_reader_paths_test
