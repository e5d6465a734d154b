#pragma once
// 8-bit RGBA pictures read from and written to PNG files, for the tools that
// turn pictures into the engine's texture formats.

#include <cstdint>
#include <string>
#include <vector>

namespace writer {

struct RgbaImage {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4, top row first

    RgbaImage() = default;
    RgbaImage(unsigned w, unsigned h) : width(w), height(h), pixels(std::size_t(w) * h * 4, 0) {}

    std::uint8_t* at(unsigned x, unsigned y) { return &pixels[(std::size_t(y) * width + x) * 4]; }
    const std::uint8_t* at(unsigned x, unsigned y) const { return &pixels[(std::size_t(y) * width + x) * 4]; }
};

// Throws std::runtime_error naming the file when it cannot be read as PNG.
RgbaImage loadPng(const std::string& path);
void savePng(const std::string& path, const RgbaImage& image);

// Smallest power of two that is at least v and at least `minimum`.
unsigned nextPowerOfTwo(unsigned v, unsigned minimum = 1);

} // namespace writer
