// The sound length table the platform reads beside the sounds, on any bytes:
// it is read whole or refused with a reason, and what it holds reads back the
// same once written out again.

#include "FuzzHarness.h"

#include "devices/SoundLengths.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz_sound_length_table {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<soundlengths::Entry> entries, again;
    std::string why;
    if (!soundlengths::ParseTable(bytes, entries, why)) {
        if (why.empty() || !entries.empty()) std::abort();
        return 0;
    }
    if (!soundlengths::ParseTable(soundlengths::TableText(entries), again, why) || again.size() != entries.size())
        std::abort();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (again[i].name != entries[i].name || again[i].size != entries[i].size ||
            again[i].modifiedSeconds != entries[i].modifiedSeconds ||
            again[i].modifiedNanoseconds != entries[i].modifiedNanoseconds || again[i].lengthNs != entries[i].lengthNs)
            std::abort();
    return 0;
}

} // namespace fuzz_sound_length_table
