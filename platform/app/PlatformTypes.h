#pragma once
// Basic fixed-width types and small records shared by the platform interfaces.

#include <cstdint>

#include <glibmm/ustring.h>

typedef std::int8_t S8;
typedef std::uint8_t U8;
typedef std::int16_t S16;
typedef std::uint16_t U16;
typedef std::int32_t S32;
typedef std::uint32_t U32;
typedef std::int64_t S64;
typedef std::uint64_t U64;

// A player known to the device; the first player is 1.
typedef S32 tPlayerID;

// A game package (the title itself, or an add-on) by its name.
typedef Glib::ustring tPackageID;

// The grades a player's curriculum spans, lowest first.
struct tGradeRange {
    S32 low;
    S32 high;
};

// A 2-D size or position in 16.16 fixed point.
struct tVect2 {
    S32 x;
    S32 y;
};

// A position with depth in 16.16 fixed point.
struct tVect3 {
    S32 x;
    S32 y;
    S32 z;
};

// An 8-bit-per-channel colour.
struct tColor {
    U8 r;
    U8 g;
    U8 b;
    U8 a;
};
