#pragma once
// Sound files for tests that play sounds through the platform.

#include <string>

namespace testsupport {

// Writes a silent 16-bit mono PCM WAV file lasting ms milliseconds at 8 kHz.
void writeSilentWav(const std::string& path, int ms);

} // namespace testsupport
