// One frame of the side-view world for N world objects spread over a level
// whose area grows with N (the same density at every size): every object's
// update (partition filing, gravity, segment collision, object collision
// through the partition's copied cells), then the frame's end. Two references
// do work of the same kind: a plain loop that moves the same objects by their
// velocity (the floor no frame gets under), and a brute-force walk over every
// pair of the objects' boxes (what object collision costs without the
// partition; it grows with the square of N). Prints the cost per frame against
// both, and the growth from each tenfold step to the next and from 100 to
// 10,000 objects; the goal is linear growth, at most 12 times the cost for ten
// times the objects, judged by instructions.
//
// Times on a shared machine wander: the goal is judged by the growth of the
// instructions of a frame, counted by callgrind over a few frames of each size
// after the same settling frames (the bench runs itself with "--count N").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../CountedFrames.h"
#include "../RatioReporter.h"
#include "../Verdict.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/RootObject.h"
#include "dslib/world/Accelerator.h"
#include "dslib/world/GameObject.h"
#include "dslib/world/LevelData.h"
#include "dslib/world/ObjectCollision.h"
#include "dslib/world/SpacePartition.h"
#include "dslib/world/VectorCollision.h"

namespace {

constexpr int PX = 4096;

struct World {
    dslib::SpacePartition partition{128, 128};
    dslib::VectorCollision segments;
    dslib::ObjectCollision objects;
    std::vector<dslib::CollisionVector> floors;
    dslib::CollisionTable table;
    dslib::LevelData level;
    std::vector<std::unique_ptr<dslib::GameObject>> bodies;

