// No refresh after the splash waits for the GL driver to compile a shader.
// Mesa's software rasteriser compiles, with LLVM, a shader of its own for
// each combination of drawing state the first time it is drawn with; on a
// child's first launch its shader cache is empty, and a refresh that meets a
// new combination takes tens of milliseconds more. The title draws every
// combination it uses while the splash's logo stands still
// (DrawStateWarmup), so none is left for later.
//
// Two first launches with the cache turned off (MESA_SHADER_CACHE_DISABLE),
// run side by side: the handheld screen (320x240) and the tablet's
// (480x272), each playing the end-to-end test's assembly line (on the
// tablet, tapping where its screens stand). apphost runs headless on the
// refresh clock (--fast) under callgrind with its instrumentation off, and
// its --count-frames windows switch it on from the end of the splash's still
// frames to the end of the run, a dump per window; the instructions run
// inside the LLVM library are the compiling. The goal: none, on a run that
// reached every screen of the line (its audio log shows each screen's sound
// in turn); a run that went off the line has no figure.
//
//   bench_shaders [--keep DIR]
//
// Under callgrind the runs take 15 to 40 minutes, as loaded as the machine is.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "../ScriptedApphost.h"

namespace fs = std::filesystem;

namespace {

// Refreshes of a launch: the engine frame runs from refresh 30; the logo
// fades in up to refresh 66 and stands still from 67 to 188; from 189 it
// fades out into the story. The warm-up draws in the still frames.
constexpr int kStillFrom = 67;
constexpr int kAfterSplash = 189;
// The assembly line ends back at the hub by this refresh.
constexpr int kLastRefresh = testsupport::line::kHubAgain + 20;
// Each window's dump switches callgrind's instrumentation off and on, which
// throws away every translation: few long windows run far faster than many
// short ones.
constexpr int kWindow = 500;
// The library whose instructions are the compiling.
const char* const kLlvm = "libLLVM";

struct Screen {
    const char* name;
    const char* size;
    std::string (*taps)(); // the line's taps where its screens stand
    int revealDx;          // how far right of the handheld's the letter reveal stands
};

const Screen kScreens[] = {
    {"handheld", "320x240", [] { return benchsupport::lineTaps(); }, 0},
    {"tablet", "480x272", benchsupport::tabletLineTaps, 80},
};

// The end-to-end test's assembly line from a later launch, then the smoke
// over the letter reveal brushed away, at the line's own refreshes.
std::string lineScript(const Screen& screen)
{
    return screen.taps() +
           testsupport::line::scrub(testsupport::line::kScrubFrom, 30 + screen.revealDx, 310 + screen.revealDx);
}

// The screens the line passes through, in order, each known by a sound that
// starts on it.
struct LineScreen {
    const char* name;
    const char* sound;
};
const LineScreen kLineScreens[] = {
    {"the hub", "Global_Mus_Factory"},
    {"the catching machine", "VX_Music"},
    {"its results", "Results_Congrats_VX"},
    {"the ball machine", "PW_Music"},
    {"its results", "Results_Congrats_PW"},
    {"the alphabet book", "AB_Bront_GotLetter"},
    {"the letter reveal", "Dedave_SFX_LetterConfirm"},
    {"the smoke brushed away", "Dedave_Stinger_Reveal"},
    {"the hub again", "Global_Mus_Factory"},
};

// The first of the line's screens that a run's audio log does not show it
// reaching after the screen before; empty when it reached them all. A run
// that goes off the line (a tap that misses) never starts their sounds, or
// starts them out of order.
std::string lineScreenMissed(const fs::path& audioLog)
{
    std::ifstream in(audioLog);
    std::size_t reached = 0;
    for (std::string line; reached < std::size(kLineScreens) && std::getline(in, line);) {
        const std::string sound = std::string("/") + kLineScreens[reached].sound + ".";
        if (line.find("\"event\":\"start\"") != std::string::npos && line.find(sound) != std::string::npos) ++reached;
    }
    if (reached == std::size(kLineScreens)) return {};
    std::string why = std::string(kLineScreens[reached].name) + ": no " + kLineScreens[reached].sound;
    if (reached > 0) why += std::string(" after ") + kLineScreens[reached - 1].sound;
    return why + " in " + audioLog.string();
}

// The windows a run counts, by first refresh and length.
std::vector<std::pair<int, int>> windows()
{
    std::vector<std::pair<int, int>> list = {{kStillFrom, kAfterSplash - kStillFrom}};
    for (int first = kAfterSplash; first <= kLastRefresh; first += kWindow)
        list.push_back({first, std::min(kWindow, kLastRefresh - first + 1)});
    return list;
}

std::vector<std::string> prepare(const fs::path& dir, const fs::path& install, const Screen& screen)
{
    return benchsupport::prepareCountedRun(dir, install, benchsupport::kLaterLaunchProfile, lineScript(screen),
                                           kLastRefresh, windows(), {"--screen", screen.size});
}

} // namespace

