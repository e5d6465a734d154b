// One frame of the ball machine's pachinko board on its fullest peg layout
// (PachinkoPegs5, read from data/json) with four balls in flight, against a
// bare Box2D world holding the same bodies (screen border, wall lines, pins,
// catcher, balls) stepped with the same settings and no title code around it.
// Every 90 frames both start again from the same fresh board with four balls
// launched side by side, so the worlds do the same work (the board also
// drops the balls that reach the floor or the catcher). The goal: the board's frame
// costs at most 1.2 times the bare step. On a shared machine the timing drifts
// from run to run; "--count N" runs N windows of 90 frames of each outside
// Google Benchmark for callgrind, and count_instructions.sh reports the ratio
// of instructions, the figure to judge the goal by.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "../RatioReporter.h"
#include "../Verdict.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/render/Screens.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/json/JsonObjectFactory.h"
#include "game/foundation/HostLink.h"
#include "game/minigames/pinwhirl/PachinkoWorld.h"
#include "game/minigames/pinwhirl/PegLayout.h"
#include "port/Display.h"
#include "support/PachinkoOwner.h"
#include "support/SceneFixtures.h"

namespace {

constexpr int kRelaunchFrames = 90;
constexpr int kBalls = 4;
const int kRotations[kBalls] = {-4096, -1200, 1500, 4096};
const int kLaunchX[kBalls] = {196, 218, 240, 262};

dslib::basic_sVector<int> px(int x, int y)
{
    return dslib::basic_sVector<int>::fromRaw(x * 4096, y * 4096, 0);
}

// The services a peg layout needs, and the layout file from the source tree.
struct Services {
    Services()
    {
        previous = theDSLib;
        theDSLib = &table;
        table.screens = new dslib::Screens();
        table.jsonObjectFactory = &factory;
        library = std::make_unique<testsupport::SpriteLibrary>();
        testsupport::SpriteFrameSpec frame;
        frame.width = frame.height = 8;
        frame.rgba = 0xffffffffu;
        for (const char* name : {"minigames/pinwhirl/pin_Blue", "minigames/pinwhirl/pin_Gold",
                                 "minigames/pinwhirl/bumper", "minigames/pinwhirl/ball", "cart"})
            library->add(name, {frame, frame, frame});
        std::ifstream in(std::string(GLYPHMILL_SOURCE_DIR) + "/data/json/PachinkoPegs5.json", std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        library->addFont("json/PachinkoPegs5.json", bytes);
        dslib::LCD_WIDTH = 320;
        dslib::LCD_HEIGHT = 240;
        g_isKvadra = false;
    }
    // A layout given up only marks its objects for removal, which the scene
    // carries out on its next update; with no scene running, a dropped board
    // is swept here, or its sprites (and their hold on the pin art) pile up.
    void sweep()
    {
        for (dslib::Object* root : {static_cast<dslib::Object*>(table.screens->getTopRoot()),
                                    static_cast<dslib::Object*>(table.screens->getBottomRoot())})
            if (root) root->updateTree();
    }
    ~Services()
    {
        library.reset();
        delete table.screens;
        table.clearSlots();
        theDSLib = previous;
    }
    dslib::GlobalTable table;
    dslib::GlobalTable* previous = nullptr;
    dslib::JsonObjectFactory factory;
    std::unique_ptr<testsupport::SpriteLibrary> library;
};

// A fresh board with four balls in flight, launched side by side.
struct Board {
    explicit Board(Services& services) : owner("PachinkoPegs5")
    {
        owner.catcher = new dslib::NewSpriteObject(services.library->manager().get("cart"));
        owner.catcher->setPosition(px(228, 222));
        world = std::make_unique<game::PachinkoPhysicsWorld>(owner);
        world->setCatcherEnabled(true);
        dslib::NewSpriteObject launcher(services.library->manager().get("cart"));
        for (int i = 0; i < kBalls; ++i) {
            launcher.setPosition(px(kLaunchX[i], 22));
            launcher.setRotation(dslib::basic_sVector<int>::fromRaw(0, 0, kRotations[i] * 4096));
            world->addBall(&launcher,
                           new dslib::NewSpriteObject(services.library->manager().get("minigames/pinwhirl/ball")));
        }
    }
    testsupport::PachinkoOwner owner;
    std::unique_ptr<game::PachinkoPhysicsWorld> world;
};

// The same bodies, fixture by fixture, in a bare world with nothing around it.
std::unique_ptr<b2World> bareCopy(game::PachinkoPhysicsWorld& board)
{
    auto world = std::make_unique<b2World>(b2Vec2(0.0f, game::PachinkoPhysicsWorld::GRAVITY));
    for (b2Body* src = board.getWorld().GetBodyList(); src; src = src->GetNext()) {
        b2BodyDef def;
        def.type = src->GetType();
        def.position = src->GetPosition();
        def.linearVelocity = src->GetLinearVelocity();
        b2Body* body = world->CreateBody(&def);
        for (b2Fixture* f = src->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.density = f->GetDensity();
            body->CreateFixture(&fd);
        }
    }
    return world;
}

void BM_BoardFrame(benchmark::State& state)
{
    Services services;
    std::unique_ptr<Board> board;
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % kRelaunchFrames == 0) {
            state.PauseTiming();
            board.reset();
            services.sweep();
            board = std::make_unique<Board>(services);
            state.ResumeTiming();
        }
        board->world->updatePhysicsWorld();
    }
    state.counters["pins"] = double(board->world->getPins().size());
}
BENCHMARK(BM_BoardFrame)->Repetitions(5)->MinTime(0.5);

