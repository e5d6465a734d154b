/*
 * Passes pictures between the PNG reader and writer and RgbaImage, limiting the size on load, and
 * rounds sizes up to powers of two.
 */
#include "lib/RgbaImage.h"

#include "lib/PngImage.h"

#include <stdexcept>
#include <utility>

namespace writer {

RgbaImage loadPng(const std::string& path)
{
    PngImage picture = readPng(path);
    if (picture.width == 0 || picture.height == 0 || picture.width > 8192 || picture.height > 8192)
        throw std::runtime_error(path + ": picture size out of range");
    RgbaImage out;
    out.width = picture.width;
    out.height = picture.height;
    out.pixels = std::move(picture.rgba);
    return out;
}

void savePng(const std::string& path, const RgbaImage& picture)
{
    writePng(path, picture.width, picture.height, picture.pixels);
}

unsigned nextPowerOfTwo(unsigned v, unsigned minimum)
{
    // Doubling until both bounds are met turns v 100, minimum 8 into 128, and v 0, minimum 1 into
    // 1.
    unsigned p = 1;
    while (p < v || p < minimum)
        p <<= 1;
    return p;
}

} // namespace writer
