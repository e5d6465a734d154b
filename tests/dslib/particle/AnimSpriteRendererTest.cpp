// The animated sprite renderer: frame timing, what it draws with which colour
// and alpha, where its quads go, and what it does past its limits.

#include "ParticleFixture.h"

#include "dslib/particle/AnimSpriteRenderer.h"

#include <gtest/gtest.h>

namespace anim_sprite_renderer_test {

using namespace dslib::particle;
using namespace particletest;

namespace {

// Drives the animated sprite renderer with small particle lists and reads the results back from
// the particles, the command buffer and, once, the rendered image. The fixture supplies the
// sprites, the command buffer cb and the texture object tex. step() opens a command buffer before
// it updates, so counts and vertices read afterwards belong to that last update. quad() looks into
// an animation's first command, so it cannot reach quads that went into a later one.
class AnimSpriteRendererTest : public ParticleSceneTest {
protected:
    // Runs one update over the particles; answers the removal count.
    int step(AnimSpriteRenderer& r, std::vector<Particle>& ps)
    {
        cb->beginCommandBuffer();
        return r.update(0, ps.data(), ps.data() + ps.size());
    }
    // The four vertices of the n-th quad the animation's first command holds.
    const dslib::CommandVertex* quad(const AnimSpriteRenderer& r, unsigned anim, unsigned n)
    {
        const dslib::CommandEntry* e = r.getAnim(anim).command;
        // A quad takes six indices, so quad n starts at index 6 * n, which names its first vertex.
        // An animation without a command gives null.
        return e ? e->vertices + e->indices[6 * n] : nullptr;
    }
};

} // namespace

TEST_F(AnimSpriteRendererTest, FramesShowForTheirDurationPlusOneUpdate)
{
    struct Case {
        const char* name;
        std::uint8_t rendererFlags;
        std::uint8_t particleFlags;
        std::vector<int> frames; // -1: removed in that update
    };
    // Four frames at three updates apiece fill updates 1 to 12, so update 13 shows what the flags
    // do at the end: hold the last frame, start over or remove the particle. Backwards runs count
    // from 3 down to 0 and end the same way.
    const Case cases[] = {
        {"holds the last frame", 0, 0, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3}},
        {"particle loop", 0, Particle::LOOP, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0}},
        {"renderer loop", AnimSpriteRenderer::LOOP_ALL, 0, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0}},
        {"renderer kill", AnimSpriteRenderer::KILL_ALL_AT_END, 0, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, -1}},
        {"particle kill", 0, Particle::KILL_AT_END, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, -1}},
        {"backwards starts on the last frame", 0, Particle::BACKWARDS, {3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0, 0}},
        {"backwards loop", 0, Particle::BACKWARDS | Particle::LOOP, {3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0, 3}},
        {"backwards kill",
         AnimSpriteRenderer::KILL_ALL_AT_END,
         Particle::BACKWARDS,
         {3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimSpriteRenderer r(sprite(), c.rendererFlags);
        std::vector<Particle> ps{particle()};
        ps[0].flags = c.particleFlags;
        for (std::size_t u = 0; u < c.frames.size(); ++u) {
            const int removed = step(r, ps);
            // update() reports the removal but the vector keeps its length, so the run must stop
            // here or it would go on stepping a dead particle.
            if (c.frames[u] < 0) {
                EXPECT_EQ(removed, 1) << "update " << u + 1;
                break;
            }
            ASSERT_EQ(removed, 0) << "update " << u + 1;
            EXPECT_EQ(ps[0].frame, c.frames[u]) << "update " << u + 1;
        }
    }
}

TEST_F(AnimSpriteRendererTest, AlphaBelow128StepsButIsNotDrawn)
{
    AnimSpriteRenderer r(sprite(), 0);
    // The alphas are just below the limit, on it, at full strength and below zero. The first and
    // last give no quad, so quad 0 belongs to ps[1] and quad 1 to ps[2].
    std::vector<Particle> ps{particle(127), particle(128), particle(4096), particle(-50)};
    step(r, ps);
    EXPECT_EQ(ps[0].frame, 0) << "stepped though not drawn";
    EXPECT_EQ(ps[3].frame, 0);
    ASSERT_EQ(r.getAnim(0).command->indexCount, 12) << "two quads";
    EXPECT_EQ(quad(r, 0, 0)[0].a, 8);
    EXPECT_EQ(quad(r, 0, 1)[0].a, 255);
}

