// Sound files on any bytes, through the audio layer: the file is measured by
// the decoder, started once and looped many times, and its end is looked for
// far in the future; a refusal is a clear log line, never a crash or a hang.

#include "FuzzHarness.h"

#include "app/PlatformHost.h"
#include "devices/CAudioKSV.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace fuzz_sound_file {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 256 * 1024) return 0;
    static const std::string path = fuzz::scratchFolder() + "/sound";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    static std::int64_t now = 0;
    platform::SetClock([] { return now; });
    now = 0;
    {
        Corvane::Halvex::CAudioKSV audio;
        audio.StartAudio(path, 100, 128, 0, nullptr, 0, 0);
        audio.StartAudio(path, 100, 128, 0, nullptr, 0xFFFE, Corvane::Halvex::kAudioOptionsLooping);
        now = INT64_MAX / 2;
        audio.IsAudioPlaying();
        audio.StopAllAudio();
    }
    platform::SetClock(nullptr);
    return 0;
}

} // namespace fuzz_sound_file
