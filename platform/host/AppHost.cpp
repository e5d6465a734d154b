// apphost: the application manager. Loads a title library, creates the title
// through its CreateApp, enters it, updates it once per display refresh at
// 60 Hz, suspends and resumes it on request, and exits and releases it when
// the window closes, the title pops itself, the input script quits or the
// frame count is reached. The apphost program (platform/launcher) only opens
// this library and calls GlyphmillAppHostMain.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define GLYPHMILL_HAVE_CALLGRIND 1
#endif

#include "app/CAppInterface.h"
#include "app/CAppManager.h"
#include "app/CGraphics2D.h"
#include "app/InputScript.h"
#include "app/OwnFile.h"
#include "app/PlatformHost.h"
#include "app/WindowEvents.h"
#include "devices/CDebugKSV.h"
#include "launcher/FoundLibrary.h"
#include "launcher/WholeLibrary.h"

namespace {

// The largest screen side, in pixels, --screen accepts.
constexpr unsigned long long kMaxScreenSide = 4096;

struct Options {
    std::string title = GLYPHMILL_DEFAULT_TITLE;
    std::string input;
    std::string screenshotDir;
    unsigned long long frames = 0; // 0: until the title or the window ends
    unsigned long long screenshotEvery = 0;
    int windowChoice = 0; // 1 window, -1 headless, 0 decide
    int debugLevel = 0;
    bool fast = false;         // headless on a clock that advances one refresh per refresh
    bool consoleDebug = false; // the debug channels to standard error, not the debug log
    platform::Config config;
    // Refresh windows whose instructions callgrind counts (--count-frames).
    std::vector<std::pair<unsigned long long, unsigned long long>> counted;
    // Copies of the run made at refresh branchAt, one per folder (--branch).
    unsigned long long branchAt = 0;
    std::vector<std::string> branches;
};

const char* kUsage = "usage: apphost [--title LIB] [--install-dir DIR] [--data-dir DIR] [--profile FILE]\n"
                     "               [--frames N] [--headless | --window] [--input FILE]\n"
                     "               [--screenshot-every N] [--screenshot-dir DIR]\n"
                     "               [--usage-log FILE] [--audio-log FILE] [--debug-level N]\n"
                     "               [--screen WxH] [--fast] [--console-debug]\n"
                     "               [--count-frames FIRST+N]...\n"
                     "               [--branch-at N --branch DIR...]\n";

std::string defaultDataDir()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/glyphmill";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/glyphmill";
    return "glyphmill-data";
}

bool parseCount(const char* text, unsigned long long& out)
{
    if (!text || !*text || *text == '-') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0';
}

// "480x272": both sides from 1 to kMaxScreenSide.
bool parseScreen(const char* text, int& width, int& height)
{
    if (!text) return false;
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    unsigned long long w = 0, h = 0;
    if (!parseCount(std::string(text, x).c_str(), w) || !parseCount(x + 1, h)) return false;
    if (w == 0 || h == 0 || w > kMaxScreenSide || h > kMaxScreenSide) return false;
    width = int(w);
    height = int(h);
    return true;
}

// "1380+10": refreshes 1380 to 1389.
bool parseWindow(const char* text, std::pair<unsigned long long, unsigned long long>& out)
{
    if (!text) return false;
    const char* plus = std::strchr(text, '+');
    if (!plus) return false;
    unsigned long long first = 0, n = 0;
    if (!parseCount(std::string(text, plus).c_str(), first) || !parseCount(plus + 1, n)) return false;
    if (first == 0 || n == 0 || n > 1000000) return false;
    out = {first, n};
    return true;
}

// Under callgrind (started with --instr-atstart=no), counts the instructions
// of each --count-frames window alone and writes them as a dump of their own
// named "frames FIRST+N"; elsewhere it does nothing. The frame benches read
// the dumps.
void countFrames(const Options& o, unsigned long long frame, bool after)
{
#ifdef GLYPHMILL_HAVE_CALLGRIND
    for (const auto& [first, n] : o.counted) {
        if (!after && frame == first) {
            CALLGRIND_START_INSTRUMENTATION;
            CALLGRIND_ZERO_STATS;
        } else if (after && frame == first + n - 1) {
            const std::string name = "frames " + std::to_string(first) + "+" + std::to_string(n);
            CALLGRIND_DUMP_STATS_AT(name.c_str());
            CALLGRIND_STOP_INSTRUMENTATION;
        }
    }
#else
    (void)o;
    (void)frame;
    (void)after;
#endif
}

