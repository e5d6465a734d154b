// The drawing-state warm-up draws every combination of GL state that the
// title's drawing reaches, and nothing that shows. This program defines the
// GL draw entry points itself (the engine's calls land here first) and notes
// the state GL is in at each draw, as the driver sees it.
#include "dslib/render/DrawStateWarmup.h"
#include "NitroMain.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/FLCPlayer.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/ImmediateDraw.h"
#include "dslib/render/TextureVramManager.h"
#include "port/Display.h"
#include "support/FlcWriter.h"
#include "support/GlContext.h"
#include "support/ServiceScope.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <dlfcn.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// What decides the driver's shader for a draw.
struct Seen {
    GLint vertexSize, vertexStride;
    bool textured, colours, blend;
    GLint blendSrc, blendDst, envMode, filter, texelFormat, texelType;
    GLenum primitive;
    bool scissor;

    auto tie() const
    {
        return std::tie(vertexSize, vertexStride, textured, colours, blend, blendSrc, blendDst, envMode, filter,
                        texelFormat, texelType, primitive, scissor);
    }
    bool operator<(const Seen& o) const { return tie() < o.tie(); }
    std::string text() const
    {
        std::ostringstream s;
        s << "vertices " << vertexSize << "/" << vertexStride << (textured ? ", textured" : ", flat")
          << (colours ? ", vertex colours" : "") << ", blend "
          << (blend ? std::to_string(blendSrc) + "/" + std::to_string(blendDst) : "off");
        if (textured)
            s << ", env 0x" << std::hex << envMode << ", filter 0x" << filter << ", texels 0x" << texelFormat << "/0x"
              << texelType << std::dec;
        s << ", primitive " << primitive << (scissor ? ", scissored" : "");
        return s.str();
    }
};

bool s_noting = false;
std::set<Seen> s_seen;
std::map<GLuint, std::pair<GLint, GLint>> s_texels; // texture name: format and type of its last upload

template <typename F>
F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void note(GLenum mode)
{
    if (!s_noting) return;
    Seen s{};
    glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &s.vertexSize);
    glGetIntegerv(GL_VERTEX_ARRAY_STRIDE, &s.vertexStride);
    s.textured = glIsEnabled(GL_TEXTURE_2D);
    s.colours = glIsEnabled(GL_COLOR_ARRAY);
    s.blend = glIsEnabled(GL_BLEND);
    if (s.blend) {
        glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
        glGetIntegerv(GL_BLEND_DST, &s.blendDst);
    }
    if (s.textured) {
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.envMode);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &s.filter);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        const auto it = s_texels.find(GLuint(bound));
        if (it != s_texels.end()) std::tie(s.texelFormat, s.texelType) = it->second;
    }
    s.primitive = mode;
    s.scissor = glIsEnabled(GL_SCISSOR_TEST);
    s_seen.insert(s);
}

} // namespace

extern "C" GL_API void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    static auto fn = real<void(GL_APIENTRY*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    note(mode);
    fn(mode, count, type, indices);
}

extern "C" GL_API void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    static auto fn = real<void(GL_APIENTRY*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    note(mode);
    fn(mode, first, count);
}

extern "C" GL_API void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                                GLsizei height, GLint border, GLenum format, GLenum type,
                                                const void* pixels)
{
    static auto fn =
        real<void(GL_APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
            "glTexImage2D");
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    s_texels[GLuint(bound)] = {GLint(format), GLint(type)};
    fn(target, level, internalformat, width, height, border, format, type, pixels);
}

namespace draw_state_warmup_test {

using dslib::CommandBufferGLES;
using dslib::CommandVertex;
using dslib::DrawStateWarmup;
using testsupport::GlContext;

namespace {

constexpr int kWidth = 320, kHeight = 240;

class DrawStateWarmupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << gl.error();
        gl.setPixelProjection();
        gl.clear(30, 60, 90);
        statecache_InitGLESCache();
        s_seen.clear();
    }
    void TearDown() override { s_noting = false; }

    // The states the whole warm-up draws.
    std::set<Seen> warmUp()
    {
        s_seen.clear();
        s_noting = true;
        DrawStateWarmup warmup(&manager);
        while (warmup.step(7)) {
        }
        s_noting = false;
        std::set<Seen> seen;
        seen.swap(s_seen);
        return seen;
    }

    GlContext gl{kWidth, kHeight};
    dslib::TextureVramManager manager;
};

// A picture as the title's come: through the manager in a texel type it is
// handed, wholly opaque, see-through on its right half, or of one colour;
// small, or large enough to cover the work under it.
struct Picture {
    GLuint name;
    float width, height;
};

