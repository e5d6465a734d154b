// One stored sprite frame on any bytes: the first byte picks the pixel
// format, the rest is the frame as the resource archive stores it (plain or
// compressed).

#include "FuzzHarness.h"

#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/TextureVramManager.h"

#include <memory>

namespace fuzz_sprite_frame {

using dslib::SpriteResourceData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    fuzz::ensureMemory();
    const unsigned format = data[0] % 9;
    fuzz::Bytes stored(data + 1, data + size);
    SpriteResourceData::FrameInfo info{};
    std::unique_ptr<std::uint8_t[]> image(SpriteResourceData::decodeFrame(
        stored.empty() ? nullptr : stored.data(), static_cast<std::uint32_t>(stored.size()), format, info));
    if (image) {
        // The whole texture the frame claims must be there.
        const std::size_t bytes =
            dslib::TextureVramManager::calcTexSize(format, static_cast<std::uint32_t>(info.textureSize.x.toInt()),
                                                   static_cast<std::uint32_t>(info.textureSize.y.toInt()));
        volatile std::uint8_t sink = 0;
        for (std::size_t i = 0; i < bytes; i += 61)
            sink = static_cast<std::uint8_t>(sink + image[i]);
        if (bytes) sink = static_cast<std::uint8_t>(sink + image[bytes - 1]);
    }
    return 0;
}

} // namespace fuzz_sprite_frame
