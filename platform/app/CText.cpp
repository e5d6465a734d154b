/*
 * Draws strings as textured quads cut from one glyph sheet. The setters only store values; draw
 * calls prepareFont, which compares the path made from font and size with the last one tried and,
 * when they differ, loads new glyphs and marks the texture stale. The upload also happens inside
 * draw, so a GL context must be current there. All texts share one locked list of paths that
 * failed to load.
 */
#include "app/CText.h"

#include <GLES/gl.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

#include "app/BitmapFont.h"
#include "app/CDrawManager.h"
#include "app/GlTexture.h"

CText::CText() = default;

CText::~CText()
{
    // As with pictures: the texture belongs to whatever context is current.
    if (m_texture) {
        GLuint name = m_texture;
        glDeleteTextures(1, &name);
    }
}

std::string CText::renderingPath(const std::string& fontPath, int size)
{
    if (fontPath.empty() || size <= 0) return std::string();
    const std::size_t slash = fontPath.find_last_of('/');
    const std::size_t dot = fontPath.find_last_of('.');
    // A dot counts as the start of an extension only after the last slash: "a.b/sans" at size 12
    // gives "a.b/sans-12.fnt", not "a-12.fnt".
    const std::size_t stem =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : fontPath.size();
    return fontPath.substr(0, stem) + "-" + std::to_string(size) + ".fnt";
}

namespace {

// Renderings that could not be loaded: each is tried and reported once, not
// on every text that asks for it.
struct Unusable {
    std::mutex lock;
    std::set<std::string> paths;
};

Unusable& unusable()
{
    static Unusable list;
    return list;
}

bool knownUnusable(const std::string& path)
{
    Unusable& u = unusable();
    std::lock_guard<std::mutex> guard(u.lock);
    return u.paths.count(path) != 0;
}

void noteUnusable(const std::string& path)
{
    Unusable& u = unusable();
    std::lock_guard<std::mutex> guard(u.lock);
    // The insert succeeds only for a new path, so two texts that both failed on the same file
    // still print one message.
    if (u.paths.insert(path).second)
        std::fprintf(stderr, "text: no usable bitmap font %s, its texts are not drawn\n", path.c_str());
}

} // namespace

bool CText::prepareFont()
{
    const std::string path = renderingPath(m_font, m_size);
    if (path != m_loadedPath) {
        // Recorded before the load is tried, so a failure is not repeated on each draw while font
        // and size stay the same. Dropping the old glyphs keeps the previous font from being drawn
        // in place of one that failed.
        m_loadedPath = path;
        m_glyphs.reset();
        m_textureStale = true;
        if (!path.empty() && !knownUnusable(path)) {
            auto font = std::make_unique<BitmapFont>();
            if (font->load(path))
                m_glyphs = std::move(font);
            else
                noteUnusable(path);
        }
    }
    if (!m_glyphs) return false;
    if (m_textureStale || !m_texture) {
        m_texture = platform::UploadTexture(m_texture, GL_ALPHA, m_glyphs->sheetWidth(), m_glyphs->sheetHeight(),
                                            m_glyphs->alpha().data());
        m_textureStale = false;
    }
    return true;
}

void CText::draw(const tColor* colour)
{
    ++m_draws;
    if (m_text.empty() || !prepareFont()) return;
    const BitmapFont& font = *m_glyphs;
    const tColor& c = colour ? *colour : m_colour;
    // 16.16 fixed point: 98304 becomes 1.5 pixels.
    const GLfloat left = static_cast<GLfloat>(m_position.x) / 65536.0f;
    GLfloat baseline = static_cast<GLfloat>(m_position.y) / 65536.0f;
    const GLfloat texelW = 1.0f / static_cast<GLfloat>(font.sheetWidth());
    const GLfloat texelH = 1.0f / static_cast<GLfloat>(font.sheetHeight());
    // Two triangles per glyph: x, y and u, v for each corner.
    std::vector<GLfloat> vertices;
    std::vector<GLfloat> coords;
    GLfloat pen = left;
    for (gunichar ch : m_text) {
        if (ch == '\n') {
            pen = left;
            baseline -= static_cast<GLfloat>(font.lineHeight());
            continue;
        }
        if (ch == ' ' || ch == 0xA0) {
            pen += static_cast<GLfloat>(font.spaceWidth());
            continue;
        }
        const BitmapFont::Glyph& g = font.glyph(ch);
        // A glyph without pixels adds no triangles, but the pen still moves by its advance below.
        if (g.width > 0 && g.height > 0) {
            const GLfloat x0 = pen + static_cast<GLfloat>(g.xOffset);
            const GLfloat x1 = x0 + static_cast<GLfloat>(g.width);
            // Screen y grows upwards while yOffset counts down from the ascent line: baseline 100,
            // ascent 10, yOffset 2 and height 8 give y1 = 108 and y0 = 100. Sheet rows run
            // downwards, so vTop goes with y1.
            const GLfloat y1 = baseline + static_cast<GLfloat>(font.ascent() - g.yOffset);
            const GLfloat y0 = y1 - static_cast<GLfloat>(g.height);
            const GLfloat u0 = static_cast<GLfloat>(g.sheetX) * texelW;
            const GLfloat u1 = static_cast<GLfloat>(g.sheetX + g.width) * texelW;
            const GLfloat vTop = static_cast<GLfloat>(g.sheetY) * texelH;
            const GLfloat vBottom = static_cast<GLfloat>(g.sheetY + g.height) * texelH;
            const GLfloat quad[] = {x0, y0, x1, y0, x0, y1, x1, y0, x1, y1, x0, y1};
            const GLfloat uv[] = {u0, vBottom, u1, vBottom, u0, vTop, u1, vBottom, u1, vTop, u0, vTop};
            vertices.insert(vertices.end(), std::begin(quad), std::end(quad));
            coords.insert(coords.end(), std::begin(uv), std::end(uv));
        }
        pen += static_cast<GLfloat>(g.advance);
    }
    // A text of only spaces and line feeds ends here, before any GL state is changed.
    if (vertices.empty()) return;
    CDrawManager::SetScreenProjection();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4ub(c.r, c.g, c.b, c.a);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 2));
    // The arrays point into the local vectors, which are freed on return; left enabled, they could
    // make a later draw read freed memory.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    // Back to white, so the next modulated texture is not tinted by this text's colour.
    glColor4f(1, 1, 1, 1);
}
