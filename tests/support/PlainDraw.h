#pragma once
// Plain GL drawing of the command buffer's vertices, the reference that the
// drawing tests and benches hold the command buffer to: the vertex arrays
// pointed at the vertices as the command buffer lays them out (stride 24),
// then one glDrawElements. The caller sets texturing, blending and which
// client arrays are on.

#include "dslib/render/CommandBufferGLES.h"

#include <GLES/gl.h>

namespace testsupport {

// Draws `count` indices of `mode` from the vertices at `v`, with their
// texture coordinates when `textured` and their colours when `coloured`.
inline void drawVertices(const dslib::CommandVertex* v, GLenum mode, GLsizei count, const GLushort* indices,
                         bool textured = true, bool coloured = true)
{
    glVertexPointer(2, GL_FLOAT, sizeof(dslib::CommandVertex), &v->x);
    if (textured) glTexCoordPointer(2, GL_FLOAT, sizeof(dslib::CommandVertex), &v->u);
    if (coloured) glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(dslib::CommandVertex), &v->r);
    glDrawElements(mode, count, GL_UNSIGNED_SHORT, indices);
}

} // namespace testsupport
