// Drawing N sprites a frame through the command buffer against a plain GL ES
// loop that draws the same quads from one prepared array with one call; and
// N sprites alternating between two textures against a plain loop that
// issues the same draws, chunked as the engine chunks them. Also the texture
// manager's per-frame steps with N textures in use against a plain loop over
// N ages. Prints the ratio of CPU time per sprite (per texture) for each N;
// the goal (the command buffer at most 1.2 times the plain loop) is judged by
// the ratio of instructions.

#include "dslib/core/GlobalTable.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"
#include "support/GlContext.h"
#include "support/PlainDraw.h"
#include "support/SpriteFixtures.h"

#include "../CountedFrames.h"
#include "../PlainQuads.h"
#include "../RatioReporter.h"
#include "../Verdict.h"

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 16;

constexpr std::uint32_t kTextureKeys[2] = {0x123400, 0x123420};

// A one-frame sprite whose every byte (alpha too) is `grey`, as the plain
// textures of the reference below.
testsupport::SpriteRef greySprite(std::uint32_t key, std::uint8_t grey)
{
    const std::vector<std::uint8_t> rgba(kSide * kSide * 4, grey);
    return testsupport::SpriteRef(
        new testsupport::MemorySpriteLoader({testsupport::storedFrame(rgba, kSide, kSide)}, 3, key));
}

