/*
 * Holds the heavier navigation arithmetic: squared lengths summed in 128 bits, an exact integer
 * square root, and unit vectors.
 */
#include "dslib/threed/nav/NavMath.h"

namespace dslib {
namespace navmath {

std::uint64_t squared(std::int64_t x, std::int64_t y, std::int64_t z)
{
    // Each square can reach 2^126, so three of them may overflow a signed 128-bit sum but fit an
    // unsigned one.
    const unsigned __int128 sum = static_cast<unsigned __int128>(static_cast<__int128>(x) * x) +
                                  static_cast<unsigned __int128>(static_cast<__int128>(y) * y) +
                                  static_cast<unsigned __int128>(static_cast<__int128>(z) * z);
    return sum > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(sum);
}

std::uint64_t isqrt128(unsigned __int128 value)
{
    // Bit by bit from the top: exact for every value.
    unsigned __int128 root = 0, bit = static_cast<unsigned __int128>(1) << 126;
    while (bit > value)
        bit >>= 2;
    // For 10, bit 4 leaves 6 with root 4, then bit 1 leaves 1 with root 3.
    while (bit != 0) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<std::uint64_t>(root);
}

Vec normalised(const Vec& v)
{
    const std::uint32_t len = length(v);
    // Raw (12288, 0, 16384) has length 20480 and gives (2457, 0, 3276): the fractions are dropped.
    return vec(normalComponent(rx(v), len), normalComponent(ry(v), len), normalComponent(rz(v), len));
}

Vec normalisedXZ(const Vec& v)
{
    const std::uint32_t len = lengthXZ(v);
    return vec(normalComponent(rx(v), len), 0, normalComponent(rz(v), len));
}

} // namespace navmath
} // namespace dslib
