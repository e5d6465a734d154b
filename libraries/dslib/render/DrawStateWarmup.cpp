#include "dslib/render/DrawStateWarmup.h"

#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"

#include <GLES/gl.h>

#include <algorithm>

namespace dslib {

namespace {

// Keys of the manager's table that no picture of the title uses.
constexpr std::uint32_t kTextureKeyBase = 0xFFFFFF00u;
constexpr unsigned kTextureSide = 8;

// Far outside any view, so whatever the projection nothing lands on screen.
constexpr float kAway = -16384.0f;

GLenum glPrimitive(unsigned flags)
{
    switch (flags & CommandBufferGLES::FLAG_PRIMITIVE_MASK) {
    case CommandBufferGLES::FLAG_TRIANGLE_STRIP: return GL_TRIANGLE_STRIP;
    case CommandBufferGLES::FLAG_LINES: return GL_LINES;
    default: return GL_TRIANGLES;
    }
}

std::vector<DrawState> listStates()
{
    const unsigned kinds = unsigned(DrawStateWarmup::textureKinds().size());
    std::vector<DrawState> list;
    const auto add = [&list](const DrawState& s) {
        if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
    };
    // The draw pass: each primitive a command may ask for; textured or not;
    // vertex colours or not; blending as asked (and off where it finds the
    // pixels opaque); for textures, the environment (REPLACE under opaque
    // white vertex colours) and the filtering (nearest for one texel per
    // pixel) it picks per command; and the scissored bands it draws around
    // covered work.
    const unsigned primitives[] = {CommandBufferGLES::FLAG_TRIANGLES, CommandBufferGLES::FLAG_TRIANGLE_STRIP,
                                   CommandBufferGLES::FLAG_LINES, CommandBufferGLES::FLAG_TRIANGLES_ALT};
    const DrawState::Blend blends[] = {DrawState::OPAQUE, DrawState::SOURCE_ALPHA, DrawState::PREMULTIPLIED};
    // The queue's textures are the manager's; the texel colour replaces the
    // vertex colour only under opaque white vertex colours.
    const auto queued = [](unsigned texels) { return DrawStateWarmup::textureKinds()[texels].throughManager; };
    // The common ones first: textured, blended triangles.
    for (const bool textured : {true, false})
        for (const unsigned primitive : primitives)
            for (const bool scissor : {false, true})
                for (const DrawState::Blend blend : blends)
                    for (const bool colours : {true, false})
                        for (unsigned texels = 0; texels < (textured ? kinds : 1u); ++texels)
                            for (const bool replace : {false, true})
                                for (const bool nearest : {false, true})
                                    if (textured ? queued(texels) && (colours || !replace) : !replace && !nearest)
                                        add({DrawState::QUEUE, textured, colours, blend, replace, nearest,
                                             std::uint8_t(texels), glPrimitive(primitive), scissor});
    // The background layers: textured triangles without blending or vertex
    // colours, laid one texel per pixel (nearest, REPLACE) or not.
    for (unsigned texels = 0; texels < kinds; ++texels)
        for (const bool exact : {true, false})
            add({DrawState::LAYER, true, false, DrawState::OPAQUE, exact, exact, std::uint8_t(texels), GL_TRIANGLES,
                 false});
    // Immediate drawing and the fade overlay: one flat colour, blended by
    // its alpha or opaque.
    for (const GLenum primitive : {GL_TRIANGLE_STRIP, GL_TRIANGLES, GL_LINES})
        for (const DrawState::Blend blend : {DrawState::OPAQUE, DrawState::SOURCE_ALPHA})
            add({DrawState::PLAIN, false, false, blend, false, false, 0, primitive, false});
    return list;
}

} // namespace

const std::vector<DrawStateWarmup::TextureKind>& DrawStateWarmup::textureKinds()
{
    static const std::vector<TextureKind> kinds = [] {
        // Every texel type the manager is handed (the picture formats it
        // converts), and the animation player's texels written straight to GL.
        std::vector<TextureKind> list;
        for (std::uint32_t code = 0; code < 8; ++code) {
            const std::uint32_t type = TextureVramManager::convertToNativeTextureFormat(code);
            const bool known =
                std::any_of(list.begin(), list.end(), [&](const TextureKind& k) { return k.glType == type; });
            if (type != 0 && !known) list.push_back({true, type});
        }
        list.push_back({false, GL_UNSIGNED_SHORT_5_5_5_1});
        return list;
    }();
    return kinds;
}

const std::vector<DrawState>& DrawStateWarmup::states()
{
    static const std::vector<DrawState> list = listStates();
    return list;
}

DrawStateWarmup::DrawStateWarmup(TextureVramManager* textures) : m_manager(textures)
{}

DrawStateWarmup::~DrawStateWarmup()
{
    releaseTextures();
}

void DrawStateWarmup::makeTextures()
{
    m_made = true;
    static const std::uint8_t texels[kTextureSide * kTextureSide * 4] = {};
    const std::vector<TextureKind>& kinds = textureKinds();
    m_textures.assign(kinds.size(), 0);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const TextureKind& kind = kinds[i];
        if (kind.throughManager) {
            if (!m_manager) continue;
            const std::uint32_t bytes = kind.glType == GL_UNSIGNED_BYTE ? 4 : 2;
            m_textures[i] =
                m_manager->addGLES(kTextureKeyBase + std::uint32_t(i), texels, kTextureSide * kTextureSide * bytes,
                                   "DrawStateWarmup", kind.glType, kTextureSide, kTextureSide);
            continue;
        }
        GLuint texture = TextureVramManager::newBoundTexture();
        while (glGetError() != GL_NO_ERROR) {
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTextureSide, kTextureSide, 0, GL_RGBA, kind.glType, texels);
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &texture);
            statecache_forgetTexture(texture);
            texture = 0;
        }
        m_textures[i] = texture;
    }
}