std::vector<Picture> pictures(dslib::TextureVramManager& manager, std::vector<std::vector<std::uint16_t>>& keep)
{
    std::vector<Picture> list;
    std::uint32_t key = 0x00020000;
    for (std::uint32_t code = 0; code < 8; ++code) {
        const std::uint32_t type = dslib::TextureVramManager::convertToNativeTextureFormat(code);
        if (type == 0) continue;
        for (int look = 0; look < 3; ++look)
            for (const std::uint32_t width : {32u, 256u}) {
                const std::uint32_t height = width / 2, perTexel = type == GL_UNSIGNED_BYTE ? 2 : 1;
                keep.emplace_back(width * height * perTexel);
                std::vector<std::uint16_t>& t = keep.back();
                for (std::size_t i = 0; i < t.size(); ++i) {
                    const bool clear = look == 1 && (i / perTexel) % width >= width / 2;
                    t[i] = clear       ? std::uint16_t(i * 77) & 0xFFF0
                           : look == 2 ? 0xFFFF
                                       : std::uint16_t(i * 131) | 0x800F;
                    if (perTexel == 2 && !clear && i % 2 == 1) t[i] |= 0xFF00;
                }
                const GLuint name =
                    manager.addGLES(++key, t.data(), std::uint32_t(t.size() * 2), nullptr, type, width, height);
                list.push_back({name, float(width), float(height)});
            }
    }
    return list;
}

// An animation player on a clock that the test steps one engine frame at a
// time.
class SteppedPlayer : public dslib::FLCPlayer {
public:
    explicit SteppedPlayer(unsigned layer) : FLCPlayer(layer, nullptr) {}
    void step()
    {
        m_clock += 16667;
        update();
    }

protected:
    std::uint64_t now() const override { return m_clock; }

private:
    std::uint64_t m_clock = 1000000;
};

// Frames of the command buffer: every kind of command (flags drawn from
// every bit the draw pass reads, textured or not, one texel per pixel or
// scaled or between pixels, opaque white or tinted or see-through vertex
// colours, under and over covering quads).
void drawCommandBufferFrames(GlContext& gl, const std::vector<Picture>& textures)
{
    CommandBufferGLES cb;
    std::mt19937 random(90);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    unsigned flagsDrawn = 0;
    for (int frame = 0; frame < 300; ++frame) {
        gl.setPixelProjection();
        statecache_InitGLESCache();
        cb.beginCommandBuffer();
        const int commands = 1 + pick(6);
        for (int c = 0; c < commands; ++c) {
            const Picture& p = textures[std::size_t(pick(int(textures.size())))];
            CommandVertex* v = cb.allocVertices(4);
            dslib::CommandEntry* e = cb.allocCommandEntry();
            e->flags = std::uint16_t(random() & CommandBufferGLES::FLAGS_READ);
            if (pick(4) != 0) e->flags &= ~CommandBufferGLES::FLAG_PRIMITIVE_MASK;
            flagsDrawn |= e->flags;
            e->texture = p.name;
            e->vertices = v;
            e->indexCount = 6;
            // One texel per pixel on whole pixels, or scaled, or between pixels.
            const int how = pick(3);
            const float x0 = float(pick(int(kWidth - p.width / 2))) + (how == 2 ? 0.5f : 0.0f);
            const float y0 = float(pick(int(kHeight - p.height / 2)));
            const float w = how == 1 ? p.width * 1.5f : p.width, h = how == 1 ? p.height * 1.5f : p.height;
            const std::uint8_t tint = pick(2) ? 255 : 180, alpha = pick(3) ? 255 : 140;
            const float xs[4] = {x0, x0 + w, x0, x0 + w}, ys[4] = {y0, y0, y0 + h, y0 + h};
            const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
            for (int i = 0; i < 4; ++i)
                v[i] = CommandVertex{xs[i], ys[i], 0.0f, us[i], vs[i], 255, tint, 255, alpha};
        }
        cb.endCommandBuffer();
    }
    EXPECT_EQ(unsigned(CommandBufferGLES::FLAGS_READ), flagsDrawn) << "a flag the pass reads was never drawn";
}

// The flat immediate drawing: opaque, see-through, lines.
void drawImmediately()
{
    for (const int alpha : {31, 12}) {
        dslib::drawSolidQuad(2, 2, 8, 8, 0, 0x7FFF, alpha, -1);
        dslib::drawLine(0, 0, 20, 9, 0, 0x001F, alpha, 1);
        dslib::drawLine(0, 0, 20, 9, 0, 0x001F, alpha, 3);
    }
}

