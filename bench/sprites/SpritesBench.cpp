// Drawing N sprites a frame through the command buffer against a plain GL ES
// loop that draws the same quads from one prepared array with one call.
// Prints the ratio of CPU time per sprite for each N.

#include "dslib/core/GlobalTable.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"
#include "support/GlContext.h"
#include "support/SpriteFixtures.h"

#include "../PlainQuads.h"
#include "../RatioReporter.h"

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 16;

// One 16 x 16 frame of grey at alpha 0xC0, made and held the way the tests
// make their sprites.
testsupport::SpriteRef greySprite() {
    const std::vector<std::uint8_t> rgba(kSide * kSide * 4, 0xC0);
    return testsupport::SpriteRef(
        new testsupport::MemorySpriteLoader({testsupport::storedFrame(rgba, kSide, kSide)}, 3, 0x123400));
}

struct Scene {
    testsupport::GlContext gl{320, 240};
    std::unique_ptr<dslib::CommandBufferGLES> cb = std::make_unique<dslib::CommandBufferGLES>();
    std::unique_ptr<dslib::TextureVramManager> tex = std::make_unique<dslib::TextureVramManager>();
    Scene() {
        theDSLib->commandBuffer = cb.get();
        theDSLib->textureVramManager = tex.get();
        statecache_InitGLESCache();
    }
    ~Scene() {
        theDSLib->commandBuffer = nullptr;
        theDSLib->textureVramManager = nullptr;
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

dslib::basic_sVector<int> placeOf(int i) {
    return dslib::basic_sVector<int>::fromRaw((i * 37 % 300) * 4096, (i * 53 % 220) * 4096, 0);
}

void runCommandBuffer(benchmark::State& state, bool batched) {
    Scene& s = scene();
    testsupport::SpriteRef res = greySprite();
    const int n = int(state.range(0));
    std::vector<std::unique_ptr<dslib::BillboardNewSprite>> sprites;
    for (int i = 0; i < n; ++i) {
        sprites.push_back(std::make_unique<dslib::BillboardNewSprite>(res));
        sprites.back()->m_batched = batched ? 1 : 0;
    }
    for (auto _ : state) {
        s.gl.setPixelProjection();
        statecache_InitGLESCache();
        s.cb->beginCommandBuffer();
        for (int i = 0; i < n; ++i)
            sprites[std::size_t(i)]->render(placeOf(i), 0);
        s.cb->endCommandBuffer();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_CommandBuffer(benchmark::State& state) { runCommandBuffer(state, false); }
void BM_CommandBufferBatched(benchmark::State& state) { runCommandBuffer(state, true); }

void BM_PlainLoop(benchmark::State& state) {
    Scene& s = scene();
    const int n = int(state.range(0));
    std::vector<dslib::CommandVertex> verts(std::size_t(n) * 4);
    const std::vector<GLushort> indices = benchsupport::quadIndices(n);
    for (int i = 0; i < n; ++i) {
        const float x = float((i * 37 % 300)), y = float((i * 53 % 220));
        for (int c = 0; c < 4; ++c) {
            const int cx = c & 1, cy = c >> 1;
            verts[std::size_t(i) * 4 + std::size_t(c)] = {x + cx * kSide, y + cy * kSide, 0.0f, float(cx), float(cy),
                                                           255, 255, 255, 255};
        }
    }
    const benchsupport::GreyTexture texture(kSide);
    for (auto _ : state) {
        s.gl.setPixelProjection();
        statecache_InitGLESCache();
        benchsupport::drawQuadArray(verts, indices, texture);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_CommandBuffer)->Arg(100)->Arg(1000);
BENCHMARK(BM_CommandBufferBatched)->Arg(100)->Arg(1000);
BENCHMARK(BM_PlainLoop)->Arg(100)->Arg(1000);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!scene().gl.ok()) {
        std::fprintf(stderr, "no GL context: %s\n", scene().gl.error().c_str());
        return 1;
    }
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"100", "1000"}) {
        const double plain = reporter.cpu[std::string("BM_PlainLoop/") + n];
        const double ours = reporter.cpu[std::string("BM_CommandBuffer/") + n];
        const double batched = reporter.cpu[std::string("BM_CommandBufferBatched/") + n];
        if (plain > 0)
            std::printf("N=%s: command buffer / plain loop CPU time per sprite = %.2f (batched sprites %.2f); goal <= 2\n",
                        n, ours / plain, batched / plain);
    }
    benchmark::Shutdown();
    return 0;
}
