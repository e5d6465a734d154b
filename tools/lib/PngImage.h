#pragma once

// PNG pictures for the data writers, read through libpng.

#include "lib/Bytes.h"

#include <string>

namespace writer {

struct PngImage {
    std::uint32_t width = 0, height = 0;
    Bytes rgba;    // 4 bytes per pixel, rows of width pixels
    Bytes indices; // palette pictures only: one index per pixel; empty otherwise
};

// Throws std::runtime_error naming the file when it cannot be read or decoded.
PngImage readPng(const std::string& path);

// Writes 8-bit RGBA (used by tests and for reference pictures).
void writePng(const std::string& path, std::uint32_t width, std::uint32_t height, const Bytes& rgba);

// Writes a palette picture from indices and a palette of RGBA colours.
void writePalettePng(const std::string& path, std::uint32_t width, std::uint32_t height, const Bytes& indices,
                     const std::vector<std::uint32_t>& paletteRgba);

} // namespace writer
