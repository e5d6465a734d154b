#include "GlCallLog.h"
#include "PlainTexture.h"

#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"
#include "support/GlContext.h"
#include "support/PlainDraw.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace command_buffer_test {

using dslib::CommandBufferGLES;
using dslib::CommandEntry;
using dslib::CommandVertex;
using rendertest::plainTexture;
using testsupport::GlContext;

namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};

// Queues a quad (x0, y0)-(x1, y1) the way producers do: vertices first,
// then the entry.
CommandEntry* queueQuad(CommandBufferGLES& cb, float x0, float y0, float x1, float y1, Rgba c, std::uint16_t flags,
                        std::uint32_t texture = 0)
{
    CommandVertex* v = cb.allocVertices(4);
    CommandEntry* e = cb.allocCommandEntry();
    e->flags = flags;
    e->texture = texture;
    e->vertices = v;
    e->indexCount = 6;
    const float xs[4] = {x0, x1, x0, x1};
    const float ys[4] = {y0, y0, y1, y1};
    const float us[4] = {0, 1, 0, 1};
    const float vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        v[i] = CommandVertex{xs[i], ys[i], 0.0f, us[i], vs[i], c.r, c.g, c.b, c.a};
    return e;
}

GLuint solidTexture(Rgba c)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    std::uint8_t px[8 * 8 * 4];
    for (int i = 0; i < 64; ++i) {
        px[i * 4] = c.r;
        px[i * 4 + 1] = c.g;
        px[i * 4 + 2] = c.b;
        px[i * 4 + 3] = c.a;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glBindTexture(GL_TEXTURE_2D, 0);
    statecache_forgetTexture(name);
    return name;
}

class CommandBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << gl.error();
        gl.setPixelProjection();
        gl.clear(0, 0, 0);
        statecache_InitGLESCache();
        cb.beginCommandBuffer();
        gltest::log().reset();
    }
    GlContext gl{64, 48};
    CommandBufferGLES cb;
};

constexpr std::uint16_t kColoured = CommandBufferGLES::FLAG_VERTEX_COLOURS;

// The shortcut tests draw one picture twice, through the command buffer and
// through plain GL (the texels as they came, linear filtering, the colour
// multiplied in, blending as the flags say), and compare every pixel.

// The four corners of a quad of the shortcut tests' tables (corners, texture
// corners and colour), in the order the static quad indices take them.
template <typename Quad>
std::array<CommandVertex, 4> cornersOf(const Quad& q)
{
    const Rgba& c = q.colour;
    return {CommandVertex{q.x0, q.y0, 0, q.u0, q.v0, c.r, c.g, c.b, c.a},
            CommandVertex{q.x1, q.y0, 0, q.u1, q.v0, c.r, c.g, c.b, c.a},
            CommandVertex{q.x0, q.y1, 0, q.u0, q.v1, c.r, c.g, c.b, c.a},
            CommandVertex{q.x1, q.y1, 0, q.u1, q.v1, c.r, c.g, c.b, c.a}};
}

// Texturing and the client arrays the plain path draws with.
void beginPlainPath()
{
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
}

// One quad into the command buffer, vertices first, as producers queue it.
void queueCorners(CommandBufferGLES& cb, const std::array<CommandVertex, 4>& v, std::uint16_t flags, GLuint texture)
{
    CommandVertex* run = cb.allocVertices(4);
    CommandEntry* e = cb.allocCommandEntry();
    e->flags = flags;
    e->texture = texture;
    e->vertices = run;
    e->indexCount = 6;
    std::copy(v.begin(), v.end(), run);
}

// A quad of the tables the shortcut tests draw twice (see drawQuads).
struct TableQuad {
    int texture; // its index in the textures given, or -1 for none
    float x0, y0, x1, y1, u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    Rgba colour;
    std::uint16_t blend;
    bool line = false;      // its first two corners as a line, with an own index list
    bool mergeable = false; // drawn at the first mergeable quad of its texture
};

