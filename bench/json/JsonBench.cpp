// The engine's JSON reader against RapidJSON on the same menu layouts, both
// building a full value tree. Prints the throughput ratio at the end; the
// engine's reader should reach at least half of the reference's throughput.

#include "dslib/data/JsonReader.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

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
        // The fastest repetition of each: the least disturbed by other work on the machine.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
            {
                const std::string name = run.run_name.function_name;
                const double t = run.GetAdjustedRealTime();
                auto it = m_seconds.find(name);
                if (it == m_seconds.end() || t < it->second)
                    m_seconds[name] = t;
            }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto engine = m_seconds.find("BM_EngineReader");
        const auto reference = m_seconds.find("BM_ReferenceReader");
        if (engine == m_seconds.end() || reference == m_seconds.end() || engine->second <= 0)
            return;
        const double ratio = reference->second / engine->second;
        std::printf("\nengine reader throughput / reference throughput: %.2f (goal: at least 0.50) -> %s\n", ratio,
                    ratio >= 0.5 ? "met" : "NOT met");
    }

private:
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv)
{
    // Several short repetitions by default; the ratio uses the fastest of each.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!given)
        args.push_back(repetitions.data());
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