// Answers -1 to go on, else the exit status.
int parseOptions(int argc, char** argv, Options& o)
{
    o.config.installDir = GLYPHMILL_DEFAULT_INSTALL;
    o.config.dataDir = defaultDataDir();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        auto count = [&](unsigned long long& out) { return i + 1 < argc && parseCount(argv[++i], out); };
        bool ok = true;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--title")
            ok = value(o.title);
        else if (a == "--install-dir")
            ok = value(o.config.installDir);
        else if (a == "--data-dir")
            ok = value(o.config.dataDir);
        else if (a == "--profile")
            ok = value(o.config.profilePath);
        else if (a == "--usage-log")
            ok = value(o.config.usageLogPath);
        else if (a == "--audio-log")
            ok = value(o.config.audioLogPath);
        else if (a == "--input")
            ok = value(o.input);
        else if (a == "--screenshot-dir")
            ok = value(o.screenshotDir);
        else if (a == "--frames")
            ok = count(o.frames);
        else if (a == "--screenshot-every")
            ok = count(o.screenshotEvery);
        else if (a == "--branch-at")
            ok = count(o.branchAt) && o.branchAt > 0;
        else if (a == "--branch") {
            std::string dir;
            ok = value(dir) && !dir.empty();
            if (ok) o.branches.push_back(dir);
        } else if (a == "--headless")
            o.windowChoice = -1;
        else if (a == "--window")
            o.windowChoice = 1;
        else if (a == "--fast")
            o.fast = true;
        else if (a == "--console-debug")
            o.consoleDebug = true;
        else if (a == "--count-frames") {
            std::pair<unsigned long long, unsigned long long> w;
            ok = i + 1 < argc && parseWindow(argv[++i], w);
            if (ok) o.counted.push_back(w);
        } else if (a == "--screen")
            ok = i + 1 < argc && parseScreen(argv[++i], o.config.screenWidth, o.config.screenHeight);
        else if (a == "--debug-level") {
            unsigned long long n = 0;
            ok = count(n) && n <= 9;
            o.debugLevel = int(n);
        } else {
            std::fprintf(stderr, "apphost: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "apphost: %s needs a %s\n", a.c_str(),
                         (a == "--frames" || a == "--screenshot-every" || a == "--debug-level") ? "number"
                         : a == "--branch-at"                                                   ? "refresh from 1"
                         : a == "--screen"                                                      ? "size such as 480x272"
                         : a == "--count-frames" ? "window such as 1380+10"
                                                 : "value");
            return 2;
        }
    }
    if (o.screenshotEvery > 0 && o.screenshotDir.empty()) o.screenshotDir = ".";
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (o.fast && o.windowChoice == 1) {
        std::fprintf(stderr, "apphost: --fast runs headless only\n");
        return 2;
    }
    if (o.fast) o.windowChoice = -1;
    if (o.windowChoice == 1 && !platform::HasWindowSupport()) {
        std::fprintf(stderr, "apphost: built without window support; running headless\n");
    }
    o.config.windowed = platform::HasWindowSupport() && (o.windowChoice == 1 || (o.windowChoice == 0 && display));
    if ((o.branchAt > 0) != !o.branches.empty()) {
        std::fprintf(stderr, "apphost: --branch-at and --branch go together\n");
        return 2;
    }
    if (o.frames > 0 && o.branchAt > o.frames) {
        std::fprintf(stderr, "apphost: --branch-at %llu lies after the last refresh\n", o.branchAt);
        return 2;
    }
    if (!o.branches.empty() && o.config.windowed) {
        std::fprintf(stderr, "apphost: --branch runs headless only\n");
        return 2;
    }
    std::string dir = o.title;
    std::size_t slash = dir.rfind('/');
    o.config.programDir = slash == std::string::npos ? "." : dir.substr(0, slash);
    return -1;
}