// Draws a table of quads over a cleared picture and gives its pixels:
// through the command buffer with the managed `textures`, whose GL calls
// stay in the log, or, when `plain`, straight through GL with the plain
// copies that `makePlainTextures` makes in the same order (deleted after).
// The plain path draws a mergeable quad right after the first of its
// texture, as the pass batches it, and leaves the blending as it was for a
// quad that keeps it.
template <typename MakePlainTextures>
testsupport::Image drawQuads(GlContext& context, CommandBufferGLES& cb, const std::vector<TableQuad>& quads,
                             const std::vector<GLuint>& textures, bool plain, MakePlainTextures makePlainTextures)
{
    context.setPixelProjection();
    context.clear(30, 60, 90);
    statecache_InitGLESCache();
    if (!plain) {
        cb.beginCommandBuffer();
        for (const TableQuad& q : quads) {
            std::uint16_t flags = std::uint16_t(kColoured | q.blend);
            if (q.texture >= 0) flags |= CommandBufferGLES::FLAG_TEXTURED;
            if (q.mergeable) flags |= CommandBufferGLES::FLAG_MERGEABLE;
            if (q.line) flags |= CommandBufferGLES::FLAG_LINES;
            queueCorners(cb, cornersOf(q), flags, q.texture >= 0 ? textures[std::size_t(q.texture)] : 0);
            if (q.line) {
                static std::uint16_t lineIndices[2] = {0, 1};
                CommandEntry* e = cb.getCommandEntry(cb.getCommandCount() - 1);
                e->indices = lineIndices;
                e->indexCount = 2;
            }
        }
        gltest::log().reset();
        cb.endCommandBuffer();
        return context.readPixels();
    }
    std::vector<GLuint> references = makePlainTextures();
    beginPlainPath();
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < quads.size(); ++i) {
        if (std::find(order.begin(), order.end(), i) != order.end()) continue;
        order.push_back(i);
        for (std::size_t j = i + 1; quads[i].mergeable && j < quads.size(); ++j)
            if (quads[j].mergeable && quads[j].texture == quads[i].texture) order.push_back(j);
    }
    for (const std::size_t i : order) {
        const TableQuad& q = quads[i];
        if (q.blend == CommandBufferGLES::FLAG_BLEND_OFF) {
            glDisable(GL_BLEND);
        } else if (q.blend != CommandBufferGLES::FLAG_BLEND_KEEP) {
            glEnable(GL_BLEND);
            glBlendFunc(q.blend == CommandBufferGLES::FLAG_BLEND_ALPHA ? GL_SRC_ALPHA : GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        const bool textured = q.texture >= 0;
        if (textured) {
            glEnable(GL_TEXTURE_2D);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glBindTexture(GL_TEXTURE_2D, references[std::size_t(q.texture)]);
        } else {
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        const std::array<CommandVertex, 4> v = cornersOf(q);
        testsupport::drawVertices(v.data(), q.line ? GL_LINES : GL_TRIANGLES, q.line ? 2 : 6, cb.getStaticQuadIndices(),
                                  textured);
    }
    glDeleteTextures(GLsizei(references.size()), references.data());
    return context.readPixels();
}

// How many pixels of two pictures of one size differ.
int differingPixels(const testsupport::Image& a, const testsupport::Image& b)
{
    int differing = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        differing += std::equal(&a.rgba[i], &a.rgba[i] + 4, &b.rgba[i]) ? 0 : 1;
    return differing;
}

} // namespace

TEST_F(CommandBufferTest, ConstructionFillsIndexListsAndUnitQuad)
{
    const std::uint16_t* q = cb.getStaticQuadIndices();
    const std::uint16_t expect[12] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(q[i], expect[i]) << i;
    EXPECT_EQ(q[383], 63 * 4 + 2);
    auto corners = CommandBufferGLES::getStaticQuadVertsFx32();
    EXPECT_EQ(corners[1][0], 4096);
    EXPECT_EQ(corners[2][1], 4096);
    EXPECT_EQ(corners[3][2], 4096);
    EXPECT_EQ(corners[0][0], 0);
    cb.setGlobalModelviewTranslate(-5, 6, 7);
    EXPECT_EQ(cb.getGlobalModelviewTranslate()[0], -5);
    EXPECT_EQ(cb.getGlobalModelviewTranslate()[2], 7);
    cb.setGlobalTextureTranslate(1, 2, 3);
    EXPECT_EQ(cb.getGlobalTextureTranslate()[1], 2);
    // The matrix ring wraps after 64.
    std::int32_t* first = cb.allocMatrix();
    for (int i = 1; i < 64; ++i)
        cb.allocMatrix();
    EXPECT_EQ(cb.allocMatrix(), first);
}

TEST_F(CommandBufferTest, EmptyFrameMakesNoDrawCall)
{
    cb.endCommandBuffer();
    EXPECT_EQ(gltest::log().count("glDrawElements"), 0);
    EXPECT_EQ(gl.pixel(10, 10), 0x000000FFu);
}

TEST_F(CommandBufferTest, QueuedQuadsAndLinesDrawInQueueOrder)
{
    GLuint tex = solidTexture({0, 0, 255, 255});
    queueQuad(cb, 0, 0, 32, 24, {255, 0, 0, 255}, kColoured);   // red, opaque
    queueQuad(cb, 16, 12, 48, 36, {0, 255, 0, 255}, kColoured); // green over red
    queueQuad(cb, 40, 30, 56, 46, {255, 255, 255, 255},
              CommandBufferGLES::FLAG_TEXTURED | CommandBufferGLES::FLAG_VERTEX_COLOURS, tex); // blue texture
    queueQuad(cb, 0, 30, 16, 46, {255, 255, 255, 128},
              kColoured | CommandBufferGLES::FLAG_BLEND_ALPHA); // half white
    CommandEntry* skipped = queueQuad(cb, 0, 0, 64, 48, {9, 9, 9, 255}, kColoured);
    skipped->indexCount = 0;
    // A horizontal line with its own index list.
    CommandVertex* lv = cb.allocVertices(2);
    CommandEntry* line = cb.allocCommandEntry();
    static std::uint16_t lineIndices[2] = {0, 1};
    line->flags = kColoured | CommandBufferGLES::FLAG_LINES;
    line->vertices = lv;
    line->indices = lineIndices;
    line->indexCount = 2;
    lv[0] = CommandVertex{0.0f, 2.5f, 0, 0, 0, 255, 255, 0, 255};
    lv[1] = CommandVertex{64.0f, 2.5f, 0, 0, 0, 255, 255, 0, 255};
    cb.endCommandBuffer();

    // Red and green share their state and follow one another: one call.
    EXPECT_EQ(gltest::log().count("glDrawElements"), 4);
    testsupport::Image img = gl.readPixels();
    EXPECT_EQ(img.pixel(5, 5), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(20, 15), 0x00FF00FFu);
    EXPECT_EQ(img.pixel(45, 40), 0x0000FFFFu);
    EXPECT_EQ(img.pixel(60, 10), 0x000000FFu);
    EXPECT_EQ(img.pixel(30, 2), 0xFFFF00FFu);
    // 50% white over black, within one step of rounding.
    const std::uint8_t* half = img.at(5, 40);
    EXPECT_NEAR(half[0], 128, 2);
    EXPECT_NEAR(half[1], 128, 2);
    glDeleteTextures(1, &tex);
}

TEST_F(CommandBufferTest, MergeableQuadsOfOneTextureDrawTogetherFirst)
{
    GLuint a = solidTexture({255, 0, 0, 255});
    GLuint b = solidTexture({0, 255, 0, 255});
    const std::uint16_t merge = CommandBufferGLES::FLAG_TEXTURED | CommandBufferGLES::FLAG_MERGEABLE;
    queueQuad(cb, 0, 0, 20, 20, {255, 255, 255, 255}, merge, a);
    queueQuad(cb, 10, 10, 30, 30, {255, 255, 255, 255}, merge, b); // B, queued between the A quads
    queueQuad(cb, 20, 0, 40, 20, {255, 255, 255, 255}, merge, a);
    queueQuad(cb, 25, 25, 45, 45, {255, 255, 255, 255}, merge, a);
    cb.endCommandBuffer();

    const auto& draws = gltest::log().draws;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, a);
    EXPECT_EQ(draws[0].count, 18);
    const std::vector<GLushort> batch = {0, 1, 2, 1, 3, 2, 8, 9, 10, 9, 11, 10, 12, 13, 14, 13, 15, 14};
    EXPECT_EQ(draws[0].indices, batch);
    EXPECT_EQ(draws[1].texture, b);
    EXPECT_EQ(draws[1].count, 6);
    // B was drawn last, so it covers A where they overlap.
    EXPECT_EQ(gl.pixel(15, 15), 0x00FF00FFu);
    EXPECT_EQ(gl.pixel(27, 27), 0x00FF00FFu);
    EXPECT_EQ(gl.pixel(35, 35), 0xFF0000FFu);
    GLuint both[2] = {a, b};
    glDeleteTextures(2, both);
}

