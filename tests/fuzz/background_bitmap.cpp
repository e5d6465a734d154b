// A background bitmap (".ibit") on any bytes: the header check, then every
// texel the accepted header claims.

#include "FuzzHarness.h"

#include "dslib/render/IbitFile.h"

#include <cstdlib>

namespace fuzz_background_bitmap {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Bytes bytes(data, data + size);
    dslib::IbitInfo info;
    if (!info.parse(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "fuzz")) return 0;
    if (info.imageWidth > info.textureWidth || info.imageHeight > info.textureHeight ||
        info.texelBytes() > bytes.size() - dslib::IbitInfo::HEADER_SIZE)
        std::abort(); // accepted a header that the file does not back
    volatile std::uint8_t sink = 0;
    for (std::size_t i = 0; i < info.texelBytes(); i += 97)
        sink = static_cast<std::uint8_t>(sink + info.texels[i]);
    if (info.texelBytes()) sink = static_cast<std::uint8_t>(sink + info.texels[info.texelBytes() - 1]);
    return 0;
}

} // namespace fuzz_background_bitmap
