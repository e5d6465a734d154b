// The engine's JSON reader against RapidJSON on the same text, all building a
// full value tree, over three sets: the menu layouts (the data's own and small
// generated ones of the title's shape), one layout of about 300 KB made of the
// title's own layouts (objects, strings and integers, no reals, as the title
// reads), and one mixed-shape layout of a few hundred KB (long strings with
// escapes, wide number arrays, deep nesting, reals, empty containers). The
// reference runs in its default build and with its SSE2 and SSE4.2 scanning
// (the latter only where the processor has it). Prints the throughput ratios
// per set at the end.
//
// The goal: on the title's 300 KB layout the engine's reader is at least as
// fast as the SSE2 reference, judged twice. By instructions per byte, counted
// by callgrind, which come out the same on every run. And by time: the two
// parse the layout in turns, many times over, each pair of turns meeting the
// same load of the machine, and the figure is the median of the pairs' own
// ratios (the reference's time over the engine's). A burst of other work
// slows one pair, not the median, and a machine loaded throughout loads both
// sides of every pair, so the figure holds whatever the load and whichever
// cores the process runs on; the same figure of each third of the turns, and
// the fastest parses' ratio, are printed beside it to show how steady it
// was. The reader's debug prints go nowhere, so the parse is what is
// measured; the program exits 1 when a goal is not met.

#include "../Verdict.h"
#include "SimdReaders.h"
#include "dslib/data/JsonReader.h"
#include "port/Print.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A menu layout of the shape the title's menus use: two screens, properties,
// backgrounds, and a list of widgets with positions, texts and options.
std::string makeLayout(int widgets, unsigned seed)
{
    std::ostringstream out;
    out << "{\n  \"topMenu\": {\n    \"menuProperties\": {\"opacity\": 31, \"priority\": 2},\n";
    for (int screen = 0; screen < 2; ++screen) {
        if (screen == 1) out << "  \"bottomMenu\": {\n    \"menuProperties\": {\"visible\": true},\n";
        for (int i = 0; i < widgets; ++i) {
            const unsigned v = seed * 2654435761u + static_cast<unsigned>(i) * 40503u;
            out << "    \"widget" << screen << "_" << i << "\": {\"type\": \"" << (v % 3 == 0 ? "button" : "label")
                << "\", \"position\": [" << v % 320 << ", " << (v >> 8) % 240 << "], \"priority\": " << (v % 7)
                << ", \"image\": \"ui/buttons/item_" << i << "\", \"text\": \"Item number " << i
                << " \\\"quoted\\\"\", \"id\": " << v % 100000 << ", \"visible\": " << (v % 2 ? "true" : "false")
                << ", \"inheritable\": {\"opacity\": " << v % 32 << ", \"touchable\": true}"
                << ", \"frames\": [0, 1, 2, 3, -1]}" << (i + 1 < widgets ? "," : "") << "\n";
        }
        out << "  }" << (screen == 0 ? "," : "") << "\n";
    }
    out << ", \"bg\": [\"bg/menu_top\", \"bg/menu_bottom\"]\n}\n";
    return out.str();
}

// One layout of mixed shapes, about `bytes` long: screens whose widgets carry
// long texts with escapes and non-ASCII characters, wide arrays of integers
// and reals, empty containers and literals, and a deep chain of nested
// objects and arrays.
std::string makeMixedLayout(std::size_t bytes)
{
    std::ostringstream out;
    out << "{\"version\": 3, \"title\": \"mixed \\u00e9t\\u00e9 \\ud83d\\ude00\", \"screens\": [\n";
    unsigned v = 12345;
    auto next = [&v] { return v = v * 1103515245u + 12345u; };
    for (int screen = 0; out.tellp() < std::streamoff(bytes); ++screen) {
        out << (screen ? ",\n" : "") << "{\"name\": \"screen" << screen << "\", \"empty\": {}, \"none\": [], "
            << "\"flags\": [true, false, null], \"widgets\": [";
        for (int w = 0; w < 24; ++w) {
            out << (w ? ", " : "") << "{\"id\": " << next() % 100000 << ", \"x\": " << -int(next() % 400)
                << ", \"scale\": " << next() % 100 << "." << next() % 1000 << "e-" << next() % 3 << ", \"text\": \"";
            const int words = int(next() % 40);
            for (int i = 0; i < words; ++i)
                out << (i % 9 == 8 ? "line\\n\\t\\\"quoted\\\" caf\\u00e9 " : "word ");
            out << "\"}";
        }
        out << "],\n \"path\": [";
        for (int i = 0; i < 200; ++i)
            out << (i ? "," : "") << int(next() % 20000) - 10000;
        out << "],\n \"curve\": [";
        for (int i = 0; i < 60; ++i)
            out << (i ? ", " : "") << (next() % 2 ? "-" : "") << next() % 100 << "." << next() % 100000;
        out << "],\n \"tree\": ";
        const int depth = 12;
        for (int d = 0; d < depth; ++d)
            out << (d % 2 ? "[" : "{\"level\": ");
        out << "\"leaf\"";
        for (int d = depth - 1; d >= 0; --d)
            out << (d % 2 ? "]" : "}");
        out << "}";
    }
    out << "\n]}\n";
    return out.str();
}

