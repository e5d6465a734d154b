// A sound's first start: the audio module starting sounds of the built demo
// data that it has not started before, as the title does the first time it
// plays each effect, voice or tune. The goal, a first start under 50 K
// instructions, is judged by callgrind's count of the starts. The same first
// starts without the data build's length table (each file probed with the
// decoder, as every first start was before the table) are counted beside
// them for information.
//
// Needs the built demo data (the demodata target).

#include "../Verdict.h"
#include "app/PlatformHost.h"
#include "devices/CAudioKSV.h"
#include "devices/SoundLengths.h"
#include "support/TempDir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kAudio = GLYPHMILL_INSTALL_DATA_DIR "/audio/";

// `count` sounds of the built table, spread over it (voices, effects, tunes).
std::vector<std::string> builtSounds(int count)
{
    std::ifstream in(kAudio + soundlengths::kTableName, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::vector<soundlengths::Entry> entries;
    std::string why;
    std::vector<std::string> paths;
    if (!soundlengths::ParseTable(bytes.str(), entries, why) || entries.empty()) return paths;
    for (int i = 0; i < count; ++i)
        paths.push_back(kAudio + entries[std::size_t(i) * entries.size() / std::size_t(count)].name);
    return paths;
}

// The counted work of "--count": out of line so that callgrind counts each whole.
[[gnu::noipa]] void firstStarts(Corvane::Halvex::CAudioKSV& audio, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        if (audio.StartAudio(path, 100, 128, 0, nullptr, 0, 0) == Corvane::Halvex::kNoAudioID) std::abort();
}

[[gnu::noipa]] void probedStarts(Corvane::Halvex::CAudioKSV& audio, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        if (audio.StartAudio(path, 100, 128, 0, nullptr, 0, 0) == Corvane::Halvex::kNoAudioID) std::abort();
}

// The platform configured on the built install folder (its table read) or,
// without `table`, on an empty one.
bool configure(testsupport::TempDir& dir, bool table)
{
    platform::Config config;
    config.installDir = table ? std::string(GLYPHMILL_INSTALL_DATA_DIR) : dir / "install";
    config.dataDir = dir / "data";
    std::string error;
    return platform::Configure(config, error);
}

} // namespace

int main(int argc, char** argv)
{
    if (const int rounds = benchsupport::countArgument(argc, argv)) {
        const std::vector<std::string> paths = builtSounds(rounds);
        if (paths.empty()) return 1;
        testsupport::TempDir dir("glyphmill-bench-sound");
        // A clock that stands still: no sound ends while the others start.
        platform::SetClock([] { return std::int64_t(1000000000); });
        if (!configure(dir, true)) return 1;
        {
            Corvane::Halvex::CAudioKSV audio;
            benchsupport::counted([&] { firstStarts(audio, paths); });
        }
        if (!configure(dir, false)) return 1;
        {
            Corvane::Halvex::CAudioKSV audio;
            benchsupport::counted([&] { probedStarts(audio, paths); });
        }
        platform::Shutdown();
        return 0;
    }
    constexpr int kSounds = 40;
    if (builtSounds(kSounds).empty()) {
        std::fprintf(stderr, "no sound length table in %s: build the demodata target\n", kAudio.c_str());
        return 1;
    }
    benchsupport::InstructionCounts counts(argv[0], kSounds);
    benchsupport::Verdicts verdicts;
    benchsupport::Figure figure = benchsupport::Figure::missing("");
    const std::optional<double> starts = counts.of("firstStarts");
    const std::optional<double> probed = counts.of("probedStarts");
    if (starts && *starts > 0) {
        char how[256];
        std::snprintf(how, sizeof how,
                      "instructions per first start counted by callgrind over %d built sounds; without the "
                      "length table (the decoder's probe): %.0f",
                      kSounds, probed ? *probed / kSounds : 0.0);
        figure = {*starts / kSounds, how};
    } else {
        figure = benchsupport::Figure::missing(counts.error());
    }
    verdicts.judge("instructions of a sound's first start", benchsupport::Verdicts::AT_MOST, 50000, figure);
    return verdicts.exitCode();
}
