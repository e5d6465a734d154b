#pragma once
// PNG files written sample by sample with libpng's full writer, so that a
// test or a seed controls colour type, bit depth, interlacing and the
// ancillary chunks.

#include <png.h>

#include <cstdint>
#include <vector>

namespace testsupport {

struct RawPng {
    int width = 4, height = 3;
    int colourType = PNG_COLOR_TYPE_GRAY;
    int depth = 8;
    bool interlaced = false;
    double gamma = 0; // a gAMA chunk when not 0
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha; // tRNS of a palette picture
    // The samples of each row, as stored (16-bit samples big-endian; depths
    // below 8 one sample a byte, packed by the writer).
    std::vector<std::vector<png_byte>> rows;
};

// The file's bytes; empty when libpng refuses the description.
std::vector<std::uint8_t> writeRawPng(const RawPng& picture);

} // namespace testsupport
