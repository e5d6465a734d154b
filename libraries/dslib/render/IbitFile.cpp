/*
 * Checks a bitmap header held in memory and fills in a view of it, without copying the texels. The
 * checks run from the header length to the sides and then the total size, so no field is read
 * before its bytes are known to exist.
 */
#include "dslib/render/IbitFile.h"

#include "dslib/core/LittleEndian.h"
#include "port/Print.h"

#include <cstdio>

namespace dslib {

namespace {

bool powerOfTwo(std::uint32_t v)
{
    // Subtracting one flips the lowest set bit and those below it: 64 & 63 is 0, but 96 & 95
    // leaves 64.
    return v != 0 && (v & (v - 1)) == 0;
}

} // namespace

bool IbitInfo::parse(const void* data, std::size_t size, const char* what)
{
    *this = IbitInfo{};
    const auto* p = static_cast<const std::uint8_t*>(data);
    auto refuse = [&](const char* format, auto... values) {
        char text[160];
        std::snprintf(text, sizeof text, format, values...);
        fault = text;
        if (what) OSi_Printf("ibit: %s: %s\n", what, text);
        return false;
    };
    if (!p || size < HEADER_SIZE) return refuse("too short for its header (%zu bytes)", size);
    const std::uint32_t tw = le32(p + 8);
    const std::uint32_t th = le32(p + 12);
    const std::uint32_t iw = le32(p + 16);
    const std::uint32_t ih = le32(p + 20);
    if (!powerOfTwo(tw) || !powerOfTwo(th) || tw > MAX_TEXTURE_SIDE || th > MAX_TEXTURE_SIDE)
        return refuse("texture size %u x %u is not a power of two up to %u", tw, th, MAX_TEXTURE_SIDE);
    if (iw > tw || ih > th) return refuse("picture %u x %u is larger than its texture %u x %u", iw, ih, tw, th);
    // A 256 x 128 texture needs 64 + 65536 = 65600 bytes; a longer file is accepted.
    const std::uint64_t need = HEADER_SIZE + std::uint64_t(tw) * th * 2;
    if (need > size)
        return refuse("%zu bytes hold fewer than the %llu the texture needs", size,
                      static_cast<unsigned long long>(need));
    textureWidth = tw;
    textureHeight = th;
    imageWidth = iw;
    imageHeight = ih;
    // Points into the caller's data, which must outlive the use of this record.
    texels = p + HEADER_SIZE;
    return true;
}

} // namespace dslib
