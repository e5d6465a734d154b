#pragma once
// CRC-32 (reflected, polynomial 0xEDB88320, initial value and final mask all
// ones): the hash of every name stored in data files and of the save pages.

#include <cstdint>

typedef uint32_t MATHCRC32Table[256];
typedef uint32_t MATHCRC32Context;

extern "C" {
void MATH_CRC32InitTable(uint32_t* table);
void MATH_CRC32Init(MATHCRC32Context* context);
void MATH_CRC32Update(const uint32_t* table, MATHCRC32Context* context, const void* data, uint32_t length);
uint32_t MATH_CRC32GetHash(const MATHCRC32Context* context);
uint32_t MATH_CalcCRC32(const uint32_t* table, const void* data, uint32_t length);
// As MATH_CalcCRC32, building the table first when no table was built yet.
uint32_t sMATH_CalcCRC32(uint32_t* table, const void* data, uint32_t length);
// Builds the engine's table, dslib::Math::g_crc32Table.
void DSLIBI_InitCRC(void);
}