    // 100 objects to a 2048 x 512 pixel patch; ten times the objects, ten
    // times the area.
    explicit World(int n)
    {
        theDSLib->spacePartition = &partition;
        theDSLib->vectorCollision = &segments;
        theDSLib->objectCollision = &objects;
        objects.m_usePartition = 1;
        objects.m_copyCells = 1;
        const double side = std::sqrt(n / 100.0);
        level.width = static_cast<std::uint16_t>(2048 * side);
        level.height = static_cast<std::uint16_t>(512 * side);
        // A floor every 128 pixels down, in 256-pixel pieces.
        for (int y = 120; y < level.height; y += 128)
            for (int x = 0; x < level.width; x += 256) {
                dslib::CollisionVector v;
                v.centreX = (x + 128) * PX;
                v.centreY = y * PX;
                v.directionX = PX;
                v.halfLength = 128 * PX;
                v.type = dslib::CollisionVector::TYPE_FLOOR;
                floors.push_back(v);
            }
        table.count = static_cast<std::uint16_t>(floors.size());
        table.vectors = floors.data();
        level.collision = &table;
        segments.loadLevel(&level, false);
        partition.loadLevel(&level);
        partition.moveActivation(dslib::basic_sBox<int>(dslib::basic_sVector<int>(0, 0, 0),
                                                        dslib::basic_sVector<int>(level.width, level.height, 0)));
        const int rows = level.height / 128, perRow = (n + rows - 1) / rows;
        for (int i = 0; i < n; ++i) {
            auto body = std::make_unique<dslib::GameObject>();
            body->setBoundingBox(
                dslib::basic_sBox<int>(dslib::basic_sVector<int>(0, 0, 0), dslib::basic_sVector<int>(16, 16, 0)));
            body->setWorldFlags(dslib::GameObject::WF_DEFAULT | dslib::GameObject::WF_GRAVITY |
                                dslib::GameObject::WF_VECTOR_COLLISION);
            body->setCheckObjectCollision(true, false, false);
            const int row = i / perRow, col = i % perRow;
            body->setPosition(dslib::basic_sVector<int>::fromRaw((col * (level.width - 32) / perRow + 8) * PX,
                                                                 (row * 128 + 120 - 40) * PX, 0));
            body->setVelocity(dslib::basic_sVector<int>::fromRaw((i % 2 ? 1 : -1) * PX, 0, 0));
            bodies.push_back(std::move(body));
        }
    }
    ~World()
    {
        bodies.clear();
        theDSLib->spacePartition = nullptr;
        theDSLib->vectorCollision = nullptr;
        theDSLib->objectCollision = nullptr;
    }
    // Out of line, so callgrind can count it alone.
    [[gnu::noinline]] void frame()
    {
        for (auto& b : bodies)
            b->update();
        objects.update();
        segments.endFrame();
    }
};

void BM_WorldFrame(benchmark::State& state)
{
    dslib::Accelerator::setGravity(dslib::basic_sVector<int>::fromRaw(0, 1638, 0));
    World world(int(state.range(0)));
    for (int i = 0; i < 60; ++i) // let everything land
        world.frame();
    for (auto _ : state)
        world.frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The physical limit: the same objects moved by their velocity, nothing else.
void BM_PlainMove(benchmark::State& state)
{
    struct P {
        int x, y, vx, vy;
    };
    std::vector<P> ps(std::size_t(state.range(0)), P{0, 0, PX, 0});
    for (auto _ : state) {
        for (P& p : ps) {
            p.vy += 1638;
            p.x += p.vx;
            p.y += p.vy;
        }
        benchmark::DoNotOptimize(ps.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The physical limit of a pair test without a partition: every pair of the
// objects' 16 x 16 boxes, placed as the world places them, checked for
// overlap.
void BM_PairWalk(benchmark::State& state)
{
    struct Box {
        int x0, y0, x1, y1;
    };
    const int n = int(state.range(0));
    const double side = std::sqrt(n / 100.0);
    const int width = int(2048 * side), height = int(512 * side);
    const int rows = height / 128, perRow = (n + rows - 1) / rows;
    std::vector<Box> boxes;
    for (int i = 0; i < n; ++i) {
        const int row = i / perRow, col = i % perRow;
        const int x = (col * (width - 32) / perRow + 8) * PX, y = (row * 128 + 120 - 16) * PX;
        boxes.push_back({x, y, x + 16 * PX, y + 16 * PX});
    }
    for (auto _ : state) {
        int touching = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                touching += boxes[i].x0 < boxes[j].x1 && boxes[j].x0 < boxes[i].x1 && boxes[i].y0 < boxes[j].y1 &&
                            boxes[j].y0 < boxes[i].y1;
        benchmark::DoNotOptimize(touching);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The fastest of a few runs: a shared machine's load only ever adds time.
constexpr int kRepeats = 5;
BENCHMARK(BM_WorldFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(kRepeats);
BENCHMARK(BM_PlainMove)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(kRepeats);
BENCHMARK(BM_PairWalk)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(kRepeats);

// The counted work of "--count": frames of a world of N objects once they
// have landed (CountedFrames.h).
template <int N>
void countSize(int frames)
{
    dslib::Accelerator::setGravity(dslib::basic_sVector<int>::fromRaw(0, 1638, 0));
    World world(N);
    for (int i = 0; i < 60; ++i)
        world.frame();
    benchsupport::counted([&] { benchsupport::countedFrames<World, N>(world, frames); });
}

} // namespace

int main(int argc, char** argv)
{
    if (const int frames = benchsupport::countArgument(argc, argv)) {
        countSize<100>(frames);
        countSize<1000>(frames);
        countSize<10000>(frames);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* sizes[] = {"100", "1000", "10000"};
    auto name = [](const char* bench, const char* size) {
        return std::string(bench) + "/" + size + "/repeats:" + std::to_string(kRepeats);
    };
    // The fastest repetition's CPU time per frame; 0 when the run was filtered out.
    auto cpu = [&](const char* bench, const char* size) {
        const auto it = reporter.cpu.find(name(bench, size));
        return it == reporter.cpu.end() ? 0.0 : it->second;
    };
    std::printf("\nCPU time per frame, fastest of %d runs (for information):\n", kRepeats);
    for (const char* size : sizes) {
        const double world = cpu("BM_WorldFrame", size);
        const double plain = cpu("BM_PlainMove", size);
        const double pairs = cpu("BM_PairWalk", size);
        if (world > 0 && plain > 0) std::printf("N=%s: world frame / plain move = %.1f\n", size, world / plain);
        if (world > 0 && pairs > 0)
            std::printf("N=%s: world frame / brute-force pair walk = %.3f\n", size, world / pairs);
    }
    const int steps[][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (const auto& step : steps) {
        const double before = cpu("BM_WorldFrame", sizes[step[0]]);
        const double after = cpu("BM_WorldFrame", sizes[step[1]]);
        const double pairsBefore = cpu("BM_PairWalk", sizes[step[0]]);
        const double pairsAfter = cpu("BM_PairWalk", sizes[step[1]]);
        if (before <= 0 || after <= 0) continue;
        std::printf("growth %s -> %s objects: world %.2fx", sizes[step[0]], sizes[step[1]], after / before);
        if (pairsBefore > 0 && pairsAfter > 0) std::printf(", pair walk %.2fx", pairsAfter / pairsBefore);
        std::printf("\n");
    }
    // The verdict goes by instructions, which do not drift with the load:
    // linear growth, at most 12 times the cost for ten times the objects.
    constexpr int kFrames = 3;
    benchsupport::InstructionCounts counts(argv[0], kFrames);
    benchsupport::Verdicts verdicts;
    const std::string counted[] = {benchsupport::countedFramesName("World", 100),
                                   benchsupport::countedFramesName("World", 1000),
                                   benchsupport::countedFramesName("World", 10000)};
    for (const auto& step : steps) {
        const int tenfolds = step[1] - step[0];
        const std::vector<std::string> timed = {name("BM_WorldFrame", sizes[step[0]]),
                                                name("BM_WorldFrame", sizes[step[1]])};
        verdicts.judge(
            std::string("growth of a world frame from ") + sizes[step[0]] + " to " + sizes[step[1]] + " objects",
            benchsupport::Verdicts::AT_MOST, tenfolds == 1 ? 12 : 144, benchsupport::whenRan(reporter.cpu, timed, [&] {
                return benchsupport::instructionGrowth(counts, counted[step[0]], counted[step[1]]);
            }));
    }
    benchmark::Shutdown();
    return verdicts.exitCode();
}
