#pragma once
// What the benches that count scripted apphost runs under callgrind share:
// their folder, the end-to-end test's assembly line as an input script, a
// run's folder, save and command, and the dumps of its --count-frames windows.
// A bench's CMakeLists.txt gives it APPHOST, TITLE_LIBRARY, MAKESAVE and
// INSTALL_DIR (glyphmill_apphost_bench in bench/CMakeLists.txt).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "Verdict.h"
// (By its path: these benches link nothing of the tests' support.)
#include "support/AssemblyLineScript.h"

namespace benchsupport {

// The folder a bench works in: DIR of "--keep DIR", kept at the end, or a
// fresh one under /tmp, removed at the end. `exitCode` is not 0 when there is
// none (2: the arguments are wrong; 1: no temporary folder).
struct WorkFolder {
    std::filesystem::path dir;
    bool keep = false;
    int exitCode = 0;

    void done() const
    {
        if (!keep) std::filesystem::remove_all(dir);
    }
};

inline WorkFolder workFolder(int argc, char** argv, const std::string& program)
{
    WorkFolder folder;
    if (argc == 3 && std::string(argv[1]) == "--keep") {
        folder.dir = argv[2];
        folder.keep = true;
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--keep DIR]\n", program.c_str());
        folder.exitCode = 2;
    } else {
        // bench_frames works in /tmp/glyphmill-bench-frames-XXXXXX.
        std::string name = "/tmp/glyphmill-" + program + "-XXXXXX";
        for (char& c : name)
            if (c == '_') c = '-';
        if (!mkdtemp(name.data())) {
            std::perror((program + ": mkdtemp").c_str());
            folder.exitCode = 1;
        } else {
            folder.dir = name;
        }
    }
    return folder;
}

// A tap of the input script (tests/support/AssemblyLineScript.h).
using testsupport::tap;

// The end-to-end test's first assembly line from a later launch, on the
// handheld's screen, to the letter reveal's switch (whose smoke then covers
// the screen).
inline std::string lineTaps()
{
    return testsupport::line::taps();
}

// The same line on the tablet's screen (480x272), at the same refreshes (the
// handheld line's own). Its screens do not all stand at one shift of the
// handheld's, so each tap is where a --fast run of this script shows what it
// hits.
inline std::string tabletLineTaps()
{
    namespace line = testsupport::line;
    std::string s = line::tapAt(line::kSkipAt, {240, 136})    // anywhere: skips the story
                    + line::tapAt(line::kStartAt, {240, 126}) // the title menu's Start
                    + line::tapAt(line::kBrontAt, {157, 205}) // Bront at the hub
                    + line::tapAt(line::kTickAt, {305, 194}); // the offered letter's tick
    for (int pump : line::kPumps)
        s += line::tapAt(pump, {358, 156}); // the catching machine's handle
    // The two targets where they float then: the catching machine's letters
    // are blown over the wider screen and do not stand where the handheld's do.
    s += line::tapAt(line::kFirstTargetAt, {164, 96}) + line::tapAt(line::kSecondTargetAt, {243, 92});
    // The ball machine stands about 50 right of the handheld's, not 80: the
    // middle picture, the tick under the pictures, the launcher at the top.
    s += line::tapAt(line::kPictureAt, {122, 113}) + line::tapAt(line::kConfirmAt, {120, 153});
    for (int launch : line::kLaunches)
        s += line::tapAt(launch, {276, 28});
    // The letter reveal's switch stands 80 right, at the handheld's height.
    return s + line::tapAt(line::kSwitchAt, {240, 168});
}

// The profile of a player who has heard the story and done the tutorials
// (with laterLaunchSave): a later launch, where a tap skips the story.
inline const std::string kLaterLaunchProfile = "grade = 0\ngrade_range = 0 2\n";

// Writes that player's save into a run's folder (prepared by
// prepareCountedRun), the save maker's output in makesave.txt; true when it
// was made.
inline bool laterLaunchSave(const std::filesystem::path& run)
{
    return exitedCleanly(startProgram(
        {MAKESAVE, (run / "data").string(), "--profile", (run / "profile.txt").string(), "story", "tutorials", "walk"},
        (run / "makesave.txt").string(), true));
}

// A copy of the built data in the bench's folder, for its runs to read: the
// title reads an archive's index once and its blocks by offset later, and a
// rebuild rewrites game.rdt even when its contents come out the same, so a
// build during a run of many minutes under callgrind would hand the title
// blocks of another archive. The copy's path, or an empty one (and a line on
// standard error) when it cannot be made.
inline std::filesystem::path copyBuiltData(const std::filesystem::path& dir, const char* bench)
{
    const std::filesystem::path install = dir / "install";
    std::error_code failed;
    std::filesystem::remove_all(install, failed); // a kept folder's copy from an earlier run
    std::filesystem::create_directories(dir, failed);
    std::filesystem::copy(INSTALL_DIR, install, std::filesystem::copy_options::recursive, failed);
    if (!failed) return install;
    std::fprintf(stderr, "%s: the built data could not be copied to %s: %s\n", bench, install.c_str(),
                 failed.message().c_str());
    return {};
}

// One run's folder, profile and script, and the command that runs apphost
// under callgrind for `frames` refreshes on the data in `install`, headless
// on the refresh clock, with the instrumentation on only in each window
// (first refresh, length), a dump per window. `options` go to apphost too (a
// screen size).
inline std::vector<std::string> prepareCountedRun(const std::filesystem::path& dir,
                                                  const std::filesystem::path& install, const std::string& profile,
                                                  const std::string& script, int frames,
                                                  const std::vector<std::pair<int, int>>& windows,
                                                  const std::vector<std::string>& options = {})
{
    std::filesystem::create_directories(dir / "data");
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
    command.insert(command.end(), options.begin(), options.end());
    for (const auto& [first, n] : windows) {
        command.push_back("--count-frames");
        command.push_back(std::to_string(first) + "+" + std::to_string(n));
    }
    return command;
}

// The dumps callgrind wrote for a run's windows: counts.1, counts.2, ...
inline std::vector<std::filesystem::path> countDumps(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> dumps;
    for (int part = 1; std::filesystem::exists(dir / ("counts." + std::to_string(part))); ++part)
        dumps.push_back(dir / ("counts." + std::to_string(part)));
    return dumps;
}

// The dumps of a run's windows, by each window's first refresh.
inline std::map<int, DumpCount> readDumps(const std::filesystem::path& dir)
{
    std::map<int, DumpCount> counts;
    for (const std::filesystem::path& dump : countDumps(dir)) {
        DumpCount count = readDump(dump);
        if (count.first > 0) counts[count.first] = std::move(count);
    }
    return counts;
}

} // namespace benchsupport