TEST_F(CommandBufferTest, MergeWithoutPartnerOrAcrossTexturesDrawsSeparately)
{
    const std::uint16_t merge = CommandBufferGLES::FLAG_TEXTURED | CommandBufferGLES::FLAG_MERGEABLE;
    CommandEntry* lone = queueQuad(cb, 0, 0, 4, 4, {255, 255, 255, 255}, merge, 7);
    lone->indexCount = 30; // a mergeable entry draws its own quad whatever it was queued with
    queueQuad(cb, 0, 0, 4, 4, {255, 255, 255, 255}, merge, 8);
    cb.endCommandBuffer();
    const auto& draws = gltest::log().draws;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].count, 6);
    EXPECT_EQ(draws[1].count, 6);
}

TEST_F(CommandBufferTest, BatchesSplitAtTheIndexListLimit)
{
    const std::uint16_t merge = CommandBufferGLES::FLAG_TEXTURED | CommandBufferGLES::FLAG_MERGEABLE;
    for (int i = 0; i < 70; ++i)
        queueQuad(cb, float(i % 60), 0, float(i % 60 + 1), 1, {255, 255, 255, 255}, merge, 3);
    cb.endCommandBuffer();
    const auto& draws = gltest::log().draws;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].count, 384);
    EXPECT_EQ(draws[1].count, 36);
    for (GLushort index : draws[0].indices)
        EXPECT_LT(index, 64 * 4);
}

TEST_F(CommandBufferTest, BatchesTakeOnlyLaterQuadsOfTheirVertexBlock)
{
    // A quad whose vertices lie before its batch's first quad, or in another
    // vertex block, starts a batch of its own, which later quads join.
    const std::uint16_t merge = CommandBufferGLES::FLAG_TEXTURED | CommandBufferGLES::FLAG_MERGEABLE;
    CommandVertex* early = cb.allocVertices(4);
    cb.allocVertices(2); // (the first block's last two vertices then go unused)
    const auto queue = [&](CommandVertex* v, std::uint32_t texture) {
        CommandEntry* e = cb.allocCommandEntry();
        e->flags = merge;
        e->texture = texture;
        e->vertices = v;
        e->indexCount = 6;
    };
    queue(cb.allocVertices(4), 5);
    queue(early, 5); // before the first quad's vertices
    queue(cb.allocVertices(4), 6);
    for (int i = 0; i < 300; ++i) // the first block holds 252 of them
        queue(cb.allocVertices(4), 5);
    cb.endCommandBuffer();
    std::vector<std::pair<GLuint, GLsizei>> calls;
    for (const auto& d : gltest::log().draws)
        calls.push_back({d.texture, d.count});
    // The first quad and 63 of the run; the early quad and the next 63; then
    // 64, and the first block's last 62; the 48 in the second block.
    const std::vector<std::pair<GLuint, GLsizei>> expected = {{5, 384}, {5, 384}, {6, 6}, {5, 384}, {5, 372}, {5, 288}};
    EXPECT_EQ(calls, expected);
}

TEST_F(CommandBufferTest, RunsOfEqualQuadsGoToGlInOneCallInQueueOrder)
{
    GLuint a = solidTexture({255, 0, 0, 255});
    const std::uint16_t tex = CommandBufferGLES::FLAG_TEXTURED | CommandBufferGLES::FLAG_BLEND_ALPHA;
    for (int i = 0; i < 70; ++i) // one block: 64 quads per call at most
        queueQuad(cb, float(i % 8) * 4, 0, float(i % 8) * 4 + 8, 8, {255, 255, 255, 255}, tex, a);
    queueQuad(cb, 0, 20, 8, 28, {0, 255, 0, 255}, kColoured); // other state: its own call
    queueQuad(cb, 4, 20, 12, 28, {255, 255, 255, 255}, tex, a);
    cb.endCommandBuffer();
    const auto& draws = gltest::log().draws;
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].count, 64 * 6);
    EXPECT_EQ(draws[1].count, 6 * 6);
    EXPECT_EQ(draws[2].count, 6);
    EXPECT_EQ(draws[3].count, 6);
    EXPECT_EQ(draws[3].texture, a);
    EXPECT_EQ(gl.pixel(2, 22), 0x00FF00FFu);
    EXPECT_EQ(gl.pixel(6, 22), 0xFF0000FFu); // the later quad covers the earlier
    glDeleteTextures(1, &a);
}

