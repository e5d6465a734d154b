#pragma once
// libsndfile, reached only when a sound is decoded: with a device to play on,
// or to measure a sound the length table does not hold. The library and the
// seven codec libraries it pulls in are opened on first use instead of at
// start, so a run that decodes nothing never loads them (every library loaded
// at start makes each later symbol look-up, the GL driver's included, walk a
// longer list). Call the functions through Sndfile() once LoadSndfile() has
// answered true.

#include <string>

#include <sndfile.h>

namespace platform {

// Every libsndfile function the platform calls, without its "sf_" prefix.
#define GLYPHMILL_SNDFILE_FUNCTIONS(X)                                                                                 \
    X(open)                                                                                                            \
    X(close)                                                                                                           \
    X(readf_float)                                                                                                     \
    X(seek)                                                                                                            \
    X(strerror)

struct SndfileFunctions {
#define GLYPHMILL_SNDFILE_POINTER(name) decltype(&::sf_##name) name = nullptr;
    GLYPHMILL_SNDFILE_FUNCTIONS(GLYPHMILL_SNDFILE_POINTER)
#undef GLYPHMILL_SNDFILE_POINTER
};

// Opens libsndfile once; answers false (and says why in `why`, each time)
// when the library or one of its functions is missing.
bool LoadSndfile(std::string* why = nullptr);
// The functions; only after LoadSndfile() answered true.
const SndfileFunctions& Sndfile();

} // namespace platform
