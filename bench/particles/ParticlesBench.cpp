// One frame of a particle effect (move every particle, then animate and draw
// it through the renderer and the command buffer) against a plain loop that
// moves the same particles in one array and draws them in runs of 64 quads,
// each run's vertices written into one small array and drawn at once.
// Prints the ratio of CPU time per particle for 1,000 and 10,000 particles,
// and judges the goal (at most 1.5) by the ratio of instructions.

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

#include "../CountedFrames.h"
#include "../PlainQuads.h"
#include "../RatioReporter.h"
#include "../Verdict.h"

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

testsupport::DrawingScene& scene()
{
    static testsupport::DrawingScene s(320, 240);
    return s;
}

// The same particles for both sides: spread over the screen, drifting slowly.
std::vector<Particle> makeParticles(int n)
{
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

// One side of the comparison, set up for n particles; frame() draws one frame.
class SystemSide {
public:
    explicit SystemSide(int n)
        : m_sprite(testsupport::solidSprite(0xC0, 0xC0, 0xC0, 0x432100, kSide)),
          m_system(unsigned(n), Ref<dslib::particle::Renderer>(new dslib::particle::AnimSpriteRenderer(m_sprite, 0)), 0)
    {
        m_system.m_particles = makeParticles(n);
        m_system.m_actions.push_back(Ref<dslib::particle::Action>(new dslib::particle::Move()));
        frame(); // Mesa builds its pipeline for a new state on the first draw
    }
    void frame()
    {
        testsupport::DrawingScene& s = scene();
        s.gl.setPixelProjection();
        statecache_InitGLESCache();
        s.commandBuffer->beginCommandBuffer();
        m_system.update();
        m_system.render();
        s.commandBuffer->endCommandBuffer();
        glFinish();
    }

private:
    testsupport::SpriteRef m_sprite;
    dslib::particle::ParticleSystem m_system;
};

class PlainSide {
public:
    explicit PlainSide(int n)
        : m_particles(makeParticles(n)), m_verts(std::size_t(kRun) * 4), m_indices(benchsupport::quadIndices(kRun)),
          m_texture(kSide)
    {
        frame();
    }
    void frame()
    {
        testsupport::DrawingScene& s = scene();
        s.gl.setPixelProjection();
        statecache_InitGLESCache();
        benchsupport::setQuadState(m_texture);
        std::vector<Particle>& ps = m_particles;
        for (std::size_t first = 0; first < ps.size(); first += std::size_t(kRun)) {
            const std::size_t count = std::min(ps.size() - first, std::size_t(kRun));
            for (std::size_t k = 0; k < count; ++k) {
                Particle& p = ps[first + k];
                p.position = Vec3::fromRaw(p.position.x.raw() + p.velocity.x.raw(),
                                           p.position.y.raw() + p.velocity.y.raw(), p.position.z.raw());
                const float x = float(p.position.x.raw()) / 4096.0f, y = float(p.position.y.raw()) / 4096.0f;
                for (int c = 0; c < 4; ++c) {
                    const int cx = c & 1, cy = c >> 1;
                    m_verts[k * 4 + std::size_t(c)] = {
                        x + float(cx * kSide), y + float(cy * kSide), 0.0f, float(cx), float(cy), 255, 255, 255, 255};
                }
            }
            benchsupport::drawQuadRun(m_verts.data(), int(count), m_indices.data());
        }
        glFinish();
    }

private:
    // One run's vertices, kept in cache while they are written and drawn.
    static constexpr int kRun = benchsupport::kPlainQuadsPerDraw;
    std::vector<Particle> m_particles;
    std::vector<dslib::CommandVertex> m_verts;
    std::vector<GLushort> m_indices;
    benchsupport::GreyTexture m_texture;
};

void BM_ParticleSystem(benchmark::State& state)
{
    benchsupport::timeFrames<SystemSide>(state);
}
void BM_PlainLoop(benchmark::State& state)
{
    benchsupport::timeFrames<PlainSide>(state);
}

BENCHMARK(BM_ParticleSystem)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlainLoop)->Arg(1000)->Arg(10000);

// The counted work of "--count": steady frames of each side (CountedFrames.h).
template <int N>
void countSize(int frames)
{
    // Each side draws its first frame as it is made.
    benchsupport::countSteadyFrames<SystemSide, N>([] { return std::make_unique<SystemSide>(N); }, frames);
    benchsupport::countSteadyFrames<PlainSide, N>([] { return std::make_unique<PlainSide>(N); }, frames);
}

} // namespace

int main(int argc, char** argv)
{
    // Rasterise on this thread: the work measured is then all the work of a
    // frame, not a share of it that depends on how busy the machine is.
    setenv("LP_NUM_THREADS", "0", 0);
    if (const int frames = benchsupport::countArgument(argc, argv)) {
        if (!scene().gl.ok()) return 1;
        countSize<1000>(frames);
        countSize<10000>(frames);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (!scene().gl.ok()) {
        std::fprintf(stderr, "no GL context: %s\n", scene().gl.error().c_str());
        return 1;
    }
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"1000", "10000"}) {
        const auto plain = reporter.cpu.find(std::string("BM_PlainLoop/") + n);
        const auto ours = reporter.cpu.find(std::string("BM_ParticleSystem/") + n);
        if (plain != reporter.cpu.end() && ours != reporter.cpu.end())
            std::printf("N=%s: particle system / plain loop, CPU time per particle (for information) = %.2f\n", n,
                        ours->second / plain->second);
    }
    // The verdict goes by instructions, which do not drift with the load.
    constexpr int kFrames = 5;
    benchsupport::InstructionCounts counts(argv[0], kFrames);
    benchsupport::Verdicts verdicts;
    benchsupport::judgeSizes(verdicts, counts, reporter.cpu, "BM_ParticleSystem", "BM_PlainLoop",
                             "particle system / plain loop", 1.5, "particle",
                             {{"1000", benchsupport::countedFramesName("SystemSide", 1000),
                               benchsupport::countedFramesName("PlainSide", 1000)},
                              {"10000", benchsupport::countedFramesName("SystemSide", 10000),
                               benchsupport::countedFramesName("PlainSide", 10000)}});
    benchmark::Shutdown();
    return verdicts.exitCode();
}
