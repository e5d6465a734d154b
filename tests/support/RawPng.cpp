/*
 * Turns a picture description into PNG bytes in memory through libpng. The header and optional
 * chunks go out first, then the rows, then the end chunk, and each piece libpng emits is appended
 * to one vector through the write callback. A libpng error jumps back to the setjmp branch, which
 * drops the partial output and returns an empty vector.
 */
#include "RawPng.h"

namespace testsupport {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

} // namespace

std::vector<std::uint8_t> writeRawPng(const RawPng& p)
{
    // Everything with a destructor exists before setjmp, so that libpng's
    // error jump skips none.
    std::vector<std::uint8_t> out;
    std::vector<std::vector<png_byte>> rows = p.rows;
    std::vector<png_bytep> pointers;
    // libpng reads one pointer for each of p.height rows, so p.rows must hold at least that many.
    for (auto& r : rows)
        pointers.push_back(r.data());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {}; // refused
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), p.depth, p.colourType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (p.gamma != 0) png_set_gAMA(png, info, p.gamma);
    if (!p.palette.empty()) png_set_PLTE(png, info, p.palette.data(), int(p.palette.size()));
    if (!p.paletteAlpha.empty()) png_set_tRNS(png, info, p.paletteAlpha.data(), int(p.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    // Must follow png_write_info, which sets the input depth itself. Four samples at depth 2 are
    // four bytes here and one in the file.
    if (p.depth < 8) png_set_packing(png);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace testsupport
