// A PNG picture on any bytes through CTexturePNG: a picture that decodes has
// exactly the pixels its size and format say.

#include "FuzzHarness.h"

#include "app/CTexturePNG.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Bytes bytes(data, data + size);
    for (bool flip : {false, true})
    {
        CTexturePNG picture(bytes.empty() ? nullptr : bytes.data(), bytes.size(), flip);
        if (!picture.IsValid())
            continue;
        const std::size_t expected =
            std::size_t(picture.GetWidth()) * picture.GetHeight() * std::size_t(picture.GetBytesPerPixel());
        if (expected == 0 || picture.GetDataSize() != expected)
            std::abort();
    }
    return 0;
}
