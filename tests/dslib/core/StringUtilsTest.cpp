/*
 * Pins the exact results of the string, hash and palette helpers, mostly with tables of inputs and
 * expected values. The tests share no state and can run in any order. Many rows fix edge
 * behaviour, such as truncated UTF-8, null pointers and a zero count.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dslib/core/StringUtils.h"

namespace string_utils_test {

using namespace dslib;

TEST(StringUtils, GenerateHashExamples)
{
    // The hash starts at 5381 and takes hash * 33 + character, with 0 in place of the first one:
    // "a" gives 5381 * 33 = 177573, and "ab" gives 177573 * 33 + 98 = 5860007.
    const struct {
        const char* text;
        int hash;
    } cases[] = {
        {"", 5381},         {"a", 177573},
        {"ab", 5860007},    {"xb", 5860007}, // the first character never takes part
        {"Xb", 5860007},    {"aB", 5860007}, // later capitals are folded
        {"abc", 193380362}, {"opacity", 644755919},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(generateHash(c.text), c.hash) << c.text;
        EXPECT_EQ(generateHash(std::string(c.text)), c.hash) << c.text;
    }
    EXPECT_EQ(generateHash("Position"), generateHash("position"));
    EXPECT_EQ(generateHash("Position"), generateHash("xosition"));
    EXPECT_NE(generateHash("position"), generateHash("positiom"));
    // Bytes above 127 are taken unsigned and not folded.
    EXPECT_EQ(generateHash("a\xE9"), int(uint32_t(5381u * 33u + 0u) * 33u + 0xE9u));
}

TEST(StringUtils, ByteAndWideConversionsKeepValues)
{
    EXPECT_EQ(stringToWstring(std::string("A\xE9")), std::wstring(L"A\x00E9"));
    EXPECT_EQ(stringToWstring(static_cast<const char*>(nullptr)), std::wstring());
    // Only the low byte is kept: 0x263A becomes 0x3A, a colon. The literal is split so that b is
    // not read as another hex digit.
    EXPECT_EQ(wstringToString(std::wstring(L"\x263A"
                                           L"b")),
              std::string(":b"));
    EXPECT_EQ(wstringToString(static_cast<const wchar_t*>(nullptr)), std::string());
}

TEST(StringUtils, Utf8Decoding)
{
    // The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, and the overlong C1 81 gives (1 << 6) | 1 =
    // 0x41. Curly quotes come out as plain ones.
    const struct {
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"A\xC3\xA9", L"A\x00E9"},
        {"A\xC3", L"A"}, // truncated sequence ends the text
        {"A\xC3"
         "AB",
         L"A"}, // bad continuation ends the text
        {"\xE2\x80\x99", L"'"},
        {"\xE2\x80\x98x\xE2\x80\x9C", L"'x\""},
        {"\xF0\x9F\x98\x80", L"\xF600"}, // kept to 16 bits
        {"\xBF"
         "A",
         L"\x003F"
         L"A"},             // lone continuation byte: its low 6 bits
        {"\xC1\x81", L"A"}, // overlong forms are accepted
        {"A\xFF"
         "B",
         L"A"},
        {"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8ToWstring(c.bytes), c.text) << c.bytes;
}

TEST(StringUtils, Num2StringPadsWithZeros)
{
    const struct {
        int value, width;
        const char* text;
    } cases[] = {{5, 3, "005"}, {105, 3, "105"}, {1234, 2, "1234"}, {0, 3, "000"}, {100, 3, "100"}, {7, 0, "7"}};
    for (const auto& c : cases)
        EXPECT_EQ(num2string(c.value, c.width), c.text);
}

TEST(StringUtils, PaletteToGrayscale)
{
    // Each grey level equals the truncated mean of the three 5-bit channels: 31 alone gives 31 / 3
    // = 10 in all three, which is 0x294a, and 31 with 3 gives 34 / 3 = 11.
    uint16_t colours[] = {0x7fff, 0x001f, 0x0000, 0xffff, 0x03e0 | 0x0003};
    convertPaletteToGrayscale(colours, 5);
    EXPECT_EQ(colours[0], 0x7fff);
    EXPECT_EQ(colours[1], 0x294a);
    EXPECT_EQ(colours[2], 0x0000);
    EXPECT_EQ(colours[3], 0x7fff); // bit 15 ends up clear
    EXPECT_EQ(colours[4], 11 | 11 << 5 | 11 << 10);
    uint16_t untouched = 0x1234;
    convertPaletteToGrayscale(&untouched, 0);
    EXPECT_EQ(untouched, 0x1234);
    EXPECT_EQ(calculatePaletteDest(nullptr), nullptr);
    EXPECT_EQ(asciiToLower('Q'), 'q');
    EXPECT_EQ(asciiToLower('['), '[');
}

} // namespace string_utils_test