std::vector<std::string> readDataLayouts()
{
    std::vector<std::string> layouts;
    const std::filesystem::path dataDir = std::filesystem::path(GLYPHMILL_SOURCE_DIR) / "data";
    std::error_code error;
    if (std::filesystem::is_directory(dataDir, error))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir, error))
            if (entry.is_regular_file() && entry.path().extension() == ".json") {
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                layouts.push_back(text.str());
            }
    // Directory order is the file system's; a fixed order keeps the big
    // layout the same from run to run.
    std::sort(layouts.begin(), layouts.end());
    return layouts;
}

// One layout of about `bytes` made of the title's own layouts (the same
// bytes the data build packs), one after another in an array, as many
// rounds of them as it takes.
std::string makeTitleLayout(std::size_t bytes)
{
    const std::vector<std::string> parts = readDataLayouts();
    std::string out = "{\"layouts\": [\n";
    for (std::size_t i = 0; !parts.empty() && out.size() < bytes; ++i) {
        if (i) out += ",\n";
        out += parts[i % parts.size()];
    }
    out += "]}\n";
    return out;
}

std::vector<std::string> loadLayouts()
{
    std::vector<std::string> layouts = readDataLayouts();
    for (int widgets : {4, 12, 40})
        for (unsigned seed = 1; seed <= 3; ++seed)
            layouts.push_back(makeLayout(widgets, seed));
    return layouts;
}

enum : std::int64_t { menuSet = 0, titleSet = 1, mixedSet = 2, setCount = 3 };

const std::vector<std::string>& layouts(std::int64_t set)
{
    static const std::vector<std::string> menus = loadLayouts();
    static const std::vector<std::string> title = {makeTitleLayout(300 * 1024)};
    static const std::vector<std::string> mixed = {makeMixedLayout(300 * 1024)};
    return set == menuSet ? menus : set == titleSet ? title : mixed;
}

std::int64_t totalBytes(std::int64_t set)
{
    std::int64_t n = 0;
    for (const std::string& text : layouts(set))
        n += static_cast<std::int64_t>(text.size());
    return n;
}

const char* const kSetNames[] = {"menu layouts", "the title's layouts as one layout", "mixed-shape layout"};

// Runs `parse` over every text of the benchmark's set.
template <typename Parse>
void readAll(benchmark::State& state, Parse parse)
{
    const std::vector<std::string>& texts = layouts(state.range(0));
    for (auto _ : state)
        for (const std::string& text : texts)
            if (!parse(text)) state.SkipWithError("layout did not parse");
    state.SetBytesProcessed(state.iterations() * totalBytes(state.range(0)));
}

void BM_EngineReader(benchmark::State& state)
{
    readAll(state, [](const std::string& text) {
        dslib::Json::JsonReader reader;
        dslib::Json::JsonValue root;
        const bool ok = reader.parse(text.data(), text.data() + text.size(), root);
        benchmark::DoNotOptimize(root);
        return ok;
    });
}
BENCHMARK(BM_EngineReader)->Arg(menuSet)->Arg(titleSet)->Arg(mixedSet);

