#pragma once
// Sound output through the machine's sound device (window builds only). The
// audio module keeps the timing; this only makes the sounds heard.

#include <string>

#include "devices/HalvexTypes.h"

namespace Corvane {
namespace Halvex {
namespace AudioOutput {

// False when there is no sound device (or no window support): sounds are
// then only timed.
bool Open();
void Close();
// plays 0 repeats until stopped.
void Play(tAudioID id, const std::string& path, tAudioVolume volume, tAudioPan pan, U64 plays);
void Stop(tAudioID id);

} // namespace AudioOutput
} // namespace Halvex
} // namespace Corvane