// GL tools (frame-time overlays, tracers) hook a game by preloading a library
// that wraps the GL and EGL calls and finds the real ones with
// dlsym(RTLD_NEXT, ...), which searches the global scope only. The apphost
// program opens this library, and with it the GL libraries the platform
// links, with RTLD_LOCAL (see launcher/main.cpp): these two are moved into the
// global scope before the title makes its first GL call. The driver they load
// later stays local. Every library there lengthens each of the driver's
// symbol look-ups (1.7 M instructions of a launch), so this is done only when
// a library is preloaded, as such a tool is. Valgrind's own preloaded
// libraries (vgpreload_*) wrap no GL call and do not count.
bool toolPreloaded()
{
    if (access("/etc/ld.so.preload", F_OK) == 0) return true;
    const char* preload = std::getenv("LD_PRELOAD");
    for (const char* at = preload ? preload : ""; *at;) {
        const std::size_t length = std::strcspn(at, ": ");
        const std::string entry(at, length);
        const std::size_t slash = entry.rfind('/');
        if (length > 0 && entry.compare(slash == std::string::npos ? 0 : slash + 1, 9, "vgpreload") != 0) return true;
        at += length + (at[length] ? 1 : 0);
    }
    return false;
}

void shareGlLibraries()
{
    if (!toolPreloaded()) return;
    for (const char* name : {"libEGL.so.1", "libGLESv1_CM.so.1"})
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
}

std::string shotPath(const std::string& dir, unsigned long long frame)
{
    char name[64];
    std::snprintf(name, sizeof name, "frame_%06llu.png", frame);
    return platform::JoinPath(dir, name);
}

// How a branch's process ended, in words (its folder's `status` file).
std::string endOf(int wstatus)
{
    if (WIFEXITED(wstatus)) return "exited " + std::to_string(WEXITSTATUS(wstatus));
    if (WIFSIGNALED(wstatus)) return "killed by signal " + std::to_string(WTERMSIG(wstatus));
    return "ended " + std::to_string(wstatus);
}

// The threads of this process (-1 unknown).
int threadCount()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    int threads = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Threads: %d", &threads) == 1) break;
    std::fclose(status);
    return threads;
}

// In a branch's process: its output, input script, pictures and logs from
// its folder on. False (said on standard error) when one cannot be had.
bool takeBranch(Options& o, platform::InputScript& script, const std::string& dir)
{
    const std::string output = platform::JoinPath(dir, "output.txt");
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0) {
        std::fprintf(stderr, "apphost: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
        return false;
    }
    close(fd);
    // The GL dispatch library drops the current context in a process it sees
    // was forked: the copy makes the title's context current again.
    if (CGraphics2D::Instance()->IsReady() && !CGraphics2D::Instance()->MakeCurrent()) {
        std::fprintf(stderr, "apphost: the branch cannot make the title's GL context current\n");
        return false;
    }
    std::string error;
    script = platform::InputScript();
    const std::string input = platform::JoinPath(dir, "input.txt");
    if (access(input.c_str(), F_OK) == 0 && !script.Load(input, error)) {
        std::fprintf(stderr, "apphost: %s\n", error.c_str());
        return false;
    }
    if (o.screenshotEvery > 0) {
        o.screenshotDir = platform::JoinPath(dir, "shots");
        if (!platform::MakeFolders(o.screenshotDir)) {
            std::fprintf(stderr, "apphost: cannot create the screenshot folder %s\n", o.screenshotDir.c_str());
            return false;
        }
    }
    if (!platform::ContinueLogsIn(platform::JoinPath(dir, "usage.log"), platform::JoinPath(dir, "audio.log"), error)) {
        std::fprintf(stderr, "apphost: %s\n", error.c_str());
        return false;
    }
    return true;
}

