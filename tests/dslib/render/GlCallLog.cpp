/*
 * Stands between the program and the GL driver: it defines GL functions under their real names,
 * notes the call in one shared log and then calls the next definition of the same symbol. One
 * macro stamps out the functions that need nothing but a count by name. Texture deletion and
 * indexed drawing are written out by hand because they also record which textures went and what
 * state the draw ran with.
 */
#include "GlCallLog.h"

#include <dlfcn.h>

namespace gltest {

// Built on first use, so a GL call made while other files' statics are still being set up finds a
// ready log.
GlCallLog& log()
{
    static GlCallLog instance;
    return instance;
}

} // namespace gltest

namespace {

template <typename F>
F real(const char* name)
{
    // RTLD_NEXT searches the libraries loaded after this one. An ordinary lookup could find the
    // wrapper itself, which would then call itself without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void note(const char* name)
{
    ++gltest::log().calls[name];
}

} // namespace

// The name serves as both symbol and map key. The static pointer is looked up on the first call
// and kept. As args comes with its own brackets, "fn args" turns into a call such as fn (s, d).
#define FORWARD(name, params, args, types)                                                                             \
    extern "C" GL_API void GL_APIENTRY name params                                                                     \
    {                                                                                                                  \
        static auto fn = real<void(GL_APIENTRY*) types>(#name);                                                        \
        note(#name);                                                                                                   \
        fn args;                                                                                                       \
    }

FORWARD(glEnable, (GLenum cap), (cap), (GLenum))
FORWARD(glDisable, (GLenum cap), (cap), (GLenum))
FORWARD(glEnableClientState, (GLenum a), (a), (GLenum))
FORWARD(glDisableClientState, (GLenum a), (a), (GLenum))
FORWARD(glBlendFunc, (GLenum s, GLenum d), (s, d), (GLenum, GLenum))
FORWARD(glBindTexture, (GLenum t, GLuint n), (t, n), (GLenum, GLuint))
FORWARD(glBindBuffer, (GLenum t, GLuint n), (t, n), (GLenum, GLuint))
FORWARD(glActiveTexture, (GLenum u), (u), (GLenum))
FORWARD(glClientActiveTexture, (GLenum u), (u), (GLenum))
FORWARD(glGenTextures, (GLsizei n, GLuint* t), (n, t), (GLsizei, GLuint*))
FORWARD(glTexImage2D,
        (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format,
         GLenum type, const void* pixels),
        (target, level, internalformat, width, height, border, format, type, pixels),
        (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))
FORWARD(glDrawArrays, (GLenum m, GLint f, GLsizei c), (m, f, c), (GLenum, GLint, GLsizei))
FORWARD(glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h), (GLint, GLint, GLsizei, GLsizei))

extern "C" GL_API void GL_APIENTRY glDeleteTextures(GLsizei n, const GLuint* textures)
{
    static auto fn = real<void(GL_APIENTRY*)(GLsizei, const GLuint*)>("glDeleteTextures");
    note("glDeleteTextures");
    for (GLsizei i = 0; i < n; ++i)
        gltest::log().deleted.push_back(textures[i]);
    fn(n, textures);
}

extern "C" GL_API void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    static auto fn = real<void(GL_APIENTRY*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    note("glDrawElements");
    gltest::DrawCall call{mode, count, 0, false, 0, 0, {}};
    // With texturing off the binding is not read and the texture stays 0, even if one is bound.
    if (glIsEnabled(GL_TEXTURE_2D)) {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        call.texture = static_cast<GLuint>(bound);
    }
    call.blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC, &call.blendSrc);
    glGetIntegerv(GL_BLEND_DST, &call.blendDst);
    // Other index types, or a null pointer, leave the list empty while count still holds the
    // number asked for.
    if (type == GL_UNSIGNED_SHORT && indices) {
        const GLushort* p = static_cast<const GLushort*>(indices);
        call.indices.assign(p, p + count);
    }
    gltest::log().draws.push_back(std::move(call));
    fn(mode, count, type, indices);
}
