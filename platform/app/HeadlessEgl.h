#pragma once
// The EGL configuration of a headless frame: an OpenGL ES 1 pbuffer with 8-bit
// RGBA and no depth buffer. Nothing draws with the depth test (the drawing
// order alone decides what covers what), and a depth buffer, even unused,
// keeps the rasteriser off its fast paths: every frame cost far more with
// one. Shared by the platform's graphics and the bare EGL program the
// start-up bench measures against.

#include <EGL/egl.h>

namespace platform {

inline constexpr EGLint kHeadlessConfigAttribs[] = {EGL_SURFACE_TYPE,
                                                    EGL_PBUFFER_BIT,
                                                    EGL_RENDERABLE_TYPE,
                                                    EGL_OPENGL_ES_BIT,
                                                    EGL_RED_SIZE,
                                                    8,
                                                    EGL_GREEN_SIZE,
                                                    8,
                                                    EGL_BLUE_SIZE,
                                                    8,
                                                    EGL_ALPHA_SIZE,
                                                    8,
                                                    EGL_DEPTH_SIZE,
                                                    0,
                                                    EGL_NONE};

} // namespace platform
