#include "app/CTexturePNG.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/CGraphics2D.h"
#include "app/PngLibrary.h"
#include "app/fopenAtomic.h"

namespace {

using platform::Png;

const std::size_t kMaxFileSize = 64u << 20;

// The eight bytes every PNG file begins with. Compared here rather than by
// libpng, so that reading a picture's size does not open the library.
const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// png_error through the function pointer, which does not carry the
// function's promise never to return.
[[noreturn]] void pngError(png_structp png, const char* message)
{
    Png().error(png, message);
    __builtin_unreachable();
}

} // namespace

CTexturePNG::CTexturePNG(const Glib::ustring& path, bool flipRows, bool, bool)
{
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

CTexturePNG::CTexturePNG(const std::uint8_t* data, std::size_t size, bool flipRows)
{
    decode(data, size, flipRows);
}

bool CTexturePNG::ReadSize(const Glib::ustring& path, std::uint32_t& width, std::uint32_t& height)
{
    std::uint8_t head[kHeaderSize];
    std::ifstream in(path.raw(), std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    return ReadSize(head, sizeof head, width, height);
}

bool CTexturePNG::ReadSize(const std::uint8_t* head, std::size_t size, std::uint32_t& width, std::uint32_t& height)
{
    if (!head || size < kHeaderSize) return false;
    if (std::memcmp(head, kSignature, sizeof kSignature) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto be32 = [head](std::size_t at) {
        return std::uint32_t(head[at]) << 24 | std::uint32_t(head[at + 1]) << 16 | std::uint32_t(head[at + 2]) << 8 |
               std::uint32_t(head[at + 3]);
    };
    const std::uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > std::uint32_t(kMaxSide) || h > std::uint32_t(kMaxSide)) return false;
    width = w;
    height = h;
    return true;
}

int CTexturePNG::GetBytesPerPixel() const
{
    switch (m_format) {
    case kFormatGrey: return 1;
    case kFormatGreyAlpha: return 2;
    case kFormatRGBA: return 4;
    case kFormatRGB: return 3;
    default: return 0;
    }
}

namespace {

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t n)
{
    auto* r = static_cast<MemoryReader*>(Png().get_io_ptr(png));
    if (n > r->size - r->at) pngError(png, "file cut short");
    std::memcpy(out, r->data + r->at, n);
    r->at += n;
}

void onError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(Png().get_error_ptr(png)) = std::string("bad PNG: ") + message;
    Png().longjmp(png, 1);
    __builtin_unreachable();
}

void onWarning(png_structp, png_const_charp)
{}

// What a decode produces. Everything libpng's error jump may leave half done
// lives here, behind a pointer that does not change after setjmp.
struct Decoded {
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    std::string error;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
};

// libpng's full reader with only the expanding transformations: no gamma or
// colour-space conversion, so the samples are the stored ones.
bool readPng(const std::uint8_t* data, std::size_t size, bool flipRows, Decoded* out)
{
    if (!platform::LoadPng(&out->error)) return false;
    png_structp png = Png().create_read_struct(PNG_LIBPNG_VER_STRING, &out->error, onError, onWarning);
    if (!png) {
        out->error = "out of memory";
        return false;
    }
    png_infop info = Png().create_info_struct(png);
    if (!info) {
        Png().destroy_read_struct(&png, nullptr, nullptr);
        out->error = "out of memory";
        return false;
    }
    MemoryReader reader{data, size, 0};
    // png_jmpbuf, through the function pointer.
    if (setjmp(*Png().set_longjmp_fn(png, longjmp, sizeof(std::jmp_buf)))) {
        Png().destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    Png().set_read_fn(png, &reader, readFromMemory);
    // A header larger than the device can draw is refused before anything
    // is allocated for the picture.
    Png().set_user_limits(png, CTexturePNG::kMaxSide, CTexturePNG::kMaxSide);
    // Only the header, palette, transparency and image data make the
    // pixels. Every other chunk (texts, suggested palettes, profiles, Exif
    // and the like) is skipped through a small fixed buffer instead of being
    // read whole into one sized by its length: libpng's own limit on that
    // size only warns.
    Png().set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    Png().read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0;
    Png().get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    if (colourType == PNG_COLOR_TYPE_PALETTE) Png().set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) Png().set_expand_gray_1_2_4_to_8(png);
    if (Png().get_valid(png, info, PNG_INFO_tRNS)) Png().set_tRNS_to_alpha(png);
    if (depth == 16) Png().set_strip_16(png); // keeps the high byte
    Png().set_interlace_handling(png);
    Png().read_update_info(png, info);
    const int channels = Png().get_channels(png, info);
    const std::size_t rowBytes = Png().get_rowbytes(png, info);
    if (channels < 1 || channels > 4 || rowBytes != std::size_t(width) * std::size_t(channels))
        pngError(png, "unexpected pixel layout");
    out->pixels.resize(rowBytes * height);
    out->rows.resize(height);
    for (png_uint_32 r = 0; r < height; ++r)
        out->rows[r] = out->pixels.data() + rowBytes * (flipRows ? height - 1 - r : r);
    Png().read_image(png, out->rows.data());
    Png().read_end(png, nullptr);
    Png().destroy_read_struct(&png, &info, nullptr);
    out->width = width;
    out->height = height;
    out->channels = channels;
    return true;
}

// A chunk's four-letter name, each byte outside printable ASCII as '?'.
std::string chunkName(const std::uint8_t* name)
{
    std::string out;
    for (std::size_t i = 0; i < 4; ++i)
        out += name[i] >= 0x21 && name[i] <= 0x7E ? char(name[i]) : '?';
    return out;
}

} // namespace

