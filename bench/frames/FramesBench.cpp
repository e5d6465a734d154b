// The whole cost of one frame of each of the title's busiest scenes: the
// title's own work, the GL driver's and the rasteriser's, all on the one
// thread the frame runs on or in the driver's own threads. apphost runs the
// built title headless on the refresh clock (--fast) under callgrind with
// its instrumentation off, and its --count-frames windows switch it on for
// ten refreshes of each scene, writing one dump per window. Two runs: the
// first assembly line from a later launch (the hub, the catching machine,
// its results, the ball machine, the alphabet book, the letter reveal and
// its smoke, at the refreshes the end-to-end test shows them), and the tracing machine
// started from the debug menu. Each scene's figure is its instructions per
// refresh over the count before the drawing work was cut (taken the same
// way, on the same scripts).
//
//   bench_frames [--keep DIR]
//
// Under callgrind the runs take several minutes each; they run side by side.
// They read a copy of the built data taken before they start: the title
// reads its archive's index once and its blocks from the file by offset for
// as long as it runs, so a rebuild of the data during the runs (another
// build of this tree) would hand it blocks of a different archive, sprites
// it reports as damaged, and screens it never reaches.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../ScriptedApphost.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A scene, the refresh its ten counted refreshes start at, the run it is in,
// its instructions per refresh before, and its goal (a fraction of before).
struct Scene {
    const char* name;
    const char* run;
    int first;
    double before;
    double goal;
};

constexpr int kCounted = 10;

// Counted on the same scripts with the drawing as it was (the texture
// formats the sprites carry, linear filtering and the colour multiplied in
// everywhere, every sprite blended). The alphabet book is counted on its
// letter's page and the letter reveal before its machine's switch lights,
// where the picture is the same from run to run (the book's opening wash
// and the moment the switch lights are not).
const Scene kScenes[] = {
    {"hub", "line", 1370, 10398480, 0.60},
    {"catching machine", "line", 2940, 10853191, 0.60},
    {"results", "line", 3500, 8442553, 0.60},
    {"ball machine", "line", 4470, 13883612, 0.60},
    {"alphabet book", "line", 6120, 29051915, 0.50},
    {"letter reveal", "line", 6900, 8545900, 0.50},
    {"letter reveal under its smoke", "line", 7400, 23596751, 0.50},
    // Counted again like the book and the reveal once the run reached the
    // machine again: since the title menu's debug button moved, the old tap
    // missed it, the run stayed on the title menu, and the menu's count
    // (7.85 M) stood in for the machine's.
    {"tracing machine", "tracing", 1290, 10791478, 0.60},
};

// From a later launch with the cheats on: the title menu's debug button, two
// steps to the tracing machine, its start button.
std::string tracingScript()
{
    using benchsupport::tap;
    return tap(420, 160, 120) + tap(600, 290, 115) + tap(690, 150, 14) + tap(720, 150, 14) + tap(750, 230, 220);
}

// The instructions of each window of a run, by its first refresh.
std::map<int, double> readCounts(const fs::path& dir)
{
    std::map<int, double> counts;
    for (const fs::path& dump : benchsupport::countDumps(dir)) {
        std::ifstream in(dump);
        int first = 0;
        double total = -1;
        for (std::string line; std::getline(in, line);) {
            if (const int window = benchsupport::windowNamed(line)) first = window;
            if (line.rfind("totals:", 0) == 0) total = std::strtod(line.c_str() + 7, nullptr);
        }
        if (first > 0 && total >= 0) counts[first] = total;
    }
    return counts;
}

} // namespace

int main(int argc, char** argv)
{
    const benchsupport::WorkFolder folder = benchsupport::workFolder(argc, argv, "bench_frames");
    if (folder.exitCode) return folder.exitCode;
    const fs::path& dir = folder.dir;

    // The tracing machine is reached through the debug menu.
    const std::string tracingProfile = benchsupport::kLaterLaunchProfile + "cheats = on\n";
    std::map<std::string, std::vector<std::pair<int, int>>> windows;
    int lastLine = 0;
    for (const Scene& s : kScenes) {
        windows[s.run].push_back({s.first, kCounted});
        if (std::string(s.run) == "line") lastLine = std::max(lastLine, s.first + kCounted);
    }
    const fs::path line = dir / "line", tracing = dir / "tracing";
    const fs::path install = benchsupport::copyBuiltData(dir, "bench_frames");
    if (install.empty()) return 1;
    const auto lineCommand = benchsupport::prepareCountedRun(line, install, benchsupport::kLaterLaunchProfile,
                                                             benchsupport::lineTaps(), lastLine, windows["line"]);
    const auto tracingCommand =
        benchsupport::prepareCountedRun(tracing, install, tracingProfile, tracingScript(),
                                        windows["tracing"].back().first + kCounted, windows["tracing"]);
    bool ok = true;
    for (const fs::path& run : {line, tracing})
        ok = ok && benchsupport::laterLaunchSave(run);
    if (!ok) {
        std::fprintf(stderr, "bench_frames: the saves were not made (see %s)\n", dir.c_str());
        return 1;
    }
    std::printf("counting instructions: apphost under callgrind, %d refreshes of each scene (output in %s)\n", kCounted,
                dir.c_str());
    std::fflush(stdout);
    const pid_t a = benchsupport::startProgram(lineCommand, (line / "apphost.txt").string(), true);
    const pid_t b = benchsupport::startProgram(tracingCommand, (tracing / "apphost.txt").string(), true);
    const bool lineRan = benchsupport::exitedCleanly(a), tracingRan = benchsupport::exitedCleanly(b);
    std::map<std::string, std::map<int, double>> counts = {{"line", readCounts(line)},
                                                           {"tracing", readCounts(tracing)}};

    bool missed = false;
    for (const Scene& s : kScenes) {
        std::printf("goal: a whole frame of the %s at most %.2f of its instructions before (%.2f M)\n", s.name, s.goal,
                    s.before / 1e6);
        const auto& found = counts[s.run];
        const auto it = found.find(s.first);
        if (it == found.end()) {
            std::printf("  figure: missing (the %s run %s no count for refreshes %d+%d)\n", s.run,
                        (std::string(s.run) == "line" ? lineRan : tracingRan) ? "wrote" : "failed and wrote", s.first,
                        kCounted);
            std::printf("  -> not met\n");
            missed = true;
            continue;
        }
        const double perFrame = it->second / kCounted, ratio = perFrame / s.before;
        std::printf("  figure: %.3f (instructions per refresh counted by callgrind over refreshes %d to %d of the "
                    "%s run: %.2f M; before: %.2f M)\n",
                    ratio, s.first, s.first + kCounted - 1, s.run, perFrame / 1e6, s.before / 1e6);
        const bool met = ratio <= s.goal;
        std::printf("  -> %s\n", met ? "met" : "not met");
        missed = missed || !met;
    }
    folder.done();
    return missed ? 1 : 0;
}
