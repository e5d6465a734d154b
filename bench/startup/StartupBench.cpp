// Start-up and the engine frame.
//
//   bench_startup            launches fresh apphost processes (headless, on the
//                            built demo data) and times what a person waits
//                            for: from launch to the first presented frame and
//                            to the first engine frame, against a bare EGL
//                            program's first frame launched in the same rounds;
//                            the same launch by instructions (whole processes
//                            under callgrind, apphost exiting after its first
//                            presented frame), which decides the verdict
//                            because times on a shared machine wander, with
//                            the dynamic linker's part of each count;
//                            then the instruction counts of the engine frames
//                            over the start state, measured frame by frame by
//                            running this program under callgrind: the first
//                            frame, the first 21 frames, and the steady frame
//   bench_startup --frames N (used under callgrind) starts the title in this
//                            process and runs N engine frames
//
// Everything it writes goes to one temporary folder, removed at the end.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../Verdict.h"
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
    for (int i = 0; i < kWarmUpCalls; ++i)
        app->Update();
    const std::uint64_t before = CGraphics2D::Instance()->GetSwapCount();
    while (CGraphics2D::Instance()->GetSwapCount() == before)
        app->Update();
}

// Under callgrind: start, then run `frames` engine frames.
int runFrames(int frames)
{
    configurePlatform();
    CAppInterfacePtr app;
    startToFirstFrame(app);
    for (int ran = 0; ran < frames;) {
        const std::uint64_t before = CGraphics2D::Instance()->GetSwapCount();
        app->Update();
        if (CGraphics2D::Instance()->GetSwapCount() != before)
            ++ran;
        else
            usleep(1000);
    }
    app->Exit();
    app.reset();
    platform::Shutdown();
    return 0;
}

// Runs this program under callgrind, collecting only inside the engine frame
// and dumping the counts after each one, and answers the instructions of each
// engine frame in order (the frame that ends the warm-up first); empty when
// callgrind is not available.
std::vector<double> instructionsPerFrame(const char* self, int frames, const std::string& folder)
{
    const std::string out = folder + "/callgrind.out";
    const std::string command = "valgrind --tool=callgrind --toggle-collect='NCT_RunFrame()' "
                                "--dump-after='NCT_RunFrame()' --callgrind-out-file=" +
                                out + " '" + self + "' --frames " + std::to_string(frames) + " '" + folder +
                                "/callgrind-data' >/dev/null 2>&1";
    std::vector<double> counts;
    if (std::system(command.c_str()) != 0) return counts;
    // One file per dump: callgrind.out.1, .2, ...
    for (int part = 1;; ++part) {
        std::ifstream in(out + "." + std::to_string(part));
        if (!in) break;
        double total = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
                total = std::atof(line.c_str() + line.find(':') + 1);
        }
        counts.push_back(total);
    }
    return counts;
}

// The instructions a whole process runs under callgrind (its start, its work
// and its exit), and of them those run in the dynamic linker itself (loading,
// relocating and looking symbols up, at start and in every dlopen).
struct ProcessCount {
    double total = 0; // 0 when callgrind is not available or the program failed
    double loader = 0;
};

// Sums, from callgrind's output file, the self cost of every function whose
// object is the dynamic linker. The file names an object "(N) path" the first
// time, as a function's object ("ob=") or a callee's ("cob="), and "(N)"
// after; a cost line follows a function ("fn=") or a call ("calls=", whose
// next line is the call's inclusive cost, not self cost).
double loaderInstructions(const std::string& path)
{
    std::ifstream in(path);
    std::vector<bool> isLoader;
    bool inLoader = false, callCost = false;
    double sum = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const char c = line[0];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '*') {
            if (callCost) {
                callCost = false;
                continue;
            }
            if (!inLoader) continue;
            const std::size_t space = line.find(' ');
            if (space != std::string::npos) sum += std::atof(line.c_str() + space + 1);
            continue;
        }
        if (line.rfind("calls=", 0) == 0) {
            callCost = true;
        } else if (line.rfind("ob=(", 0) == 0 || line.rfind("cob=(", 0) == 0) {
            const std::size_t open = line.find('('), close = line.find(')');
            if (close == std::string::npos) continue;
            const std::size_t id = std::size_t(std::atol(line.c_str() + open + 1));
            if (id >= isLoader.size()) isLoader.resize(id + 1, false);
            if (close + 1 < line.size()) isLoader[id] = line.find("/ld-linux", close) != std::string::npos;
            if (line[0] == 'o') inLoader = isLoader[id];
        }
    }
    return sum;
}

ProcessCount processInstructions(const std::vector<std::string>& argv, const std::string& out)
{
    std::string command = "valgrind --tool=callgrind --callgrind-out-file=" + out;
    for (const std::string& a : argv)
        command += " '" + a + "'";
    command += " >/dev/null 2>&1";
    ProcessCount count;
    if (std::system(command.c_str()) != 0) return count;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            count.total = std::atof(line.c_str() + line.find(':') + 1);
    }
    count.loader = loaderInstructions(out);
    return count;
}

using Clock = std::chrono::steady_clock;