TEST_F(CommandBufferTest, BlendingCarriesOverForKeepBits)
{
    struct Case {
        std::uint16_t first;
        bool blend;
        GLint src;
    };
    const Case cases[] = {
        {CommandBufferGLES::FLAG_BLEND_ALPHA, true, GL_SRC_ALPHA},
        {CommandBufferGLES::FLAG_BLEND_PREMULTIPLIED, true, GL_ONE},
        {CommandBufferGLES::FLAG_BLEND_OFF, false, GL_SRC_ALPHA},
    };
    for (const Case& c : cases) {
        cb.beginCommandBuffer();
        gltest::log().reset();
        queueQuad(cb, 0, 0, 4, 4, {255, 255, 255, 255}, kColoured | c.first);
        queueQuad(cb, 4, 0, 8, 4, {255, 255, 255, 255}, kColoured | CommandBufferGLES::FLAG_BLEND_KEEP);
        cb.endCommandBuffer();
        const auto& draws = gltest::log().draws;
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[1].blend, c.blend) << c.first;
        if (c.blend) {
            EXPECT_EQ(draws[1].blendSrc, c.src);
            EXPECT_EQ(draws[1].blendDst, GL_ONE_MINUS_SRC_ALPHA);
        }
    }
}

// The draw pass takes shortcuts where the picture cannot tell (texels of the
// 16-bit types widened to bytes, the texel alone under opaque white, nearest
// filtering for one texel per pixel, no blending over opaque texels); every
// pixel must be what the plain GL path draws: the 16-bit texture as it came,
// linear filtering, the colour multiplied in, blending as the flags say.
TEST_F(CommandBufferTest, ShortcutsDrawThePixelsOfThePlainPath)
{
    GlContext big{96, 64};
    ASSERT_TRUE(big.ok()) << big.error();
    // A 32 x 16 texture of 4-4-4-4 texels: the left half opaque, the right
    // half see-through in steps, every texel a different colour, and the
    // last four columns of alpha 0.
    constexpr int kW = 32, kH = 16;
    std::vector<std::uint16_t> texels(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            texels[y * kW + x] =
                static_cast<std::uint16_t>(((x * 5 + y) & 15) << 12 | ((x + y * 3) & 15) << 8 | ((x * y) & 15) << 4 |
                                           (x >= 28  ? 0
                                            : x < 16 ? 15
                                                     : (x + y) & 15));
    dslib::TextureVramManager manager;
    const GLuint texture =
        manager.addGLES(0x00010040, texels.data(), kW * kH * 2, nullptr, GL_UNSIGNED_SHORT_4_4_4_4, kW, kH, 0);
    ASSERT_NE(texture, 0u);
    const std::uint16_t alpha = CommandBufferGLES::FLAG_BLEND_ALPHA;
    const std::uint16_t premultiplied = CommandBufferGLES::FLAG_BLEND_PREMULTIPLIED;
    const std::uint16_t keep = CommandBufferGLES::FLAG_BLEND_KEEP;
    const Rgba white{255, 255, 255, 255}, tint{200, 120, 255, 255}, faded{255, 255, 255, 140};
    // Neighbours differ in their flags, so that each quad is a draw call of
    // its own (but the last three of source-alpha blending, which are one).
    const std::vector<TableQuad> quads = {
        {0, 0, 0, 32, 16, 0, 0, 1, 1, white, alpha},                            // one texel per pixel, half opaque
        {0, 40, 0, 56, 16, 0, 0, 0.5f, 1, tint, premultiplied},                 // the opaque half, tinted
        {0, 60, 20, 76, 36, 0.5f, 0, 1, 1, white, keep},                        // see-through, blended as asked before
        {0, 4, 36, 20, 20, 0, 1, 0.5f, 0, white, alpha},                        // the opaque half, rows bottom up
        {0, 60, 2, 92, 18, 0, 0, 1, 1, faded, premultiplied},                   // see-through colour
        {0, 24, 40, 88, 62, 0, 0, 1, 1, white, alpha},                          // scaled
        {0, 40.5f, 20.25f, 56.5f, 36.25f, 0, 0, 0.5f, 1, white, premultiplied}, // between pixels
        {0, 0, 40, 16, 56, 0.5f, 0, 1, 1, white, alpha},                        // the see-through half
        {0, 70, 40, 74, 56, 28 / 32.0f, 0, 1, 1, white, alpha},                 // alpha 0 only
        {0, 76, 40, 96, 56, -10 / 32.0f, 0, 10 / 32.0f, 1, white, alpha},       // past the edge, which repeats
        {0, 36, 0, 40, 16, 30 / 32.0f, 0, 34 / 32.0f, 1, white, premultiplied}, // past the edge of alpha 0
    };
    const auto draw = [&](bool plain) {
        return drawQuads(big, cb, quads, {texture}, plain, [&] {
            return std::vector<GLuint>{plainTexture(kW, kH, GL_UNSIGNED_SHORT_4_4_4_4, texels.data())};
        });
    };
    const testsupport::Image ours = draw(false);
    const auto draws = gltest::log().draws;
    const testsupport::Image plain = draw(true);
    ASSERT_EQ(ours.rgba.size(), plain.rgba.size());
    EXPECT_EQ(differingPixels(ours, plain), 0);
    // The opaque quads went without blending; the one after, which keeps
    // the blending asked before it, blended.
    ASSERT_EQ(draws.size(), 9u);
    const bool blended[9] = {true, false, true, false, true, true, true, true, true};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(draws[i].blend, blended[i]) << "quad " << i;
    statecache_InitGLESCache();
}

// A texture of one colour throughout (a wash stretched from a single texel)
// samples that colour under any filter, wherever its quad lies: it is drawn
// with nearest filtering, and without blending when it and its vertex
// colours are opaque; every pixel must be what the plain GL path draws.
TEST_F(CommandBufferTest, TexturesOfOneColourDrawThePixelsOfThePlainPath)
{
    GlContext big{96, 64};
    ASSERT_TRUE(big.ok()) << big.error();
    struct Wash {
        std::vector<std::uint16_t> texels;
        std::uint32_t type, width, height;
    };
    const Wash washes[] = {
        {{0xC84F}, GL_UNSIGNED_SHORT_4_4_4_4, 1, 1},                               // opaque, one texel
        {{0x3A97}, GL_UNSIGNED_SHORT_4_4_4_4, 1, 1},                               // see-through, one texel
        {std::vector<std::uint16_t>(8, 0x7A4F), GL_UNSIGNED_SHORT_5_5_5_1, 4, 2},  // opaque, 4 x 2
        {std::vector<std::uint16_t>(8, 0x7A4F), GL_UNSIGNED_SHORT_5_5_5_1, 4, 2}}; // the same, drawn faded
    const Rgba white{255, 255, 255, 255}, tint{200, 120, 255, 255}, faded{255, 255, 255, 140};
    struct Quad {
        int texture; // of washes
        float x0, y0, x1, y1, u0, v0, u1, v1;
        Rgba colour;
        std::uint16_t blend;
        bool blended; // what the draw pass is expected to do
    };
    const Quad quads[] = {
        {0, 0.0f, 0.0f, 96.0f, 64.0f, 0, 0, 1, 1, white, CommandBufferGLES::FLAG_BLEND_ALPHA, false}, // the screen
        {1, 3.3f, 5.7f, 80.6f, 41.2f, 0.2f, 0.1f, 0.7f, 0.9f, tint, CommandBufferGLES::FLAG_BLEND_ALPHA, true},
        {2, 20.5f, 30.25f, 70.75f, 60.5f, -0.5f, 0, 1.5f, 1, tint, CommandBufferGLES::FLAG_BLEND_PREMULTIPLIED, false},
        {3, 40.1f, 2.9f, 95.0f, 50.0f, 0, 1, 1, 0, faded, CommandBufferGLES::FLAG_BLEND_ALPHA, true},
    };
    dslib::TextureVramManager manager;
    std::vector<GLuint> textures;
    for (const Wash& w : washes)
        textures.push_back(manager.addGLES(0x00010040 + 0x20 * std::uint32_t(textures.size()), w.texels.data(),
                                           w.width * w.height * 2, nullptr, w.type, w.width, w.height, 0));
    std::vector<TableQuad> table;
    for (const Quad& q : quads)
        table.push_back({q.texture, q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, q.colour, q.blend});
    const auto draw = [&](bool plain) {
        return drawQuads(big, cb, table, textures, plain, [&] {
            std::vector<GLuint> references;
            for (const Wash& w : washes)
                references.push_back(
                    plainTexture(GLsizei(w.width), GLsizei(w.height), GLenum(w.type), w.texels.data()));
            return references;
        });
    };
    const testsupport::Image ours = draw(false);
    const auto draws = gltest::log().draws;
    const testsupport::Image plain = draw(true);
    ASSERT_EQ(ours.rgba.size(), plain.rgba.size());
    EXPECT_EQ(differingPixels(ours, plain), 0);
    ASSERT_EQ(draws.size(), std::size(quads));
    for (std::size_t i = 0; i < std::size(quads); ++i)
        EXPECT_EQ(draws[i].blend, quads[i].blended) << "quad " << i;
    statecache_InitGLESCache();
}

// A primitive that a later quad paints over entirely, without blending,
// is not drawn; every pixel must still be what the plain GL path draws, and
// whatever a cover does not hide wholly and for certain is drawn.
TEST_F(CommandBufferTest, WhatALaterOpaqueQuadHidesIsNotDrawn)
{
    GlContext big{64, 48};
    ASSERT_TRUE(big.ok()) << big.error();
    enum Look { PLAIN, SOFT, OPAQUE }; // no texture, see-through texels, opaque texels (16 x 16 each)
    enum Kind { QUAD, LINE, MERGED };  // MERGED: mergeable, drawn at the first mergeable quad of its texture
    struct Quad {
        float x0, y0, x1, y1;
        Look look;
        Rgba colour;
        std::uint16_t blend;
        Kind kind;
        bool drawn; // by the pass
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    };
    struct Scene {
        const char* name;
        std::vector<Quad> quads;
    };
    const Rgba white{255, 255, 255, 255}, red{200, 40, 40, 255}, faded{255, 255, 255, 200};
    constexpr std::uint16_t OFF = CommandBufferGLES::FLAG_BLEND_OFF, ALPHA = CommandBufferGLES::FLAG_BLEND_ALPHA,
                            PREMULTIPLIED = CommandBufferGLES::FLAG_BLEND_PREMULTIPLIED,
                            KEEP = CommandBufferGLES::FLAG_BLEND_KEEP;
    const Scene scenes[] = {
        {"a quad drawn without blending hides what lies wholly under it",
         {{10, 10, 26, 26, SOFT, white, ALPHA, QUAD, false},
          {8, 8, 40, 32, SOFT, white, PREMULTIPLIED, QUAD, false}, // edge to edge with the cover
          {12, 12, 20, 20, PLAIN, {90, 200, 90, 100}, ALPHA, QUAD, false},
          {32, 24, 48, 40, SOFT, white, ALPHA, QUAD, true}, // partly outside
          {12, 14, 30, 14, PLAIN, white, OFF, LINE, true},  // a line's pixels may stray
          {8, 8, 40, 32, PLAIN, red, OFF, QUAD, true},      // the cover
          {12, 12, 28, 28, SOFT, white, ALPHA, QUAD, true}}},
        {"opaque texels one to one under opaque colours hide what is under them",
         {{20, 12, 28, 20, SOFT, white, ALPHA, QUAD, false},
          {42, 12, 54, 24, SOFT, white, ALPHA, QUAD, false},
          {16, 8, 32, 24, OPAQUE, white, ALPHA, QUAD, true},
          {40, 10, 56, 26, OPAQUE, white, PREMULTIPLIED, QUAD, true}}},
        {"a see-through cover, one off the pixel grid or one blended as before hides nothing",
         {{20, 12, 28, 20, SOFT, white, ALPHA, QUAD, true},
          {40, 12, 48, 20, SOFT, white, ALPHA, QUAD, true},
          {2, 30, 10, 38, SOFT, white, ALPHA, QUAD, true},
          {16, 8, 32, 24, OPAQUE, faded, ALPHA, QUAD, true},
          {0, 28, 16, 44, PLAIN, red, KEEP, QUAD, true},
          {36.5f, 8, 52.5f, 24, PLAIN, red, OFF, QUAD, true}}},
        {"a command whose blending the next one keeps is left out all the same; a mergeable quad is drawn",
         {{20, 12, 28, 20, SOFT, white, PREMULTIPLIED, QUAD, false},
          {44, 30, 60, 46, SOFT, white, KEEP, QUAD, true},
          {18, 10, 26, 18, SOFT, {40, 90, 250, 255}, ALPHA, MERGED, true},
          {16, 8, 32, 24, PLAIN, red, OFF, QUAD, true},
          {20, 14, 28, 22, SOFT, {40, 90, 250, 255}, ALPHA, MERGED, true}}}, // drawn with the first, under the cover
    };
    // 16 x 16 textures: see-through texels of every alpha (a quarter of
    // them 0), and opaque texels, every texel a different colour.
    std::vector<std::uint8_t> texels[2];
    for (int look = 0; look < 2; ++look)
        for (int i = 0; i < 16 * 16; ++i) {
            const int x = i % 16, y = i / 16;
            const std::uint8_t rgba[4] = {std::uint8_t(x * 16), std::uint8_t(y * 16), std::uint8_t((x * y) & 255),
                                          std::uint8_t(look == 1 ? 255
                                                       : x < 4   ? 0
                                                                 : (x * 37 + y * 11) & 255)};
            texels[look].insert(texels[look].end(), rgba, rgba + 4);
        }
    dslib::TextureVramManager manager;
    const GLuint textures[2] = {
        manager.addGLES(0x00010040, texels[0].data(), 16 * 16 * 4, nullptr, GL_UNSIGNED_BYTE, 16, 16, 0),
        manager.addGLES(0x00010080, texels[1].data(), 16 * 16 * 4, nullptr, GL_UNSIGNED_BYTE, 16, 16, 0)};
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        std::vector<TableQuad> table;
        for (const Quad& q : scene.quads)
            table.push_back({q.look == PLAIN ? -1 : int(q.look == OPAQUE), q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1,
                             q.v1, q.colour, q.blend, q.kind == LINE, q.kind == MERGED});
        const auto draw = [&](bool plain) {
            return drawQuads(big, cb, table, {textures[0], textures[1]}, plain, [&] {
                return std::vector<GLuint>{plainTexture(16, 16, GL_UNSIGNED_BYTE, texels[0].data()),
                                           plainTexture(16, 16, GL_UNSIGNED_BYTE, texels[1].data())};
            });
        };
        const testsupport::Image ours = draw(false);
        const auto draws = gltest::log().draws;
        const testsupport::Image plain = draw(true);
        ASSERT_EQ(ours.rgba.size(), plain.rgba.size());
        EXPECT_EQ(differingPixels(ours, plain), 0);
        // Every quad expected is drawn, in whatever calls (runs and batches
        // go together), and nothing else.
        int expected = 0, indices = 0;
        for (const Quad& q : scene.quads)
            expected += q.drawn ? (q.kind == LINE ? 2 : 6) : 0;
        for (const gltest::DrawCall& d : draws)
            indices += d.count;
        EXPECT_EQ(indices, expected);
    }
    statecache_InitGLESCache();
}

