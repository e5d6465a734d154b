// The cloth's model text reader, then a few simulation steps over whatever it built.

#include "dslib/threed/ClothSim.h"

#include <cstddef>
#include <cstdint>

namespace fuzz_cloth_obj {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dslib::ClothSim cloth(2, dslib::basic_uVector<int>::fromRaw(0, 4096, 0));
    cloth.loadModelText(reinterpret_cast<const char*>(data), size);
    for (int step = 0; step < 3; ++step)
        cloth.update();
    return 0;
}

} // namespace fuzz_cloth_obj
