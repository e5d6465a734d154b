// Building the largest demo menu layout (read it and its include from the
// packed archive, parse both, make, configure, nest and record every object;
// the art already cached and loaded) and destroying the menu again, against
// parsing the same two JSON texts alone and freeing their trees, in one run.
// Both sides are counted whole: a menu's destruction as a tree's freeing.
// Prints the ratio of CPU times; the goal, a build and destruction costing at
// most 3 parses, is judged by the ratio of instructions.
//
// Needs the built demo data (the demodata target).

#include "../RatioReporter.h"
#include "../Verdict.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Memory.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/JsonReader.h"
#include "dslib/data/Localization.h"
#include "dslib/data/ResourceFactory.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/data/Strings.h"
#include "dslib/ui/GenericMenu.h"
#include "dslib/ui/NewBorderPanel.h"
#include "dslib/ui/json/JsonObjectFactory.h"
#include "port/Files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kLayout = "DemoMenu";
const char* const kInclude = "DemoStyles";
// Menus built (and texts parsed) per timed iteration.
constexpr int kBatch = 8;

class BenchMenu : public dslib::GenericMenu {
public:
    static const dslib::GenericMenuID ID;
    explicit BenchMenu(const std::string& layout) : GenericMenu(layout) {}
    ~BenchMenu() override = default;
    dslib::GenericMenuID getClassId() const override { return ID; }
    bool isA(dslib::GenericMenuID id) const override { return id == ID || id == GENERIC_MENU_ID; }
};

DEF_GENERIC_MENU_ID(BenchMenu);

// The start-up's data services over the built install folder.
struct Services {
    Services()
    {
        if (dslib::Memory::getHeapCount() == 0) dslib::Memory::init(false);
        dslib::RdtiPhoneSpriteResourceLoader::install();
        DSLIBI_InitFS(GLYPHMILL_INSTALL_DATA_DIR "/");
        theDSLib->fileMan = &files;
        ok = files.registerArchive("/fs.arc", true);
        theDSLib->localization = &localization;
        theDSLib->strings = &strings;
        localization.setLanguage(0);
        strings.loadAndGetFile("GameStrings", -1);
        resources.appendLoader(new dslib::FileResourceFactory());
        resources.addRdtLoader("/Game.rdt");
        theDSLib->resourceManager = &resources;
        theDSLib->jsonObjectFactory = &factory;
        dslib::NewBorderPanel::ms_useProperties = true;
        // One menu stays built for the whole run, so its art stays cached, and
        // every resource it brought into the cache stays loaded: a button shows
        // one state at a time, but a build also sets the others' art.
        keeper = std::make_unique<BenchMenu>(kLayout);
        ok = ok && keeper->isInitialised();
        for (int slot = 0; slot < dslib::ResourceManager::kSlots; ++slot)
            if (resources.getSlot(slot)) loaded.emplace_back(resources.getSlot(slot));
        for (const char* name : {kLayout, kInclude}) {
            std::ifstream in(std::string(GLYPHMILL_SOURCE_DIR) + "/data/json/" + name + ".json", std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            texts.push_back(text.str());
        }
    }

    dslib::FileMan files;
    dslib::Localization localization;
    dslib::Strings strings{5};
    dslib::ResourceManager resources;
    dslib::JsonObjectFactory factory;
    std::unique_ptr<BenchMenu> keeper;
    std::vector<dslib::ResourceRef<dslib::ResourceData, 1>> loaded;
    std::vector<std::string> texts;
    bool ok = false;
};

Services& services()
{
    static Services s;
    return s;
}

// Builds one batch of menus and destroys them again, as the parse side frees
// every tree it reads; kept out of line so that callgrind can count it on its
// own.
[[gnu::noipa]] bool buildMenus()
{
    std::unique_ptr<BenchMenu> menus[kBatch];
    bool ok = true;
    for (auto& menu : menus) {
        menu = std::make_unique<BenchMenu>(kLayout);
        ok = ok && menu->isInitialised();
        benchmark::DoNotOptimize(menu->getTopRoot());
    }
    for (auto& menu : menus)
        menu.reset();
    return ok;
}

// Parses the two texts once per batch slot, each parsed tree released again.
[[gnu::noipa]] bool parseTexts()
{
    bool ok = true;
    for (int i = 0; i < kBatch; ++i) {
        for (const std::string& text : services().texts) {
            dslib::Json::JsonReader reader;
            dslib::Json::JsonValue root;
            ok = reader.parse(text.data(), text.data() + text.size(), root) && ok;
            benchmark::DoNotOptimize(root);
        }
    }
    return ok;
}

void BM_BuildLayout(benchmark::State& state)
{
    for (auto _ : state)
        if (!buildMenus()) state.SkipWithError("the layout did not build");
}
BENCHMARK(BM_BuildLayout);

void BM_ParseLayout(benchmark::State& state)
{
    for (auto _ : state)
        if (!parseTexts()) state.SkipWithError("the layout did not parse");
}
BENCHMARK(BM_ParseLayout);

// "--count N": N batches of each, outside Google Benchmark, for an instruction
// count that does not drift: the bench runs itself so under callgrind and
// divides the inclusive counts of buildMenus and parseTexts by N.
int countBatches(int n)
{
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        benchsupport::counted([&] { ok = buildMenus() && ok; });
        benchsupport::counted([&] { ok = parseTexts() && ok; });
    }
    std::printf("%d batches of %d builds and parses: %s\n", n, kBatch, ok ? "done" : "FAILED");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int batches = benchsupport::countArgument(argc, argv)) {
        if (!services().ok) return 1;
        return countBatches(batches);
    }
    // This machine's speed drifts from second to second, so the two runs take
    // turns in short slices and the ratio is taken between their fastest
    // slices. Flags on the command line still win.
    std::vector<char*> args{argv[0]};
    char repetitions[] = "--benchmark_repetitions=12";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char sliceTime[] = "--benchmark_min_time=0.05";
    args.insert(args.end(), {repetitions, interleave, sliceTime});
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (!services().ok) {
        std::fprintf(stderr, "no built demo data in %s: build the demodata target\n", GLYPHMILL_INSTALL_DATA_DIR);
        return 1;
    }
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto build = reporter.cpu.find("BM_BuildLayout"), parse = reporter.cpu.find("BM_ParseLayout");
    if (build != reporter.cpu.end() && parse != reporter.cpu.end())
        std::printf(
            "building and destroying %s / parsing its JSON and freeing the trees, CPU time (for information) = %.2f\n",
            kLayout, build->second / parse->second);
    // The verdict goes by instructions, which do not drift with the load.
    constexpr int kBatches = 20;
    benchsupport::InstructionCounts counts(argv[0], kBatches);
    benchsupport::Verdicts verdicts;
    const std::vector<std::string> timed = {"BM_BuildLayout", "BM_ParseLayout"};
    verdicts.judge(std::string("building and destroying ") + kLayout +
                       " / parsing its JSON and freeing the trees, per build",
                   benchsupport::Verdicts::AT_MOST, 3, benchsupport::whenRan(reporter.cpu, timed, [&] {
                       return benchsupport::instructionRatio(counts, "buildMenus", kBatches * kBatch, "parseTexts",
                                                             kBatches * kBatch, "build");
                   }));
    benchmark::Shutdown();
    return verdicts.exitCode();
}