struct Scene {
    testsupport::GlContext gl{320, 240};
    std::unique_ptr<dslib::CommandBufferGLES> cb = std::make_unique<dslib::CommandBufferGLES>();
    std::unique_ptr<dslib::TextureVramManager> tex = std::make_unique<dslib::TextureVramManager>();
    Scene()
    {
        theDSLib->commandBuffer = cb.get();
        theDSLib->textureVramManager = tex.get();
        statecache_InitGLESCache();
    }
    ~Scene()
    {
        theDSLib->commandBuffer = nullptr;
        theDSLib->textureVramManager = nullptr;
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

// The engine's side: n sprites submitted through the command buffer; with
// textures 2 they alternate between two textures.
class CommandBufferSide {
public:
    CommandBufferSide(int n, bool batched, int textures = 1)
        : m_res{greySprite(kTextureKeys[0], 0xC0), greySprite(kTextureKeys[1], 0x60)}
    {
        for (int i = 0; i < n; ++i) {
            m_sprites.push_back(std::make_unique<dslib::BillboardNewSprite>(m_res[i % textures]));
            m_sprites.back()->m_batched = batched ? 1 : 0;
        }
    }
    void frame()
    {
        Scene& s = scene();
        s.gl.setPixelProjection();
        statecache_InitGLESCache();
        s.cb->beginCommandBuffer();
        for (std::size_t i = 0; i < m_sprites.size(); ++i)
            m_sprites[i]->render(placeOf(int(i)), 0);
        s.cb->endCommandBuffer();
        glFinish();
    }

private:
    testsupport::SpriteRef m_res[2];
    std::vector<std::unique_ptr<dslib::BillboardNewSprite>> m_sprites;
};

void runCommandBuffer(benchmark::State& state, bool batched, int textures = 1)
{
    const int n = int(state.range(0));
    CommandBufferSide side(n, batched, textures);
    for (auto _ : state)
        side.frame();
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_CommandBuffer(benchmark::State& state)
{
    runCommandBuffer(state, false);
}
void BM_CommandBufferBatched(benchmark::State& state)
{
    runCommandBuffer(state, true);
}
void BM_CommandBufferTwoTextures(benchmark::State& state)
{
    runCommandBuffer(state, false, 2);
}
void BM_CommandBufferTwoTexturesBatched(benchmark::State& state)
{
    runCommandBuffer(state, true, 2);
}

// Where the plain loops put sprite i's quad.
std::vector<dslib::CommandVertex> plainQuads(int n)
{
    std::vector<dslib::CommandVertex> verts(std::size_t(n) * 4);
    for (int i = 0; i < n; ++i) {
        const float x = float((i * 37 % 300)), y = float((i * 53 % 220));
        for (int c = 0; c < 4; ++c) {
            const int cx = c & 1, cy = c >> 1;
            verts[std::size_t(i) * 4 + std::size_t(c)] = {
                x + cx * kSide, y + cy * kSide, 0.0f, float(cx), float(cy), 255, 255, 255, 255};
        }
    }
    return verts;
}

// The plain GL ES side with one texture: the same quads from one prepared
// array, with one call.
class PlainSide {
public:
    explicit PlainSide(int n) : m_verts(plainQuads(n)), m_indices(benchsupport::quadIndices(n)), m_texture(kSide) {}
    void frame()
    {
        Scene& s = scene();
        s.gl.setPixelProjection();
        statecache_InitGLESCache();
        benchsupport::drawQuadArray(m_verts, m_indices, m_texture);
        glFinish();
    }

private:
    std::vector<dslib::CommandVertex> m_verts;
    std::vector<GLushort> m_indices;
    benchsupport::GreyTexture m_texture;
};

// One draw of the plain loop: a texture and the quads it covers.
struct Draw {
    int texture;
    std::vector<GLushort> indices;
};

// The draws the engine issues for n quads alternating between two textures:
// unbatched, one per quad (no two neighbours share a texture); batched, each
// quad not yet drawn gathers the later quads of its texture, 64 at most.
std::vector<Draw> engineChunks(int n, bool batched)
{
    std::vector<Draw> draws;
    std::vector<bool> drawn(std::size_t(n), false);
    const int most = batched ? 64 : 1;
    for (int i = 0; i < n; ++i) {
        if (drawn[std::size_t(i)]) continue;
        Draw d{i % 2, {}};
        for (int j = i, quads = 0; j < n && quads < most; j += 2, ++quads) {
            drawn[std::size_t(j)] = true;
            for (GLushort k : {0, 1, 2, 1, 3, 2})
                d.indices.push_back(GLushort(j * 4 + k));
        }
        draws.push_back(std::move(d));
    }
    return draws;
}

void runPlainLoop(benchmark::State& state, int textures, bool batched)
{
    Scene& s = scene();
    const int n = int(state.range(0));
    if (textures == 1) {
        PlainSide side(n);
        for (auto _ : state)
            side.frame();
        state.SetItemsProcessed(state.iterations() * n);
        return;
    }
    const std::vector<dslib::CommandVertex> verts = plainQuads(n);
    GLuint texture[2] = {0, 0};
    glGenTextures(2, texture);
    for (int t = 0; t < 2; ++t) {
        std::vector<std::uint8_t> pixels(kSide * kSide * 4, t ? 0x60 : 0xC0);
        glBindTexture(GL_TEXTURE_2D, texture[t]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        statecache_forgetTexture(texture[t]);
    }
    const std::vector<Draw> draws = engineChunks(n, batched);
    for (auto _ : state) {
        s.gl.setPixelProjection();
        statecache_InitGLESCache();
        // Index ranges above 65,535 vertices do not occur: N stays small.
        for (const Draw& d : draws) {
            statecache_glBindTexture(GL_TEXTURE_2D, texture[d.texture]);
            testsupport::drawVertices(verts.data(), GL_TRIANGLES, GLsizei(d.indices.size()), d.indices.data());
        }
        glFinish();
    }
    glDeleteTextures(2, texture);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainLoop(benchmark::State& state)
{
    runPlainLoop(state, 1, false);
}
void BM_PlainLoopTwoTextures(benchmark::State& state)
{
    runPlainLoop(state, 2, false);
}
void BM_PlainLoopTwoTexturesBatched(benchmark::State& state)
{
    runPlainLoop(state, 2, true);
}

// The texture manager's own work in a frame with N textures in use: the
// pre-frame eviction check, a look-up of each texture as drawing does, and
// the post-frame ageing.
void BM_TextureManagerFrame(benchmark::State& state)
{
    scene();
    dslib::TextureVramManager manager;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i)
        manager.addGLES(std::uint32_t(0x1000 + i * 0x20), nullptr, 0, nullptr, GL_UNSIGNED_BYTE, 8, 8, 0);
    for (auto _ : state) {
        manager.preFrame();
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(manager.textureLoadedGLES(std::uint32_t(0x1000 + i * 0x20)));
        manager.postFrame();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The floor: the same checks, look-ups and ageing over a plain array of N ages.
void BM_TextureAgesPlainLoop(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<std::uint32_t> ages(std::size_t(n), 0);
    for (auto _ : state) {
        for (std::uint32_t a : ages)
            benchmark::DoNotOptimize(a > dslib::TextureVramManager::AGE_LIMIT);
        for (std::uint32_t& a : ages) {
            a = 0;
            benchmark::DoNotOptimize(a);
        }
        for (std::uint32_t& a : ages)
            ++a;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_CommandBuffer)->Arg(100)->Arg(1000);
BENCHMARK(BM_CommandBufferBatched)->Arg(100)->Arg(1000);
BENCHMARK(BM_PlainLoop)->Arg(100)->Arg(1000);
BENCHMARK(BM_CommandBufferTwoTextures)->Arg(100)->Arg(1000);
BENCHMARK(BM_CommandBufferTwoTexturesBatched)->Arg(100)->Arg(1000);
BENCHMARK(BM_PlainLoopTwoTextures)->Arg(100)->Arg(1000);
BENCHMARK(BM_PlainLoopTwoTexturesBatched)->Arg(100)->Arg(1000);
BENCHMARK(BM_TextureManagerFrame)->Arg(8)->Arg(256);
BENCHMARK(BM_TextureAgesPlainLoop)->Arg(8)->Arg(256);

// The counted work of "--count": steady frames of the goal's two sides
// (CountedFrames.h).
template <int N>
void countSize(int frames)
{
    auto commandBuffer = [] {
        auto side = std::make_unique<CommandBufferSide>(N, false);
        side->frame();
        return side;
    };
    benchsupport::countSteadyFrames<CommandBufferSide, N>(commandBuffer, frames);
    auto plain = [] {
        auto side = std::make_unique<PlainSide>(N);
        side->frame();
        return side;
    };
    benchsupport::countSteadyFrames<PlainSide, N>(plain, frames);
}

} // namespace

int main(int argc, char** argv)
{
    // Rasterise on this thread: the work measured is then all the work of a
    // frame (the driver's rasteriser threads would otherwise take the
    // drawing out of the counted functions, leaving the submission alone).
    setenv("LP_NUM_THREADS", "0", 0);
    if (const int frames = benchsupport::countArgument(argc, argv)) {
        if (!scene().gl.ok()) return 1;
        countSize<100>(frames);
        countSize<1000>(frames);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (!scene().gl.ok()) {
        std::fprintf(stderr, "no GL context: %s\n", scene().gl.error().c_str());
        return 1;
    }
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // 0 when the benchmark did not run: the ratios below are for information.
    auto cpu = [&](const std::string& name) {
        const auto it = reporter.cpu.find(name);
        return it == reporter.cpu.end() ? 0.0 : it->second;
    };
    for (const char* n : {"100", "1000"}) {
        const double plain = cpu(std::string("BM_PlainLoop/") + n);
        const double ours = cpu(std::string("BM_CommandBuffer/") + n);
        const double batched = cpu(std::string("BM_CommandBufferBatched/") + n);
        if (plain > 0 && ours > 0)
            std::printf("N=%s: command buffer / plain loop CPU time per sprite = %.2f (batched sprites %.2f), for "
                        "information\n",
                        n, ours / plain, batched / plain);
        const double plain2 = cpu(std::string("BM_PlainLoopTwoTextures/") + n);
        const double plain2Batched = cpu(std::string("BM_PlainLoopTwoTexturesBatched/") + n);
        const double ours2 = cpu(std::string("BM_CommandBufferTwoTextures/") + n);
        const double ours2Batched = cpu(std::string("BM_CommandBufferTwoTexturesBatched/") + n);
        if (plain2 > 0 && plain2Batched > 0)
            std::printf("N=%s, two alternating textures: command buffer / the same draws in a plain loop = %.2f "
                        "(batched sprites %.2f)\n",
                        n, ours2 / plain2, ours2Batched / plain2Batched);
    }
    for (const char* n : {"8", "256"}) {
        const double plain = cpu(std::string("BM_TextureAgesPlainLoop/") + n);
        const double ours = cpu(std::string("BM_TextureManagerFrame/") + n);
        if (plain > 0)
            std::printf("%s textures: texture manager frame / plain loop over their ages = %.1f (%.0f ns a frame)\n", n,
                        ours / plain, ours);
    }
    // The verdict goes by instructions, which do not drift with the load.
    constexpr int kFrames = 5;
    benchsupport::InstructionCounts counts(argv[0], kFrames);
    benchsupport::Verdicts verdicts;
    benchsupport::judgeSizes(verdicts, counts, reporter.cpu, "BM_CommandBuffer", "BM_PlainLoop",
                             "command buffer / plain loop", 1.2, "sprite",
                             {{"100", benchsupport::countedFramesName("CommandBufferSide", 100),
                               benchsupport::countedFramesName("PlainSide", 100)},
                              {"1000", benchsupport::countedFramesName("CommandBufferSide", 1000),
                               benchsupport::countedFramesName("PlainSide", 1000)}});
    benchmark::Shutdown();
    return verdicts.exitCode();
}
