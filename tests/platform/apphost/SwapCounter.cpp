// A stand-in for the GL tools a user runs a game under (frame-time overlays,
// tracers): preloaded, it wraps eglSwapBuffers, counts the frames and prints
// each, and calls the driver's own function, found the way such tools find it,
// with dlsym(RTLD_NEXT, ...). It links no GL library itself, so that it finds
// the driver only where the program being run put it.
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

extern "C" [[gnu::visibility("default")]] unsigned eglSwapBuffers(void* display, void* surface)
{
    using Swap = unsigned (*)(void*, void*);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "eglSwapBuffers"));
    static unsigned long swaps = 0;
    if (!real) {
        fputs("swapcounter: eglSwapBuffers is not in the global scope\n", stderr);
        abort();
    }
    fprintf(stderr, "swapcounter: frame %lu\n", ++swaps);
    return real(display, surface);
}
