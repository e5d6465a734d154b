/*
 * Assembles a WAV file in a string, little-endian field by field, then writes it in one go.
 */
#include "SoundFiles.h"

#include <cstdint>
#include <fstream>

namespace testsupport {

void writeSilentWav(const std::string& path, int ms)
{
    // 8 frames a millisecond at 2 bytes each: 1000 ms gives 8000 frames and 16000 bytes. ms must
    // not be negative.
    const std::uint32_t frames = 8 * std::uint32_t(ms);
    const std::uint32_t dataBytes = frames * 2;
    std::string b;
    auto u32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(char(v >> (8 * i)));
    };
    auto u16 = [&b](std::uint16_t v) {
        b.push_back(char(v));
        b.push_back(char(v >> 8));
    };
    b += "RIFF";
    // Counts what follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data header,
    // then the samples.
    u32(36 + dataBytes);
    b += "WAVEfmt ";
    u32(16);
    u16(1);     // PCM
    u16(1);     // mono
    u32(8000);  // frames a second
    u32(16000); // bytes a second
    // Bytes a frame, then bits a sample.
    u16(2);
    u16(16);
    b += "data";
    u32(dataBytes);
    b.append(dataBytes, '\0');
    std::ofstream(path, std::ios::binary) << b;
}

} // namespace testsupport
