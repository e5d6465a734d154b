// The package's meta.inf on any bytes. What it names reaches the usage log,
// whose every record must stay valid UTF-8 JSON: the texts read are written
// as JSON strings and checked.

#include "FuzzHarness.h"
#include "Utf8Check.h"

#include "app/JsonText.h"
#include "title/CMetaInfo.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace fuzz_meta_inf {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = fuzz::scratchFolder();
    {
        std::ofstream out(folder + "/meta.inf", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    PXM::CMetaInfo meta(folder);
    const std::string raw(reinterpret_cast<const char*>(data), size);
    for (const std::string& s : {std::string(meta.GetPartNumber().raw()), std::string(meta.GetName().raw()),
                                 std::string(meta.GetPackageVersion().raw()), raw})
        if (!fuzz::isValidUtf8(platform::JsonString(s))) std::abort();
    return 0;
}

} // namespace fuzz_meta_inf
