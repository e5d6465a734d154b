#include "app/CTexturePNG.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include <png.h>

#include "app/fopenAtomic.h"
#include "app/CGraphics2D.h"

namespace {

// Larger pictures than this are refused rather than allocated.
const std::uint32_t kMaxSide = 8192;
const std::size_t kMaxFileSize = 64u << 20;

} // namespace

CTexturePNG::CTexturePNG(const Glib::ustring& path, bool flipRows, bool, bool) {
    std::ifstream in(path.raw(), std::ios::binary | std::ios::ate);
    if (!in) {
        m_error = path.raw() + ": cannot open";
        std::fprintf(stderr, "png: %s\n", m_error.c_str());
        return;
    }
    std::streamoff size = in.tellg();
    if (size <= 0 || std::size_t(size) > kMaxFileSize) {
        m_error = path.raw() + ": empty or too large";
        std::fprintf(stderr, "png: %s\n", m_error.c_str());
        return;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(data.data()), size);
    if (!in) {
        m_error = path.raw() + ": cannot read";
        std::fprintf(stderr, "png: %s\n", m_error.c_str());
        return;
    }
    decode(data.data(), data.size(), flipRows);
    if (!m_error.empty()) {
        m_error = path.raw() + ": " + m_error;
        std::fprintf(stderr, "png: %s\n", m_error.c_str());
    }
}

CTexturePNG::CTexturePNG(const std::uint8_t* data, std::size_t size, bool flipRows) {
    decode(data, size, flipRows);
}

int CTexturePNG::GetBytesPerPixel() const {
    switch (m_format) {
    case kFormatGrey: return 1;
    case kFormatGreyAlpha: return 2;
    case kFormatRGBA: return 4;
    case kFormatRGB: return 3;
    default: return 0;
    }
}

void CTexturePNG::decode(const std::uint8_t* data, std::size_t size, bool flipRows) {
    m_pixels.clear();
    m_format = kFormatNone;
    m_width = m_height = 0;
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        m_error = "not a PNG picture";
        return;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        m_error = std::string("bad PNG: ") + image.message;
        png_image_free(&image);
        return;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        m_error = "picture size out of range";
        png_image_free(&image);
        return;
    }
    bool colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    if (colour) {
        image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
        m_format = alpha ? kFormatRGBA : kFormatRGB;
    } else {
        image.format = alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY;
        m_format = alpha ? kFormatGreyAlpha : kFormatGrey;
    }
    std::size_t stride = PNG_IMAGE_ROW_STRIDE(image);
    std::vector<std::uint8_t> pixels(PNG_IMAGE_BUFFER_SIZE(image, stride));
    // A negative stride stores the bottom row first.
    png_int_32 rowStride = flipRows ? -png_int_32(stride) : png_int_32(stride);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), rowStride, nullptr)) {
        m_error = std::string("bad PNG: ") + image.message;
        m_format = kFormatNone;
        png_image_free(&image);
        return;
    }
    m_width = image.width;
    m_height = image.height;
    m_pixels = std::move(pixels);
    m_error.clear();
    png_image_free(&image);
}

bool WritePNG(const std::string& path, int width, int height, const std::uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr)) return false;
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba, 0, nullptr)) return false;
    std::FILE* f = fopenAtomic(path.c_str(), "wb");
    if (!f) return false;
    // A failed write leaves the stream in error, so the close keeps the old file.
    bool ok = std::fwrite(out.data(), 1, size, f) == size;
    return fcloseAtomic(f) == 0 && ok;
}
