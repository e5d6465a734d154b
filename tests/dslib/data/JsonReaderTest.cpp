/*
 * Checks what the JSON reader promises: how member names become hash keys, how numbers and escapes
 * are converted, where errors are placed and what a failed parse leaves behind. Text that should
 * be accepted mostly goes through parseOk, which hands back the tree to examine. Refused text is
 * given to a JsonReader directly, and its messages are read once parse has returned false. Many
 * cases sit in tables whose rows hold the text and the exact expected result. The random tests use
 * fixed seeds, so a failing input comes up again on the next run.
 */
#include "dslib/data/JsonReader.h"
#include "dslib/core/StringUtils.h"

#include "JsonParse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace json_reader_test {

using dslib::Json::JsonReader;
using dslib::Json::JsonValue;

namespace {

TEST(JsonReader, MembersStandInHashOrderWhateverTheFileOrder)
{
    const JsonValue a = parseOk(R"({"visible":1,"opacity":2,"position":[3,4],"priority":5})");
    const JsonValue b = parseOk(R"({"priority":5,"position":[3,4],"opacity":2,"visible":1})");
    EXPECT_TRUE(a == b);
    std::vector<std::int32_t> hashes;
    a.getMemberNames(hashes);
    ASSERT_EQ(4u, hashes.size());
    // Strictly rising, not merely sorted: two equal hashes side by side would mean one key was
    // stored twice.
    for (std::size_t i = 1; i < hashes.size(); ++i)
        EXPECT_LT(hashes[i - 1], hashes[i]);
    EXPECT_EQ(2, a["opacity"].asInt());
    // The hash is pinned as a literal, so a change to generateHash fails here even if the reader
    // and the lookups change along with it.
    EXPECT_EQ(dslib::generateHash("opacity"), 644755919);
    EXPECT_TRUE(a.isValidKey(644755919));
    EXPECT_EQ(4, a.findObject("position")[1u].asInt());
}

TEST(JsonReader, DuplicateAndCollidingNamesKeepTheLaterValue)
{
    const JsonValue dup = parseOk(R"({"name":1,"name":2})");
    EXPECT_EQ(1u, dup.size());
    EXPECT_EQ(2, dup["name"].asInt());
    EXPECT_EQ(1, parseOk(R"({"Name":1})")["name"].asInt());      // case folds
    const JsonValue firstLetter = parseOk(R"({"ab":1,"xb":2})"); // the first letter takes no part
    EXPECT_EQ(1u, firstLetter.size());
    // "qb" occurs nowhere in the text. It finds the member because "ab", "xb" and "qb" share one
    // hash, and it reads 2 because "xb" came last.
    EXPECT_EQ(2, firstLetter["qb"].asInt());
    // A duplicate object replaces the earlier one rather than merging.
    const JsonValue obj = parseOk(R"({"o":{"one":1},"o":{"two":2}})");
    // Had the two objects been merged, "one" would still be found beside "two".
    EXPECT_FALSE(obj["o"].isValidKey("one"));
    EXPECT_EQ(2, obj["o"]["two"].asInt());
}

TEST(JsonReader, EveryMemberIsFoundByTheEngineHashOfItsName)
{
    std::mt19937 rng(99);
    // No quote or backslash is in the set, so a name can be put between quotes as it is. The last
    // character is a byte above 0x7F, which is negative where char is signed.
    const std::string letters = "aZ_09Qx-. \xE9";
    std::vector<std::string> names;
    std::string text = "{";
    for (int i = 0; i < 300; ++i) {
        std::string name;
        // The count runs down to 0 inclusive, so a draw of 0 gives one character and a draw of 11
        // gives twelve. The empty name is never drawn and is added by hand below.
        for (int n = static_cast<int>(rng() % 12); n >= 0; --n)
            name += letters[rng() % letters.size()];
        names.push_back(name);
        text += (i ? "," : "") + std::string("\"") + name + "\":" + std::to_string(i);
    }
    text += ",\"\\u0041bc\":1"; // an escaped name hashes by its decoded bytes
    // The empty name goes last: if another name shares its hash, the later value is kept, and -4
    // is still what the lookups below must read.
    text += ",\"\":-4}";
    const JsonValue root = parseOk(text);
    // Only presence is checked, not the number. Drawn names may repeat or collide, and then an
    // earlier name answers with a later one's value.
    for (const std::string& name : names)
        EXPECT_TRUE(root.isValidKey(dslib::generateHash(name))) << name;
    EXPECT_TRUE(root.isValidKey("Abc"));
    EXPECT_EQ(-4, root[""].asInt()) << "the empty name";
    EXPECT_EQ(-4, root.findObject("").asInt());
}

// Every integer that fits int or uint reads as that type; asInt and asUInt
// answer the nearest end of their range for anything beyond it.
TEST(JsonReader, NumbersAtTheirLimits)
{
    using dslib::Json::JsonValueType;
    constexpr std::int32_t intMax = INT32_MAX, intMin = INT32_MIN;
    constexpr std::uint32_t uintMax = UINT32_MAX;
    struct Case {
        const char* text;
        JsonValueType type;
        // What asDouble should give. Being 64 bits wide it holds 4294967296 exactly, while twenty
        // nines are expected to stop at INT64_MAX.
        std::int64_t value;
        std::int32_t asInt;
        std::uint32_t asUInt;
    };
    // The rows crowd around the points where one more digit stops fitting. 429496729 * 10 is
    // 4294967290, so a last digit up to 5 still fits uint and 6 does not; kept in 32 bits,
    // 4294967296 would wrap to 0. The negative rows do the same around -2147483640 and
    // -2147483648. In the closing rows a point, an exponent or a minus sign inside the number
    // makes it a real that reads as 0.
    const Case cases[] = {
        {"0", dslib::Json::intValue, 0, 0, 0},
        {"-0", dslib::Json::intValue, 0, 0, 0},
        {"007", dslib::Json::intValue, 7, 7, 7},
        {"-", dslib::Json::intValue, 0, 0, 0},
        {"-1", dslib::Json::intValue, -1, -1, 0},
        {"2147483647", dslib::Json::intValue, 2147483647, intMax, 2147483647u},
        {"2147483648", dslib::Json::uintValue, 2147483648, intMax, 2147483648u},
        {"4294967289", dslib::Json::uintValue, 4294967289, intMax, 4294967289u},
        {"4294967290", dslib::Json::uintValue, 4294967290, intMax, 4294967290u},
        {"4294967294", dslib::Json::uintValue, 4294967294, intMax, 4294967294u},
        {"4294967295", dslib::Json::uintValue, 4294967295, intMax, uintMax},
        {"0004294967295", dslib::Json::uintValue, 4294967295, intMax, uintMax},
        {"4294967296", dslib::Json::realValue, 4294967296, intMax, uintMax},
        {"42949672950", dslib::Json::realValue, 42949672950, intMax, uintMax},
        {"99999999999", dslib::Json::realValue, 99999999999, intMax, uintMax},
        {"-2147483639", dslib::Json::intValue, -2147483639, -2147483639, 0},
        {"-2147483640", dslib::Json::intValue, -2147483640, -2147483640, 0},
        {"-2147483647", dslib::Json::intValue, -2147483647, -2147483647, 0},
        {"-2147483648", dslib::Json::intValue, -2147483648, intMin, 0},
        {"-2147483649", dslib::Json::realValue, -2147483649, intMin, 0},
        {"-21474836480", dslib::Json::realValue, -21474836480, intMin, 0},
        {"99999999999999999999", dslib::Json::realValue, INT64_MAX, intMax, uintMax},
        {"-99999999999999999999", dslib::Json::realValue, INT64_MIN, intMin, 0},
        {"1.5", dslib::Json::realValue, 0, 0, 0},
        {"1e3", dslib::Json::realValue, 0, 0, 0},
        {"-0.5", dslib::Json::realValue, 0, 0, 0},
        {"2-1", dslib::Json::realValue, 0, 0, 0},
        {"1E+2", dslib::Json::realValue, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const JsonValue v = parseOk(k.text);
        EXPECT_EQ(k.type, v.type());
        EXPECT_EQ(k.value, v.asDouble());
        EXPECT_EQ(k.asInt, v.asInt());
        EXPECT_EQ(k.asUInt, v.asUInt());
    }
}

TEST(JsonReader, StringEscapes)
{
    struct Case {
        const char* text;
        // A std::string rather than a char pointer, because one expected result has a NUL in the
        // middle and would be cut to "a".
        std::string decoded;
    };
    // The texts are raw strings, so the backslashes reach the reader undecoded. For the pair,
    // 0xD83D gives 0x3D and 0xDE00 gives 0x200, and 0x10000 + (0x3D << 10) + 0x200 is U+1F600,
    // four bytes in UTF-8. After a lone surrogate only that half becomes "?"; the escape that
    // follows it is still decoded.
    const Case cases[] = {
        {R"("abc\n")", "abc\n"},
        {R"("\"\/\\\b\f\n\r\t")", "\"/\\\b\f\n\r\t"},
        {R"("plain")", "plain"},
        {R"("\u0041\u0062")", "Ab"},
        {R"("caf\u00e9")", "caf\xE9"},             // up to U+00FF: one byte of that value
        {R"("\u20AC")", "\xE2\x82\xAC"},           // beyond: UTF-8
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"}, // a surrogate pair is one character
        {R"("\ud83dx")", "?x"},                    // a lone surrogate
        {R"("\ud83d\u0041")", "?A"},
        {R"("a\u0000b")", std::string("a\0b", 3)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const JsonValue v = parseOk(k.text);
        EXPECT_TRUE(v.isString());
        EXPECT_EQ(k.decoded, v.asString());
    }
    // Escaped names hash by their decoded bytes.
    EXPECT_EQ(3, parseOk(R"({"\u006fpacity":3})")["opacity"].asInt());
}

TEST(JsonReader, EveryErrorWithItsPlace)
{
    struct Case {
        const char* text;
        const char* messages;
    };
    // Lines and columns count from 1, and the place is where the unexpected token starts: in the
    // third row it is the 2, not the gap where the colon belongs. "\r\n" is one line break, while
    // a lone "\r" is a break of its own. For a bad escape the main place is the string's opening
    // quote and the detail place is just past the offending character: in ["a\q"] the q is column
    // 5 and the detail says 6.
    const Case cases[] = {
        {"", "* Line 1, Column 1\n  Syntax error: value, object or array expected.\n"},
        {"/* comment */ 1", "* Line 1, Column 1\n  Syntax error: value, object or array expected.\n"},
        {"{\"a\":1,\n  \"b\" 2}", "* Line 2, Column 7\n  Missing ':' after object member name\n"},
        {"{\"a\":1 \"b\":2}", "* Line 1, Column 8\n  Missing ',' or '}' in object declaration\n"},
        {"{\"a\":1,}", "* Line 1, Column 8\n  Missing '}' or object member name\n"},
        {"{1:2}", "* Line 1, Column 2\n  Missing '}' or object member name\n"},
        {"[1,2,]", "* Line 1, Column 6\n  Syntax error: value, object or array expected.\n"},
        {"[1 2]", "* Line 1, Column 4\n  Missing ',' or ']' in array declaration\n"},
        {"\r\n\r\n  [tru]", "* Line 3, Column 4\n  Syntax error: value, object or array expected.\n"},
        {"\r\r{\"a\":nul", "* Line 3, Column 6\n  Syntax error: value, object or array expected.\n"},
        {"\"abc", "* Line 1, Column 1\n  Syntax error: value, object or array expected.\n"},
        {"[\"a\\q\"]", "* Line 1, Column 2\n  Bad escape sequence in string\nSee Line 1, Column 6 for detail.\n"},
        {"\"\\u12\"", "* Line 1, Column 1\n  Bad unicode escape sequence in string: four digits expected.\n"},
        {"\n\"\\u12x4\"",
         "* Line 2, Column 1\n  Bad unicode escape sequence in string: hexadecimal digit expected.\nSee Line 2, Column "
         "7 for detail.\n"},
        {"{\"a\":[1,{\"b\":x}],\"c\":2}", "* Line 1, Column 14\n  Syntax error: value, object or array expected.\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        JsonReader reader;
        JsonValue root;
        EXPECT_FALSE(reader.parse(k.text, root));
        EXPECT_EQ(k.messages, reader.getFormatedErrorMessages());
        // One fault gives one error, even in the last row, where the bad value lies inside three
        // containers: none of them adds a complaint of its own.
        EXPECT_EQ(1u, reader.getErrors().size());
    }
}

// Runs of blanks of every length up to well past sixteen characters, between
// every kind of token, at the end of the text and ending on a character that
// is not a blank; each text sits in a block of exactly its own size, so a
// read past its end shows under the address sanitizer.
TEST(JsonReader, RunsOfBlanksOfEveryLengthAreSkippedAndNoFurther)
{
    // The block lives until the next parse: the reader's messages point into it.
    std::unique_ptr<char[]> block;
    // Each call frees the block of the call before, so a reader's messages have to be read before
    // the next parseExact. The block has no NUL after the text; only the end pointer marks where
    // to stop.
    const auto parseExact = [&block](const std::string& text, JsonValue& root, JsonReader& reader) {
        block.reset(new char[text.size()]);
        std::copy(text.begin(), text.end(), block.get());
        return reader.parse(block.get(), block.get() + text.size(), root);
    };
    const JsonValue compact = parseOk(R"({"a":[1,"x",true],"b":{"c":-2}})");
    // Starting at 0 also covers tokens that touch each other.
    for (std::size_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        std::string blanks;
        // Cycles through the four blanks, so a run of six is space, tab, CR, LF, space, tab.
        for (std::size_t i = 0; i < n; ++i)
            blanks += " \t\r\n"[i % 4];
        std::string spread;
        for (const char* token : {"{", "\"a\"", ":", "[", "1", ",", "\"x\"", ",", "true", "]", ",", "\"b\"", ":", "{",
                                  "\"c\"", ":", "-2", "}", "}"})
            spread += blanks + token;
        // One reader serves all three parses of a round. As the messages are compared whole, an
        // error left over from the parse before would show.
        JsonReader reader;
        JsonValue root;
        EXPECT_TRUE(parseExact(spread + blanks, root, reader)) << reader.getFormatedErrorMessages();
        EXPECT_TRUE(root == compact);

        // A run that reaches the end of the text, and one cut by a form feed
        // (a control character, not a blank).
        const std::string spaces(n, ' ');
        // "[1," fills columns 1 to 3, so after n spaces the fault is at column 4 + n, for example
        // 9 when n is 5. Only spaces are used here, since a line break in the run would change the
        // line number.
        const std::string column = "* Line 1, Column " + std::to_string(4 + n) + "\n";
        EXPECT_FALSE(parseExact("[1," + spaces, root, reader));
        EXPECT_EQ(column + "  Syntax error: value, object or array expected.\n", reader.getFormatedErrorMessages());
        EXPECT_FALSE(parseExact("[1," + spaces + "\f" + spaces + "2]", root, reader));
        EXPECT_EQ(column + "  Syntax error: value, object or array expected.\n", reader.getFormatedErrorMessages());
    }
}

TEST(JsonReader, TrailingCommaQuirksAndWhatIsKeptAfterAnError)
{
    JsonReader reader;
    JsonValue root;
    EXPECT_FALSE(reader.parse("[1,2,]", root));
    // The size is asserted before indexing. The two elements read before the fault keep their
    // values.
    ASSERT_EQ(3u, root.size()); // the failed third element stays as null
    EXPECT_TRUE(root[2u].isNull());
    EXPECT_EQ(2, root[1u].asInt());

    // A comma after a member with the empty name is accepted.
    EXPECT_EQ(1, parseOk(R"({"a":1,"":2,})")["a"].asInt());
    EXPECT_TRUE(parseOk("{}").isObject());
    EXPECT_TRUE(parseOk("[ ]").isArray());
    // Text after the root value is not looked at.
    EXPECT_EQ(5, parseOk("5 garbage {").asInt());
    // The literal is matched by its own letters alone; the x then counts as text after the root
    // value.
    EXPECT_TRUE(parseOk("nullx").isNull());
    // The length is given because the constructor would otherwise stop at the NUL and drop the
    // bracket behind it.
    std::string withNul("[1]\0[", 5);
    EXPECT_EQ(1u, parseOk(withNul).size());
}

TEST(JsonReader, ParsesIntoAnExistingValueInPlace)
{
    JsonReader reader;
    JsonValue root = parseOk(R"({"old":1})");
    ASSERT_TRUE(reader.parse(R"({"new":2})", root));
    // A parse replaces what the value held; members of the earlier object do not survive beside
    // the new ones.
    EXPECT_FALSE(root.isValidKey("old"));
    EXPECT_EQ(2, root["new"].asInt());

    // Text given by range, not NUL-terminated.
    const char text[] = {'[', '7', ']', '[', '8'};
    // The end pointer is one past the first closing bracket, so the unfinished second array is
    // outside the range.
    ASSERT_TRUE(reader.parse(text, text + 3, root));
    EXPECT_EQ(7, root[0u].asInt());
}

TEST(JsonReader, DeepNestingIsRefusedNotFatal)
{
    // A parser that calls itself for each bracket could run out of stack on such text, so the
    // reader has to give up with an ordinary error first.
    const std::string deep(100000, '[');
    JsonReader reader;
    JsonValue root;
    EXPECT_FALSE(reader.parse(deep, root));
    EXPECT_NE(std::string::npos, reader.getFormatedErrorMessages().find("Nesting too deep."));
    // Reasonable depth is fine.
    EXPECT_TRUE(reader.parse(std::string(100, '[') + std::string(100, ']'), root));
}

TEST(JsonReader, RandomAndTruncatedInputNeverCrashes)
{
    // Valid JSON with nesting, escapes, negative numbers and a uint beyond int, so cuts and
    // changed bytes land in many different states of the parser.
    const std::string layout = R"({
  "topMenu": {
    "menuProperties": {"bg": ["a", "b"], "opacity": 31},
    "title": {"type": "label", "text": "Caf\u00e9 \"menu\"", "position": [10, -20], "visible": true},
    "list": [1, 2, 3, -4, 4294967289, 1.5, null, false, {"x": {"y": []}}]
  },
  "bottomMenu": {"button": {"id": 7, "inheritable": {"priority": 3}}}
})";
    std::mt19937 rng(1234);
    JsonReader reader;
    const std::string alphabet = "{}[]\",:\\u0123456789abcdefnulltrue-+.eE \n\r\t/x";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Three kinds of input take turns, a thousand rounds each.
        switch (round % 3) {
        case 0: // truncated
            // The + 1 lets the length reach the full size, so the uncut text can be drawn as well
            // as the empty one.
            text = layout.substr(0, rng() % (layout.size() + 1));
            break;
        case 1: // mutated
            text = layout;
            // Overwrites one to eight bytes with any value, NUL and bytes above 0x7F included. The
            // same position may be hit twice.
            for (int i = 0, n = 1 + static_cast<int>(rng() % 8); i < n; ++i)
                text[rng() % text.size()] = static_cast<char>(rng());
            break;
        default: // random from the syntax's own characters
            for (int i = 0, n = static_cast<int>(rng() % 200); i < n; ++i)
                text += alphabet[rng() % alphabet.size()];
            break;
        }
        JsonValue root;
        // Passed as a range so that a NUL among the random bytes does not end the text early.
        const bool ok = reader.parse(text.data(), text.data() + text.size(), root);
        // Either outcome is accepted, since a damaged text may still be valid. The one demand is
        // that a refusal comes with a message.
        if (!ok) {
            EXPECT_FALSE(reader.getFormatedErrorMessages().empty());
        }
    }
    JsonValue whole;
    // Shows that the undamaged layout is accepted, by the same reader that has just been through
    // all the bad input.
    EXPECT_TRUE(reader.parse(layout, whole)) << reader.getFormatedErrorMessages();
}

} // namespace

} // namespace json_reader_test
