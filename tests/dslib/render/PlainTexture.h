#pragma once
// The texture the command buffer tests draw their plain GL reference with:
// the texels as they came, linear filtering, clamped edges.

#include <GLES/gl.h>

namespace rendertest {

// Makes, binds and fills a texture of RGBA texels of the given GL type.
inline GLuint plainTexture(GLsizei width, GLsizei height, GLenum type, const void* texels)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, type, texels);
    return name;
}

} // namespace rendertest
