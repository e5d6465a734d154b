/*
 * Draws one PNG as a textured rectangle in two stages: loadTexture records the path and the
 * header's size, and draw later decodes and uploads the pixels. The stages share m_loaded, the
 * size and m_textureStale, so a new load drops the decoded picture and makes the next visible draw
 * decode and upload again. draw leaves projection and blending to its caller.
 */
#include "app/CBillboard.h"

#include <GLES/gl.h>

#include "app/CTexturePNG.h"
#include "app/GlTexture.h"

CBillboard::CBillboard() = default;

CBillboard::~CBillboard()
{
    // The texture belongs to whatever context is current; a picture outliving
    // its context leaks nothing once the context goes.
    if (m_texture) {
        GLuint name = m_texture;
        glDeleteTextures(1, &name);
    }
}

bool CBillboard::loadTexture(const Glib::ustring& path, const void* sheet)
{
    m_path = path;
    // The old texture name stays in m_texture and is handed to the next upload.
    m_textureStale = true;
    m_picture.reset();
    m_loaded = false;
    m_width = m_height = 0;
    std::uint32_t width = 0, height = 0;
    // Everything was reset above, so a refused sheet or unreadable header leaves size 0x0 with the
    // new path.
    if (sheet || !CTexturePNG::ReadSize(path, width, height)) return false;
    m_loaded = true;
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    return true;
}

bool CBillboard::isLoaded() const
{
    return m_loaded;
}

int CBillboard::getWidth() const
{
    return m_width;
}

int CBillboard::getHeight() const
{
    return m_height;
}

namespace {

GLenum glFormat(int format)
{
    switch (format) {
    case CTexturePNG::kFormatGrey: return GL_LUMINANCE;
    case CTexturePNG::kFormatGreyAlpha: return GL_LUMINANCE_ALPHA;
    case CTexturePNG::kFormatRGB: return GL_RGB;
    default: return GL_RGBA;
    }
}

} // namespace

void CBillboard::draw()
{
    if (!m_visible || !m_loaded) return;
    if (!m_picture) {
        m_picture = std::make_unique<CTexturePNG>(m_path, true, true, true);
        // The decoded size must match the one already reported to callers. A mismatch clears
        // m_loaded, so later draws return early instead of decoding the same file every frame.
        if (!m_picture->IsValid() || int(m_picture->GetWidth()) != m_width || int(m_picture->GetHeight()) != m_height) {
            m_picture.reset();
            m_loaded = false;
            m_width = m_height = 0;
            return;
        }
    }
    if (m_textureStale || !m_texture) {
        m_texture = platform::UploadTexture(m_texture, glFormat(m_picture->GetFormat()),
                                            static_cast<int>(m_picture->GetWidth()),
                                            static_cast<int>(m_picture->GetHeight()), m_picture->GetData());
        m_textureStale = false;
    }
    // The origin is whole pixels, so it is scaled to 16.16 in 64 bits first: position 655360
    // (10.0) with origin 3 gives 458752 / 65536 = 7.
    const GLfloat x0 = static_cast<GLfloat>(m_position.x - m_origin.x * 65536LL) / 65536.0f;
    const GLfloat y0 = static_cast<GLfloat>(m_position.y - m_origin.y * 65536LL) / 65536.0f;
    const GLfloat x1 = x0 + static_cast<GLfloat>(m_picture->GetWidth());
    const GLfloat y1 = y0 + static_cast<GLfloat>(m_picture->GetHeight());
    // Rows were flipped at load, so texture row 0 is the picture's bottom.
    const GLfloat vertices[] = {x0, y0, x1, y0, x0, y1, x1, y1};
    const GLfloat coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glColor4f(1, 1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The pointers refer to arrays on this stack frame, so both are switched off before returning.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
}
