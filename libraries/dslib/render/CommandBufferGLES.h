#pragma once
// The per-frame queue of textured or coloured primitives. Producers (sprites,
// billboard text, particles) take vertices and a command entry while the
// scene is rendered; endCommandBuffer draws the whole queue in order at the
// end of the frame.

#include "dslib/render/TextureVramManager.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace dslib {

// One vertex as the GL arrays read it (stride 24).
struct CommandVertex {
    float x;
    float y;
    float z; // kept for producers; the draw pass reads x and y only
    float u;
    float v;
    std::uint8_t r, g, b, a;
};
static_assert(sizeof(CommandVertex) == 24, "GL arrays are given stride 24");

// One queued primitive. Cleared to zero when handed out.
struct CommandEntry {
    CommandVertex* vertices;
    std::uint16_t* indices; // null: the static quad indices
    std::uint32_t texture;
    std::uint16_t indexCount; // 0: skipped
    std::uint16_t flags;
};

// Whether the GL projection is the graphics view's: one unit to one pixel of
// the viewport, origin top left, nothing turned.
bool isPixelProjection();

class CommandBufferGLES {
public:
    enum Flags : std::uint16_t {
        FLAG_TEXTURED = 0x01,
        FLAG_VERTEX_COLOURS = 0x02,
        FLAG_BLEND_MASK = 0x0C,
        FLAG_BLEND_OFF = 0x00,
        FLAG_BLEND_ALPHA = 0x04,
        FLAG_BLEND_PREMULTIPLIED = 0x08,
        FLAG_BLEND_KEEP = 0x0C,
        FLAG_PRIMITIVE_MASK = 0x30,
        FLAG_TRIANGLES = 0x00,
        FLAG_TRIANGLE_STRIP = 0x10,
        FLAG_LINES = 0x20,
        FLAG_TRIANGLES_ALT = 0x30,
        FLAG_MERGEABLE = 0x40,
        // Every bit the draw pass reads. It drops any other before it
        // plans a frame, so a new flag does nothing until it is named here,
        // where the warm-up's test (tests/dslib/warmup) draws it too.
        FLAGS_READ = FLAG_TEXTURED | FLAG_VERTEX_COLOURS | FLAG_BLEND_MASK | FLAG_PRIMITIVE_MASK | FLAG_MERGEABLE,
    };

    static constexpr unsigned COMMAND_POOL_SIZE = 256;
    static constexpr unsigned VERTEX_POOL_SIZE = 1024;
    static constexpr unsigned QUAD_INDEX_COUNT = 384; // 64 quads
    static constexpr unsigned MATRIX_POOL_SIZE = 64;

    CommandBufferGLES();
    ~CommandBufferGLES();
    CommandBufferGLES(const CommandBufferGLES&) = delete;
    CommandBufferGLES& operator=(const CommandBufferGLES&) = delete;

    // Starts a frame: empties the queue and drops stale GL errors.
    void beginCommandBuffer();
    // The next entry, cleared. The pools never hand out a slot that a queued
    // primitive of this frame still uses: when one fills, another block is
    // added (and kept for later frames).
    CommandEntry* allocCommandEntry();
    // A run of n consecutive vertices, inside one block of the pool.
    CommandVertex* allocVertices(unsigned n);
    // A matrix of 16 elements from a ring of 64. The argument is not used.
    std::int32_t* allocMatrix(const void* unused = nullptr);

    const std::uint16_t* getStaticQuadIndices() const { return m_quadIndices; }
    // Unit quad corners (x, y, z) in 20.12: (0,0), (1,0), (0,1), (1,1), z = 1.
    static const std::int32_t (*getStaticQuadVertsFx32())[3];

    void setGlobalModelviewTranslate(std::int32_t x, std::int32_t y, std::int32_t z);
    const std::int32_t* getGlobalModelviewTranslate() const { return m_modelviewTranslate; }
    void setGlobalTextureTranslate(std::int32_t x, std::int32_t y, std::int32_t z);
    const std::int32_t* getGlobalTextureTranslate() const { return m_textureTranslate; }

    // Draws every queued primitive in queue order (merged quad batches first
    // at the position of their first quad).
    void endCommandBuffer();

