// mkpng: renders SVG pictures to PNGs, many in one process.
//   mkpng [--size W H | --zoom Z] SVG PNG [SVG PNG ...]
//   mkpng --dir FOLDER          (every FOLDER/*.svg to a PNG beside it)
//
// The pictures are drawn by librsvg at 96 dots per inch onto a transparent
// surface of the document's own size (rounded up to whole pixels), stretched
// to W x H or scaled by Z when asked, and written by cairo: the same pixels and
// bytes as rsvg-convert's. Starting rsvg-convert (its libraries, the font
// configuration) cost far more than drawing the data's small pictures, once
// per picture; here it is paid once per batch.
//
// Each PNG is written under a temporary name and renamed when whole, and only
// when its bytes changed, so what reads it is not made again for nothing.
// Folders are made as needed.

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Scale {
    double width = 0; // stretched to this size when both are set
    double height = 0;
    double zoom = 1;
};

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::string*>(closure);
    out->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool sameBytes(const fs::path& path, const std::string& bytes)
{
    std::error_code ec;
    if (fs::file_size(path, ec) != bytes.size() || ec) return false;
    std::ifstream in(path, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == bytes;
}

bool writeIfChanged(const fs::path& path, const std::string& bytes)
{
    if (sameBytes(path, bytes)) return true;
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path part = path;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "mkpng: cannot write %s\n", part.c_str());
            return false;
        }
    }
    fs::rename(part, path, ec);
    if (ec) {
        std::fprintf(stderr, "mkpng: cannot rename %s: %s\n", part.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool render(const fs::path& svg, const fs::path& png, const Scale& scale)
{
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(svg.c_str(), &error);
    if (!handle) {
        std::fprintf(stderr, "mkpng: %s: %s\n", svg.c_str(), error ? error->message : "cannot read");
        g_clear_error(&error);
        return false;
    }
    rsvg_handle_set_dpi(handle, 96);
    double docW = 0, docH = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &docW, &docH) || docW <= 0 || docH <= 0) {
        std::fprintf(stderr, "mkpng: %s: no width and height in pixels\n", svg.c_str());
        g_object_unref(handle);
        return false;
    }
    double sx = scale.zoom, sy = scale.zoom;
    if (scale.width > 0 && scale.height > 0) {
        sx = scale.width / docW;
        sy = scale.height / docH;
    }
    const int w = static_cast<int>(std::ceil(docW * sx));
    const int h = static_cast<int>(std::ceil(docH * sy));
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        std::fprintf(stderr, "mkpng: %s: %d x %d pixels is no picture to make\n", svg.c_str(), w, h);
        g_object_unref(handle);
        return false;
    }

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, sx, sy);
    const RsvgRectangle viewport{0, 0, docW, docH};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    bool ok = false;
    if (!drawn) {
        std::fprintf(stderr, "mkpng: %s: %s\n", svg.c_str(), error ? error->message : "cannot draw");
        g_clear_error(&error);
    } else {
        std::string bytes;
        if (cairo_surface_write_to_png_stream(surface, appendBytes, &bytes) != CAIRO_STATUS_SUCCESS)
            std::fprintf(stderr, "mkpng: %s: cannot make the PNG\n", png.c_str());
        else
            ok = writeIfChanged(png, bytes);
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

bool number(const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && out > 0 && out <= 16384;
}

int usage()
{
    std::fputs("usage: mkpng [--size W H | --zoom Z] SVG PNG [SVG PNG ...]\n"
               "       mkpng --dir FOLDER\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    Scale scale;
    std::vector<std::pair<fs::path, fs::path>> jobs;
    if (args.size() == 2 && args[0] == "--dir") {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(args[1], ec))
            if (entry.path().extension() == ".svg")
                jobs.emplace_back(entry.path(), fs::path(entry.path()).replace_extension(".png"));
        if (ec) {
            std::fprintf(stderr, "mkpng: %s: %s\n", args[1].c_str(), ec.message().c_str());
            return 1;
        }
        std::sort(jobs.begin(), jobs.end());
    } else {
        size_t i = 0;
        if (i + 2 < args.size() && args[i] == "--size") {
            if (!number(args[i + 1].c_str(), scale.width) || !number(args[i + 2].c_str(), scale.height)) return usage();
            i += 3;
        } else if (i + 1 < args.size() && args[i] == "--zoom") {
            if (!number(args[i + 1].c_str(), scale.zoom)) return usage();
            i += 2;
        }
        if (i == args.size() || (args.size() - i) % 2 != 0) return usage();
        for (; i < args.size(); i += 2)
            jobs.emplace_back(args[i], args[i + 1]);
    }
    int failed = 0;
    for (const auto& [svg, png] : jobs)
        failed += render(svg, png, scale) ? 0 : 1;
    return failed ? 1 : 0;
}
