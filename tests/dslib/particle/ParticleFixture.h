#pragma once
// Shared pieces of the particle tests: scripted and seeded random sources, a
// particle maker, and a scene with a real command buffer, texture manager and
// resource manager serving a sparkle sheet from a resource archive on disk.

#include "dslib/core/GlobalTable.h"
#include "dslib/data/DataFixtures.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/particle/ParticleSystem.h"
#include "dslib/particle/Random.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/TextureVramManager.h"
#include "lib/RdtWriter.h"
#include "support/GlContext.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace particletest {

using dslib::particle::Particle;
using dslib::particle::Vec3;

inline Vec3 v3(int x, int y, int z = 0)
{
    return Vec3::fromRaw(x, y, z);
}
inline Vec3 px(int x, int y, int z = 0)
{
    return Vec3::fromRaw(x * 4096, y * 4096, z * 4096);
}

// Hands out the given numbers in turn (then 0) and counts the draws.
class ScriptedRandom : public dslib::particle::RandomSource {
public:
    explicit ScriptedRandom(std::vector<std::uint32_t> values = {}) : values(std::move(values))
    {
        previous = dslib::particle::setRandomSource(this);
    }
    ~ScriptedRandom() override { dslib::particle::setRandomSource(previous); }
    std::uint32_t next() override
    {
        const std::uint32_t v = drawn < values.size() ? values[drawn] : 0;
        ++drawn;
        return v;
    }
    std::vector<std::uint32_t> values;
    std::size_t drawn = 0;

private:
    dslib::particle::RandomSource* previous;
};

// A small generator of its own, so that pictures do not depend on the C library.
class SeededRandom : public dslib::particle::RandomSource {
public:
    explicit SeededRandom(std::uint32_t seed) : state(seed) { previous = dslib::particle::setRandomSource(this); }
    ~SeededRandom() override { dslib::particle::setRandomSource(previous); }
    std::uint32_t next() override
    {
        state = state * 1103515245u + 12345u;
        return (state >> 1) & 0x7FFFFFFFu;
    }
    std::uint32_t state;

private:
    dslib::particle::RandomSource* previous;
};

// A particle as a fresh emission leaves it: opaque white, scale 1.0, no frame shown.
inline Particle particle(int alpha = 4096, Vec3 position = Vec3())
{
    Particle p{};
    p.position = p.startPosition = position;
    p.scale = p.color = v3(4096, 4096, 4096);
    p.alpha = alpha;
    p.frame = Particle::FRAME_NOT_SHOWN;
    return p;
}

// The sparkle sheet: every frame is the same 64 x 16 picture of four solid
// 16 x 16 cells (red, green, blue, white) and lasts `duration` updates; the
// centre is (8, 8) and the cells come from the "bounds" (0, 0, 16, 16).
writer::RdtSprite sparkleSheet(const std::string& name = "particles/sparkle", unsigned frames = 4,
                               unsigned duration = 2);

// A 5-bit channel widened to the byte the renderer writes.
inline std::uint8_t eightBit(int fiveBit)
{
    return std::uint8_t((fiveBit << 3) | (fiveBit >> 2));
}

class ParticleSceneTest : public datatest::DataServicesTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the archive with these sprites (the sparkle sheet by default).
    void writeArchive(std::vector<writer::RdtSprite> sprites);
    dslib::ResourceRef<dslib::SpriteResourceData, 0> sprite(const std::string& name = "particles/sparkle")
    {
        return dslib::ResourceRef<dslib::SpriteResourceData, 0>(manager->get(name));
    }
    void startFrame();
    testsupport::Image endFrame();

    testsupport::DrawingScene scene{160, 120};
    testsupport::GlContext& gl = scene.gl;
    dslib::CommandBufferGLES* cb = scene.commandBuffer.get();
    dslib::TextureVramManager* tex = scene.textures.get();
    std::unique_ptr<dslib::ResourceManager> manager;
};

} // namespace particletest