// Work that a later opaque quad paints over is left out (by scissor boxes,
// so every triangle stays as it was), and a large blended quad draws its
// opaque middle without blending; every pixel must be what the plain GL
// path draws, which draws everything.
TEST_F(CommandBufferTest, WorkPaintedOverLaterDrawsThePixelsOfThePlainPath)
{
    GlContext big{352, 136};
    ASSERT_TRUE(big.ok()) << big.error();
    constexpr int kPanelW = 256, kPanelH = 128;
    // A panel of varied colours: opaque but for a rim six texels wide, whose
    // alpha falls from 250 to 0 towards the edge.
    std::vector<std::uint8_t> panel(kPanelW * kPanelH * 4);
    for (int y = 0; y < kPanelH; ++y)
        for (int x = 0; x < kPanelW; ++x) {
            std::uint8_t* t = &panel[std::size_t(y * kPanelW + x) * 4];
            const int rim = std::min({x, y, 199 - x, 119 - y});
            t[0] = std::uint8_t(x * 7 + y);
            t[1] = std::uint8_t(x * 3 + y * 5);
            t[2] = std::uint8_t(200 - y * 2);
            t[3] = std::uint8_t(rim >= 6 ? 255 : rim < 0 ? 0 : rim * 50);
        }
    // A wash: one white texel stretched over the screen, with its
    // neighbours of another colour, so that linear filtering shades its
    // right and lower halves.
    std::vector<std::uint8_t> wash(8 * 8 * 4, 0);
    for (std::size_t i = 0; i < wash.size(); i += 4) {
        wash[i] = 40;
        wash[i + 1] = 200;
        wash[i + 2] = 90;
        wash[i + 3] = 100;
    }
    std::fill(wash.begin(), wash.begin() + 4, std::uint8_t(255));
    // Opaque tiles of varied colours.
    std::vector<std::uint8_t> tiles(128 * 128 * 4);
    for (std::size_t i = 0; i < tiles.size(); i += 4) {
        tiles[i] = std::uint8_t(i * 13);
        tiles[i + 1] = std::uint8_t(i / 29);
        tiles[i + 2] = std::uint8_t(i / 11);
        tiles[i + 3] = 255;
    }
    struct Picture {
        const std::vector<std::uint8_t>* texels;
        int width, height;
    };
    const Picture pictures[] = {{&wash, 8, 8}, {&panel, kPanelW, kPanelH}, {&tiles, 128, 128}};
    const Rgba white{255, 255, 255, 255}, tint{200, 120, 255, 255}, dim{74, 74, 74, 178};
    const float pw = kPanelW, ph = kPanelH;
    constexpr std::uint16_t alpha = CommandBufferGLES::FLAG_BLEND_ALPHA;
    constexpr std::uint16_t premultiplied = CommandBufferGLES::FLAG_BLEND_PREMULTIPLIED;
    const std::vector<TableQuad> quads = {
        // textures of pictures
        // The wash over the whole screen, under the panel's middle: drawn around it.
        {0, 0, 0, 352, 136, 0, 0, 0.125f, 0.125f, dim, alpha},
        // Wholly under the panel's middle: not drawn.
        {1, 30, 20, 46, 30, 20 / pw, 20 / ph, 36 / pw, 30 / ph, white, alpha},
        // Mostly outside it: drawn.
        {1, 2, 112, 26, 136, 0, 0, 24 / pw, 24 / ph, tint, premultiplied},
        // The panel, rows bottom up: its rim blended, its middle not.
        {1, 4, 122, 204, 2, 0, 120 / ph, 200 / pw, 0, white, alpha},
        // Two opaque tiles drawn in one call, the second over part of the
        // first: the second hides nothing of its own call.
        {2, 212, 12, 228, 28, 0, 0, 0.125f, 0.125f, white, alpha},
        {2, 220, 4, 348, 132, 0, 0, 1, 1, white, alpha},
        // Over the panel's middle, after it: drawn.
        {1, 150, 60, 178, 86, 170 / pw, 60 / ph, 198 / pw, 86 / ph, tint, alpha},
    };
    dslib::TextureVramManager manager;
    std::vector<GLuint> textures;
    for (const Picture& p : pictures)
        textures.push_back(manager.addGLES(0x00010040 + 0x20 * std::uint32_t(textures.size()), p.texels->data(),
                                           std::uint32_t(p.width * p.height * 4), nullptr, GL_UNSIGNED_BYTE,
                                           std::uint32_t(p.width), std::uint32_t(p.height), 0));
    const auto draw = [&](bool plain) {
        return drawQuads(big, cb, quads, textures, plain, [&] {
            std::vector<GLuint> references;
            for (const Picture& p : pictures)
                references.push_back(plainTexture(p.width, p.height, GL_UNSIGNED_BYTE, p.texels->data()));
            return references;
        });
    };
    const testsupport::Image ours = draw(false);
    const auto draws = gltest::log().draws;
    const testsupport::Image plain = draw(true);
    ASSERT_EQ(ours.rgba.size(), plain.rgba.size());
    EXPECT_EQ(differingPixels(ours, plain), 0);
    // The wash in four bands around the panel's middle; the quad under it
    // not at all; the panel's rim in four blended bands and its middle
    // unblended; the two tiles in one call; the last quad whole.
    struct Draw {
        GLuint texture;
        bool blend;
    };
    const Draw expected[] = {{textures[0], true}, {textures[0], true},  {textures[0], true},  {textures[0], true},
                             {textures[1], true}, {textures[1], true},  {textures[1], true},  {textures[1], true},
                             {textures[1], true}, {textures[1], false}, {textures[2], false}, {textures[1], true}};
    ASSERT_EQ(draws.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(draws[i].texture, expected[i].texture) << "draw " << i;
        EXPECT_EQ(draws[i].blend, expected[i].blend) << "draw " << i;
    }
    EXPECT_EQ(draws[10].count, 12);
    statecache_InitGLESCache();
}

