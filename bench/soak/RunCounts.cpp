// Preloaded into apphost by bench_soak (LD_PRELOAD): counts what a run waits
// and what it presents, and, for the bench's own proof that a leak fails it,
// leaks a set number of bytes for every frame presented.
//
// A run on the refresh clock (--fast) must never wait on the wall clock.
// apphost sleeps between refreshes only when it paces a real display, and the
// title's 60 Hz pacing skips a refresh (presenting nothing) only when its
// clock says less than a period has passed. So in a fast run both counts
// are 0: the sleeps (nanosleep, clock_nanosleep, usleep and sleep, on any
// thread) and the refreshes that presented no frame (the refreshes run less
// the eglSwapBuffers calls). Counted, not timed, they do not hang on how
// busy the machine is.
//
// It also samples the bytes the C library's allocator has handed out and not
// had back (mallinfo2: in use in its arenas and in blocks of their own), every
// kHeapEvery frames presented: what a leak grows, without the resident
// size's slack of pages the allocator keeps or returns as it pleases.
//
//   GLYPHMILL_RUN_COUNTS=FILE      the counts go there at exit:
//                                  "sleeps N\npresents N\n", then a line
//                                  "heap PRESENTS BYTES" for each sample
//   GLYPHMILL_PLANTED_LEAK=BYTES   bytes allocated, written and never freed
//                                  per frame presented (in whole pages)

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <utility>

#include <EGL/egl.h>
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

namespace {

std::atomic<long> g_sleeps{0};
std::atomic<long> g_presents{0};

// The next definition of `name` after this library's: libc's or the EGL
// library's own.
template <typename Function>
Function next(const char* name)
{
    void* found = dlsym(RTLD_NEXT, name);
    if (!found) {
        std::fprintf(stderr, "run counts: no %s to call after the preloaded one\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

// The planted leak: its bytes per frame, what is owed of it, and the pages
// taken so far, chained through their first bytes so that none is unused.
long g_leakPerFrame = -1;
long g_leakOwed = 0;
void* g_leaked = nullptr;
constexpr long kLeakPage = 4096;

void leakOneFrame()
{
    if (g_leakPerFrame < 0) {
        const char* bytes = std::getenv("GLYPHMILL_PLANTED_LEAK");
        g_leakPerFrame = bytes ? std::atol(bytes) : 0;
    }
    for (g_leakOwed += g_leakPerFrame; g_leakOwed >= kLeakPage; g_leakOwed -= kLeakPage) {
        void** page = static_cast<void**>(std::malloc(kLeakPage));
        if (!page) return;
        std::memset(page, 0x5a, kLeakPage); // written, so resident
        *page = g_leaked;
        g_leaked = page;
    }
}

// The heap's samples: frames presented, bytes in use. A plain array: it
// must outlive the C++ objects destroyed at exit, before writeCounts runs,
// and it takes nothing from the heap it samples.
constexpr long kHeapEvery = 600;
std::pair<long, std::size_t> g_heap[1 << 14];
std::size_t g_heapSamples = 0;

void sampleHeap(long presents)
{
    if (presents % kHeapEvery != 0 || g_heapSamples == std::size(g_heap)) return;
    const struct mallinfo2 m = mallinfo2();
    g_heap[g_heapSamples++] = {presents, m.uordblks + m.hblkhd};
}

[[gnu::destructor]] void writeCounts()
{
    const char* path = std::getenv("GLYPHMILL_RUN_COUNTS");
    if (!path) return;
    if (FILE* out = std::fopen(path, "w")) {
        std::fprintf(out, "sleeps %ld\npresents %ld\n", g_sleeps.load(), g_presents.load());
        for (std::size_t i = 0; i < g_heapSamples; ++i)
            std::fprintf(out, "heap %ld %zu\n", g_heap[i].first, g_heap[i].second);
        std::fclose(out);
    }
}

} // namespace

extern "C" {

int nanosleep(const timespec* duration, timespec* left)
{
    static const auto real = next<int (*)(const timespec*, timespec*)>("nanosleep");
    ++g_sleeps;
    return real(duration, left);
}

int clock_nanosleep(clockid_t clock, int flags, const timespec* until, timespec* left)
{
    static const auto real = next<int (*)(clockid_t, int, const timespec*, timespec*)>("clock_nanosleep");
    ++g_sleeps;
    return real(clock, flags, until, left);
}

int usleep(useconds_t microseconds)
{
    static const auto real = next<int (*)(useconds_t)>("usleep");
    ++g_sleeps;
    return real(microseconds);
}

unsigned sleep(unsigned seconds)
{
    static const auto real = next<unsigned (*)(unsigned)>("sleep");
    ++g_sleeps;
    return real(seconds);
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    static const auto real = next<EGLBoolean (*)(EGLDisplay, EGLSurface)>("eglSwapBuffers");
    const long presents = ++g_presents;
    leakOneFrame();
    sampleHeap(presents);
    return real(display, surface);
}

} // extern "C"
