#include "app/CText.h"

#include <GLES/gl.h>

#include <vector>

#include "app/CDrawManager.h"

void CText::draw(const tColor* colour)
{
    ++m_draws;
    const tColor& c = colour ? *colour : m_colour;
    const GLfloat size = static_cast<GLfloat>(m_size > 0 ? m_size : 1);
    const GLfloat advance = size * 0.6f;
    const GLfloat width = size * 0.5f;
    const GLfloat height = size * 0.75f;
    GLfloat x = static_cast<GLfloat>(m_position.x) / 65536.0f;
    const GLfloat y = static_cast<GLfloat>(m_position.y) / 65536.0f;
    std::vector<GLfloat> triangles;
    for (gunichar ch : m_text) {
        if (ch != ' ') {
            const GLfloat cell[] = {x, y, x + width, y, x, y + height, x + width, y, x + width, y + height, x, y + height};
            triangles.insert(triangles.end(), std::begin(cell), std::end(cell));
        }
        x += advance;
    }
    if (triangles.empty()) return;
    CDrawManager::SetScreenProjection();
    glDisable(GL_TEXTURE_2D);
    glColor4ub(c.r, c.g, c.b, c.a);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, triangles.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4f(1, 1, 1, 1);
}