TEST_F(CommandBufferTest, FullPoolsGrowInsteadOfOverwritingEarlierDraws)
{
    // 300 entries (more than one block of 256) and enough vertices to cross
    // the 1,024-vertex block: every quad is drawn with its own vertices.
    std::vector<CommandVertex*> runs;
    for (int i = 0; i < 300; ++i) {
        const float x = float(i % 64);
        const float y = float(i / 64);
        CommandEntry* e = queueQuad(cb, x, y, x + 1, y + 1, {255, std::uint8_t(i), 0, 255}, kColoured);
        runs.push_back(e->vertices);
    }
    EXPECT_EQ(cb.getCommandCount(), 300u);
    EXPECT_EQ(cb.getVertexCount(), 1200u);
    // Runs never overlap.
    for (int i = 1; i < 300; ++i)
        EXPECT_TRUE(runs[i] >= runs[i - 1] + 4 || runs[i] + 4 <= runs[i - 1]) << i;
    cb.endCommandBuffer();
    testsupport::Image img = gl.readPixels();
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(img.pixel(i % 64, i / 64), (0xFF000000u | (std::uint32_t(i & 0xFF) << 16) | 0xFFu)) << i;
    EXPECT_EQ(img.pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(299 % 64, 299 / 64), (0xFF000000u | (std::uint32_t(299 & 0xFF) << 16) | 0xFFu));

    // Four vertices when 1,020 are in use come from a fresh run.
    cb.beginCommandBuffer();
    CommandVertex* big = cb.allocVertices(1020);
    CommandVertex* next = cb.allocVertices(4);
    EXPECT_TRUE(next >= big + 1020 || next + 4 <= big);
    // A new frame starts again at the first block.
    cb.beginCommandBuffer();
    EXPECT_EQ(cb.allocVertices(4), big);
}

