// Building the largest demo menu layout (read it and its include from the
// packed archive, parse both, make, configure, nest and record every object;
// the art already cached and loaded) against parsing the same two JSON texts alone, in
// one run. Prints the ratio; the goal is a build costing at most 5 parses.
//
// Needs the built demo data (the demodata target).

#include "../RatioReporter.h"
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

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kLayout = "DemoMenu";
const char* const kInclude = "DemoStyles";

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
            if (resources.getSlot(slot))
                loaded.emplace_back(resources.getSlot(slot));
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

void BM_BuildLayout(benchmark::State& state)
{
    for (auto _ : state) {
        auto menu = std::make_unique<BenchMenu>(kLayout);
        if (!menu->isInitialised()) state.SkipWithError("the layout did not build");
        benchmark::DoNotOptimize(menu->getTopRoot());
        // Tearing the menu down is not building it.
        state.PauseTiming();
        menu.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildLayout);

void BM_ParseLayout(benchmark::State& state)
{
    for (auto _ : state) {
        for (const std::string& text : services().texts) {
            dslib::Json::JsonReader reader;
            dslib::Json::JsonValue root;
            if (!reader.parse(text.data(), text.data() + text.size(), root))
                state.SkipWithError("the layout did not parse");
            benchmark::DoNotOptimize(root);
        }
    }
}
BENCHMARK(BM_ParseLayout);

} // namespace

int main(int argc, char** argv)
{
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
    const double parse = reporter.cpu["BM_ParseLayout"];
    if (parse > 0)
        std::printf("building %s / parsing its JSON = %.2f; goal <= 5\n", kLayout,
                    reporter.cpu["BM_BuildLayout"] / parse);
    benchmark::Shutdown();
    return 0;
}
