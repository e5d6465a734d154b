// Reading compressed archive members against plain zlib uncompress of the same
// members, in one run. Prints the ratio of our rate to zlib's by time, and
// judges the goal (0.8 or more) by instructions per byte, which do not drift
// with a shared machine's load.

#include "dslib/data/Archive.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/RamFile.h"
#include "lib/ArchiveWriter.h"

#include "../Verdict.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct Corpus {
    writer::Bytes archive;
    std::vector<std::uint32_t> hashes;
    std::vector<writer::Bytes> streams; // the members' zlib streams
    std::vector<std::size_t> sizes;
    std::size_t total = 0;

    Corpus()
    {
        std::mt19937 rng(7);
        writer::ArchiveWriter w;
        for (int i = 0; i < 48; ++i) {
            // Text-like data: words from a small vocabulary, sizes from 4 KB to 256 KB.
            const std::size_t n = std::size_t(4096) << (i % 7);
            writer::Bytes data;
            static const char* words[] = {"letter ", "machine ", "workshop ", "glyph ", "sound ", "star ",
                                          "meter ",  "\n",       "A",         "b",      "0x1F ",  "klomper "};
            while (data.size() < n) {
                const char* word = words[rng() % std::size(words)];
                data.insert(data.end(), word, word + std::char_traits<char>::length(word));
            }
            data.resize(n);
            const std::string path = "/bench/member" + std::to_string(i);
            w.add(path, data, true);
            hashes.push_back(dslib::Archive::getFileHash(path));
            writer::Bytes packed = writer::packMember(data, true);
            streams.emplace_back(packed.begin() + 4, packed.end());
            sizes.push_back(n);
            total += n;
        }
        archive = w.build();
    }
};

const Corpus& corpus()
{
    static const Corpus c;
    return c;
}

// Every member read once from the archive.
void readMembers(const Corpus& c, dslib::Archive& archive, std::vector<std::uint8_t>& out)
{
    for (std::uint32_t h : c.hashes) {
        Ref<dslib::File> f = archive.get("", h);
        f->open("");
        benchmark::DoNotOptimize(f->readRaw(out.data(), f->getLength()));
    }
}

// Every member's stream uncompressed once by zlib.
void uncompressMembers(const Corpus& c, std::vector<std::uint8_t>& out)
{
    for (std::size_t i = 0; i < c.streams.size(); ++i) {
        uLongf length = static_cast<uLongf>(c.sizes[i]);
        benchmark::DoNotOptimize(
            uncompress(out.data(), &length, c.streams[i].data(), static_cast<uLong>(c.streams[i].size())));
    }
}

void ArchiveMemberReads(benchmark::State& state)
{
    const Corpus& c = corpus();
    dslib::RamFile file(c.archive.data(), static_cast<std::uint32_t>(c.archive.size()));
    dslib::Archive archive(&file);
    std::vector<std::uint8_t> out(std::size_t(4096) << 6);
    for (auto _ : state)
        readMembers(c, archive, out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.total));
}

void ZlibUncompress(benchmark::State& state)
{
    const Corpus& c = corpus();
    std::vector<std::uint8_t> out(std::size_t(4096) << 6);
    for (auto _ : state)
        uncompressMembers(c, out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.total));
}

// The counted work of "--count": rounds of each, out of line so that
// callgrind's inclusive count of each is that work alone.
[[gnu::noipa]] void archiveRounds(const Corpus& c, dslib::Archive& archive, std::vector<std::uint8_t>& out, int rounds)
{
    for (int i = 0; i < rounds; ++i)
        readMembers(c, archive, out);
}

[[gnu::noipa]] void zlibRounds(const Corpus& c, std::vector<std::uint8_t>& out, int rounds)
{
    for (int i = 0; i < rounds; ++i)
        uncompressMembers(c, out);
}

// Repeated, so that the ratio printed at the end is the median of one ratio
// per repetition rather than whatever one noisy run gave.
constexpr int kRepetitions = 9;
BENCHMARK(ArchiveMemberReads)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(ZlibUncompress)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// Keeps each repetition's time per iteration to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> times;
};

} // namespace

int main(int argc, char** argv)
{
    if (const int rounds = benchsupport::countArgument(argc, argv)) {
        const Corpus& c = corpus();
        dslib::RamFile file(c.archive.data(), static_cast<std::uint32_t>(c.archive.size()));
        dslib::Archive archive(&file);
        std::vector<std::uint8_t> out(std::size_t(4096) << 6);
        benchsupport::counted([&] { archiveRounds(c, archive, out, rounds); });
        benchsupport::counted([&] { zlibRounds(c, out, rounds); });
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.times.find("ArchiveMemberReads");
    const auto zlib = reporter.times.find("ZlibUncompress");
    std::vector<double> ratios;
    for (std::size_t i = 0; ours != reporter.times.end() && zlib != reporter.times.end() && i < ours->second.size() &&
                            i < zlib->second.size();
         ++i)
        if (ours->second[i] > 0) ratios.push_back(zlib->second[i] / ours->second[i]);
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        const std::size_t n = ratios.size();
        const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
        std::printf("archive member reads run at %.2f of zlib uncompress's rate by time (median of %zu repetitions, "
                    "from %.2f to %.2f; for information)\n",
                    median, n, ratios.front(), ratios.back());
    }
    // The verdict goes by instructions, which do not drift with the load.
    constexpr int kRounds = 3;
    benchsupport::InstructionCounts counts(argv[0], kRounds);
    benchsupport::Verdicts verdicts;
    const double bytes = static_cast<double>(corpus().total) * kRounds;
    verdicts.judge("archive member reads' rate / zlib uncompress's rate", benchsupport::Verdicts::AT_LEAST, 0.8,
                   benchsupport::whenRan(reporter.times, {"ArchiveMemberReads", "ZlibUncompress"}, [&] {
                       return benchsupport::instructionRatio(counts, "archiveRounds", bytes, "zlibRounds", bytes,
                                                             "byte", true);
                   }));
    benchmark::Shutdown();
    return verdicts.exitCode();
}
