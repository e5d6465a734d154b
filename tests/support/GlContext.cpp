/*
 * Sets up offscreen OpenGL ES drawing for tests and checks what was drawn. A GlContext takes the
 * process-wide display and context from sharedGl(), adds its own pbuffer and becomes current; the
 * test then draws and reads pixels back into an Image, which can be compared with another Image or
 * with a PNG file. GL calls act on whichever surface is current, so a test with several GlContexts
 * has to call makeCurrent() before it draws to or reads from another one.
 */
#include "support/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace testsupport {

std::uint32_t Image::pixel(int x, int y) const
{
    const std::uint8_t* p = at(x, y);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

namespace {

EGLDisplay openDisplay()
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = EGL_NO_DISPLAY;
    // The surfaceless platform needs no window system. Where the entry point or the platform is
    // missing, the default display is tried instead.
    if (getPlatformDisplay) display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    return display;
}

} // namespace

namespace {

// One display and one context serve the whole process: each GlContext only
// brings its own pbuffer. Creating and destroying GL contexts over and over
// starts and stops the driver's worker threads, which is slow and upsets the
// leak checker.
struct SharedGl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    std::string error;
};

SharedGl& sharedGl()
{
    // The initializer runs once, on first use. A failed setup is kept as well, so later GlContexts
    // report the same error and do not try again.
    static SharedGl gl = [] {
        SharedGl s;
        EGLDisplay display = openDisplay();
        if (display == EGL_NO_DISPLAY) {
            s.error = "no EGL display";
            return s;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) {
            s.error = "eglInitialize failed";
            return s;
        }
        eglBindAPI(EGL_OPENGL_ES_API);
        // EGL treats the colour sizes as minimums and returns the matching configs in its own sort
        // order; the first one is taken.
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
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
                                        EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(display, configAttribs, &s.config, 1, &count) || count < 1) {
            s.error = "no pbuffer RGBA8 ES1 config";
            return s;
        }
        const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        s.context = eglCreateContext(display, s.config, EGL_NO_CONTEXT, contextAttribs);
        if (s.context == EGL_NO_CONTEXT) {
            s.error = "eglCreateContext failed";
            return s;
        }
        // Set last, after every step has succeeded. Callers test the context, which stays
        // EGL_NO_CONTEXT on each of the failure paths above.
        s.display = display;
        return s;
    }();
    return gl;
}

} // namespace

GlContext::GlContext(int width, int height) : m_width(width), m_height(height)
{
    SharedGl& gl = sharedGl();
    // m_surface stays null here, so the destructor has nothing to undo.
    if (gl.context == EGL_NO_CONTEXT) {
        m_error = gl.error;
        return;
    }
    m_display = gl.display;
    m_context = gl.context;
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(gl.display, gl.config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE) {
        m_error = "eglCreatePbufferSurface failed";
        return;
    }
    // Stored before the surface is made current, so that the destructor also destroys it when
    // eglMakeCurrent fails.
    m_surface = surface;
    if (!eglMakeCurrent(gl.display, surface, surface, gl.context)) {
        m_error = "eglMakeCurrent failed";
        return;
    }
    m_ok = true;
    // The shared context still has the matrices an earlier GlContext left, and a new pbuffer's
    // contents are undefined; these two calls give a known view and an opaque black picture.
    setPixelProjection();
    clear(0, 0, 0, 255);
}

GlContext::~GlContext()
{
    if (!m_surface) return;
    EGLDisplay display = static_cast<EGLDisplay>(m_display);
    // EGL puts off destroying a surface that is still current, so it is released first while the
    // context stays current for the next GlContext. This also takes away the surface of any other
    // GlContext that was current, which then needs makeCurrent() again.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(m_context));
    eglDestroySurface(display, static_cast<EGLSurface>(m_surface));
}

void GlContext::makeCurrent()
{
    if (m_ok)
        eglMakeCurrent(static_cast<EGLDisplay>(m_display), static_cast<EGLSurface>(m_surface),
                       static_cast<EGLSurface>(m_surface), static_cast<EGLContext>(m_context));
}