// Launches a program with its standard error on a pipe and answers the
// milliseconds from launch to the first line holding each mark (negative for
// a mark never seen). The program runs to its end.
std::vector<double> msToMarks(const std::vector<std::string>& argv, const std::vector<std::string>& marks)
{
    std::vector<double> at(marks.size(), -1);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return at;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return at;
    }
    std::string pending;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        pending.append(buffer, std::size_t(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            for (std::size_t m = 0; m < marks.size(); ++m)
                if (at[m] < 0 && pending.compare(0, end, marks[m]) == 0) at[m] = ms;
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return at;
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    Corvane::Halvex::CDebugKSV::SetDefaultLevel(0);
    if (argc == 4 && std::strcmp(argv[1], "--frames") == 0) {
        // Under callgrind, with a data folder inside the parent's.
        s_dataDir = argv[3];
        return runFrames(std::atoi(argv[2]));
    }
    std::string pattern = (fs::temp_directory_path() / "glyphmill-bench-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "bench_startup: cannot make a temporary folder\n");
        return 1;
    }
    const std::string folder = pattern;

    // Fresh processes, the title and the floor in turn, so that both see the
    // same machine state.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // Every warm-up call presents a cleared frame; the frame after them is
    // the first the engine draws.
    const std::string firstMark = "apphost: refresh 1 presented frame 1";
    const std::string engineMark =
        "apphost: refresh " + std::to_string(kWarmUpCalls + 1) + " presented frame " + std::to_string(kWarmUpCalls + 1);
    std::vector<double> presented, engine, bare;
    for (int r = 0; r < rounds; ++r) {
        const std::string data = folder + "/run" + std::to_string(r);
        const std::vector<double> title = msToMarks(
            {APPHOST, "--headless", "--title", TITLE_LIBRARY, "--install-dir", INSTALL_DIR, "--data-dir", data,
             "--usage-log", data + "-usage.log", "--frames", std::to_string(kWarmUpCalls + 1), "--debug-level", "5"},
            {firstMark, engineMark});
        const std::vector<double> floor = msToMarks({BARE_EGL}, {"bare-egl: first frame presented"});
        if (title[0] < 0 || title[1] < 0 || floor[0] < 0) {
            std::fprintf(stderr, "bench_startup: a run did not reach its marks (%.1f, %.1f, %.1f)\n", title[0],
                         title[1], floor[0]);
            fs::remove_all(folder);
            return 1;
        }
        presented.push_back(title[0]);
        engine.push_back(title[1]);
        bare.push_back(floor[0]);
    }
    const double p = median(presented), e = median(engine), b = median(bare);
    std::printf("fresh apphost process, medians of %d launches:\n", rounds);
    const double kLaunchGoal = 1.05;
    std::printf("  launch to the first presented frame: %.1f ms, %.2f x a bare EGL program's first frame (%.1f ms; "
                "for information)\n",
                p, p / b, b);
    std::printf("  launch to the first engine frame:    %.1f ms, of which %.1f ms are the %d paced warm-up calls "
                "(%d refreshes at 60 Hz: %.1f ms)\n",
                e, e - p, kWarmUpCalls, kWarmUpCalls, kWarmUpCalls * 1000.0 / 60);

    // The same launch by instructions: apphost stops after its first
    // presented frame, the bare program after its only one.
    const std::string launchData = folder + "/launch";
    const ProcessCount titleLaunch =
        processInstructions({APPHOST, "--headless", "--title", TITLE_LIBRARY, "--install-dir", INSTALL_DIR,
                             "--data-dir", launchData, "--usage-log", launchData + "-usage.log", "--frames", "1"},
                            folder + "/callgrind-launch.out");
    const ProcessCount bareLaunch = processInstructions({BARE_EGL}, folder + "/callgrind-bare.out");
    benchsupport::Verdicts verdicts;
    benchsupport::Figure launch =
        benchsupport::Figure::missing("callgrind could not count the launches (is valgrind installed?)");
    if (titleLaunch.total > 0 && bareLaunch.total > 0) {
        char how[256];
        std::snprintf(how, sizeof how,
                      "instructions of whole processes counted by callgrind: apphost %.1f M, bare EGL program %.1f M",
                      titleLaunch.total / 1e6, bareLaunch.total / 1e6);
        launch = {titleLaunch.total / bareLaunch.total, how};
        std::printf(
            "launch by instructions, of which the dynamic linker ran (for information): apphost %.1f M, bare EGL "
            "program %.1f M\n",
            titleLaunch.loader / 1e6, bareLaunch.loader / 1e6);
    }
    verdicts.judge("launch to the first presented frame, apphost / a bare EGL program", benchsupport::Verdicts::AT_MOST,
                   kLaunchGoal, launch);

    // The first engine frames pay for one-off work (the GL driver compiles
    // its shaders on first use, the start state loads its art): the steady
    // frame is the median of the later frames, reported apart from them.
    const int frames = 40, settled = 20;
    const std::vector<double> counts = instructionsPerFrame(argv[0], frames, folder);
    if (counts.size() > std::size_t(settled)) {
        const std::vector<double> early(counts.begin(), counts.begin() + 21);
        const std::vector<double> late(counts.begin() + settled, counts.end());
        double earlySum = 0;
        for (double c : early)
            earlySum += c;
        std::printf("engine frame over the start state (callgrind instructions):\n");
        std::printf("  first frame:                    %.0f\n", counts[0]);
        std::printf("  mean of the first 21 frames:    %.0f\n", earlySum / double(early.size()));
        std::printf("  steady frame (median of frames %d to %zu): %.0f\n", settled + 1, counts.size(), median(late));
    } else {
        std::printf("engine frame: callgrind not available\n");
    }
    fs::remove_all(folder);
    return verdicts.exitCode();
}
