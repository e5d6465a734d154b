// The player profile on any text: what could be read of it (all of it or
// not) is written back and reads again, whole, as the same profile.

#include "FuzzHarness.h"

#include "app/Profile.h"

#include <cstdlib>
#include <string>

namespace fuzz_profile {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::Profile profile;
    std::string error;
    profile.Parse(text, "fuzz", error);
    const std::string written = profile.Format();
    platform::Profile again;
    if (!again.Parse(written, "written", error) || again.Format() != written || again.cyoRepeat != profile.cyoRepeat ||
        again.hasCyo != profile.hasCyo)
        std::abort(); // the write-back lost or changed something
    return 0;
}

} // namespace fuzz_profile
