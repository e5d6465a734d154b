// CPU per animated sprite object per frame (tree update with animation
// stepping and effects, then render submission into the command buffer)
// against the plain sprite loop of the render bench: the same number of
// billboard sprites submitted straight into the command buffer. Prints the
// ratio per object for N = 100 and N = 1,000, and how the cost per object
// grows from one N to the other.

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

#include "../RatioReporter.h"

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
    Scene() {
        std::vector<testsupport::SpriteFrameSpec> frames(3);
        for (auto& f : frames) {
            f.width = f.height = 16;
            f.duration = 2;
        }
        frames[1].rgba = 0xC0C0C0FF;
        sprite = testsupport::makeSprite(frames);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

dslib::basic_sVector<int> placeOf(int i) {
    return dslib::basic_sVector<int>::fromRaw((i * 37 % 300) * 4096, (i * 53 % 220) * 4096, 0);
}

void frameStart(Scene& s) {
    s.drawing.gl.setPixelProjection();
    statecache_InitGLESCache();
    s.drawing.commandBuffer->beginCommandBuffer();
}

void frameEnd(Scene& s) {
    s.drawing.commandBuffer->endCommandBuffer();
    glFinish();
}

// Sprite objects in a tree, each looping its animation with an endless bob
// and an endless opacity pulse; per frame: update walk, then render.
void BM_SceneObjects(benchmark::State& state) {
    Scene& s = scene();
    dslib::RootObject::ms_frameTime = 1;
    const int n = int(state.range(0));
    dslib::Object root;
    std::vector<dslib::NewSpriteObject*> objects;
    for (int i = 0; i < n; ++i) {
        auto* o = new dslib::NewSpriteObject(s.sprite);
        o->setPosition(placeOf(i));
        o->playAnim(true, false);
        o->pushEffect(new dslib::MoveSineYEffect(dslib::basic_uVector<int>::fromRaw(0, 8192, 0), true, 0,
                                                 dslib::EffectObject::NEVER_ENDS, 1024, std::uint16_t(i * 97)));
        o->pushEffect(new dslib::FadePulseEffect(512, 1024, 3072));
        o->setFlags(o->getFlags() | dslib::Object::FLAG_OWNED);
        root.add(o);
        objects.push_back(o);
    }
    for (auto _ : state) {
        frameStart(s);
        root.updateTree();
        for (dslib::NewSpriteObject* o : objects)
            o->render();
        frameEnd(s);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The render bench's plain sprite loop: the sprites alone, submitted.
void BM_SpriteLoop(benchmark::State& state) {
    Scene& s = scene();
    const int n = int(state.range(0));
    s.sprite.getLoader()->load();
    dslib::ResourceRef<dslib::SpriteResourceData, 0> res(s.sprite);
    std::vector<std::unique_ptr<dslib::BillboardNewSprite>> sprites;
    for (int i = 0; i < n; ++i)
        sprites.push_back(std::make_unique<dslib::BillboardNewSprite>(res));
    for (auto _ : state) {
        frameStart(s);
        for (int i = 0; i < n; ++i)
            sprites[std::size_t(i)]->render(placeOf(i), 0);
        frameEnd(s);
    }
    sprites.clear();
    s.sprite.getLoader()->unload();
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_SceneObjects)->Arg(100)->Arg(1000);
BENCHMARK(BM_SpriteLoop)->Arg(100)->Arg(1000);


} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!scene().drawing.ok()) {
        std::fprintf(stderr, "no GL context: %s\n", scene().drawing.gl.error().c_str());
        return 1;
    }
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchsupport::Goals goals;
    double perObject[2] = {0, 0};
    int k = 0;
    for (const char* n : {"100", "1000"}) {
        const double plain = reporter.cpu[std::string("BM_SpriteLoop/") + n];
        const double ours = reporter.cpu[std::string("BM_SceneObjects/") + n];
        perObject[k++] = ours / std::stod(n);
        if (plain > 0) {
            std::printf("N=%s: scene objects / plain sprite loop CPU time per object = %.2f", n, ours / plain);
            goals.check(ours / plain, benchsupport::Goals::AT_MOST, 1.5);
        }
    }
    if (perObject[0] > 0)
        std::printf("cost per object at N=1000 / at N=100 = %.2f (1.0 is linear growth)\n", perObject[1] / perObject[0]);
    benchmark::Shutdown();
    return goals.exitCode();
}
