#pragma once
// Renderers of particle systems. AnimSpriteRenderer plays a sprite animation
// on every particle and queues one textured, coloured quad per particle into
// the command buffer: one draw command per animation for every 256 quads.
// The point and static-sprite renderers draw nothing.
//
// A sprite's frames are cells of its frame-0 texture, laid out row by row;
// the cell size comes from the sprite's "bounds" parameter (8 x 8 pixels
// without one) and the pivot from its "center" parameter (0, 0 without one).
//
// Vertices and index lists are rewritten from the start in every update and
// must stay untouched until the command buffer draws at the end of the frame,
// so a renderer serves one particle system, updated once per frame.

#include "dslib/data/ResourceLoader.h"
#include "dslib/particle/ParticleSystem.h"
#include "dslib/render/CommandBufferGLES.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dslib {
class SpriteResourceData;
}

namespace dslib::particle {

class AnimSpriteRenderer : public Renderer {
public:
    enum Flags : std::uint8_t {
        LOOP_ALL = 0x01,           // loop every animation whatever the particle's own flag
        KILL_ALL_AT_END = 0x02,    // remove every particle whose animation ends
        NO_EFFECT = 0x04,          // carries no meaning here
        PER_PARTICLE_COLOR = 0x08, // else the first particle's colour serves the whole update
        ROTATE = 0x10,
        SCALE = 0x20,
    };
    static constexpr unsigned kQuadsPerCommand = 256;
    static constexpr unsigned kVerticesPerCommand = 4 * kQuadsPerCommand;
    static constexpr unsigned kIndicesPerCommand = 6 * kQuadsPerCommand;

    struct FrameInfo {
        std::int32_t frameSize[2];
        std::int32_t drawOffset[2];    // data offset minus the centre
        std::int32_t flippedOffset[2]; // centre minus data offset minus frame size
        std::uint32_t dataBytes;
        std::uint32_t texWidth, texHeight;
        float uMin, vMin, uMax, vMax;
        std::uint32_t texture; // refreshed every update
    };

    // One animation. It keeps its sprite loaded for its whole life.
    class AnimInfo {
    public:
        explicit AnimInfo(const ResourceRef<SpriteResourceData, 0>& sprite);
        AnimInfo(const AnimInfo& other);
        AnimInfo(AnimInfo&& other) noexcept;
        AnimInfo& operator=(AnimInfo other) noexcept;
        ~AnimInfo();

        ResourceRef<SpriteResourceData, 0> resource;
        std::uint32_t texelType = 0;
        std::int32_t cellWidth = 0, cellHeight = 0;
        std::uint32_t indexCount = 0;    // indices written in the current update
        CommandEntry* command = nullptr; // the first command of the current update
        std::vector<FrameInfo> frames;

    private:
        friend class AnimSpriteRenderer;
        void swap(AnimInfo& other) noexcept;
        bool m_loaded = false;
        // Per block of 256 quads: its index list and its command in this update.
        std::vector<std::unique_ptr<std::uint16_t[]>> m_indexBlocks;
        std::vector<CommandEntry*> m_commands;
    };

    explicit AnimSpriteRenderer(std::uint8_t flags);
    AnimSpriteRenderer(const ResourceRef<SpriteResourceData, 0>& sprite, std::uint8_t flags);
    ~AnimSpriteRenderer() override;
    AnimSpriteRenderer(const AnimSpriteRenderer&) = delete;
    AnimSpriteRenderer& operator=(const AnimSpriteRenderer&) = delete;

    // Appends an animation of the sprite and returns its index. An empty
    // handle or a sprite without frames makes an animation that is skipped.
    unsigned int addResource(const ResourceRef<SpriteResourceData, 0>& sprite);
    // Replaces the animation at index, or appends one when index is past the end.
    unsigned int setResource(const ResourceRef<SpriteResourceData, 0>& sprite, unsigned int index);
    void reserveResources(unsigned int n) { m_anims.reserve(n); }
    unsigned int getNumResources() const { return unsigned(m_anims.size()); }
    const AnimInfo& getAnim(unsigned int index) const { return m_anims[index]; }

    // Makes every frame texture resident (uploading the missing ones).
    void preloadTexPal();
    int update(unsigned int capacity, ParticleIterator first, ParticleIterator last) override;
    // Nothing to do: the quads were queued by update.
    int render(ParticleIterator, ParticleIterator) override { return 0; }
    void clear() override {}

    std::uint8_t getFlags() const { return m_flags; }

private:
    struct Colour {
        std::uint8_t r, g, b, a;
    };
    // Advances the particle's frame; false when the particle is to be removed.
    bool stepFrame(Particle& p, const AnimInfo& anim) const;
    void writeQuad(const Particle& p, AnimInfo& anim, const Colour& colour);
    CommandEntry* commandFor(AnimInfo& anim, unsigned block);
    void ensureBlocks(unsigned blocks);

    std::vector<AnimInfo> m_anims;
    std::uint32_t m_quadCount = 0;
    std::uint32_t m_nextVertex = 0;
    // Vertex blocks of 1,024; a new block never moves the earlier ones, whose
    // vertices queued commands may still point at.
    std::vector<std::unique_ptr<CommandVertex[]>> m_vertexBlocks;
    std::uint8_t m_flags;
};

class PointRenderer : public Renderer {
public:
    int update(unsigned int, ParticleIterator, ParticleIterator) override { return 0; }
    int render(ParticleIterator, ParticleIterator) override { return 0; }
};

// Keeps its sprite loaded from construction to destruction; draws nothing.
class StaticSpriteRenderer : public Renderer {
public:
    explicit StaticSpriteRenderer(const ResourceRef<SpriteResourceData, 0>& sprite);
    ~StaticSpriteRenderer() override;
    StaticSpriteRenderer(const StaticSpriteRenderer&) = delete;
    StaticSpriteRenderer& operator=(const StaticSpriteRenderer&) = delete;
    int update(unsigned int, ParticleIterator, ParticleIterator) override { return 0; }
    int render(ParticleIterator, ParticleIterator) override { return 0; }
    void clear() override {}

private:
    ResourceRef<SpriteResourceData, 0> m_sprite;
    [[maybe_unused]] std::uint32_t m_unused[6] = {};
};

} // namespace dslib::particle