TEST_F(AnimSpriteRendererTest, OneColourPerUpdateUnlessParticlesCarryTheirOwn)
{
    for (bool perParticle : {false, true}) {
        SCOPED_TRACE(perParticle ? "per particle" : "first particle's");
        AnimSpriteRenderer r(sprite(), perParticle ? AnimSpriteRenderer::PER_PARTICLE_COLOR : 0);
        std::vector<Particle> ps{particle(), particle(2048)};
        // Red and blue share no channel, so the second quad tells whose colour it took: red 255
        // and blue 0 when shared, the reverse when it uses its own.
        ps[0].color = v3(4096, 0, 0);
        ps[1].color = v3(0, 0, 4096);
        step(r, ps);
        const dslib::CommandVertex* first = quad(r, 0, 0);
        const dslib::CommandVertex* second = quad(r, 0, 1);
        EXPECT_EQ(first[0].r, 255);
        EXPECT_EQ(first[0].b, 0);
        EXPECT_EQ(second[0].r, perParticle ? 0 : 255);
        EXPECT_EQ(second[0].b, perParticle ? 255 : 0);
        EXPECT_EQ(second[0].a, eightBit(16)) << "each quad keeps its own alpha";
    }
}

TEST_F(AnimSpriteRendererTest, QuadsSitAboutTheCentreAndFlipsMirrorTheirCell)
{
    AnimSpriteRenderer r(sprite(), 0);
    std::vector<Particle> ps{particle(4096, px(40, 30)), particle(4096, px(40, 30))};
    ps[1].flags = Particle::FLIP_X;
    // Both particles have the same position, so the flag alone makes the quads differ. The
    // translation adds 2 and 3 pixels, which puts the unflipped corner at 40 + 2 - 8 = 34 and 30 +
    // 3 - 8 = 25.
    cb->setGlobalModelviewTranslate(4096 * 2, 4096 * 3, 0);
    step(r, ps);
    const dslib::CommandVertex* plain = quad(r, 0, 0);
    // V2 is the corner (0, 0): position + translation - centre; a cell is 16 x 16.
    EXPECT_FLOAT_EQ(plain[2].x, 40 + 2 - 8);
    EXPECT_FLOAT_EQ(plain[2].y, 30 + 3 - 8);
    EXPECT_FLOAT_EQ(plain[1].x, 40 + 2 - 8 + 16);
    EXPECT_FLOAT_EQ(plain[1].y, 30 + 3 - 8 + 16);
    EXPECT_FLOAT_EQ(plain[2].u, 0.0f);
    EXPECT_FLOAT_EQ(plain[3].u, 0.25f);
    const dslib::CommandVertex* flipped = quad(r, 0, 1);
    // Mirrored: centre - offset - frame width (the whole 64-pixel frame).
    EXPECT_FLOAT_EQ(flipped[2].x, 40 + 2 + 8 - 64);
    // The flip also swaps the u range: this corner had 0 and now has 16 / 64 = 0.25.
    EXPECT_FLOAT_EQ(flipped[2].u, 0.25f);
    EXPECT_FLOAT_EQ(flipped[3].u, 0.0f);
}

TEST_F(AnimSpriteRendererTest, FramesAreCellsOfTheFirstFrameRowByRow)
{
    writeArchive({sparkleSheet("particles/six", 6)});
    AnimSpriteRenderer r(sprite("particles/six"), 0);
    const auto& frames = r.getAnim(0).frames;
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(r.getAnim(0).cellWidth, 16 * 4096);
    // 64 pixels over 16-pixel cells make rows of five.
    EXPECT_FLOAT_EQ(frames[4].uMin, 1.0f);
    EXPECT_FLOAT_EQ(frames[4].vMin, 0.0f);
    EXPECT_FLOAT_EQ(frames[5].uMin, 0.0f);
    EXPECT_FLOAT_EQ(frames[5].vMin, 1.0f);
    EXPECT_EQ(r.getAnim(0).texelType, 0u) << "32-bit pixels have no 16-bit texel type";
}