TEST_F(CommandBufferTest, StaticIndicesAreBoundedByListAndVertices)
{
    // An entry near the end of the block asking for 12 indices (two quads)
    // may only use the vertices left in the block.
    cb.allocVertices(1016);
    CommandEntry* near = queueQuad(cb, 0, 0, 4, 4, {255, 255, 255, 255}, kColoured);
    cb.allocVertices(4); // the next four
    near->indexCount = 12;
    CommandEntry* huge = queueQuad(cb, 0, 0, 4, 4, {255, 255, 255, 255}, kColoured);
    huge->indexCount = 1000;
    cb.endCommandBuffer();
    const auto& draws = gltest::log().draws;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].count, 12); // 1016 + 8 = 1024: both quads fit
    EXPECT_LE(draws[1].count, 384);
}

// An entry's own index list is held to its vertex block as the static one
// is: drawn up to its first index past the block, not at all when that is
// its first, and whole when it stays inside (textured under vertex colours,
// so that the pass looks at every vertex the list reaches).
TEST_F(CommandBufferTest, OwnIndexListsAreBoundedByTheirVertexBlock)
{
    const GLuint texture = solidTexture({255, 255, 255, 255});
    const std::uint16_t flags = kColoured | CommandBufferGLES::FLAG_TEXTURED;
    static std::uint16_t reaching[] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6, 8, 9, 10, 9, 11, 10};
    static std::uint16_t pastAtOnce[] = {1030, 0, 1, 1, 3, 2};
    static std::uint16_t inside[] = {0, 1, 2, 1, 3, 2};
    cb.allocVertices(1016);
    CommandEntry* near = queueQuad(cb, 0, 0, 4, 4, {255, 255, 255, 255}, flags, texture);
    // The last four of the block, opaque white as the quad's own, so that
    // nothing stops a look at the vertices short of the list's end.
    CommandVertex* rest = cb.allocVertices(4);
    std::fill(rest, rest + 4, near->vertices[0]);
    near->indices = reaching;
    near->indexCount = std::uint16_t(std::size(reaching));
    CommandEntry* past = queueQuad(cb, 8, 8, 12, 12, {255, 255, 255, 255}, flags, texture); // a block of its own
    past->indices = pastAtOnce;
    past->indexCount = std::uint16_t(std::size(pastAtOnce));
    CommandEntry* whole = queueQuad(cb, 16, 16, 20, 20, {255, 255, 255, 255}, flags, texture);
    whole->indices = inside;
    whole->indexCount = std::uint16_t(std::size(inside));
    cb.endCommandBuffer();
    const auto& draws = gltest::log().draws;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].count, 12); // the two quads inside the block
    EXPECT_EQ(draws[1].count, 6);
    glDeleteTextures(1, &texture);
    statecache_forgetTexture(texture);
}

