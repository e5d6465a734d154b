/*
 * Creates one GL context, on an EGL pbuffer or in an SDL window, and takes finished frames out of
 * it as captures and presentations. init tries the window first when one is wanted and built in,
 * then falls back to the pbuffer; the handles live in Impl, whose presence marks the service as
 * ready. In a window the frame is drawn at its own size in the lower-left corner, and swapBuffer
 * reads any pending capture before enlarging it. Until init succeeds, the drawing and reading
 * calls do nothing or answer false.
 */
#include "app/CGraphics2D.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#ifdef GLYPHMILL_WINDOW
#include "app/SdlLibrary.h"
#endif

#include "app/HeadlessEgl.h"
#include "app/WindowEvents.h"
#include "app/fopenAtomic.h"

// Holds the handles of both back ends; windowed tells MakeCurrent and swapBuffer which set to use.
// Null or EGL_NO_ values mean not made, which lets release clear up after a set-up that stopped
// halfway.
struct CGraphics2D::Impl {
    // Headless.
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
#ifdef GLYPHMILL_WINDOW
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    // The window shows the frame enlarged by this whole factor; the frame is
    // drawn at its own size and copied into `texture` to be enlarged.
    int scale = 1;
    GLuint texture = 0;
    int textureWidth = 0;
    int textureHeight = 0;
#endif
    bool windowed = false;
};

namespace {

// The largest frame side, in pixels, a window or buffer is made for.
constexpr int kMaxFrameSide = 4096;

// Stops at the first step that fails and leaves what was already made in g; init then calls
// release to free it.
bool initHeadless(CGraphics2D::Impl& g, int width, int height)
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) g.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // The surfaceless platform is an extension, so the default display is tried when its entry
    // point is absent or gives no display.
    if (g.display == EGL_NO_DISPLAY) g.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (g.display == EGL_NO_DISPLAY || !eglInitialize(g.display, nullptr, nullptr)) {
        std::fprintf(stderr, "graphics: no EGL display\n");
        // Forgetting the display keeps release from making EGL calls on one that was not
        // initialised.
        g.display = EGL_NO_DISPLAY;
        return false;
    }
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no match, so the count is checked as well.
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
    // eglCreateContext makes a context for the API bound on this thread, so the binding has to
    // come first.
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
// Sets windowed only once everything has worked. After an earlier failure init releases the
// partial window and goes headless.
bool initWindow(CGraphics2D::Impl& g, int width, int height)
{
    if (!platform::LoadSdl()) return false;
    if (!platform::Sdl().WasInit(SDL_INIT_VIDEO) && platform::Sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "graphics: no video: %s\n", platform::Sdl().GetError());
        return false;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    platform::Sdl().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    platform::Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    platform::Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    platform::Sdl().GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    platform::Sdl().GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // The largest whole enlargement that fits the desktop keeps every pixel
    // square and sharp.
    SDL_Rect usable{};
    g.scale = 1;
    // Integer division gives the whole factor: a 320x240 frame on a usable 1920x1040 area gives
    // min(6, 4) = 4, a 1280x960 window. A frame larger than the area keeps factor 1.
    if (platform::Sdl().GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= width && usable.h >= height)
        g.scale = std::min(usable.w / width, usable.h / height);
    g.window = platform::Sdl().CreateWindow("Glyphmill", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            width * g.scale, height * g.scale, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!g.window) {
        std::fprintf(stderr, "graphics: cannot open a window: %s\n", platform::Sdl().GetError());
        return false;
    }
    g.glContext = platform::Sdl().GL_CreateContext(g.window);
    if (!g.glContext) {
        std::fprintf(stderr, "graphics: cannot create an OpenGL ES 1.1 context: %s\n", platform::Sdl().GetError());
        return false;
    }
    platform::Sdl().GL_MakeCurrent(g.window, g.glContext);
    platform::Sdl().GL_SetSwapInterval(0); // the host paces the frames
    g.windowed = true;
    platform::SetWindowScale(g.scale);
    return true;
}

