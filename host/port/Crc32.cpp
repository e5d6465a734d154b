/*
 * Computes CRC-32 one byte at a time from a table the caller supplies, either in one call or as
 * Init, any number of Updates and GetHash.
 */
#include "port/Crc32.h"

namespace {
bool sCRCINIT = false;
}

extern "C" {
void MATH_CRC32InitTable(uint32_t* table)
{
    for (uint32_t i = 0; i < 256; ++i) {
        // Entry 128 shifts right seven times to 1, and the eighth step turns that into 0xEDB88320.
        uint32_t r = i;
        for (int k = 0; k < 8; ++k)
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : (r >> 1);
        table[i] = r;
    }
    sCRCINIT = true;
}

void MATH_CRC32Init(MATHCRC32Context* context)
{
    *context = 0xFFFFFFFFu;
}

void MATH_CRC32Update(const uint32_t* table, MATHCRC32Context* context, const void* data, uint32_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t c = *context;
    for (uint32_t i = 0; i < length; ++i)
        c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    *context = c;
}

uint32_t MATH_CRC32GetHash(const MATHCRC32Context* context)
{
    // The context is left unchanged, so more data can follow. With no data the result is 0.
    return ~*context;
}

uint32_t MATH_CalcCRC32(const uint32_t* table, const void* data, uint32_t length)
{
    MATHCRC32Context c;
    MATH_CRC32Init(&c);
    MATH_CRC32Update(table, &c, data, length);
    return MATH_CRC32GetHash(&c);
}

uint32_t sMATH_CalcCRC32(uint32_t* table, const void* data, uint32_t length)
{
    if (!sCRCINIT) MATH_CRC32InitTable(table);
    return MATH_CalcCRC32(table, data, length);
}
}