TEST(StateCache, SkipsCallsThatChangeNothing)
{
    GlContext gl(8, 8);
    ASSERT_TRUE(gl.ok());
    statecache_InitGLESCache();
    auto& log = gltest::log();
    log.reset();

    statecache_glDisable(GL_BLEND);
    statecache_glDisable(GL_BLEND);
    EXPECT_EQ(log.count("glDisable"), 1);
    statecache_glEnable(GL_BLEND);
    statecache_glEnable(GL_BLEND);
    EXPECT_EQ(log.count("glEnable"), 1);
    // Capabilities outside the cache go to GL every time.
    statecache_glEnable(GL_SCISSOR_TEST);
    statecache_glEnable(GL_SCISSOR_TEST);
    EXPECT_EQ(log.count("glEnable"), 3);
    statecache_glDisable(GL_SCISSOR_TEST);

    // Arrays outside the cache are ignored.
    statecache_glEnableClientState(GL_NORMAL_ARRAY);
    statecache_glEnableClientState(GL_VERTEX_ARRAY); // already on after init
    EXPECT_EQ(log.count("glEnableClientState"), 0);
    statecache_glDisableClientState(GL_COLOR_ARRAY);
    statecache_glDisableClientState(GL_COLOR_ARRAY);
    EXPECT_EQ(log.count("glDisableClientState"), 1);

    statecache_glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(log.count("glBlendFunc"), 0);
    statecache_glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    statecache_glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(log.count("glBlendFunc"), 1);

    statecache_glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(log.count("glBindTexture"), 0);
    statecache_glBindTexture(GL_TEXTURE_2D, 5);
    statecache_glBindTexture(GL_TEXTURE_2D, 5);
    EXPECT_EQ(log.count("glBindTexture"), 1);
    // Forgetting a deleted name makes the next bind of it go to GL again.
    statecache_forgetTexture(5);
    statecache_glBindTexture(GL_TEXTURE_2D, 5);
    EXPECT_EQ(log.count("glBindTexture"), 2);
    // Each unit has its own binding.
    statecache_glActiveTexture(GL_TEXTURE1);
    statecache_glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(log.count("glActiveTexture"), 1);
    statecache_glBindTexture(GL_TEXTURE_2D, 5);
    EXPECT_EQ(log.count("glBindTexture"), 3);
    statecache_glActiveTexture(GL_TEXTURE0);
    statecache_glClientActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(log.count("glClientActiveTexture"), 0);

    statecache_glBindBuffer(GL_ARRAY_BUFFER, 0);
    statecache_glBindBuffer(0x1234, 9); // not a cached target: ignored
    EXPECT_EQ(log.count("glBindBuffer"), 0);

    // Init issues each of its calls.
    log.reset();
    statecache_InitGLESCache();
    EXPECT_EQ(log.count("glBindBuffer"), 2);
    EXPECT_EQ(log.count("glEnable"), 2);
    EXPECT_EQ(log.count("glDisable"), 2);
    EXPECT_EQ(log.count("glEnableClientState"), 3);
    EXPECT_EQ(log.count("glBlendFunc"), 1);
    EXPECT_EQ(log.count("glBindTexture"), 0);
    statecache_glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(log.count("glBindTexture"), 0);
}

} // namespace command_buffer_test