// Rounds a texture side up, since OpenGL ES 1.1 guarantees only power-of-two sizes: 320 gives 512,
// 240 gives 256, and 256 stays 256. init limits sides to 4096, so the shift cannot overflow.
int powerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Copies the frame (drawn at its own size in the window's lower-left corner)
// into a texture and draws it over the whole window, each pixel a square of
// scale x scale. Every piece of GL state touched is put back as it was: the
// engine caches GL state and would otherwise skip calls it thinks are done.
void presentEnlarged(CGraphics2D::Impl& g, int width, int height)
{
    GLint activeTexture = 0, clientActiveTexture = 0, matrixMode = 0, arrayBuffer = 0, bound = 0, envMode = 0;
    GLint viewport[4] = {};
    GLboolean colourMask[4] = {};
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientActiveTexture);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    // The active units were saved above, before this switch. The texture binding and environment
    // mode belong to the active unit, so they are read after it, for unit 0, the one used below.
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);

    // A saved pointer is a memory address or an offset into a buffer, depending on the buffer
    // bound when it was set, so each array's buffer is saved beside its pointer.
    struct Array {
        GLenum cap, sizeName, typeName, strideName, bufferName, pointerName;
        GLint size = 0, type = 0, stride = 0, buffer = 0;
        void* pointer = nullptr;
        GLboolean enabled = GL_FALSE;
    } arrays[] = {
        {GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_SIZE, GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_STRIDE,
         GL_VERTEX_ARRAY_BUFFER_BINDING, GL_VERTEX_ARRAY_POINTER},
        {GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_SIZE, GL_TEXTURE_COORD_ARRAY_TYPE,
         GL_TEXTURE_COORD_ARRAY_STRIDE, GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING, GL_TEXTURE_COORD_ARRAY_POINTER},
    };
    for (Array& a : arrays) {
        a.enabled = glIsEnabled(a.cap);
        glGetIntegerv(a.sizeName, &a.size);
        glGetIntegerv(a.typeName, &a.type);
        glGetIntegerv(a.strideName, &a.stride);
        glGetIntegerv(a.bufferName, &a.buffer);
        glGetPointerv(a.pointerName, &a.pointer);
    }
    // Any of these could alter or hide the enlarged picture. GL_TEXTURE_2D is listed so that its
    // old state is saved too; it is switched back on after the loop that disables them all.
    const GLenum offCaps[] = {GL_BLEND,     GL_DEPTH_TEST,   GL_ALPHA_TEST,   GL_LIGHTING,       GL_FOG,
                              GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP, GL_TEXTURE_2D};
    const GLenum offArrays[] = {GL_COLOR_ARRAY, GL_NORMAL_ARRAY};
    GLboolean capWas[sizeof offCaps / sizeof offCaps[0]];
    GLboolean arrayWas[sizeof offArrays / sizeof offArrays[0]];
    for (std::size_t i = 0; i < sizeof offCaps / sizeof offCaps[0]; ++i)
        capWas[i] = glIsEnabled(offCaps[i]);
    for (std::size_t i = 0; i < sizeof offArrays / sizeof offArrays[0]; ++i)
        arrayWas[i] = glIsEnabled(offArrays[i]);

    // Made once for each Impl. init builds a new Impl for every frame size, so the texture never
    // has to grow.
    if (!g.texture) {
        g.textureWidth = powerOfTwoAtLeast(width);
        g.textureHeight = powerOfTwoAtLeast(height);
        glGenTextures(1, &g.texture);
        glBindTexture(GL_TEXTURE_2D, g.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The null pointer reserves storage without filling it; the copy below writes the part
        // that is drawn.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, g.textureWidth, g.textureHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, g.texture);
    // The copy has to come before the drawing, which covers the same corner of the window.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);

    for (GLenum cap : offCaps)
        glDisable(cap);
    for (GLenum cap : offArrays)
        glDisableClientState(cap);
    glEnable(GL_TEXTURE_2D);
    // GL_REPLACE takes the texel colour as it is, so the title's current colour does not tint the
    // frame.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, width * g.scale, height * g.scale);
    // Each push is matched by a pop in the loop after the drawing. The texture matrix is reset
    // too, or the title's own one would shift the texels.
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
        glMatrixMode(mode);
        glPushMatrix();
        glLoadIdentity();
    }
    glMatrixMode(GL_PROJECTION);
    glOrthof(0, 1, 0, 1, -1, 1);
    // Only the filled part of the texture is shown: for 320x240 in 512x256, u is 0.625 and v is
    // 0.9375.
    const float u = float(width) / float(g.textureWidth);
    const float v = float(height) / float(g.textureHeight);
    const GLfloat corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    const GLfloat texels[] = {0, 0, u, 0, 0, v, u, v};
    // With a buffer still bound, the two pointers below would be taken as offsets into it rather
    // than addresses.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, texels);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    for (GLenum mode : {GL_TEXTURE, GL_MODELVIEW, GL_PROJECTION}) {
        glMatrixMode(mode);
        glPopMatrix();
    }
    // Comes after the pops, because each pop needed its own matrix mode.
    glMatrixMode(GLenum(matrixMode));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    for (std::size_t i = 0; i < sizeof offCaps / sizeof offCaps[0]; ++i)
        capWas[i] ? glEnable(offCaps[i]) : glDisable(offCaps[i]);
    for (std::size_t i = 0; i < sizeof offArrays / sizeof offArrays[0]; ++i)
        arrayWas[i] ? glEnableClientState(offArrays[i]) : glDisableClientState(offArrays[i]);
    for (Array& a : arrays) {
        // The pointer calls below record the buffer bound at that moment, so each array's own
        // buffer is bound first. The title's general binding is put back after the loop.
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(a.buffer));
        if (a.cap == GL_VERTEX_ARRAY)
            glVertexPointer(a.size, GLenum(a.type), a.stride, a.pointer);
        else
            glTexCoordPointer(a.size, GLenum(a.type), a.stride, a.pointer);
        a.enabled ? glEnableClientState(a.cap) : glDisableClientState(a.cap);
    }
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    // The units are restored last, since the texture and array calls above must still act on unit
    // 0.
    glClientActiveTexture(GLenum(clientActiveTexture));
    glActiveTexture(GLenum(activeTexture));
}
#endif

