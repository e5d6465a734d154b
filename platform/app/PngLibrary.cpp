#include "app/PngLibrary.h"

#include <dlfcn.h>

#include <string>

namespace platform {

namespace {

#define GLYPHMILL_PNG_TEXT(x) #x
#define GLYPHMILL_PNG_NUMBER(x) GLYPHMILL_PNG_TEXT(x)
// The library of the version whose header the platform is built against.
const char kLibraryName[] =
    "libpng" GLYPHMILL_PNG_NUMBER(PNG_LIBPNG_VER_DLLNUM) ".so." GLYPHMILL_PNG_NUMBER(PNG_LIBPNG_VER_SONUM);
#undef GLYPHMILL_PNG_NUMBER
#undef GLYPHMILL_PNG_TEXT

PngFunctions s_png;

// Empty when the library and all its functions were found, else why not.
std::string openPng()
{
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        return std::string("no PNG library: ") + (error ? error : std::string(kLibraryName) + " not found");
    }
    PngFunctions f;
#define GLYPHMILL_PNG_RESOLVE(name)                                                                                    \
    f.name = reinterpret_cast<decltype(f.name)>(dlsym(library, "png_" #name));                                         \
    if (!f.name) return "the PNG library has no png_" #name;
    GLYPHMILL_PNG_FUNCTIONS(GLYPHMILL_PNG_RESOLVE)
#undef GLYPHMILL_PNG_RESOLVE
    s_png = f;
    // The library stays open for the rest of the run.
    return {};
}

} // namespace

bool LoadPng(std::string* why)
{
    static const std::string failure = openPng();
    if (!failure.empty() && why) *why = failure;
    return failure.empty();
}

const PngFunctions& Png()
{
    return s_png;
}

} // namespace platform
