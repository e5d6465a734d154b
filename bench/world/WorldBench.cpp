// One frame of the side-view world for N world objects spread over a level
// whose area grows with N (the same density at every size): every object's
// update (partition filing, gravity, segment collision, object collision
// through the partition's copied cells), then the frame's end. A plain loop
// that moves the same objects by their velocity is the reference. Prints the
// cost per frame and the growth from each tenfold step to the next; the goal
// is linear growth, at most 12 times the cost for ten times the objects.
//
// Times on a shared machine wander; for a repeatable figure count the
// instructions of the frames alone (setting-up frames included) with
//   valgrind --tool=callgrind --collect-atstart=no
//     '--toggle-collect=(anonymous namespace)::World::frame()'
//     bench_world --benchmark_filter=BM_WorldFrame/1000/ --benchmark_min_time=0.001
// (one command line)
// and compare the totals of the three sizes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../RatioReporter.h"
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
            body->setBoundingBox(dslib::basic_sBox<int>(dslib::basic_sVector<int>(0, 0, 0),
                                                        dslib::basic_sVector<int>(16, 16, 0)));
            body->setWorldFlags(dslib::GameObject::WF_DEFAULT | dslib::GameObject::WF_GRAVITY |
                                dslib::GameObject::WF_VECTOR_COLLISION);
            body->setCheckObjectCollision(true, false, false);
            const int row = i / perRow, col = i % perRow;
            body->setPosition(dslib::basic_sVector<int>::fromRaw(
                (col * (level.width - 32) / perRow + 8) * PX, (row * 128 + 120 - 40) * PX, 0));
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
    for (int i = 0; i < 60; ++i)  // let everything land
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

// Medians of a few runs: a shared machine's load comes and goes.
constexpr int kRepeats = 5;
BENCHMARK(BM_WorldFrame)
    ->Arg(100)->Arg(1000)->Arg(10000)
    ->Unit(benchmark::kMicrosecond)->Repetitions(kRepeats)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainMove)
    ->Arg(100)->Arg(1000)->Arg(10000)
    ->Unit(benchmark::kMicrosecond)->Repetitions(kRepeats)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* sizes[] = {"100", "1000", "10000"};
    auto cpu = [&](const char* name, const char* size) {
        return reporter.cpu[std::string(name) + "/" + size + "/repeats:" + std::to_string(kRepeats) + "_median"];
    };
    for (int i = 0; i < 3; ++i) {
        const double world = cpu("BM_WorldFrame", sizes[i]);
        const double plain = cpu("BM_PlainMove", sizes[i]);
        if (plain > 0)
            std::printf("N=%s: world frame / plain move = %.1f\n", sizes[i], world / plain);
    }
    for (int i = 1; i < 3; ++i) {
        const double before = cpu("BM_WorldFrame", sizes[i - 1]);
        const double after = cpu("BM_WorldFrame", sizes[i]);
        if (before > 0)
            std::printf("growth %s -> %s objects: %.2fx (goal <= 12x)\n", sizes[i - 1], sizes[i], after / before);
    }
    benchmark::Shutdown();
    return 0;
}