    // Entries taken this frame.
    std::uint32_t getCommandCount() const { return m_commandCount; }
    // Vertices taken this frame, over all blocks.
    std::uint32_t getVertexCount() const { return m_vertexTotal; }
    // (Inline: the draw pass asks for every entry several times a frame.)
    CommandEntry* getCommandEntry(std::uint32_t index)
    {
        if (index >= m_commandBlocks.size() * COMMAND_POOL_SIZE) return nullptr;
        return &m_commandBlocks[index / COMMAND_POOL_SIZE][index % COMMAND_POOL_SIZE];
    }

private:
    struct VertexBlock {
        std::unique_ptr<CommandVertex[]> vertices;
        unsigned size;
    };

    // What the pass decides for a command before drawing (see planFrame and
    // findCovers).
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    // What findCovers saw of a command's one textured quad: not looked at,
    // not laid one texel per pixel, laid so, laid so over opaque texels
    // under opaque vertex colours.
    enum Seen : std::uint8_t { kUnseen, kNotLaid, kLaid, kLaidOpaque };
    // Its pixel box: not asked, known, not known (see pixelBox).
    enum Boxed : std::int8_t { kBoxUnasked = 0, kBoxKnown = 1, kBoxNone = -1 };
    struct Plan {
        std::uint32_t nextMerged = kNone;     // the next quad batched with this one
        std::uint32_t sameTexture = kNone;    // the next mergeable quad of its texture not yet batched
        std::uint8_t blend = FLAG_BLEND_KEEP; // the blending it draws with; keep: as before the pass
        std::uint8_t quad = kUnseen;
        std::int8_t boxed = kBoxUnasked;
        std::uint32_t used = 0;                           // the vertices it uses
        std::uint32_t room = 0;                           // the vertices from its first to its block's end
        int box[4] = {0, 0, 0, 0};                        // its pixel box, when known
        int cover[4] = {0, 0, 0, 0};                      // the later cover that hides most of it, in pixels
        int opaque[4] = {0, 0, 0, 0};                     // the pixels it leaves opaque, whatever was under them
        const TextureVramManager::Facts* facts = nullptr; // its texture's, once looked up
    };

    const VertexBlock* blockOf(const CommandVertex* v) const;
    void linkMergeable();
    void planFrame();
    void findCovers();
    bool pixelBox(const CommandEntry& entry, int box[4]) const;
    bool pixelBox(const CommandVertex* vertices, unsigned used, int box[4]) const;
    void seeQuad(const CommandEntry& entry, Plan& plan) const;
    bool opaquePixels(const CommandEntry& entry, const Plan& plan, int box[4]) const;
    void drawEntry(CommandEntry& entry, std::uint32_t first, std::uint32_t last);
    bool chooseTexturing(CommandEntry& entry, std::uint32_t first, std::uint32_t last, bool blendsByAlpha,
                         bool& trimmed);
    // Answers whether it moved the corners of a quad whose pixel box the
    // plans (one a quad, or null) do not hold.
    bool trimToShownTexels(CommandEntry& entry, unsigned used, std::uint32_t width, std::uint32_t height,
                           const TextureVramManager::Facts* facts, Plan* plans);
    void drawUncovered(const CommandEntry& entry, const std::uint16_t* indices, const int hole[4], const int* middle,
                       int boxed, int box[4]);
    void drawAround(const int box[4], const int hole[4], const CommandEntry& entry, const std::uint16_t* indices);
    void restoreTexturing();

    std::vector<std::unique_ptr<CommandEntry[]>> m_commandBlocks;
    std::vector<VertexBlock> m_vertexBlocks;
    std::uint16_t m_quadIndices[QUAD_INDEX_COUNT];
    std::uint16_t m_batchIndices[QUAD_INDEX_COUNT];
    std::int32_t m_matrices[MATRIX_POOL_SIZE][16];
    std::int32_t m_modelviewTranslate[3];
    std::int32_t m_textureTranslate[3];
    std::uint32_t m_commandCount;
    std::uint32_t m_vertexTotal;
    unsigned m_vertexBlock; // block in use
    unsigned m_vertexCount; // vertices used in that block
    std::uint16_t m_matrixIndex;
    bool m_pixelProjection = false;       // the projection maps one unit to one pixel
    bool m_replacing = false;             // texture environment set to replace
    std::vector<std::uint32_t> m_nearest; // textures set to nearest filtering
    std::uint32_t m_lastFiltered = 0;     // the texture whose filter was last chosen (0: none)
    bool m_lastNearest = false;           // and whether it is in m_nearest
    std::vector<Plan> m_plan;             // this frame's, by command
    bool m_sharedVertices = false;        // this frame's commands may share vertices: none moves
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_lastOfTexture; // (texture, command) while planning
    int m_viewport[4] = {0, 0, 0, 0};
};

} // namespace dslib
