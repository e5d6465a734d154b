#include "app/CGraphics2D.h"

#include <cstdio>
#include <cstring>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#ifdef GLYPHMILL_WINDOW
#include <SDL.h>
#endif

#include "app/HeadlessEgl.h"
#include "app/fopenAtomic.h"

struct CGraphics2D::Impl {
    // Headless.
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
#ifdef GLYPHMILL_WINDOW
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
#endif
    bool windowed = false;
};

namespace {

bool initHeadless(CGraphics2D::Impl& g, int width, int height) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay)
        g.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (g.display == EGL_NO_DISPLAY) g.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (g.display == EGL_NO_DISPLAY || !eglInitialize(g.display, nullptr, nullptr)) {
        std::fprintf(stderr, "graphics: no EGL display\n");
        g.display = EGL_NO_DISPLAY;
        return false;
    }
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(g.display, platform::kHeadlessConfigAttribs, &config, 1, &count) || count < 1) {
        std::fprintf(stderr, "graphics: no EGL config for an OpenGL ES 1 pbuffer\n");
        return false;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    g.surface = eglCreatePbufferSurface(g.display, config, surfaceAttribs);
    if (g.surface == EGL_NO_SURFACE) {
        std::fprintf(stderr, "graphics: cannot create a %dx%d pbuffer\n", width, height);
        return false;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    g.context = eglCreateContext(g.display, config, EGL_NO_CONTEXT, contextAttribs);
    if (g.context == EGL_NO_CONTEXT) {
        std::fprintf(stderr, "graphics: cannot create an OpenGL ES 1.1 context\n");
        return false;
    }
    if (!eglMakeCurrent(g.display, g.surface, g.surface, g.context)) {
        std::fprintf(stderr, "graphics: cannot make the context current\n");
        return false;
    }
    return true;
}

#ifdef GLYPHMILL_WINDOW
bool initWindow(CGraphics2D::Impl& g, int width, int height) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "graphics: no video: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    g.window = SDL_CreateWindow("Glyphmill", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!g.window) {
        std::fprintf(stderr, "graphics: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    g.glContext = SDL_GL_CreateContext(g.window);
    if (!g.glContext) {
        std::fprintf(stderr, "graphics: cannot create an OpenGL ES 1.1 context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(g.window, g.glContext);
    SDL_GL_SetSwapInterval(0);  // the host paces the frames
    g.windowed = true;
    return true;
}
#endif

void release(CGraphics2D::Impl& g) {
#ifdef GLYPHMILL_WINDOW
    if (g.glContext) SDL_GL_DeleteContext(g.glContext);
    if (g.window) SDL_DestroyWindow(g.window);
    g.glContext = nullptr;
    g.window = nullptr;
#endif
    // The display stays initialised: other code of the process (a test's own
    // context, say) may share it.
    if (g.display != EGL_NO_DISPLAY) {
        if (g.context != EGL_NO_CONTEXT && eglGetCurrentContext() == g.context)
            eglMakeCurrent(g.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (g.context != EGL_NO_CONTEXT) eglDestroyContext(g.display, g.context);
        if (g.surface != EGL_NO_SURFACE) eglDestroySurface(g.display, g.surface);
    }
    g.display = EGL_NO_DISPLAY;
    g.surface = EGL_NO_SURFACE;
    g.context = EGL_NO_CONTEXT;
    g.windowed = false;
}

} // namespace

CGraphics2D* CGraphics2D::Instance() {
    static CGraphics2D s_instance;
    return &s_instance;
}

bool CGraphics2D::init(const tVect2& size, const tColor& colour, int, int) {
    cleanup();
    int width = size.x >> 16;
    int height = size.y >> 16;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        std::fprintf(stderr, "graphics: refused frame size %dx%d\n", width, height);
        return false;
    }
    m_impl = new Impl;
    bool ok = false;
#ifdef GLYPHMILL_WINDOW
    if (m_wantWindow) ok = initWindow(*m_impl, width, height);
    if (!ok && m_wantWindow) {
        std::fprintf(stderr, "graphics: falling back to headless rendering\n");
        release(*m_impl);
    }
#endif
    if (!ok) ok = initHeadless(*m_impl, width, height);
    if (!ok) {
        release(*m_impl);
        delete m_impl;
        m_impl = nullptr;
        return false;
    }
    m_width = width;
    m_height = height;
    m_colour = colour;
    m_swaps = 0;
    glViewport(0, 0, width, height);
    return true;
}

bool CGraphics2D::IsReady() const { return m_impl != nullptr; }

bool CGraphics2D::IsWindowed() const { return m_impl && m_impl->windowed; }

bool CGraphics2D::MakeCurrent() {
    if (!m_impl) return false;
#ifdef GLYPHMILL_WINDOW
    if (m_impl->windowed) return SDL_GL_MakeCurrent(m_impl->window, m_impl->glContext) == 0;
#endif
    return eglMakeCurrent(m_impl->display, m_impl->surface, m_impl->surface, m_impl->context);
}

void CGraphics2D::clearBuffer() {
    if (!m_impl) return;
    glClearColor(m_colour.r / 255.0f, m_colour.g / 255.0f, m_colour.b / 255.0f, m_colour.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool CGraphics2D::ReadPixels(std::vector<std::uint8_t>& rgba) const {
    if (!m_impl) return false;
    std::size_t row = std::size_t(m_width) * 4;
    std::vector<std::uint8_t> raw(row * std::size_t(m_height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL rows start at the bottom.
    rgba.resize(raw.size());
    for (int y = 0; y < m_height; ++y)
        std::memcpy(&rgba[std::size_t(y) * row], &raw[std::size_t(m_height - 1 - y) * row], row);
    return true;
}

void CGraphics2D::swapBuffer() {
    if (!m_impl) return;
    if (!m_capturePath.empty()) {
        std::vector<std::uint8_t> pixels;
        if (!ReadPixels(pixels) || !WritePNG(m_capturePath, m_width, m_height, pixels.data()))
            std::fprintf(stderr, "graphics: cannot write the screenshot %s\n", m_capturePath.c_str());
        m_capturePath.clear();
    }
#ifdef GLYPHMILL_WINDOW
    if (m_impl->windowed) {
        SDL_GL_SwapWindow(m_impl->window);
        ++m_swaps;
        return;
    }
#endif
    // Swapping a pbuffer does not flush: without this, the driver would keep
    // every frame's drawing queued in one growing batch, undrawn.
    glFinish();
    eglSwapBuffers(m_impl->display, m_impl->surface);
    ++m_swaps;
}

void CGraphics2D::cleanup() {
    if (!m_impl) return;
    release(*m_impl);
    delete m_impl;
    m_impl = nullptr;
    m_width = 0;
    m_height = 0;
    m_capturePath.clear();
}