void GlContext::makeCurrentWithoutSurface()
{
    if (m_ok)
        eglMakeCurrent(static_cast<EGLDisplay>(m_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                       static_cast<EGLContext>(m_context));
}

void GlContext::setPixelProjection()
{
    glViewport(0, 0, m_width, m_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // glOrthof multiplies the current matrix, hence the identity before it. Passing the height as
    // bottom and 0 as top turns y downward. With near -50 and far 1, the identity modelview shows
    // z from 50 down to -1.
    glOrthof(0.0f, float(m_width), float(m_height), 0.0f, -50.0f, 1.0f);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Modelview comes last so that it is the matrix mode callers find afterwards.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void GlContext::clear(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    // Maps 0-255 to 0.0-1.0, so 255 gives exactly 1. The clear obeys the scissor test and colour
    // mask in force.
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

Image GlContext::readPixels() const
{
    Image image(m_width, m_height);
    // Without a usable context the picture has the requested size and is all zeros.
    if (!m_ok) return image;
    std::vector<std::uint8_t> raw(image.rgba.size());
    // The pack alignment may have been changed by earlier code on the shared context. With 8, a
    // row of 3 pixels would take 16 bytes instead of 12, and the read would run past the end of
    // raw.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFinish();
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const size_t row = static_cast<size_t>(m_width) * 4;
    // GL returns the bottom row first. At a height of 240, picture row 0 is copied from raw row
    // 239 and row 239 from raw row 0.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(&image.rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(m_height - 1 - y) * row], row);
    return image;
}

std::uint32_t GlContext::pixel(int x, int y) const
{
    std::uint8_t p[4] = {0, 0, 0, 0};
    // A position outside the surface answers 0, the same value as a fully transparent black pixel.
    if (!m_ok || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFinish();
    // The y is flipped as in readPixels(): at a height of 240, y 0 reads GL row 239.
    glReadPixels(x, m_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool writePng(const std::string& path, const Image& image)
{
    if (image.width <= 0 || image.height <= 0) return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // The row stride of 0 tells libpng that the rows are tightly packed, as Image stores them.
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}

bool readPng(const std::string& path, Image& image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Reading the header filled in the file's own format; setting it now makes libpng convert
    // greyscale, palette or RGB files to RGBA. It has to come before the finishing read.
    png.format = PNG_FORMAT_RGBA;
    // Decoded into a separate picture, so the caller's image is unchanged when reading fails.
    Image result(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!png_image_finish_read(&png, nullptr, result.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    image = std::move(result);
    return true;
}

::testing::AssertionResult imagesMatch(const Image& actual, const Image& expected, int tolerance, int maxBadPixels)
{
    // Checked first, because the loops below use the same coordinates in both pictures.
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << " differs from "
                                             << expected.width << "x" << expected.height;
    int bad = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            const std::uint8_t* a = actual.at(x, y);
            const std::uint8_t* e = expected.at(x, y);
            // A pixel counts once however many channels are off. With a tolerance of 2, channel
            // values 10 and 12 match, while 10 and 13 make the pixel bad.
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(a[c]) - int(e[c])) > tolerance) {
                    if (bad == 0) {
                        firstX = x;
                        firstY = y;
                    }
                    ++bad;
                    break;
                }
        }
    if (bad > maxBadPixels) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%d pixels differ by more than %d (first at %d,%d: got %08X, want %08X)", bad,
                      tolerance, firstX, firstY, actual.pixel(firstX, firstY), expected.pixel(firstX, firstY));
        return ::testing::AssertionFailure() << buf;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult matchesGolden(const Image& actual, const std::string& goldenPath, int tolerance,
                                         int maxBadPixels)
{
    const char* update = std::getenv("GLYPHMILL_UPDATE_GOLDEN");
    // Only the exact value 1 switches to writing. Nothing is compared then, so the test passes if
    // the file could be written.
    if (update && std::strcmp(update, "1") == 0) {
        if (!writePng(goldenPath, actual)) return ::testing::AssertionFailure() << "cannot write golden " << goldenPath;
        return ::testing::AssertionSuccess();
    }
    Image expected;
    if (!readPng(goldenPath, expected))
        return ::testing::AssertionFailure()
               << "cannot read golden " << goldenPath << " (run with GLYPHMILL_UPDATE_GOLDEN=1 to create it)";
    ::testing::AssertionResult result = imagesMatch(actual, expected, tolerance, maxBadPixels);
    if (!result) {
        // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
        // name. For golden/x.png the output is x.png.actual.png.
        std::string name = goldenPath.substr(goldenPath.find_last_of('/') + 1);
        std::string out = name + ".actual.png";
        writePng(out, actual);
        result << " [golden " << goldenPath << ", actual written to " << out << "]";
    }
    return result;
}

std::string sourcePath(const std::string& relativeToTests)
{
    return std::string(GLYPHMILL_SOURCE_DIR) + "/tests/" + relativeToTests;
}

} // namespace testsupport