void DrawStateWarmup::releaseTextures()
{
    const std::vector<TextureKind>& kinds = textureKinds();
    for (std::size_t i = 0; i < m_textures.size(); ++i) {
        if (m_textures[i] == 0) continue;
        if (kinds[i].throughManager) {
            if (m_manager) m_manager->removeGLES(kTextureKeyBase + std::uint32_t(i), true);
        } else {
            GLuint texture = m_textures[i];
            glDeleteTextures(1, &texture);
            statecache_forgetTexture(texture);
        }
    }
    m_textures.clear();
}

bool DrawStateWarmup::step(unsigned count)
{
    const std::vector<DrawState>& list = states();
    if (m_next >= list.size()) return false;
    if (!m_made) makeTextures();
    for (unsigned i = 0; i < count && m_next < list.size(); ++i)
        draw(list[m_next++]);
    // What the drawing code does not set for itself before it draws goes
    // back as it found it: the texture environment, the scissor test.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    statecache_glDisable(GL_SCISSOR_TEST);
    if (m_next >= list.size()) releaseTextures();
    return m_next < list.size();
}

void DrawStateWarmup::draw(const DrawState& s)
{
    const GLuint texture = s.textured && s.texels < m_textures.size() ? m_textures[s.texels] : 0;
    if (s.textured && texture == 0) return;

    statecache_glDisable(GL_CULL_FACE);
    statecache_glEnableClientState(GL_VERTEX_ARRAY);
    if (s.textured) {
        statecache_glEnable(GL_TEXTURE_2D);
        statecache_glBindTexture(GL_TEXTURE_2D, texture);
        const GLint filter = s.nearest ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, s.replace ? GL_REPLACE : GL_MODULATE);
        statecache_glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        statecache_glDisable(GL_TEXTURE_2D);
        statecache_glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (s.colours)
        statecache_glEnableClientState(GL_COLOR_ARRAY);
    else
        statecache_glDisableClientState(GL_COLOR_ARRAY);
    switch (s.blend) {
    case DrawState::OPAQUE: statecache_glDisable(GL_BLEND); break;
    case DrawState::SOURCE_ALPHA:
        statecache_glEnable(GL_BLEND);
        statecache_glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case DrawState::PREMULTIPLIED:
        statecache_glEnable(GL_BLEND);
        statecache_glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
    if (s.scissor)
        statecache_glEnable(GL_SCISSOR_TEST);
    else
        statecache_glDisable(GL_SCISSOR_TEST);

    // Every corner at one point far away: no area, nothing in view.
    switch (s.layout) {
    case DrawState::QUEUE: {
        static CommandVertex quad[4];
        static const GLushort indices[6] = {0, 1, 2, 1, 3, 2};
        for (CommandVertex& v : quad)
            v = {kAway, kAway, 0.0f, 0.0f, 0.0f, 255, 255, 255, 255};
        glVertexPointer(2, GL_FLOAT, sizeof(CommandVertex), &quad->x);
        if (s.textured) glTexCoordPointer(2, GL_FLOAT, sizeof(CommandVertex), &quad->u);
        if (s.colours) glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(CommandVertex), &quad->r);
        glDrawElements(s.primitive, 6, GL_UNSIGNED_SHORT, indices);
        break;
    }
    case DrawState::LAYER: {
        static float corners[6][4];
        for (auto& c : corners) {
            c[0] = c[1] = kAway;
            c[2] = c[3] = 0.0f;
        }
        glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), corners[0]);
        glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), corners[0] + 2);
        glDrawArrays(s.primitive, 0, 6);
        break;
    }
    case DrawState::PLAIN: {
        static float corners[4][3];
        for (auto& c : corners) {
            c[0] = c[1] = kAway;
            c[2] = 0.0f;
        }
        glVertexPointer(3, GL_FLOAT, 0, corners[0]);
        glDrawArrays(s.primitive, 0, 4);
        break;
    }
    }
}

} // namespace dslib
