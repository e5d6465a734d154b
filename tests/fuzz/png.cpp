// A PNG picture on any bytes through CTexturePNG: a picture that decodes has
// exactly the pixels its size and format say, and the size read from the
// header alone is that size.

#include "FuzzHarness.h"

#include "app/CTexturePNG.h"

#include <cstdlib>

namespace fuzz_png {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Bytes bytes(data, data + size);
    std::uint32_t width = 0, height = 0;
    const bool sized = CTexturePNG::ReadSize(bytes.empty() ? nullptr : bytes.data(), bytes.size(), width, height);
    if (sized && (width == 0 || height == 0 || width > std::uint32_t(CTexturePNG::kMaxSide) ||
                  height > std::uint32_t(CTexturePNG::kMaxSide)))
        std::abort();
    for (bool flip : {false, true}) {
        CTexturePNG picture(bytes.empty() ? nullptr : bytes.data(), bytes.size(), flip);
        if (!picture.IsValid()) continue;
        const std::size_t expected =
            std::size_t(picture.GetWidth()) * picture.GetHeight() * std::size_t(picture.GetBytesPerPixel());
        if (expected == 0 || picture.GetDataSize() != expected) std::abort();
        if (!sized || width != std::uint32_t(picture.GetWidth()) || height != std::uint32_t(picture.GetHeight()))
            std::abort();
    }
    return 0;
}

} // namespace fuzz_png
