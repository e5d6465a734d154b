// Start-up and the engine frame, measured on the title library as apphost
// loads it.
//
//   bench_startup            start-up time from CreateApp to the first engine
//                            frame, against the platform's bare graphics
//                            start-up (the floor), and then the instruction
//                            count of one engine frame over the start state,
//                            measured by running this program under callgrind
//   bench_startup --frames N (used under callgrind) starts the title and runs
//                            N engine frames
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <chrono>

#include "app/CAppInterface.h"
#include "app/CGraphics2D.h"
#include "app/PlatformHost.h"
#include "devices/CDebugKSV.h"

namespace {

namespace fs = std::filesystem;

// Warm-up calls before the first engine frame can run.
const int kWarmUpCalls = 29;

CreateAppFunc loadTitle()
{
    static CreateAppFunc create = nullptr;
    if (!create) {
        void* lib = dlopen(TITLE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            std::fprintf(stderr, "bench_startup: %s\n", dlerror());
            std::exit(1);
        }
        create = reinterpret_cast<CreateAppFunc>(dlsym(lib, "CreateApp"));
        if (!create) {
            std::fprintf(stderr, "bench_startup: no CreateApp in %s\n", TITLE_LIBRARY);
            std::exit(1);
        }
    }
    return create;
}

std::string s_dataDir;

void configurePlatform()
{
    platform::Config config;
    config.installDir = INSTALL_DIR;
    config.dataDir = s_dataDir;
    std::string error;
    if (!platform::Configure(config, error)) {
        std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
        std::exit(1);
    }
}

// Creates the title and calls it until the first engine frame has run:
// warm-up calls, then calls until one runs the engine (a call inside the
// running 60 Hz period presents nothing).
void startToFirstFrame(CAppInterfacePtr& app)
{
    app = loadTitle()(nullptr);
    app->Enter();
    for (int i = 0; i < kWarmUpCalls; ++i) app->Update();
    const std::uint64_t before = CGraphics2D::Instance()->GetSwapCount();
    while (CGraphics2D::Instance()->GetSwapCount() == before) app->Update();
}

void BM_StartupToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        configurePlatform();
        CAppInterfacePtr app;
        startToFirstFrame(app);
        state.PauseTiming();
        app->Exit();
        app.reset();
        platform::Shutdown();
        fs::remove_all(s_dataDir);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);

// The floor: the platform's own graphics start-up, which the title's start-up
// includes.
void BM_GraphicsInitOnly(benchmark::State& state)
{
    for (auto _ : state) {
        configurePlatform();
        CGraphics2D::Instance()->init(tVect2{320 << 16, 240 << 16}, tColor{255, 255, 255, 255}, 2, 14);
        CGraphics2D::Instance()->clearBuffer();
        CGraphics2D::Instance()->swapBuffer();
        state.PauseTiming();
        CGraphics2D::Instance()->cleanup();
        platform::Shutdown();
        fs::remove_all(s_dataDir);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GraphicsInitOnly)->Unit(benchmark::kMillisecond);

// Under callgrind: start, then run `frames` engine frames.
int runFrames(int frames)
{
    configurePlatform();
    CAppInterfacePtr app;
    startToFirstFrame(app);
    for (int ran = 0; ran < frames;) {
        const std::uint64_t before = CGraphics2D::Instance()->GetSwapCount();
        app->Update();
        if (CGraphics2D::Instance()->GetSwapCount() != before) ++ran;
        else usleep(1000);
    }
    app->Exit();
    app.reset();
    platform::Shutdown();
    return 0;
}

// Runs this program under callgrind, collecting only inside the engine frame,
// and answers instructions per frame (0 when callgrind is not available).
double instructionsPerFrame(const char* self, int frames)
{
    const std::string out = s_dataDir + "-callgrind.out";
    const std::string command = "valgrind --tool=callgrind --toggle-collect='NCT_RunFrame()' --callgrind-out-file=" +
                                out + " '" + self + "' --frames " + std::to_string(frames) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return 0;
    std::ifstream in(out);
    double total = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) total = std::atof(line.c_str() + line.find(':') + 1);
    }
    fs::remove(out);
    // The frame that ends the warm-up is collected too.
    return total / (frames + 1);
}

// Mean milliseconds of a few runs of one measured body.
template <class F>
double meanMs(int runs, F body)
{
    double total = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    return total / runs;
}

} // namespace

int main(int argc, char** argv)
{
    s_dataDir = (fs::temp_directory_path() / ("glyphmill-bench-" + std::to_string(getpid()))).string();
    Corvane::Halvex::CDebugKSV::SetDefaultLevel(0);
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) return runFrames(std::atoi(argv[2]));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The ratio to the platform's floor, measured in one run (absolute times
    // vary from machine to machine).
    const double title = meanMs(3, [] {
        configurePlatform();
        CAppInterfacePtr app;
        startToFirstFrame(app);
        app->Exit();
        app.reset();
        platform::Shutdown();
        fs::remove_all(s_dataDir);
    });
    const double floor = meanMs(3, [] {
        configurePlatform();
        CGraphics2D::Instance()->init(tVect2{320 << 16, 240 << 16}, tColor{255, 255, 255, 255}, 2, 14);
        CGraphics2D::Instance()->clearBuffer();
        CGraphics2D::Instance()->swapBuffer();
        CGraphics2D::Instance()->cleanup();
        platform::Shutdown();
        fs::remove_all(s_dataDir);
    });
    std::printf("start-up to the first engine frame: %.1f ms, %.2f x the bare graphics start-up (%.1f ms)\n", title,
                title / floor, floor);

    const int frames = 20;
    const double perFrame = instructionsPerFrame(argv[0], frames);
    if (perFrame > 0)
        std::printf("engine frame over the start state: %.0f instructions (callgrind, mean of %d frames)\n", perFrame,
                    frames + 1);
    else
        std::printf("engine frame: callgrind not available\n");
    fs::remove_all(s_dataDir);
    return 0;
}
