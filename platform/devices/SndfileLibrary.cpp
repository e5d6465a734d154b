#include "devices/SndfileLibrary.h"

#include <dlfcn.h>

#include <string>

namespace platform {

namespace {

SndfileFunctions s_sndfile;

// Empty when the library and all its functions were found, else why not.
std::string openSndfile()
{
    void* library = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        return std::string("no sound library: ") + (error ? error : "libsndfile.so.1 not found");
    }
    SndfileFunctions f;
#define GLYPHMILL_SNDFILE_RESOLVE(name)                                                                                \
    f.name = reinterpret_cast<decltype(f.name)>(dlsym(library, "sf_" #name));                                          \
    if (!f.name) return "the sound library has no sf_" #name;
    GLYPHMILL_SNDFILE_FUNCTIONS(GLYPHMILL_SNDFILE_RESOLVE)
#undef GLYPHMILL_SNDFILE_RESOLVE
    s_sndfile = f;
    // The library stays open for the rest of the run.
    return {};
}

} // namespace

bool LoadSndfile(std::string* why)
{
    static const std::string failure = openSndfile();
    if (!failure.empty() && why) *why = failure;
    return failure.empty();
}

const SndfileFunctions& Sndfile()
{
    return s_sndfile;
}

} // namespace platform
