#pragma once
// The little-endian fields of the title's binary files, read from bytes the
// caller has already checked are there.

#include <cstdint>

namespace dslib {

inline std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

inline std::int16_t les16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(le16(p));
}
inline std::int32_t les32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(le32(p));
}

} // namespace dslib