void BM_ReferenceReader(benchmark::State& state)
{
    readAll(state, [](const std::string& text) {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document);
        return !document.HasParseError();
    });
}
BENCHMARK(BM_ReferenceReader)->Arg(menuSet)->Arg(titleSet)->Arg(mixedSet);

void BM_ReferenceReaderSse2(benchmark::State& state)
{
    readAll(state, parseSse2);
}
BENCHMARK(BM_ReferenceReaderSse2)->Arg(menuSet)->Arg(titleSet)->Arg(mixedSet);

void BM_ReferenceReaderSse42(benchmark::State& state)
{
    readAll(state, parseSse42);
}

// Console output plus the ratios of the engine's reader's throughput to each
// reference's, per set, from CPU times (wall times on a shared machine carry
// the neighbours' load).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_seconds[run.run_name.function_name + "/" + run.run_name.args].push_back(run.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (int set = 0; set < setCount; ++set) {
            const auto engine = m_seconds.find("BM_EngineReader/" + std::to_string(set));
            if (engine == m_seconds.end()) continue;
            std::printf("\n%s (%zu, %lld bytes), engine reader throughput / reference throughput:\n", kSetNames[set],
                        layouts(set).size(), static_cast<long long>(totalBytes(set)));
            const struct {
                const char* name;
                const char* label;
            } references[] = {{"BM_ReferenceReader", "default build"},
                              {"BM_ReferenceReaderSse2", "SSE2 build"},
                              {"BM_ReferenceReaderSse42", "SSE4.2 build"}};
            for (const auto& r : references) {
                const auto reference = m_seconds.find(r.name + std::string("/") + std::to_string(set));
                if (reference == m_seconds.end()) {
                    std::printf("  %-14s not run\n", r.label);
                    continue;
                }
                // The fastest repetition of each is the least disturbed by other
                // work on the machine; the median shows how they compare as the
                // load comes and goes.
                const double best = fastest(reference->second) / fastest(engine->second);
                const double typical = median(reference->second) / median(engine->second);
                std::printf("  %-14s %.2f fastest, %.2f median (CPU time, for information)\n", r.label, best, typical);
            }
        }
    }

private:
    static double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }
    static double median(std::vector<double> times)
    {
        std::sort(times.begin(), times.end());
        const std::size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> m_seconds;

public:
    // Each run's CPU times, by "function/argument".
    const std::map<std::string, std::vector<double>>& seconds() const { return m_seconds; }
};

// The counted work of "--count": parses of the title's layout by the engine's
// reader and by the SSE2 reference, out of line so that callgrind's inclusive
// count of each is the parses alone.
[[gnu::noipa]] bool engineParses(const std::string& text, int rounds)
{
    bool ok = true;
    for (int i = 0; i < rounds; ++i) {
        dslib::Json::JsonReader reader;
        dslib::Json::JsonValue root;
        ok = reader.parse(text.data(), text.data() + text.size(), root) && ok;
        benchmark::DoNotOptimize(root);
    }
    return ok;
}

