/*
 * Packs an RGBA picture into the bytes of an .ibit file, held in memory. buildIbit fills one
 * zeroed buffer: the header through put32, then pixels converted by rgba5551 into rows as wide as
 * the texture, not the picture.
 */
#include "lib/IbitWriter.h"

#include <stdexcept>

namespace writer {

namespace {

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

std::uint16_t rgba5551(const std::uint8_t* p)
{
    // Opaque red (255, 0, 0, 255) gives 31 << 11 | 1 = 0xF801.
    return static_cast<std::uint16_t>((p[0] >> 3) << 11 | (p[1] >> 3) << 6 | (p[2] >> 3) << 1 | (p[3] >= 128 ? 1 : 0));
}

std::vector<std::uint8_t> buildIbit(const RgbaImage& picture)
{
    if (picture.width == 0 || picture.height == 0) throw std::runtime_error("empty picture");
    const unsigned tw = nextPowerOfTwo(picture.width, 8);
    const unsigned th = nextPowerOfTwo(picture.height, 8);
    if (tw > 2048 || th > 2048) throw std::runtime_error("picture larger than 2048 x 2048");
    // Texels beyond the picture's width or height keep this zero, so the padding is transparent.
    std::vector<std::uint8_t> out(64 + std::size_t(tw) * th * 2, 0);
    out[0] = 'I';
    out[1] = 'B';
    out[2] = 'I';
    out[3] = 'T';
    put32(out, 4, 1);
    put32(out, 8, tw);
    put32(out, 12, th);
    put32(out, 16, picture.width);
    put32(out, 20, picture.height);
    for (unsigned row = 0; row < picture.height; ++row) {
        // File row 0 is the picture's bottom row.
        const unsigned y = picture.height - 1 - row;
        for (unsigned x = 0; x < picture.width; ++x) {
            const std::uint16_t t = rgba5551(picture.at(x, y));
            // With tw = 16, row 1 starts at 64 + 16 * 2 = 96, even for a picture 10 wide.
            const std::size_t at = 64 + (std::size_t(row) * tw + x) * 2;
            out[at] = static_cast<std::uint8_t>(t);
            out[at + 1] = static_cast<std::uint8_t>(t >> 8);
        }
    }
    return out;
}

} // namespace writer
