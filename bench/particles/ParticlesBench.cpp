// One frame of a particle effect (move every particle, then animate and draw
// it through the renderer and the command buffer) against a plain loop that
// moves the same particles in one array and draws them with one GL call.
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
#include "support/SpriteFixtures.h"

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using dslib::particle::Particle;
using dslib::particle::Vec3;

constexpr int kSide = 8; // the renderer's cell without a "bounds" parameter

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
    Scene& s = scene();
    const int n = int(state.range(0));
    testsupport::SpriteRef sprite = testsupport::solidSprite(0xC0, 0xC0, 0xC0, 0x432100, kSide);
    dslib::particle::ParticleSystem system(
        unsigned(n), Ref<dslib::particle::Renderer>(new dslib::particle::AnimSpriteRenderer(sprite, 0)), 0);
    system.m_particles = makeParticles(n);
    system.m_actions.push_back(Ref<dslib::particle::Action>(new dslib::particle::Move()));
    for (auto _ : state) {
        s.gl.setPixelProjection();
        statecache_InitGLESCache();
        s.cb->beginCommandBuffer();
        system.update();
        system.render();
        s.cb->endCommandBuffer();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainLoop(benchmark::State& state) {
    Scene& s = scene();
    const int n = int(state.range(0));
    std::vector<Particle> ps = makeParticles(n);
    std::vector<dslib::CommandVertex> verts(std::size_t(n) * 4);
    std::vector<GLushort> indices;
    for (int i = 0; i < n; ++i)
        for (GLushort k : {0, 1, 2, 1, 3, 2})
            indices.push_back(GLushort(i * 4 + k));
    std::vector<std::uint8_t> pixels(kSide * kSide * 4, 0xC0);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    statecache_forgetTexture(texture);
    for (auto _ : state) {
        s.gl.setPixelProjection();
        statecache_InitGLESCache();
        for (std::size_t i = 0; i < ps.size(); ++i) {
            Particle& p = ps[i];
            p.position = Vec3::fromRaw(p.position.x.raw() + p.velocity.x.raw(),
                                       p.position.y.raw() + p.velocity.y.raw(), p.position.z.raw());
            const float x = float(p.position.x.raw()) / 4096.0f, y = float(p.position.y.raw()) / 4096.0f;
            for (int c = 0; c < 4; ++c) {
                const int cx = c & 1, cy = c >> 1;
                verts[i * 4 + std::size_t(c)] = {x + float(cx * kSide), y + float(cy * kSide), 0.0f, float(cx),
                                                 float(cy), 255, 255, 255, 255};
            }
        }
        statecache_glEnable(GL_TEXTURE_2D);
        statecache_glBindTexture(GL_TEXTURE_2D, texture);
        statecache_glEnableClientState(GL_VERTEX_ARRAY);
        statecache_glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        statecache_glEnableClientState(GL_COLOR_ARRAY);
        statecache_glEnable(GL_BLEND);
        statecache_glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glVertexPointer(2, GL_FLOAT, sizeof(dslib::CommandVertex), &verts[0].x);
        glTexCoordPointer(2, GL_FLOAT, sizeof(dslib::CommandVertex), &verts[0].u);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(dslib::CommandVertex), &verts[0].r);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
        glFinish();
    }
    glDeleteTextures(1, &texture);
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_ParticleSystem)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlainLoop)->Arg(1000)->Arg(10000);

// Keeps each run's CPU time per iteration to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0)
                cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!scene().gl.ok()) {
        std::fprintf(stderr, "no GL context: %s\n", scene().gl.error().c_str());
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"1000", "10000"}) {
        const double plain = reporter.cpu[std::string("BM_PlainLoop/") + n];
        const double ours = reporter.cpu[std::string("BM_ParticleSystem/") + n];
        if (plain > 0)
            std::printf("N=%s: particle system / plain loop CPU time per particle = %.2f; goal <= 2\n", n,
                        ours / plain);
    }
    benchmark::Shutdown();
    return 0;
}
