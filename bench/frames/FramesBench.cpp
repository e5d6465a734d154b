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
// way, on the same scripts); and the title's own work in it, the
// instructions run inside the title library, at most 100 K per refresh
// (the rest is the GL driver and its rasteriser, which the title's drawing
// decides but does not run).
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
#include <map>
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
// The title's own work per refresh, in instructions.
constexpr double kOwnGoal = 100000;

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
    // The book on its letter's page while the letter's song plays (from about
    // refresh 6245, after Bront's line, to about 6415).
    {"alphabet book", "line", 6340, 29051915, 0.50},
    {"letter reveal", "line", 6900, 8545900, 0.50},
    {"letter reveal under its smoke", "line", testsupport::line::kSwitchAt + 400, 23596751, 0.50},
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
    const std::map<std::string, std::map<int, benchsupport::DumpCount>> counts = {
        {"line", benchsupport::readDumps(line)}, {"tracing", benchsupport::readDumps(tracing)}};
    const std::string title = "/" + fs::path(TITLE_LIBRARY).filename().string();

    benchsupport::Verdicts verdicts;
    for (const Scene& s : kScenes) {
        char whole[160], own[160];
        std::snprintf(whole, sizeof whole, "a whole frame of the %s, of its instructions before (%.2f M),", s.name,
                      s.before / 1e6);
        std::snprintf(own, sizeof own, "the title's own work in a refresh of the %s, thousands of instructions in %s,",
                      s.name, title.c_str() + 1);
        const auto& found = counts.at(s.run);
        const auto it = found.find(s.first);
        if (it == found.end()) {
            char why[128];
            std::snprintf(why, sizeof why, "the %s run %s no count for refreshes %d+%d", s.run,
                          (std::string(s.run) == "line" ? lineRan : tracingRan) ? "wrote" : "failed and wrote", s.first,
                          kCounted);
            verdicts.judge(whole, benchsupport::Verdicts::AT_MOST, s.goal, benchsupport::Figure::missing(why));
            verdicts.judge(own, benchsupport::Verdicts::AT_MOST, kOwnGoal / 1e3, benchsupport::Figure::missing(why));
            continue;
        }
        const double perFrame = it->second.total / kCounted, ownPerFrame = it->second.inObjects(title) / kCounted;
        char how[256];
        std::snprintf(how, sizeof how,
                      "instructions per refresh counted by callgrind over refreshes %d to %d of the %s run: %.2f M; "
                      "before: %.2f M",
                      s.first, s.first + kCounted - 1, s.run, perFrame / 1e6, s.before / 1e6);
        verdicts.judge(whole, benchsupport::Verdicts::AT_MOST, s.goal, {perFrame / s.before, how});
        std::snprintf(how, sizeof how, "over the same refreshes, of the %.2f M of the whole frame", perFrame / 1e6);
        verdicts.judge(own, benchsupport::Verdicts::AT_MOST, kOwnGoal / 1e3, {ownPerFrame / 1e3, how});
    }
    folder.done();
    return verdicts.exitCode();
}