// At the branch refresh, before its input: a copy of this process for each
// branch folder in turn, each waited for before the next is made, so that
// every copy starts from the same moment. Answers true in a copy, which has
// taken its folder's input and outputs; false in the run itself once every
// copy has ended, with `failed` set when one did not exit with 0.
bool branch(Options& o, platform::InputScript& script, bool& failed)
{
    const int threads = threadCount();
    if (threads != 1) {
        std::fprintf(stderr, "apphost: cannot branch a process of %d threads; no branch was made\n", threads);
        failed = true;
        return false;
    }
    for (const std::string& dir : o.branches) {
        if (!platform::MakeFolders(dir)) {
            std::fprintf(stderr, "apphost: cannot create the branch folder %s\n", dir.c_str());
            failed = true;
            continue;
        }
        std::fflush(nullptr); // nothing buffered is written twice
        const pid_t pid = fork();
        if (pid == 0) {
            if (!takeBranch(o, script, dir)) std::_Exit(1);
            failed = false;
            return true;
        }
        std::string end;
        if (pid < 0) {
            end = std::string("not started: ") + std::strerror(errno);
        } else {
            int wstatus = 0;
            while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
            }
            end = endOf(wstatus);
        }
        if (std::FILE* status = std::fopen(platform::JoinPath(dir, "status").c_str(), "w")) {
            std::fprintf(status, "%s\n", end.c_str());
            std::fclose(status);
        }
        if (end != "exited 0") {
            std::fprintf(stderr, "apphost: the branch %s %s\n", dir.c_str(), end.c_str());
            failed = true;
        }
    }
    return false;
}

} // namespace

