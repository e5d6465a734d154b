#pragma once
// Builds ".ibit" bitmap files: a 64-byte header and the picture in a texture
// of power-of-two sides, 16-bit texels (red 5, green 5, blue 5, alpha 1), the
// bottom row of the picture first.

#include "lib/RgbaImage.h"

#include <cstdint>
#include <vector>

namespace writer {

// Texture sides are the picture's rounded up to powers of two (at least 8).
std::vector<std::uint8_t> buildIbit(const RgbaImage& picture);

// 5-5-5-1 texel of one 8-bit RGBA pixel (alpha set from 128 up).
std::uint16_t rgba5551(const std::uint8_t* rgba);

} // namespace writer
