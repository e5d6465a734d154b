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

#include "../Verdict.h"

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

std::string tap(int refresh, int x, int y)
{
    return std::to_string(refresh) + " down " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(refresh + 4) + " up\n";
}

// The end-to-end test's first assembly line from a later launch: the story
// skipped, Start, Bront offers the line's letter, the catching machine's
// pumps and targets (where the end-to-end test taps them), the ball
// machine's picture, tick and launches, and the
// letter reveal's switch (whose smoke then covers the screen).
std::string lineScript()
{
    std::string s = tap(420, 160, 120) + tap(600, 160, 110) + tap(1400, 77, 195) + tap(2200, 225, 178);
    for (int pump : {2600, 2660, 2720, 2780, 2840})
        s += tap(pump, 278, 140);
    s += tap(2920, 84, 80) + tap(2950, 44, 62) + tap(4500, 68, 96) + tap(4540, 72, 136);
    for (int launch = 4620; launch <= 5160; launch += 60)
        s += tap(launch, 228, 12);
    return s + tap(7000, 160, 168);
}

// From a later launch with the cheats on: the title menu's debug button, two
// steps to the tracing machine, its start button.
std::string tracingScript()
{
    return tap(420, 160, 120) + tap(600, 290, 115) + tap(690, 150, 14) + tap(720, 150, 14) + tap(750, 230, 220);
}

pid_t start(const std::vector<std::string>& command, const fs::path& output)
{
    return benchsupport::startProgram(command, output.string(), true);
}

// One run's folder, save and script, and the command that counts its windows.
std::vector<std::string> prepare(const fs::path& dir, const std::string& script, const std::string& profile, int frames,
                                 const std::vector<int>& windows, const fs::path& install)
{
    fs::create_directories(dir / "data");
    std::ofstream(dir / "profile.txt") << profile;
    std::ofstream(dir / "input.txt") << script;
    std::vector<std::string> command = {"valgrind",
                                        "--tool=callgrind",
                                        "--instr-atstart=no",
                                        "--callgrind-out-file=" + (dir / "counts").string(),
                                        APPHOST,
                                        "--title",
                                        TITLE_LIBRARY,
                                        "--install-dir",
                                        install.string(),
                                        "--fast",
                                        "--frames",
                                        std::to_string(frames),
                                        "--data-dir",
                                        (dir / "data").string(),
                                        "--profile",
                                        (dir / "profile.txt").string(),
                                        "--usage-log",
                                        (dir / "usage.log").string(),
                                        "--audio-log",
                                        (dir / "audio.log").string(),
                                        "--input",
                                        (dir / "input.txt").string()};
    for (int first : windows) {
        command.push_back("--count-frames");
        command.push_back(std::to_string(first) + "+" + std::to_string(kCounted));
    }
    return command;
}

// The instructions of each window of a run, by its first refresh: callgrind
// writes the dumps as counts.1, counts.2, ... with the window's name.
std::map<int, double> readCounts(const fs::path& dir)
{
    std::map<int, double> counts;
    for (int part = 1; fs::exists(dir / ("counts." + std::to_string(part))); ++part) {
        std::ifstream in(dir / ("counts." + std::to_string(part)));
        int first = 0;
        double total = -1;
        for (std::string line; std::getline(in, line);) {
            const std::size_t at = line.find("Client Request: frames ");
            if (at != std::string::npos) first = std::atoi(line.c_str() + at + 23);
            if (line.rfind("totals:", 0) == 0) total = std::strtod(line.c_str() + 7, nullptr);
        }
        if (first > 0 && total >= 0) counts[first] = total;
    }
    return counts;
}

} // namespace

int main(int argc, char** argv)
{
    fs::path dir;
    bool keep = false;
    if (argc == 3 && std::string(argv[1]) == "--keep") {
        dir = argv[2];
        keep = true;
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: bench_frames [--keep DIR]\n");
        return 2;
    } else {
        char name[] = "/tmp/glyphmill-bench-frames-XXXXXX";
        if (!mkdtemp(name)) {
            std::perror("bench_frames: mkdtemp");
            return 1;
        }
        dir = name;
    }

    // A player who has heard the story and done the tutorials: a later
    // launch, where a tap skips the story.
    const std::string lineProfile = "grade = 0\ngrade_range = 0 2\n";
    const std::string tracingProfile = lineProfile + "cheats = on\n";
    std::map<std::string, std::vector<int>> windows;
    int lastLine = 0;
    for (const Scene& s : kScenes) {
        windows[s.run].push_back(s.first);
        if (std::string(s.run) == "line") lastLine = std::max(lastLine, s.first + kCounted);
    }
    const fs::path line = dir / "line", tracing = dir / "tracing", install = dir / "install";
    std::error_code copied;
    fs::remove_all(install, copied); // (a kept folder's copy from an earlier run)
    fs::create_directories(dir, copied);
    fs::copy(INSTALL_DIR, install, fs::copy_options::recursive, copied);
    if (copied) {
        std::fprintf(stderr, "bench_frames: the built data could not be copied to %s: %s\n", install.c_str(),
                     copied.message().c_str());
        return 1;
    }
    const auto lineCommand = prepare(line, lineScript(), lineProfile, lastLine, windows["line"], install);
    const auto tracingCommand = prepare(tracing, tracingScript(), tracingProfile, windows["tracing"].back() + kCounted,
                                        windows["tracing"], install);
    bool ok = true;
    for (const fs::path& run : {line, tracing}) {
        const fs::path profile = run / "profile.txt";
        ok = ok && benchsupport::exitedCleanly(start(
                       {MAKESAVE, (run / "data").string(), "--profile", profile.string(), "story", "tutorials", "walk"},
                       run / "makesave.txt"));
    }
    if (!ok) {
        std::fprintf(stderr, "bench_frames: the saves were not made (see %s)\n", dir.c_str());
        return 1;
    }
    std::printf("counting instructions: apphost under callgrind, %d refreshes of each scene (output in %s)\n", kCounted,
                dir.c_str());
    std::fflush(stdout);
    const pid_t a = start(lineCommand, line / "apphost.txt");
    const pid_t b = start(tracingCommand, tracing / "apphost.txt");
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
    if (!keep) fs::remove_all(dir);
    return missed ? 1 : 0;
}
