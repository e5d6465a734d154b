// CPU per animated sprite object per frame (tree update with animation
// stepping and effects, then render submission into the command buffer)
// against the plain sprite loop of the render bench: the same number of
// billboard sprites submitted straight into the command buffer. Prints the
// ratio per object for N = 100 and N = 1,000, and how the cost per object
// grows from one N to the other; the goal (at most 1.5) is judged by the
// ratio of instructions.

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Object.h"
#include "dslib/core/RootObject.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "support/SceneFixtures.h"

#include "../PlainQuads.h"
#include "../RatioReporter.h"
#include "../Verdict.h"

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Scene {
    testsupport::DrawingScene drawing{320, 240};
    dslib::ResourceRef<dslib::ResourceData, 0> sprite;
    Scene()
    {
        std::vector<testsupport::SpriteFrameSpec> frames(3);
        for (auto& f : frames) {
            f.width = f.height = 16;
            f.duration = 2;
        }
        frames[1].rgba = 0xC0C0C0FF;
        sprite = testsupport::makeSprite(frames);
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

dslib::basic_sVector<int> placeOf(int i)
{
    return dslib::basic_sVector<int>::fromRaw((i * 37 % 300) * 4096, (i * 53 % 220) * 4096, 0);
}

void frameStart(Scene& s)
{
    s.drawing.gl.setPixelProjection();
    statecache_InitGLESCache();
    s.drawing.commandBuffer->beginCommandBuffer();
}

void frameEnd(Scene& s)
{
    s.drawing.commandBuffer->endCommandBuffer();
    glFinish();
}

// Sprite objects in a tree, each looping its animation with an endless bob
// and an endless opacity pulse; per frame: update walk, then render.
class ObjectsSide {
public:
    explicit ObjectsSide(int n)
    {
        Scene& s = scene();
        dslib::RootObject::ms_frameTime = 1;
        for (int i = 0; i < n; ++i) {
            auto* o = new dslib::NewSpriteObject(s.sprite);
            o->setPosition(placeOf(i));
            o->playAnim(true, false);
            o->pushEffect(new dslib::MoveSineYEffect(dslib::basic_uVector<int>::fromRaw(0, 8192, 0), true, 0,
                                                     dslib::EffectObject::NEVER_ENDS, 1024, std::uint16_t(i * 97)));
            o->pushEffect(new dslib::FadePulseEffect(512, 1024, 3072));
            o->setFlags(o->getFlags() | dslib::Object::FLAG_OWNED);
            m_root.add(o);
            m_objects.push_back(o);
        }
    }
    void frame()
    {
        Scene& s = scene();
        frameStart(s);
        m_root.updateTree();
        for (dslib::NewSpriteObject* o : m_objects)
            o->render();
        frameEnd(s);
    }

private:
    dslib::Object m_root;
    std::vector<dslib::NewSpriteObject*> m_objects;
};

// The render bench's plain sprite loop: the sprites alone, submitted.
class SpriteLoopSide {
public:
    explicit SpriteLoopSide(int n)
    {
        Scene& s = scene();
        s.sprite.getLoader()->load();
        dslib::ResourceRef<dslib::SpriteResourceData, 0> res(s.sprite);
        for (int i = 0; i < n; ++i)
            m_sprites.push_back(std::make_unique<dslib::BillboardNewSprite>(res));
    }
    ~SpriteLoopSide()
    {
        m_sprites.clear();
        scene().sprite.getLoader()->unload();
    }
    void frame()
    {
        Scene& s = scene();
        frameStart(s);
        for (std::size_t i = 0; i < m_sprites.size(); ++i)
            m_sprites[i]->render(placeOf(int(i)), 0);
        frameEnd(s);
    }

private:
    std::vector<std::unique_ptr<dslib::BillboardNewSprite>> m_sprites;
};

void BM_SceneObjects(benchmark::State& state)
{
    benchsupport::timeFrames<ObjectsSide>(state);
}
void BM_SpriteLoop(benchmark::State& state)
{
    benchsupport::timeFrames<SpriteLoopSide>(state);
}

BENCHMARK(BM_SceneObjects)->Arg(100)->Arg(1000);
BENCHMARK(BM_SpriteLoop)->Arg(100)->Arg(1000);

// The counted work of "--count": steady frames of each side (Verdict.h),
// out of line so that callgrind's inclusive count of each is the frames alone.
template <int N>
[[gnu::noipa]] void objectFrames(ObjectsSide& side, int frames)
{
    for (int i = 0; i < frames; ++i)
        side.frame();
}

template <int N>
[[gnu::noipa]] void spriteLoopFrames(SpriteLoopSide& side, int frames)
{
    for (int i = 0; i < frames; ++i)
        side.frame();
}

template <int N>
void countSize(int frames)
{
    auto objects = [] {
        auto side = std::make_unique<ObjectsSide>(N);
        side->frame();
        return side;
    };
    benchsupport::countedSteady(objects, [&](ObjectsSide& side) { objectFrames<N>(side, frames); });
    auto spriteLoop = [] {
        auto side = std::make_unique<SpriteLoopSide>(N);
        side->frame();
        return side;
    };
    benchsupport::countedSteady(spriteLoop, [&](SpriteLoopSide& side) { spriteLoopFrames<N>(side, frames); });
}

} // namespace

int main(int argc, char** argv)
{
    if (const int frames = benchsupport::countArgument(argc, argv)) {
        if (!scene().drawing.ok()) return 1;
        countSize<100>(frames);
        countSize<1000>(frames);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (!scene().drawing.ok()) {
        std::fprintf(stderr, "no GL context: %s\n", scene().drawing.gl.error().c_str());
        return 1;
    }
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double perObject[2] = {0, 0};
    int k = 0;
    for (const char* n : {"100", "1000"}) {
        const auto plain = reporter.cpu.find(std::string("BM_SpriteLoop/") + n);
        const auto ours = reporter.cpu.find(std::string("BM_SceneObjects/") + n);
        if (ours != reporter.cpu.end()) perObject[k] = ours->second / std::stod(n);
        ++k;
        if (plain != reporter.cpu.end() && ours != reporter.cpu.end())
            std::printf("N=%s: scene objects / plain sprite loop, CPU time per object (for information) = %.2f\n", n,
                        ours->second / plain->second);
    }
    if (perObject[0] > 0 && perObject[1] > 0)
        std::printf("cost per object at N=1000 / at N=100 = %.2f (1.0 is linear growth)\n",
                    perObject[1] / perObject[0]);
    // The verdict goes by instructions, which do not drift with the load.
    constexpr int kFrames = 5;
    benchsupport::InstructionCounts counts(argv[0], kFrames);
    benchsupport::Verdicts verdicts;
    benchsupport::judgeSizes(verdicts, counts, reporter.cpu, "BM_SceneObjects", "BM_SpriteLoop",
                             "scene objects / plain sprite loop", 1.5, "object",
                             {{"100", "objectFrames<100>", "spriteLoopFrames<100>"},
                              {"1000", "objectFrames<1000>", "spriteLoopFrames<1000>"}});
    benchmark::Shutdown();
    return verdicts.exitCode();
}
