// The floor of a headless start-up: a program that does nothing but open an
// OpenGL ES 1.1 pbuffer on Mesa, clear it, finish, swap and say so. The
// start-up bench launches it next to apphost.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include "app/HeadlessEgl.h"

#include <cstdio>

int main()
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay
                             ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                             : eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return 1;
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, platform::kHeadlessConfigAttribs, &config, 1, &count) || count < 1) return 1;
    const EGLint surfaceAttribs[] = {EGL_WIDTH, 320, EGL_HEIGHT, 240, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context))
        return 1;
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    eglSwapBuffers(display, surface);
    std::fputs("bare-egl: first frame presented\n", stderr);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglDestroySurface(display, surface);
    eglTerminate(display);
    return 0;
}
