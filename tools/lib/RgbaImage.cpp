#include "lib/RgbaImage.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace writer {

RgbaImage loadPng(const std::string& path)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error(path + ": cannot read PNG: " + image.message);
    image.format = PNG_FORMAT_RGBA;
    if (image.width == 0 || image.height == 0 || image.width > 8192 || image.height > 8192) {
        png_image_free(&image);
        throw std::runtime_error(path + ": picture size out of range");
    }
    RgbaImage out(image.width, image.height);
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        throw std::runtime_error(path + ": cannot decode PNG: " + message);
    }
    return out;
}

void savePng(const std::string& path, const RgbaImage& picture)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error(path + ": cannot write PNG: " + image.message);
}

unsigned nextPowerOfTwo(unsigned v, unsigned minimum)
{
    unsigned p = 1;
    while (p < v || p < minimum)
        p <<= 1;
    return p;
}

} // namespace writer