TEST_F(AnimSpriteRendererTest, AnEmptyListQueuesNothingAndLooksUpNoTexture)
{
    AnimSpriteRenderer r(sprite(), 0);
    std::vector<Particle> none;
    EXPECT_EQ(step(r, none), 0);
    EXPECT_EQ(cb->getCommandCount(), 0u);
    // The frames exist from construction, but their texture stays 0 until an update has a particle
    // to handle.
    EXPECT_EQ(r.getAnim(0).frames[0].texture, 0u);
    std::vector<Particle> one{particle()};
    step(r, one);
    EXPECT_NE(r.getAnim(0).frames[0].texture, 0u);
}

TEST_F(AnimSpriteRendererTest, MissingAndEmptySpritesAreSkipped)
{
    // The null sprite takes slot 0, the absent one slot 1 and the real one slot 2. An unusable
    // sprite still uses up an index, so the numbers addResource() returned stay valid. Animation 7
    // lies past the list and is passed over too.
    AnimSpriteRenderer r(dslib::ResourceRef<dslib::SpriteResourceData, 0>(), 0);
    EXPECT_EQ(r.addResource(sprite("particles/absent")), 1u);
    EXPECT_EQ(r.addResource(sprite()), 2u);
    std::vector<Particle> ps{particle(), particle(), particle(), particle()};
    ps[1].animation = 1;
    ps[2].animation = 2;
    ps[3].animation = 7;
    EXPECT_EQ(step(r, ps), 0);
    EXPECT_EQ(cb->getCommandCount(), 1u) << "only the real sprite takes a command";
    EXPECT_EQ(ps[0].frame, 255);
    EXPECT_EQ(ps[1].frame, 255);
    EXPECT_EQ(ps[2].frame, 0);
    EXPECT_EQ(ps[3].frame, 255);
}

TEST_F(AnimSpriteRendererTest, MoreThan256QuadsSplitIntoCommandsAndAllDraw)
{
    AnimSpriteRenderer r(sprite(), 0);
    std::vector<Particle> ps;
    // 600 quads fill two commands of 256 and leave 88 for a third; at six indices each they make
    // 3600.
    for (int i = 0; i < 600; ++i)
        ps.push_back(particle(4096, px(8 + (i % 30) * 5, 8 + (i / 30) * 5)));
    // This particle has index 599 and so falls in the third command. Its cell covers x 142 to 158
    // and y 102 to 118, around the pixel read at the end.
    ps.back().position = px(150, 110);
    EXPECT_EQ(step(r, ps), 0);
    EXPECT_EQ(cb->getCommandCount(), 3u);
    EXPECT_EQ(r.getAnim(0).indexCount, 3600u);
    unsigned indices = 0;
    for (unsigned i = 0; i < cb->getCommandCount(); ++i) {
        const dslib::CommandEntry* e = cb->getCommandEntry(i);
        indices += e->indexCount;
        for (unsigned k = 0; k < e->indexCount; ++k)
            ASSERT_LT(e->indices[k], AnimSpriteRenderer::kVerticesPerCommand);
    }
    EXPECT_EQ(indices, 3600u);
    testsupport::Image img = endFrame();
    EXPECT_EQ(img.pixel(149, 109), 0xFF0000FFu) << "the last particle's red cell";
}

TEST_F(AnimSpriteRendererTest, DestroyingTheRendererDropsItsTextures)
{
    // The key is declared outside the block because it is needed after the renderer is gone. The
    // step inside is what loads the texture, since a renderer that has drawn nothing has looked
    // none up.
    std::uint32_t key = 0;
    {
        AnimSpriteRenderer r(sprite(), 0);
        std::vector<Particle> ps{particle()};
        step(r, ps);
        key = sprite()->getFrame(0)->textureKey;
        EXPECT_NE(tex->textureLoadedGLES(key), 0u);
    }
    EXPECT_EQ(tex->textureLoadedGLES(key), 0u);
}

} // namespace anim_sprite_renderer_test
