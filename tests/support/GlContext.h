#pragma once
// A headless OpenGL ES 1.1 context for tests that draw: an EGL pbuffer on
// the Mesa surfaceless platform, pixel read-back, and golden-image compare.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// One RGBA picture, rows from the top, 4 bytes per pixel.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    std::uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    // The pixel as 0xRRGGBBAA.
    std::uint32_t pixel(int x, int y) const;
};

class GlContext {
public:
    // Makes a pbuffer of width x height current with the process's one
    // ES 1.1 context (created on first use and kept: GL state and objects
    // carry over from one GlContext to the next, so tests set the state they
    // rely on). On failure ok() is false and error() says why.
    explicit GlContext(int width = 320, int height = 240);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    void makeCurrent();
    // Keeps the context current with no surface at all: GL calls still run
    // (state, textures), but nothing is drawn, so drawing costs next to
    // nothing. makeCurrent() brings the surface back.
    void makeCurrentWithoutSurface();

    // The device's 2D view: viewport over the whole surface, orthographic
    // projection in pixels with the origin at the top left (y down), near
    // -50 and far 1, identity modelview and texture matrices.
    void setPixelProjection();

    // Clears the colour buffer to the given colour (0-255 channels).
    void clear(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);

    // Reads the whole surface back, flipped so that row 0 is the top.
    Image readPixels() const;
    // One pixel as 0xRRGGBBAA, (0, 0) being the top-left corner.
    std::uint32_t pixel(int x, int y) const;

private:
    void* m_display = nullptr;
    void* m_surface = nullptr;
    void* m_context = nullptr;
    int m_width;
    int m_height;
    bool m_ok = false;
    std::string m_error;
};

// PNG files of RGBA pictures.
bool writePng(const std::string& path, const Image& image);
bool readPng(const std::string& path, Image& image);

// Compares a picture with a golden PNG. A pixel matches when no channel
// differs by more than `tolerance`; at most `maxBadPixels` may fail. With
// GLYPHMILL_UPDATE_GOLDEN=1 in the environment the golden is (re)written
// instead. On failure the actual picture is written next to the build
// folder's working directory as <name>.actual.png for inspection.
::testing::AssertionResult matchesGolden(const Image& actual, const std::string& goldenPath, int tolerance,
                                         int maxBadPixels = 0);

// Compares two pictures with the same rules.
::testing::AssertionResult imagesMatch(const Image& actual, const Image& expected, int tolerance, int maxBadPixels = 0);

// Path of a file beside a test's sources: sourcePath("dslib/render/golden/x.png")
// is <source root>/tests/dslib/render/golden/x.png.
std::string sourcePath(const std::string& relativeToTests);

} // namespace testsupport
