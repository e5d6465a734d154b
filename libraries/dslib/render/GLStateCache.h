#pragma once
// Cache of the GL ES 1.1 state the engine switches most: enable switches,
// client arrays, blend function, buffer bindings and bound textures. Every
// call that would not change the GL state is skipped. All engine drawing
// changes these states only through these functions.

#include <GLES/gl.h>

void statecache_InitGLESCache();
void statecache_glEnable(GLenum cap);
void statecache_glDisable(GLenum cap);
void statecache_glEnableClientState(GLenum array);
void statecache_glDisableClientState(GLenum array);
void statecache_glBlendFunc(GLenum src, GLenum dst);
void statecache_glBindTexture(GLenum target, GLuint name);
void statecache_glBindBuffer(GLenum target, GLuint name);
void statecache_glActiveTexture(GLenum unit);
void statecache_glClientActiveTexture(GLenum unit);

// GL unbinds a texture from every unit when it is deleted, and may hand the
// same name out again; the texture manager tells the cache so that a later
// bind of a recycled name is not skipped.
void statecache_forgetTexture(GLuint name);
