// One frame of a particle effect (move every particle, then animate and draw
// it through the renderer and the command buffer) against a plain loop that
// moves the same particles in one array and draws them in runs of 64 quads,
// each run's vertices written into one small array and drawn at once.
// Prints the ratio of CPU time per particle for 1,000 and 10,000 particles.

#include "dslib/core/GlobalTable.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/particle/AnimSpriteRenderer.h"
#include "dslib/particle/ParticleOperators.h"
#include "dslib/particle/ParticleSystem.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"
#include "support/GlContext.h"
#include "support/SceneFixtures.h"
#include "support/SpriteFixtures.h"

#include "../PlainQuads.h"
#include "../RatioReporter.h"

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using dslib::particle::Particle;
using dslib::particle::Vec3;

constexpr int kSide = 8; // the renderer's cell without a "bounds" parameter

testsupport::DrawingScene& scene() {
    static testsupport::DrawingScene s(320, 240);
    return s;
}

// The same particles for both sides: spread over the screen, drifting slowly.
std::vector<Particle> makeParticles(int n) {
    std::vector<Particle> ps(std::size_t(n), Particle{});
    for (int i = 0; i < n; ++i) {
        Particle& p = ps[std::size_t(i)];
        p.position = p.startPosition = Vec3::fromRaw((i * 37 % 300) * 4096, (i * 53 % 220) * 4096, 0);
        p.velocity = Vec3::fromRaw(i % 3 - 1, i % 5 - 2, 0);
        p.scale = p.color = Vec3::fromRaw(4096, 4096, 4096);
        p.alpha = 4096;
        p.frame = Particle::FRAME_NOT_SHOWN;
        p.flags = Particle::LOOP;
    }
    return ps;
}

void BM_ParticleSystem(benchmark::State& state) {
    testsupport::DrawingScene& s = scene();
    const int n = int(state.range(0));
    testsupport::SpriteRef sprite = testsupport::solidSprite(0xC0, 0xC0, 0xC0, 0x432100, kSide);
    dslib::particle::ParticleSystem system(
        unsigned(n), Ref<dslib::particle::Renderer>(new dslib::particle::AnimSpriteRenderer(sprite, 0)), 0);
    system.m_particles = makeParticles(n);
    system.m_actions.push_back(Ref<dslib::particle::Action>(new dslib::particle::Move()));
    auto frame = [&] {
        s.gl.setPixelProjection();
        statecache_InitGLESCache();
        s.commandBuffer->beginCommandBuffer();
        system.update();
        system.render();
        s.commandBuffer->endCommandBuffer();
        glFinish();
    };
    frame(); // Mesa builds its pipeline for a new state on the first draw
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainLoop(benchmark::State& state) {
    testsupport::DrawingScene& s = scene();
    const int n = int(state.range(0));
    std::vector<Particle> ps = makeParticles(n);
    // One run's vertices, kept in cache while they are written and drawn.
    const int run = benchsupport::kPlainQuadsPerDraw;
    std::vector<dslib::CommandVertex> verts(std::size_t(run) * 4);
    const std::vector<GLushort> indices = benchsupport::quadIndices(run);
    const benchsupport::GreyTexture texture(kSide);
    auto frame = [&] {
        s.gl.setPixelProjection();
        statecache_InitGLESCache();
        benchsupport::setQuadState(texture);
        for (std::size_t first = 0; first < ps.size(); first += std::size_t(run)) {
            const std::size_t count = std::min(ps.size() - first, std::size_t(run));
            for (std::size_t k = 0; k < count; ++k) {
                Particle& p = ps[first + k];
                p.position = Vec3::fromRaw(p.position.x.raw() + p.velocity.x.raw(),
                                           p.position.y.raw() + p.velocity.y.raw(), p.position.z.raw());
                const float x = float(p.position.x.raw()) / 4096.0f, y = float(p.position.y.raw()) / 4096.0f;
                for (int c = 0; c < 4; ++c) {
                    const int cx = c & 1, cy = c >> 1;
                    verts[k * 4 + std::size_t(c)] = {
                        x + float(cx * kSide), y + float(cy * kSide), 0.0f, float(cx), float(cy), 255, 255, 255, 255};
                }
            }
            benchsupport::drawQuadRun(verts.data(), int(count), indices.data());
        }
        glFinish();
    };
    frame();
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_ParticleSystem)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlainLoop)->Arg(1000)->Arg(10000);

}  // namespace

int main(int argc, char** argv) {
    // Rasterise on this thread: the CPU time measured is then all the work of
    // a frame, not a share of it that depends on how busy the machine is.
    setenv("LP_NUM_THREADS", "0", 0);
    benchmark::Initialize(&argc, argv);
    if (!scene().gl.ok()) {
        std::fprintf(stderr, "no GL context: %s\n", scene().gl.error().c_str());
        return 1;
    }
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchsupport::Goals goals;
    for (const char* n : {"1000", "10000"}) {
        const double plain = reporter.cpu[std::string("BM_PlainLoop/") + n];
        const double ours = reporter.cpu[std::string("BM_ParticleSystem/") + n];
        if (plain > 0) {
            std::printf("N=%s: particle system / plain loop CPU time per particle = %.2f", n, ours / plain);
            goals.check(ours / plain, benchsupport::Goals::AT_MOST, 1.5);
        }
    }
    benchmark::Shutdown();
    return goals.exitCode();
}
