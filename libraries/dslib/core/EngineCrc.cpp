/*
 * Fills the shared CRC table of dslib::Math for callers using C linkage.
 */
#include "port/Crc32.h"

#include "dslib/core/Math.h"

extern "C" void DSLIBI_InitCRC(void)
{
    MATH_CRC32InitTable(dslib::Math::g_crc32Table);
}
