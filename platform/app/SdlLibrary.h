#pragma once
// SDL2, reached only when a window or a sound device is asked for. The library
// and the dozens of display and sound libraries it pulls in are opened on
// first use instead of at start, so a headless run never loads them (every
// library loaded makes each later symbol look-up, the GL driver's included,
// walk a longer list). Include this in place of <SDL.h> and call the
// functions through Sdl() once LoadSdl() has answered true.

#ifdef GLYPHMILL_WINDOW

#include <SDL.h>

namespace platform {

// Every SDL function the platform calls, without its "SDL_" prefix.
#define GLYPHMILL_SDL_FUNCTIONS(X)                                                                                     \
    X(GetError)                                                                                                        \
    X(WasInit)                                                                                                         \
    X(InitSubSystem)                                                                                                   \
    X(setenv)                                                                                                          \
    X(PollEvent)                                                                                                       \
    X(GetDisplayUsableBounds)                                                                                          \
    X(CreateWindow)                                                                                                    \
    X(DestroyWindow)                                                                                                   \
    X(GL_SetAttribute)                                                                                                 \
    X(GL_CreateContext)                                                                                                \
    X(GL_DeleteContext)                                                                                                \
    X(GL_MakeCurrent)                                                                                                  \
    X(GL_SetSwapInterval)                                                                                              \
    X(GL_SwapWindow)                                                                                                   \
    X(OpenAudioDevice)                                                                                                 \
    X(CloseAudioDevice)                                                                                                \
    X(PauseAudioDevice)                                                                                                \
    X(LockAudioDevice)                                                                                                 \
    X(UnlockAudioDevice)                                                                                               \
    X(NewAudioStream)                                                                                                  \
    X(AudioStreamPut)                                                                                                  \
    X(AudioStreamFlush)                                                                                                \
    X(AudioStreamAvailable)                                                                                            \
    X(AudioStreamGet)                                                                                                  \
    X(FreeAudioStream)

struct SdlFunctions {
#define GLYPHMILL_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    GLYPHMILL_SDL_FUNCTIONS(GLYPHMILL_SDL_POINTER)
#undef GLYPHMILL_SDL_POINTER
};

// Opens SDL2 once; answers false (and says why on stderr, once) when the
// library or one of its functions is missing.
bool LoadSdl();
// The functions; only after LoadSdl() answered true.
const SdlFunctions& Sdl();

} // namespace platform

#endif