void CTexturePNG::decode(const std::uint8_t* data, std::size_t size, bool flipRows)
{
    m_pixels.clear();
    m_format = kFormatNone;
    m_width = m_height = 0;
    if (!data || size < 8 || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
        m_error = "not a PNG picture";
        return;
    }
    // The header chunk comes first, as ReadSize requires: libpng skips
    // unknown chunks before it, and a picture one reader shows and the other
    // refuses is worse than one both refuse. Its size is checked before
    // libpng allocates anything for the picture.
    auto be32 = [data](std::size_t at) {
        return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 | std::uint32_t(data[at + 2]) << 8 |
               std::uint32_t(data[at + 3]);
    };
    if (size < kHeaderSize) {
        m_error = "cut short before the header chunk's size";
        return;
    }
    if (std::memcmp(data + 12, "IHDR", 4) != 0) {
        m_error = "the first chunk is " + chunkName(data + 12) + ", not the header chunk IHDR";
        return;
    }
    const std::uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > std::uint32_t(kMaxSide) || h > std::uint32_t(kMaxSide)) {
        m_error = "picture size " + std::to_string(w) + "x" + std::to_string(h) + " out of range (sides 1 to " +
                  std::to_string(kMaxSide) + ")";
        return;
    }
    // Every chunk up to the end chunk must lie inside the file. One that
    // claims more is refused here, by name, before anything is sized by
    // its length.
    for (std::size_t at = 8; size - at >= 8;) {
        const std::uint32_t length = be32(at);
        const std::size_t left = size - at - 8;
        if (length > 0x7FFFFFFFu || std::size_t(length) + 4 > left) {
            m_error = "chunk " + chunkName(data + at + 4) + " at byte " + std::to_string(at) + " claims " +
                      std::to_string(length) + " bytes, more than the file holds";
            return;
        }
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) break;
        at += 12 + std::size_t(length);
    }
    Decoded decoded;
    if (!readPng(data, size, flipRows, &decoded)) {
        m_error = decoded.error.empty() ? std::string("bad PNG") : decoded.error;
        return;
    }
    static const int kFormats[] = {kFormatNone, kFormatGrey, kFormatGreyAlpha, kFormatRGB, kFormatRGBA};
    m_format = kFormats[decoded.channels];
    m_width = decoded.width;
    m_height = decoded.height;
    m_pixels = std::move(decoded.pixels);
    m_error.clear();
}

bool WritePNG(const std::string& path, int width, int height, const std::uint8_t* rgba)
{
    if (width <= 0 || height <= 0 || !rgba || !platform::LoadPng()) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // Written for speed over size: the pictures are screenshots, taken every
    // few frames in a test's run, and read back by the tests.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // Compressed once, into room for the worst case (asking for the size
    // first compresses the whole picture twice).
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    // Kept for the next picture: screenshots come by the hundred, and a
    // block of their size taken and freed each time fragments the heap.
    thread_local std::vector<std::uint8_t> out;
    if (out.size() < size) out.resize(size);
    if (!Png().image_write_to_memory(&image, out.data(), &size, 0, rgba, 0, nullptr)) return false;
    std::FILE* f = fopenAtomic(path.c_str(), "wb");
    if (!f) return false;
    // A failed write leaves the stream in error, so the close keeps the old
    // file. Pictures are screenshots and test output, written by the hundred
    // in a run: never half written, but not waited for on the disk.
    bool ok = std::fwrite(out.data(), 1, size, f) == size;
    return fcloseAtomicUnsynced(f) == 0 && ok;
}
