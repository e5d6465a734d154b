/*
 * Reads PNG files into RGBA pixels and writes them from RGBA or palette buffers, through libpng.
 * Its errors arrive by longjmp: pngError saves the message and jumps, and the setjmp branch in
 * readPng or writeAny frees the libpng structs and throws an ordinary exception. readPng keeps
 * palette indices beside the colours, so a palette picture can be handled by index. Both public
 * writers check their buffer sizes and then share writeAny.
 */
#include "lib/PngImage.h"

#include "lib/Bytes.h"

#include <png.h>

#include <algorithm>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace writer {

namespace {

// Closes the file on every way out, exceptions included; unique_ptr does not call it for a null
// pointer.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The error pointer is the caller's message string, which lives outside libpng and so survives the
// jump. libpng requires that an error handler does not return.
[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    *text = message;
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints to stderr.
void pngWarning(png_structp, png_const_charp)
{}

} // namespace

PngImage readPng(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw std::runtime_error(path + ": cannot open picture");
    std::string message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One test covers both allocations, because info is also null when png is.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::runtime_error(path + ": out of memory");
    }
    PngImage image;
    Bytes rows;
    std::vector<png_bytep> pointers;
    bool palette = false;
    // No C++ object with a destructor may be created between setjmp and the
    // last libpng call.
    if (setjmp(png_jmpbuf(png))) {
        // The jump lands back in this function, so throwing is allowed again once the libpng
        // structs are freed.
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error(path + ": not a readable PNG picture (" + message + ")");
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    palette = colorType == PNG_COLOR_TYPE_PALETTE;
    // Goes through png_error, not a throw, so that the setjmp branch does the cleanup.
    if (image.width > 16383 || image.height > 16383) png_error(png, "picture larger than 16383 pixels");
    if (palette) {
        // Spreads packed indices to one per byte: a 4-bit picture has two pixels in each byte. The
        // palette is not expanded here, which is what preserves the indices.
        if (depth < 8) png_set_packing(png);
    } else {
        // Together these bring every picture without a palette to four 8-bit channels, which the
        // row copy below depends on. Transparency from a tRNS chunk becomes alpha, and pictures
        // with none get 0xFF.
        if (depth == 16) png_set_strip_16(png);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        if (depth < 8 && colorType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        if (!(colorType & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Has to follow the transformation calls: only then does png_get_rowbytes give the length of a
    // converted row.
    png_read_update_info(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    rows.resize(stride * image.height);
    pointers.resize(image.height);
    // The pointers lead into rows, which must not be resized from here on.
    for (std::uint32_t y = 0; y < image.height; ++y)
        pointers[y] = rows.data() + stride * y;
    png_read_image(png, pointers.data());
    png_colorp colours = nullptr;
    int colourCount = 0;
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (palette) {
        // Both arrays belong to libpng and are used before the structs are destroyed. Without a
        // tRNS chunk alphaCount stays 0.
        png_get_PLTE(png, info, &colours, &colourCount);
        png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
    }
    const std::size_t n = std::size_t(image.width) * image.height;
    image.rgba.resize(4 * n);
    if (palette) {
        image.indices.resize(n);
        for (std::uint32_t y = 0; y < image.height; ++y)
            for (std::uint32_t x = 0; x < image.width; ++x) {
                const std::uint8_t i = rows[stride * y + x];
                const std::size_t p = std::size_t(y) * image.width + x;
                image.indices[p] = i;
                // An index beyond the palette stays black, and one beyond the tRNS entries is
                // opaque.
                if (i < colourCount) {
                    image.rgba[4 * p] = colours[i].red;
                    image.rgba[4 * p + 1] = colours[i].green;
                    image.rgba[4 * p + 2] = colours[i].blue;
                }
                image.rgba[4 * p + 3] = i < alphaCount ? alpha[i] : 0xFF;
            }
    } else {
        for (std::uint32_t y = 0; y < image.height; ++y)
            std::copy_n(rows.data() + stride * y, 4 * std::size_t(image.width),
                        image.rgba.data() + 4 * std::size_t(image.width) * y);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

namespace {

// The palette pointer decides the format: null means four bytes a pixel, otherwise one index byte
// a pixel.
void writeAny(const std::string& path, std::uint32_t width, std::uint32_t height, const Bytes& pixels,
              const std::vector<std::uint32_t>* palette)
{
    // Written under a temporary name, put in place when whole.
    const std::string temporary = temporaryPathFor(path);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
    if (!file) throw std::runtime_error(path + ": cannot open for writing");
    std::string message;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error(path + ": out of memory");
    }
    std::vector<png_color> colours;
    Bytes alphas;
    std::vector<png_bytep> pointers(height);
    const std::size_t stride = palette ? width : 4 * std::size_t(width);
    for (std::uint32_t y = 0; y < height; ++y)
        pointers[y] = const_cast<png_bytep>(pixels.data() + stride * y);
    if (palette)
        for (std::uint32_t c : *palette) {
            // Palette entries are 0xRRGGBBAA: 0xFF8000C0 gives red 255, green 128, blue 0 and
            // alpha 192. PNG keeps alpha apart from the colours, hence two arrays.
            colours.push_back(png_color{static_cast<png_byte>(c >> 24), static_cast<png_byte>(c >> 16),
                                        static_cast<png_byte>(c >> 8)});
            alphas.push_back(static_cast<std::uint8_t>(c));
        }
    // Set after the vectors are filled, so a jump does not skip their construction or growth.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // Closed before removal, since some platforms refuse to delete an open file.
        file.reset();
        std::remove(temporary.c_str());
        throw std::runtime_error(path + ": PNG write failed (" + message + ")");
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // release() keeps the unique_ptr from closing the file twice. The result is checked because
    // buffered data may reach the disk only here, so a full disk can show up this late.
    if (std::fclose(file.release()) != 0) {
        std::remove(temporary.c_str());
        throw std::runtime_error(path + ": write failed");
    }
    // Reached only when everything was written and closed; a failure before this leaves an
    // existing file at path untouched.
    replaceWith(temporary, path);
}

} // namespace

void writePng(const std::string& path, std::uint32_t width, std::uint32_t height, const Bytes& rgba)
{
    // A 2 x 2 picture needs 16 bytes. Widening to size_t first keeps the product from wrapping at
    // 32 bits.
    if (rgba.size() != 4 * std::size_t(width) * height)
        throw std::runtime_error(path + ": pixel buffer does not match the picture size");
    writeAny(path, width, height, rgba, nullptr);
}

void writePalettePng(const std::string& path, std::uint32_t width, std::uint32_t height, const Bytes& indices,
                     const std::vector<std::uint32_t>& paletteRgba)
{
    // An index is one byte, so more than 256 colours could not be addressed.
    if (indices.size() != std::size_t(width) * height || paletteRgba.empty() || paletteRgba.size() > 256)
        throw std::runtime_error(path + ": index buffer or palette does not match the picture");
    writeAny(path, width, height, indices, &paletteRgba);
}

} // namespace writer
