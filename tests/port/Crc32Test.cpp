/*
 * Checks the CRC-32 routines against known values, in one call and in pieces, and compares the
 * engine's lookup table with the port's entry by entry.
 */
#include <gtest/gtest.h>

#include <string>

#include "dslib/core/Math.h"
#include "port/Crc32.h"

namespace crc32_test {

TEST(Crc32, CheckValues)
{
    DSLIBI_InitCRC();
    const struct {
        std::string bytes;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {"\xFF\x80", 0x3F456CADu}, // bytes above 127 are taken unsigned
    };
    for (const auto& c : cases)
        EXPECT_EQ(MATH_CalcCRC32(dslib::Math::g_crc32Table, c.bytes.data(), uint32_t(c.bytes.size())), c.crc)
            << c.bytes;
}

TEST(Crc32, TableAndIncrementalUpdate)
{
    uint32_t table[256];
    MATH_CRC32InitTable(table);
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[1], 0x77073096u);
    // Index 128 has only its top bit set: seven shifts bring it down to 1, and the eighth shifts
    // it out and leaves the bare reflected polynomial.
    EXPECT_EQ(table[128], 0xEDB88320u);
    EXPECT_EQ(table[255], 0x2D02EF8Du);

    const char* text = "123456789";
    MATHCRC32Context context;
    MATH_CRC32Init(&context);
    EXPECT_EQ(context, 0xFFFFFFFFu);
    // The context carries the unfinished state between calls, so "1234" then "56789" must hash
    // like the whole string. GetHash applies the final inversion.
    MATH_CRC32Update(table, &context, text, 4);
    MATH_CRC32Update(table, &context, text + 4, 5);
    EXPECT_EQ(MATH_CRC32GetHash(&context), 0xCBF43926u);
    EXPECT_EQ(sMATH_CalcCRC32(table, text, 9), 0xCBF43926u);
}

TEST(Crc32, EngineTableMatchesPortTable)
{
    dslib::Math::initCRC32Table();
    uint32_t table[256];
    MATH_CRC32InitTable(table);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(dslib::Math::g_crc32Table[i], table[i]) << i;
}

} // namespace crc32_test
