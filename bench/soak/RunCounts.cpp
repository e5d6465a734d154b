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
// It also samples memory every kMemoryEvery frames presented: the bytes the
// C library's allocator has handed out and not had back (mallinfo2: in use in
// its arenas and in blocks of their own), what a leak through it grows
// without the resident size's slack of pages the allocator keeps or returns
// as it pleases; the bytes the allocator holds from the system (its arenas
// and its blocks of their own, in use or not); and the process's resident
// size (/proc/self/statm), on the frame it belongs to.
//
//   GLYPHMILL_RUN_COUNTS=FILE             the counts go there at exit:
//                                         "sleeps N\npresents N\n", then a
//                                         line "memory PRESENTS IN_USE HELD
//                                         RESIDENT" (bytes) for each sample
//   GLYPHMILL_PLANTED_LEAK=BYTES          bytes allocated, written and never
//                                         freed per frame presented (in whole
//                                         pages, through the allocator)
//   GLYPHMILL_PLANTED_MAPPED_LEAK=BYTES   the same in pages mapped from the
//                                         system (mmap), outside the allocator

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include <EGL/egl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::atomic<long> g_sleeps{0};
std::atomic<long> g_presents{0};
constexpr long kLeakPage = 4096;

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

// A planted leak: its bytes per frame, what is owed of it, and the pages
// taken so far, chained through their first bytes so that none is unused.
struct PlantedLeak {
    const char* variable; // the environment variable giving its bytes per frame
    void* (*take)();      // a written page, or null
    long perFrame = -1;
    long owed = 0;
    void* pages = nullptr;

    void leakOneFrame()
    {
        if (perFrame < 0) {
            const char* bytes = std::getenv(variable);
            perFrame = bytes ? std::atol(bytes) : 0;
        }
        for (owed += perFrame; owed >= kLeakPage; owed -= kLeakPage) {
            void** page = static_cast<void**>(take());
            if (!page) return;
            std::memset(page, 0x5a, kLeakPage); // written, so resident
            *page = pages;
            pages = page;
        }
    }
};

PlantedLeak g_allocatorLeak{"GLYPHMILL_PLANTED_LEAK", [] { return std::malloc(kLeakPage); }};
PlantedLeak g_mappedLeak{"GLYPHMILL_PLANTED_MAPPED_LEAK", []() -> void* {
                             void* page =
                                 mmap(nullptr, kLeakPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                             return page == MAP_FAILED ? nullptr : page;
                         }};

// The resident size in bytes, read with system calls alone (the allocator
// is among what it measures); -1 when it cannot be read.
long residentBytes()
{
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[128];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return -1;
    text[n] = '\0';
    long size = 0, resident = 0;
    if (std::sscanf(text, "%ld %ld", &size, &resident) != 2) return -1;
    return resident * sysconf(_SC_PAGESIZE);
}

// The memory samples. A plain array: it must outlive the C++ objects
// destroyed at exit, before writeCounts runs, and it takes nothing from the
// heap it samples.
constexpr long kMemoryEvery = 600;
struct MemorySample {
    long presents;
    std::size_t inUse, held;
    long resident;
};
MemorySample g_memory[1 << 14];
std::size_t g_memorySamples = 0;

void sampleMemory(long presents)
{
    if (presents % kMemoryEvery != 0 || g_memorySamples == std::size(g_memory)) return;
    const struct mallinfo2 m = mallinfo2();
    g_memory[g_memorySamples++] = {presents, m.uordblks + m.hblkhd, m.arena + m.hblkhd, residentBytes()};
}

[[gnu::destructor]] void writeCounts()
{
    const char* path = std::getenv("GLYPHMILL_RUN_COUNTS");
    if (!path) return;
    if (FILE* out = std::fopen(path, "w")) {
        std::fprintf(out, "sleeps %ld\npresents %ld\n", g_sleeps.load(), g_presents.load());
        for (std::size_t i = 0; i < g_memorySamples; ++i) {
            const MemorySample& m = g_memory[i];
            std::fprintf(out, "memory %ld %zu %zu %ld\n", m.presents, m.inUse, m.held, m.resident);
        }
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
    g_allocatorLeak.leakOneFrame();
    g_mappedLeak.leakOneFrame();
    sampleMemory(presents);
    return real(display, surface);
}

} // extern "C"