int main(int argc, char** argv)
{
    const benchsupport::WorkFolder folder = benchsupport::workFolder(argc, argv, "bench_shaders");
    if (folder.exitCode) return folder.exitCode;
    const fs::path& dir = folder.dir;
    // A child's first launch: nothing compiled yet.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);

    const fs::path install = benchsupport::copyBuiltData(dir, "bench_shaders");
    if (install.empty()) return 1;
    std::vector<std::vector<std::string>> commands;
    for (const Screen& screen : kScreens) {
        const fs::path run = dir / screen.name;
        commands.push_back(prepare(run, install, screen));
        // A player who has heard the story and done the tutorials: a later
        // launch for the title, where a tap skips the story, but the first
        // for the GL driver.
        if (!benchsupport::laterLaunchSave(run)) {
            std::fprintf(stderr, "bench_shaders: the save was not made (see %s)\n", run.c_str());
            return 1;
        }
    }
    std::printf("counting instructions: apphost under callgrind, shader cache off, refreshes %d to %d of the assembly "
                "line on each screen (output in %s)\n",
                kStillFrom, kLastRefresh, dir.c_str());
    std::fflush(stdout);
    std::vector<pid_t> started;
    for (std::size_t i = 0; i < commands.size(); ++i)
        started.push_back(
            benchsupport::startProgram(commands[i], (dir / kScreens[i].name / "apphost.txt").string(), true));
    std::vector<bool> ran;
    for (const pid_t child : started)
        ran.push_back(benchsupport::exitedCleanly(child));

    benchsupport::Verdicts verdicts;
    for (std::size_t i = 0; i < std::size(kScreens); ++i) {
        const Screen& screen = kScreens[i];
        const std::map<int, benchsupport::DumpCount> counts = benchsupport::readDumps(dir / screen.name);
        std::printf("%s screen (%s): LLVM instructions by window of refreshes (all instructions):\n", screen.name,
                    screen.size);
        std::string missing;
        double after = 0, total = 0;
        for (const auto& [first, n] : windows()) {
            const auto it = counts.find(first);
            if (it == counts.end()) {
                missing += (missing.empty() ? "" : ", ") + std::to_string(first) + "+" + std::to_string(n);
                continue;
            }
            std::printf("  %5d to %5d%s: %8.1f M (%.1f M)\n", first, first + n - 1,
                        first < kAfterSplash ? " (the logo standing still)" : "", it->second.inObjects(kLlvm) / 1e6,
                        it->second.total / 1e6);
            if (first >= kAfterSplash) {
                after += it->second.inObjects(kLlvm);
                total += it->second.total;
            }
        }
        benchsupport::Figure figure = benchsupport::Figure::missing(
            std::string("the run ") + (ran[i] ? "wrote" : "failed and wrote") + " no count for " + missing);
        const std::string offLine = lineScreenMissed(dir / screen.name / "audio.log");
        if (!offLine.empty()) {
            // Refreshes that never met the line's later screens prove nothing
            // about them.
            figure = benchsupport::Figure::missing("the run did not reach " + offLine);
        } else if (missing.empty()) {
            char how[256];
            std::snprintf(how, sizeof how,
                          "millions of instructions run in LLVM over refreshes %d to %d, counted by callgrind, of "
                          "%.0f M in all",
                          kAfterSplash, kLastRefresh, total / 1e6);
            figure = {after / 1e6, how};
        }
        verdicts.judge(std::string("shader compiling after the splash on a first launch, ") + screen.name + " screen",
                       benchsupport::Verdicts::AT_MOST, 0, figure);
    }
    folder.done();
    return verdicts.exitCode();
}