[[gnu::noipa]] bool referenceSse2Parses(const std::string& text, int rounds)
{
    bool ok = true;
    for (int i = 0; i < rounds; ++i)
        ok = parseSse2(text) && ok;
    return ok;
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The time goal's figure: the engine's reader and the SSE2 reference parse
// the text in turns (which of the two goes first alternates), each turn one
// parse timed on the thread's CPU clock; the figure is the median of the
// pairs' own ratios, the reference's time over the engine's. The same figure
// of each third of the turns shows how steady it is.
benchsupport::Figure pairedTimeRatio(const std::string& text, int pairs)
{
    std::vector<double> engine, reference;
    bool ok = true;
    for (int i = 0; i < pairs; ++i) {
        for (int side = 0; side < 2; ++side) {
            const bool engineTurn = (side == 0) == (i % 2 == 0);
            const double start = threadSeconds();
            ok = (engineTurn ? engineParses(text, 1) : referenceSse2Parses(text, 1)) && ok;
            (engineTurn ? engine : reference).push_back(threadSeconds() - start);
        }
    }
    if (!ok) return benchsupport::Figure::missing("a timed parse failed");
    const auto fastest = [](const std::vector<double>& t, std::size_t from, std::size_t to) {
        return *std::min_element(t.begin() + static_cast<std::ptrdiff_t>(from),
                                 t.begin() + static_cast<std::ptrdiff_t>(to));
    };
    const std::size_t n = engine.size();
    // The median of the pairs' own ratios over the turns [from, to).
    const auto medianRatio = [&](std::size_t from, std::size_t to) {
        std::vector<double> ratios;
        for (std::size_t i = from; i < to; ++i)
            ratios.push_back(reference[i] / engine[i]);
        const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
        std::nth_element(ratios.begin(), middle, ratios.end());
        return *middle;
    };
    std::string thirds;
    for (int third = 0; third < 3; ++third) {
        char one[32];
        std::snprintf(one, sizeof one, "%s%.3f", third ? ", " : "", medianRatio(n * third / 3, n * (third + 1) / 3));
        thirds += one;
    }
    const double engineBest = fastest(engine, 0, n), referenceBest = fastest(reference, 0, n);
    char how[640];
    std::snprintf(how, sizeof how,
                  "median of the ratios of %d pairs of parses taking turns, by thread CPU time; each third of the "
                  "turns alone: %s; the fastest parses: engine %.1f us, SSE2 reference %.1f us (%.3f)",
                  pairs, thirds.c_str(), engineBest * 1e6, referenceBest * 1e6, referenceBest / engineBest);
    return {medianRatio(0, n), how};
}

} // namespace

int main(int argc, char** argv)
{
    if (const int rounds = benchsupport::countArgument(argc, argv)) {
        OSi_SetPrintOutput(nullptr);
        const std::string& text = layouts(titleSet).front();
        bool ok = true;
        benchsupport::counted([&] { ok = engineParses(text, rounds) && ok; });
        benchsupport::counted([&] { ok = referenceSse2Parses(text, rounds) && ok; });
        return ok ? 0 : 1;
    }
    // By default many short repetitions of the two, interleaved, so that both
    // meet the same changes of load on a shared machine.
    std::vector<char*> args(argv, argv + argc);
    std::vector<std::string> defaults = {"--benchmark_repetitions=15", "--benchmark_min_time=0.1",
                                         "--benchmark_enable_random_interleaving=true"};
    for (std::string& option : defaults) {
        const std::string name = option.substr(0, option.find('='));
        bool given = false;
        for (int i = 1; i < argc; ++i)
            given = given || std::string(argv[i]).rfind(name, 0) == 0;
        if (!given) args.push_back(option.data());
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Only where the processor has the instructions.
    if (__builtin_cpu_supports("sse4.2"))
        benchmark::RegisterBenchmark("BM_ReferenceReaderSse42", BM_ReferenceReaderSse42)
            ->Arg(menuSet)
            ->Arg(titleSet)
            ->Arg(mixedSet);
    // The reader reports every real number through the debug printer; with
    // its output going nowhere that costs next to nothing.
    OSi_SetPrintOutput(nullptr);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string& text = layouts(titleSet).front();
    const std::vector<std::string> timed = {"BM_EngineReader/1", "BM_ReferenceReaderSse2/1"};
    benchsupport::Verdicts verdicts;
    const std::string what = std::string("the title's layouts as one layout (") + std::to_string(text.size()) +
                             " bytes, no reals): engine reader throughput / SSE2 reference throughput";
    constexpr int kPairs = 1000;
    verdicts.judge(what + ", by time", benchsupport::Verdicts::AT_LEAST, 1.0,
                   benchsupport::whenRan(reporter.seconds(), timed, [&] { return pairedTimeRatio(text, kPairs); }));
    constexpr int kRounds = 5;
    benchsupport::InstructionCounts counts(argv[0], kRounds);
    const double bytes = static_cast<double>(text.size()) * kRounds;
    verdicts.judge(what + ", by instructions", benchsupport::Verdicts::AT_LEAST, 1.0,
                   benchsupport::whenRan(reporter.seconds(), timed, [&] {
                       return benchsupport::instructionRatio(counts, "engineParses", bytes, "referenceSse2Parses",
                                                             bytes, "byte", true);
                   }));
    benchmark::Shutdown();
    return verdicts.exitCode();
}