// A background layer of each picture, laid one texel per pixel under the
// graphics view and scaled under another projection.
void drawBackgroundLayers(GlContext& gl, const std::vector<Picture>& textures)
{
    dslib::BGLayer layer(0);
    for (const Picture& p : textures) {
        layer.switchToiPhoneBGMode(p.name, unsigned(p.width), unsigned(p.height), unsigned(p.width),
                                   unsigned(p.height));
        for (const bool exact : {true, false}) {
            gl.setPixelProjection();
            if (!exact) {
                glMatrixMode(GL_PROJECTION);
                glScalef(2.0f, 2.0f, 1.0f);
                glMatrixMode(GL_MODELVIEW);
            }
            layer.vblank(0);
        }
    }
    gl.setPixelProjection();
}

// The animation player's frames: the first through the texture manager,
// the later ones written over the layer's texture straight in GL; its layer
// drawn after each.
void playAnimation(dslib::TextureVramManager& manager)
{
    dslib::GlobalTable table;
    testsupport::ServiceScope scope(table);
    table.textureVramManager = &manager;
    dslib::BGManager& bg = scope.make(&dslib::GlobalTable::bgManager);
    ASSERT_TRUE(bg.init(dslib::FLCPlayer::getFLCSpec(dslib::SCREEN_CHOICE_1)));
    testsupport::FlcWriter flc(64, 48);
    const std::vector<std::uint8_t> picture(64 * 48, 1);
    flc.frame(0).palette(0, {{0, 0, 0}, {200, 40, 90}}).literal(picture);
    flc.frame(0).black();
    flc.frame(0).literal(picture);
    const testsupport::FlcWriter::Bytes bytes = flc.build();
    SteppedPlayer player(0);
    ASSERT_TRUE(player.openFLC(bytes.data(), bytes.size(), 0));
    for (int frame = 0; frame < 3; ++frame) {
        player.step();
        bg.vblank();
    }
    EXPECT_NE(0u, bg.getLayer(0)->getTextureID()) << "the animation reached its layer";
    bg.getLayer(0)->freeTexture();
    table.textureVramManager = nullptr;
}

// The frame's fade: every brightness from black to white.
void fade()
{
    const std::int32_t saved = g_screenBrightness;
    for (int level = -16; level <= 16; ++level) {
        g_screenBrightness = level;
        drawBrightnessOverlay();
    }
    g_screenBrightness = saved;
}

// Every state that the title's drawing paths reach is one that the warm-up
// drew: the draw pass over frames of every kind of command, the immediate
// drawing, the background layers, the animation player's uploads and the
// fade. Each path must reach some state, so that none is left out unseen.
TEST_F(DrawStateWarmupTest, NoDrawingPathReachesAStateTheWarmUpLeavesOut)
{
    const std::set<Seen> warmed = warmUp();
    std::vector<std::vector<std::uint16_t>> texels;
    const std::vector<Picture> textures = pictures(manager, texels);
    struct Path {
        const char* name;
        std::function<void()> draw;
    };
    const Path paths[] = {
        {"command-buffer frames", [&] { drawCommandBufferFrames(gl, textures); }},
        {"immediate drawing", [] { drawImmediately(); }},
        {"background layers", [&] { drawBackgroundLayers(gl, textures); }},
        {"the animation player's uploads", [&] { playAnimation(manager); }},
        {"the fade", [] { fade(); }},
    };
    std::set<Seen> all;
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        statecache_InitGLESCache();
        s_seen.clear();
        s_noting = true;
        path.draw();
        s_noting = false;
        std::string missing;
        for (const Seen& s : s_seen)
            if (!warmed.count(s)) missing += "\n  " + s.text();
        EXPECT_TRUE(missing.empty()) << "drawn but not warmed up:" << missing;
        EXPECT_FALSE(s_seen.empty()) << "drew nothing";
        all.insert(s_seen.begin(), s_seen.end());
    }
    EXPECT_GE(all.size(), 20u) << "the paths reach few states";
}

// Nothing the warm-up draws shows, and it leaves the state that the drawing
// code does not set for itself as it found it.
TEST_F(DrawStateWarmupTest, DrawsNoPixelAndRestoresTheTextureEnvironmentAndScissor)
{
    const testsupport::Image before = gl.readPixels();
    DrawStateWarmup warmup(&manager);
    unsigned steps = 0;
    while (warmup.step(50)) {
        ++steps;
        GLint env = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        EXPECT_EQ(GL_MODULATE, env);
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    }
    EXPECT_TRUE(warmup.done());
    EXPECT_FALSE(warmup.step(50));
    EXPECT_GT(steps, 1u);
    EXPECT_EQ(before.rgba, gl.readPixels().rgba);
    EXPECT_EQ(0u, manager.textureLoadedGLES(0xFFFFFF00u)) << "its textures are released at the end";
}

} // namespace

} // namespace draw_state_warmup_test
