// The headless input script on any text: parse, then play every event in
// frame order.

#include "FuzzHarness.h"

#include "app/InputScript.h"

#include <string>
#include <vector>

namespace fuzz_input_script {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::InputScript script;
    std::string error;
    if (!script.Parse(text, "fuzz", error)) return 0;
    // Only the frames that hold events, so that a script far in the future
    // costs nothing.
    std::vector<U64> frames;
    for (const auto& e : script.GetEvents())
        frames.push_back(e.frame);
    for (U64 f : frames)
        script.Apply(f);
    return 0;
}

} // namespace fuzz_input_script
