// A picture table (".imageInfo") on any bytes: the load-time checks, then
// every count and picture name the accepted table gives, one letter and one
// name beyond the counts included.

#include "game/progress/ImageInfoTable.h"
#include "support/ResourceServices.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz_image_info_table {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testsupport::ResourceServices services;
    services.reset();
    services.serve(game::IMAGE_INFO_TABLE_LOCS[0], std::vector<std::uint8_t>(data, data + size));
    const game::ImageInfoTable table(game::ImageInfoTableID::PINWHIRL);
    for (std::uint32_t k = 0; k <= game::ImageInfoTable::kLetters; ++k) {
        const std::uint32_t n = table.getNumImages(k);
        if (n > game::ImageInfoTable::kMaxImages) std::abort();
        for (std::uint32_t i = 0; i <= n; ++i)
            if (const char* name = table.getImage(k, i); name && std::strlen(name) >= size)
                std::abort(); // a name longer than the file
        if ((table.getRandomImage(k) == nullptr) != (n == 0)) std::abort();
    }
    return 0;
}

} // namespace fuzz_image_info_table