void BM_BareStep(benchmark::State& state)
{
    Services services;
    std::unique_ptr<b2World> world;
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % kRelaunchFrames == 0) {
            state.PauseTiming();
            {
                Board board(services);
                world = bareCopy(*board.world);
            }
            services.sweep();
            state.ResumeTiming();
        }
        world->Step(game::PachinkoPhysicsWorld::TIME_STEP, game::PachinkoPhysicsWorld::VELOCITY_ITERATIONS,
                    game::PachinkoPhysicsWorld::POSITION_ITERATIONS);
    }
}
BENCHMARK(BM_BareStep)->Repetitions(5)->MinTime(0.5);

// The counted work of "--count": kept out of line, so that callgrind's
// inclusive cost of each is the frames alone, without the set-up.
[[gnu::noipa]] void boardFrames(game::PachinkoPhysicsWorld& world)
{
    for (int i = 0; i < kRelaunchFrames; ++i)
        world.updatePhysicsWorld();
}

[[gnu::noipa]] void bareSteps(b2World& world)
{
    for (int i = 0; i < kRelaunchFrames; ++i)
        world.Step(game::PachinkoPhysicsWorld::TIME_STEP, game::PachinkoPhysicsWorld::VELOCITY_ITERATIONS,
                   game::PachinkoPhysicsWorld::POSITION_ITERATIONS);
}

int countWindows(int n)
{
    Services services;
    for (int i = 0; i < n; ++i) {
        {
            Board board(services);
            benchsupport::counted([&] { boardFrames(*board.world); });
        }
        services.sweep();
        std::unique_ptr<b2World> world;
        {
            Board board(services);
            world = bareCopy(*board.world);
        }
        services.sweep();
        benchsupport::counted([&] { bareSteps(*world); });
    }
    std::printf("%d windows of %d frames of each\n", n, kRelaunchFrames);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int windows = benchsupport::countArgument(argc, argv)) return countWindows(windows);
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string board = "BM_BoardFrame/min_time:0.500/repeats:5", bare = "BM_BareStep/min_time:0.500/repeats:5";
    if (reporter.cpu.count(board) && reporter.cpu.count(bare))
        std::printf("\nboard frame / bare Box2D step, CPU time (for information): %.3f\n",
                    reporter.cpu[board] / reporter.cpu[bare]);
    // The verdict goes by instructions, which do not drift with the load.
    constexpr int kWindows = 10;
    benchsupport::InstructionCounts counts(argv[0], kWindows);
    benchsupport::Verdicts verdicts;
    verdicts.judge("board frame / bare Box2D step", benchsupport::Verdicts::AT_MOST, 1.2,
                   benchsupport::whenRan(reporter.cpu, {board, bare}, [&] {
                       return benchsupport::instructionRatio(counts, "boardFrames", kWindows * kRelaunchFrames,
                                                             "bareSteps", kWindows * kRelaunchFrames, "frame");
                   }));
    benchmark::Shutdown();
    return verdicts.exitCode();
}
