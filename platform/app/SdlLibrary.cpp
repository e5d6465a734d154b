/*
 * Binds SDL2 at run time: the first LoadSdl() looks up each listed function by name, and Sdl()
 * hands out the resulting table.
 */
#include "app/SdlLibrary.h"

#ifdef GLYPHMILL_WINDOW

#include <dlfcn.h>

#include <cstdio>

namespace platform {

namespace {

SdlFunctions s_functions;

bool open()
{
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "platform: no SDL2 library: %s\n", dlerror());
        return false;
    }
    // Filled locally and copied to s_functions only when complete, so one missing function leaves
    // every shared pointer null rather than some set.
    SdlFunctions f;
#define GLYPHMILL_SDL_RESOLVE(name)                                                                                    \
    f.name = reinterpret_cast<decltype(f.name)>(dlsym(library, "SDL_" #name));                                         \
    if (!f.name) {                                                                                                     \
        std::fprintf(stderr, "platform: SDL2 has no SDL_" #name "\n");                                                 \
        return false;                                                                                                  \
    }
    GLYPHMILL_SDL_FUNCTIONS(GLYPHMILL_SDL_RESOLVE)
#undef GLYPHMILL_SDL_RESOLVE
    s_functions = f;
    // The library stays open: SDL's own threads and exit handlers need it.
    return true;
}

} // namespace

bool LoadSdl()
{
    // The static's initialiser runs open() once, even when threads call together; a failure is
    // kept as well and not retried.
    static const bool loaded = open();
    return loaded;
}

const SdlFunctions& Sdl()
{
    return s_functions;
}

} // namespace platform

#endif
