#include "dslib/render/IbitFile.h"

#include "dslib/core/LittleEndian.h"
#include "port/Print.h"

namespace dslib {

namespace {

bool powerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

} // namespace

bool IbitInfo::parse(const void* data, std::size_t size, const char* what)
{
    *this = IbitInfo{};
    const char* name = what ? what : "bitmap";
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (!p || size < HEADER_SIZE) {
        OSi_Printf("ibit: %s is too short for its header (%zu bytes)\n", name, size);
        return false;
    }
    const std::uint32_t tw = le32(p + 8);
    const std::uint32_t th = le32(p + 12);
    const std::uint32_t iw = le32(p + 16);
    const std::uint32_t ih = le32(p + 20);
    if (!powerOfTwo(tw) || !powerOfTwo(th) || tw > MAX_TEXTURE_SIDE || th > MAX_TEXTURE_SIDE) {
        OSi_Printf("ibit: %s: texture size %u x %u is not a power of two up to %u\n", name, tw, th, MAX_TEXTURE_SIDE);
        return false;
    }
    if (iw > tw || ih > th) {
        OSi_Printf("ibit: %s: picture %u x %u is larger than its texture %u x %u\n", name, iw, ih, tw, th);
        return false;
    }
    const std::uint64_t need = HEADER_SIZE + std::uint64_t(tw) * th * 2;
    if (need > size) {
        OSi_Printf("ibit: %s: %zu bytes hold fewer than the %llu the texture needs\n", name, size,
                  static_cast<unsigned long long>(need));
        return false;
    }
    textureWidth = tw;
    textureHeight = th;
    imageWidth = iw;
    imageHeight = ih;
    texels = p + HEADER_SIZE;
    return true;
}

} // namespace dslib
