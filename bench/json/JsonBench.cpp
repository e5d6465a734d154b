// The engine's JSON reader against RapidJSON on the same menu layouts, both
// building a full value tree. Prints the throughput ratio at the end; the
// engine's reader should reach at least half of the reference's throughput.

#include "dslib/data/JsonReader.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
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
    for (int screen = 0; screen < 2; ++screen)
    {
        if (screen == 1)
            out << "  \"bottomMenu\": {\n    \"menuProperties\": {\"visible\": true},\n";
        for (int i = 0; i < widgets; ++i)
        {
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

std::vector<std::string> loadLayouts()
{
    std::vector<std::string> layouts;
    const std::filesystem::path dataDir = std::filesystem::path(GLYPHMILL_SOURCE_DIR) / "data";
    std::error_code error;
    if (std::filesystem::is_directory(dataDir, error))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir, error))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
            {
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                layouts.push_back(text.str());
            }
    for (int widgets : {4, 12, 40})
        for (unsigned seed = 1; seed <= 3; ++seed)
            layouts.push_back(makeLayout(widgets, seed));
    return layouts;
}

const std::vector<std::string>& layouts()
{
    static const std::vector<std::string> all = loadLayouts();
    return all;
}

std::int64_t totalBytes()
{
    std::int64_t n = 0;
    for (const std::string& text : layouts())
        n += static_cast<std::int64_t>(text.size());
    return n;
}

void BM_EngineReader(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (const std::string& text : layouts())
        {
            dslib::Json::JsonReader reader;
            dslib::Json::JsonValue root;
            const bool ok = reader.parse(text.data(), text.data() + text.size(), root);
            if (!ok)
                state.SkipWithError("layout did not parse");
            benchmark::DoNotOptimize(root);
        }
    }
    state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_EngineReader);

void BM_ReferenceReader(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (const std::string& text : layouts())
        {
            rapidjson::Document document;
            document.Parse(text.data(), text.size());
            if (document.HasParseError())
                state.SkipWithError("layout did not parse");
            benchmark::DoNotOptimize(document);
        }
    }
    state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_ReferenceReader);

// Console output plus the ratio of the two readers' times per iteration.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                m_seconds[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto engine = m_seconds.find("BM_EngineReader");
        const auto reference = m_seconds.find("BM_ReferenceReader");
        if (engine == m_seconds.end() || reference == m_seconds.end())
            return;
        // The fastest repetition of each is the least disturbed by other work on
        // the machine; the median shows how the two compare as the load comes and goes.
        const double best = fastest(reference->second) / fastest(engine->second);
        const double typical = median(reference->second) / median(engine->second);
        std::printf("\nengine reader throughput / reference throughput: %.2f fastest, %.2f median "
                    "(goal: at least 0.50) -> %s\n",
                    best, typical, best >= 0.5 && typical >= 0.5 ? "met" : "NOT met");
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
};

} // namespace

int main(int argc, char** argv)
{
    // By default many short repetitions of the two, interleaved, so that both
    // meet the same changes of load on a shared machine.
    std::vector<char*> args(argv, argv + argc);
    std::vector<std::string> defaults = {"--benchmark_repetitions=15", "--benchmark_min_time=0.1",
                                         "--benchmark_enable_random_interleaving=true"};
    for (std::string& option : defaults)
    {
        const std::string name = option.substr(0, option.find('='));
        bool given = false;
        for (int i = 1; i < argc; ++i)
            given = given || std::string(argv[i]).rfind(name, 0) == 0;
        if (!given)
            args.push_back(option.data());
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("%zu layouts, %lld bytes\n", layouts().size(), static_cast<long long>(totalBytes()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