extern "C" [[gnu::visibility("default")]] int GlyphmillAppHostMain(int argc, char** argv)
{
    Options o;
    int status = parseOptions(argc, argv, o);
    if (status >= 0) return status;
    // A title library cut short would end the process inside dlopen: it is
    // named before anything (the save included) is touched. A name without a
    // folder is checked at the file the loader's search will find.
    {
        char found[PATH_MAX + 1];
        const char* library = o.title.c_str();
        if (o.title.find('/') == std::string::npos)
            library = launcher::FindLibrary(library, reinterpret_cast<const void*>(&GlyphmillAppHostMain), found,
                                            sizeof found)
                          ? found
                          : nullptr;
        char why[2 * PATH_MAX + 200];
        if (library && !launcher::HoldsWholeLibrary(library, why, sizeof why)) {
            std::fprintf(stderr, "apphost: %s\n", why);
            return 1;
        }
    }
    Corvane::Halvex::CDebugKSV::SetDefaultLevel(o.debugLevel);
    // A copy made by fork has only the thread that made it, and would wait
    // for ever on the driver's: the driver then draws on the title's thread
    // alone (the same pictures), and keeps no shader cache on disk, whose
    // writers are threads of their own.
    if (!o.branches.empty()) {
        setenv("LP_NUM_THREADS", "0", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    }

    std::string error;
    if (!platform::Configure(o.config, error)) {
        std::fprintf(stderr, "apphost: %s\n", error.c_str());
        return 1;
    }
    // The debug channels' chatter (every level the title asks for, folders
    // included) is for whoever looks into a problem, not for the player: it
    // goes to a log in the data folder unless asked for on the console. A log
    // that cannot be written stops nobody playing: the chatter goes nowhere,
    // as it does in a folder another title runs on, whose log is that one's.
    std::FILE* debugLog = nullptr;
    const std::string& data = platform::GetConfig().dataDir;
    if (!o.consoleDebug && !data.empty() && !platform::ClaimOwnFolder(data)) {
        Corvane::Halvex::CDebugKSV::SetOutput(nullptr);
    } else if (!o.consoleDebug) {
        // Made anew each run, never through a link (or a file with other
        // names) planted at its name.
        const std::string path = platform::JoinPath(data, "debug.log");
        platform::NotOwn notOwn = platform::NotOwn::NOTHING;
        debugLog = platform::OpenOwnFileToWrite(path, false, notOwn);
        const std::string note =
            platform::OwnLogNote("cannot write", "the debug log", path, debugLog != nullptr, notOwn, errno);
        if (!note.empty()) std::fprintf(stderr, "apphost: %s\n", note.c_str());
        if (debugLog) std::setvbuf(debugLog, nullptr, _IOLBF, 0); // whole up to a crash
        Corvane::Halvex::CDebugKSV::SetOutput(debugLog);
    }
    // The title draws the whole screen the display reports, whichever frame
    // size it asks the graphics service for.
    CGraphics2D::Instance()->SetScreen(platform::GetConfig().screenWidth, platform::GetConfig().screenHeight);
    platform::InputScript script;
    if (!o.input.empty() && !script.Load(o.input, error)) {
        std::fprintf(stderr, "apphost: %s\n", error.c_str());
        platform::Shutdown();
        return 1;
    }
    if (!o.screenshotDir.empty() && !platform::MakeFolders(o.screenshotDir)) {
        std::fprintf(stderr, "apphost: cannot create the screenshot folder %s\n", o.screenshotDir.c_str());
        platform::Shutdown();
        return 1;
    }

    shareGlLibraries();
    // The title library stays loaded until the process ends: destructors of
    // its statics and the sanitizers' reports may still need its code.
    void* library = dlopen(o.title.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "apphost: cannot load the title %s: %s\n", o.title.c_str(), dlerror());
        platform::Shutdown();
        return 1;
    }
    auto create = reinterpret_cast<CreateAppFunc>(dlsym(library, "CreateApp"));
    if (!create) {
        std::fprintf(stderr, "apphost: the title %s has no CreateApp\n", o.title.c_str());
        platform::Shutdown();
        return 1;
    }

    // A fast run keeps time by refreshes instead of the wall clock: every
    // reader of the platform's clock sees one display period pass per
    // refresh, so a run plays as it would in real time, only without waiting,
    // and the same run after run, whatever the machine's clock and speed.
    std::uint64_t refreshes = 0;
    if (o.fast) platform::SetClock([&refreshes] { return platform::RefreshClockNs(refreshes); });

    CAppInterfacePtr app = create(nullptr);
    if (!app) {
        std::fprintf(stderr, "apphost: the title's CreateApp made no application\n");
        platform::Shutdown();
        return 1;
    }
    app->Enter();

    // Each refresh begins at least one display period after the previous one
    // began, as a real display's would. Pacing against fixed deadlines instead
    // lets a late refresh be followed by an early one, which the title's own
    // 60 Hz pacing rightly skips. The small margin absorbs the moment between
    // the start of a refresh and the title's reading of the clock.
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(16666667 + 20000);
    bool suspended = false;
    bool branched = false, branchFailed = false;
    for (unsigned long long frame = 1; o.frames == 0 || frame <= o.frames; ++frame) {
        if (frame == o.branchAt) {
            branched = true;
            branch(o, script, branchFailed);
        }
        bool quit = false;
        for (const platform::InputScript::Event& e : script.Apply(frame)) {
            using Kind = platform::InputScript::Kind;
            if (e.kind == Kind::Suspend && !suspended) {
                app->Suspend();
                suspended = true;
            } else if (e.kind == Kind::Resume && suspended) {
                app->Resume();
                suspended = false;
            } else if (e.kind == Kind::Quit) {
                quit = true;
            }
        }
        if (o.config.windowed) {
            platform::WindowRequests w = platform::PumpWindowEvents();
            quit = quit || w.closed;
            if (w.suspend && !suspended) {
                app->Suspend();
                suspended = true;
            } else if (w.resume && suspended) {
                app->Resume();
                suspended = false;
            }
        }
        if (quit) break;
        const auto started = Clock::now();
        if (!suspended) {
            if (o.screenshotEvery > 0 && frame % o.screenshotEvery == 0)
                CGraphics2D::Instance()->RequestCapture(shotPath(o.screenshotDir, frame));
            const auto presentedBefore = CGraphics2D::Instance()->GetSwapCount();
            countFrames(o, frame, false);
            app->Update();
            countFrames(o, frame, true);
            // Start-up timing (bench/startup) reads these lines.
            if (o.debugLevel >= 5 && CGraphics2D::Instance()->GetSwapCount() != presentedBefore)
                std::fprintf(stderr, "apphost: refresh %llu presented frame %llu\n", frame,
                             static_cast<unsigned long long>(CGraphics2D::Instance()->GetSwapCount()));
        }
        platform::PumpEvents();
        if (CAppManager::Instance()->IsPopRequested()) break;

        if (o.fast)
            ++refreshes;
        else
            std::this_thread::sleep_until(started + period);
    }

    if (!o.branches.empty() && !branched) {
        std::fprintf(stderr, "apphost: the run ended before refresh %llu, where its branches start\n", o.branchAt);
        branchFailed = true;
    }
    app->Exit();
    app.reset();
    platform::Shutdown();
    platform::SetClock(nullptr);
    return branchFailed ? 3 : 0;
}
