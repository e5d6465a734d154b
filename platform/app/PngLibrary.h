#pragma once
// libpng, reached only when a picture is decoded or written. A run of the
// title on its built data reads its pictures from the resource archive and
// draws them without libpng, so the library is opened on first use instead
// of at start, which spares every start its loading and relocation. Call the
// functions through Png() once LoadPng() has answered true.

#include <string>

#include <png.h>

namespace platform {

// Every libpng function the platform calls, without its "png_" prefix.
#define GLYPHMILL_PNG_FUNCTIONS(X)                                                                                     \
    X(create_read_struct)                                                                                              \
    X(create_info_struct)                                                                                              \
    X(destroy_read_struct)                                                                                             \
    X(set_longjmp_fn)                                                                                                  \
    X(longjmp)                                                                                                         \
    X(error)                                                                                                           \
    X(get_io_ptr)                                                                                                      \
    X(get_error_ptr)                                                                                                   \
    X(set_read_fn)                                                                                                     \
    X(set_user_limits)                                                                                                 \
    X(set_keep_unknown_chunks)                                                                                         \
    X(read_info)                                                                                                       \
    X(get_IHDR)                                                                                                        \
    X(set_palette_to_rgb)                                                                                              \
    X(set_expand_gray_1_2_4_to_8)                                                                                      \
    X(get_valid)                                                                                                       \
    X(set_tRNS_to_alpha)                                                                                               \
    X(set_strip_16)                                                                                                    \
    X(set_interlace_handling)                                                                                          \
    X(read_update_info)                                                                                                \
    X(get_channels)                                                                                                    \
    X(get_rowbytes)                                                                                                    \
    X(read_image)                                                                                                      \
    X(read_end)                                                                                                        \
    X(image_write_to_memory)

struct PngFunctions {
#define GLYPHMILL_PNG_POINTER(name) decltype(&::png_##name) name = nullptr;
    GLYPHMILL_PNG_FUNCTIONS(GLYPHMILL_PNG_POINTER)
#undef GLYPHMILL_PNG_POINTER
};

// Opens libpng once; answers false (and says why in `why`, each time) when
// the library or one of its functions is missing.
bool LoadPng(std::string* why = nullptr);
// The functions; only after LoadPng() answered true.
const PngFunctions& Png();

} // namespace platform
