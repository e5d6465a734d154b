#pragma once
// A checked view of a ".ibit" bitmap: a 64-byte header, then texture width x
// texture height texels of 16 bits (5-5-5-1), the picture in the first image
// width columns of the first image height rows, bottom row first.

#include <cstddef>
#include <cstdint>
#include <string>

namespace dslib {

struct IbitInfo {
    static constexpr std::size_t HEADER_SIZE = 64;
    // Largest texture side accepted.
    static constexpr unsigned MAX_TEXTURE_SIDE = 2048;

    unsigned textureWidth = 0;
    unsigned textureHeight = 0;
    unsigned imageWidth = 0;
    unsigned imageHeight = 0;
    const std::uint8_t* texels = nullptr;
    // Why the last parse refused the file; empty after a good one.
    std::string fault;

    std::size_t texelBytes() const { return std::size_t(textureWidth) * textureHeight * 2; }

    // Reads and checks the header against the file length: power-of-two
    // texture sides, the picture inside its texture, and every texel present.
    // A bad file leaves this record empty but for its fault; when the file is
    // named (what), the fault is also printed as one debug line.
    bool parse(const void* data, std::size_t size, const char* what = nullptr);
};

} // namespace dslib