// Accepts a partly built Impl and resets every handle, so a failed window can be released and the
// same Impl then used for headless set-up. The texture goes before its context, and the context
// before its window.
void release(CGraphics2D::Impl& g)
{
#ifdef GLYPHMILL_WINDOW
    if (g.texture && g.glContext) glDeleteTextures(1, &g.texture);
    g.texture = 0;
    if (g.glContext) platform::Sdl().GL_DeleteContext(g.glContext);
    if (g.window) platform::Sdl().DestroyWindow(g.window);
    g.glContext = nullptr;
    g.window = nullptr;
#endif
    // The display stays initialised: other code of the process (a test's own
    // context, say) may share it.
    if (g.display != EGL_NO_DISPLAY) {
        // EGL puts off destroying a context that is still current, so it is detached first.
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

CGraphics2D* CGraphics2D::Instance()
{
    static CGraphics2D s_instance;
    return &s_instance;
}

// Closes any earlier context first, so a refused size or failed set-up leaves the service not
// ready rather than on its old context.
bool CGraphics2D::init(const tVect2& size, const tColor& colour, int, int)
{
    cleanup();
    // Drops the 16 fraction bits: 20971520 >> 16 is 320. The asked size is checked even when the
    // device screen replaces it below.
    int width = size.x >> 16;
    int height = size.y >> 16;
    if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) {
        std::fprintf(stderr, "graphics: refused frame size %dx%d\n", width, height);
        return false;
    }
    // The screen size is used only when both sides are from 1 to 4096; otherwise the asked size
    // stands.
    if (m_screenWidth > 0 && m_screenHeight > 0 && m_screenWidth <= kMaxFrameSide && m_screenHeight <= kMaxFrameSide) {
        width = m_screenWidth;
        height = m_screenHeight;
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

bool CGraphics2D::IsReady() const
{
    return m_impl != nullptr;
}

bool CGraphics2D::IsWindowed() const
{
    return m_impl && m_impl->windowed;
}

bool CGraphics2D::MakeCurrent()
{
    if (!m_impl) return false;
#ifdef GLYPHMILL_WINDOW
    if (m_impl->windowed) return platform::Sdl().GL_MakeCurrent(m_impl->window, m_impl->glContext) == 0;
#endif
    return eglMakeCurrent(m_impl->display, m_impl->surface, m_impl->surface, m_impl->context);
}

void CGraphics2D::clearBuffer()
{
    if (!m_impl) return;
    glClearColor(m_colour.r / 255.0f, m_colour.g / 255.0f, m_colour.b / 255.0f, m_colour.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool CGraphics2D::ReadPixels(std::vector<std::uint8_t>& rgba) const
{
    // The buffer is resized to exactly four bytes a pixel: 320x240 takes 1280 x 240 = 307200
    // bytes.
    if (!m_impl) return false;
    const std::size_t row = std::size_t(m_width) * 4;
    // Read in place and turned over row by row: no second frame-sized block.
    rgba.resize(row * std::size_t(m_height));
    // Rows must be packed without padding to fit that size; an alignment of 8 would pad each row
    // of an odd width by four bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL rows start at the bottom. Whole rows are copied through one row's
    // room: a picture is read every few frames in the tests' runs, and a
    // byte-by-byte swap costs more than the drawing in an unoptimised build.
    std::vector<std::uint8_t> spare(row);
    // The two indexes meet in the middle: with five rows, 0 and 4 then 1 and 3 change places, and
    // row 2 stays.
    for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* upper = rgba.data() + std::size_t(top) * row;
        std::uint8_t* lower = rgba.data() + std::size_t(bottom) * row;
        std::memcpy(spare.data(), upper, row);
        std::memcpy(upper, lower, row);
        std::memcpy(lower, spare.data(), row);
    }
    return true;
}

void CGraphics2D::swapBuffer()
{
    if (!m_impl) return;
    // The capture is read before presenting, because enlarging draws over the frame and a swap
    // leaves the back buffer's contents undefined.
    if (!m_capturePath.empty()) {
        if (!ReadPixels(m_capturePixels) || !WritePNG(m_capturePath, m_width, m_height, m_capturePixels.data()))
            std::fprintf(stderr, "graphics: cannot write the screenshot %s\n", m_capturePath.c_str());
        // Cleared after a failure too, so one request makes one attempt rather than retrying every
        // frame.
        m_capturePath.clear();
    }
#ifdef GLYPHMILL_WINDOW
    if (m_impl->windowed) {
        // At scale 1 the frame already fills the window and needs no copy.
        if (m_impl->scale > 1) presentEnlarged(*m_impl, m_width, m_height);
        platform::Sdl().GL_SwapWindow(m_impl->window);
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

void CGraphics2D::cleanup()
{
    // With no context this returns early, so a capture requested before the first init survives
    // it, while one pending at a later init is dropped below.
    if (!m_impl) return;
    release(*m_impl);
    delete m_impl;
    m_impl = nullptr;
    m_width = 0;
    m_height = 0;
    m_capturePath.clear();
}
