#pragma once
// Uploading a 2-D element's pixels as a GL texture: nearest sampling (screen
// elements are drawn at their own size), edges clamped, rows packed tightly.

#include <GLES/gl.h>

namespace platform {

// Makes a texture name when name is 0, binds it and uploads the pixels in the
// given format; answers the name.
GLuint UploadTexture(GLuint name, GLenum format, int width, int height, const void* pixels);

} // namespace platform
