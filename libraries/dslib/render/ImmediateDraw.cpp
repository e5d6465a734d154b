/*
 * Draws flat shapes straight through GL from a static vertex ring. A shape first calls setup for
 * colour and blending, then fills the block at sVertOffset, and finally calls draw, which submits
 * that block and moves on to the next. The order matters, because the block index changes inside
 * draw. Switches go through the state cache, so its mirror stays in step with GL.
 */
#include "dslib/render/ImmediateDraw.h"

#include "dslib/core/FixedPoint.h"
#include "dslib/render/GLStateCache.h"
#include "port/Display.h"

#include <GLES/gl.h>

#include <cmath>

namespace dslib {

namespace {

// A ring of 256 blocks of four vertices (x, y, z).
float sQuadVertexBuffer[256][4][3];
unsigned sVertOffset = 0;

// Widens 5 bits to 0..1 with both ends exact: 0 gives 0, 1 gives 0.0625 and 31 gives 1.
float channel(unsigned c)
{
    return c == 0 ? 0.0f : float(c + 1) / 32.0f;
}

// Alpha 15 gives 16/32 = 0.5 and 30 gives 31/32, both blended. From 31 up the shape is opaque and
// blending is switched off; zero or less is fully transparent.
void setup(std::uint16_t colour, int alpha)
{
    const float r = channel(colour & 0x1F);
    const float g = channel((colour >> 5) & 0x1F);
    const float b = channel((colour >> 10) & 0x1F);
    float a;
    if (alpha <= 0) {
        a = 0.0f;
        statecache_glEnable(GL_BLEND);
        statecache_glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        a = float(alpha + 1) / 32.0f;
        if (alpha <= 30) {
            statecache_glEnable(GL_BLEND);
            statecache_glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            a = 1.0f;
            statecache_glDisable(GL_BLEND);
        }
    }
    statecache_glDisable(GL_CULL_FACE);
    statecache_glDisable(GL_TEXTURE_2D);
    glColor4f(r, g, b, a);
}

void draw(GLenum mode, int count)
{
    statecache_glEnableClientState(GL_VERTEX_ARRAY);
    statecache_glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    statecache_glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, sQuadVertexBuffer[sVertOffset]);
    glDrawArrays(mode, 0, count);
    sVertOffset = (sVertOffset + 1) % 256;
    // The current colour persists in GL, so white is restored to keep later drawing without a
    // colour array from being tinted.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// The double root may be slightly off, since a double holds 53 significant bits. The two loops
// step it until r * r <= v < (r + 1) * (r + 1).
std::int64_t isqrt(std::uint64_t v)
{
    std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(double(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return static_cast<std::int64_t>(r);
}

} // namespace

void drawSolidQuad(int x, int y, int width, int height, int z, std::uint16_t colour, int alpha, int)
{
    setup(colour, alpha);
    // Each priority step lowers the depth by 0.25, and z is fixed point: priority 2 with z of half
    // fx::ONE gives -1.0.
    const float depth = -0.25f * float(DSLIBI_BGPriorities[0]) - float(z) / float(fx::ONE);
    float(*v)[3] = sQuadVertexBuffer[sVertOffset];
    // Corners run top left, bottom left, top right, bottom right, the order in which a strip's two
    // triangles cover the rectangle.
    const float xs[4] = {float(x), float(x), float(x + width), float(x + width)};
    const float ys[4] = {float(y), float(y + height), float(y), float(y + height)};
    for (int i = 0; i < 4; ++i) {
        v[i][0] = xs[i];
        v[i][1] = ys[i];
        v[i][2] = depth;
    }
    draw(GL_TRIANGLE_STRIP, 4);
}

// Scales the segment's normal (dy, dx) to half the line width; dy is taken as start minus end,
// which makes it perpendicular. L is the squared length and n the reciprocal of the length, both
// 20.12. From (0, 0) to (4, 0) with width 2, L is 65536, n is 1024 (a quarter), and the offsets
// are nx = 0 and ny = 4096, one pixel to either side.
void lineOffset(int x0, int y0, int x1, int y1, int width, std::int32_t& nx, std::int32_t& ny)
{
    const std::int64_t X0 = fx::fromPixels64(x0) + fx::HALF, Y0 = fx::fromPixels64(y0) + fx::HALF;
    const std::int64_t X1 = fx::fromPixels64(x1) + fx::HALF, Y1 = fx::fromPixels64(y1) + fx::HALF;
    const std::int64_t dy = Y0 - Y1, dx = X1 - X0;
    const std::int64_t L = fx::mulRounded64(dy, dy) + fx::mulRounded64(dx, dx);
    nx = ny = 0;
    // Equal end points have no direction and would divide by zero below; the offsets stay zero.
    if (L <= 0) return;
    const std::int64_t r = isqrt(static_cast<std::uint64_t>(L) * 65536);
    const std::int64_t inv = (std::int64_t(1) << 44) / L;
    const std::int64_t n = (r * 256 * inv + (std::int64_t(1) << 41)) >> 42;
    const std::int64_t h = (n * width) >> 1;
    nx = fx::mulRounded(h, dy);
    ny = fx::mulRounded(h, dx);
}

// Width 1 uses a GL line between the given coordinates; other widths become a rectangle around the
// line through the pixel centres. Both lie at depth -0.1, whatever z is passed.
void drawLine(int x0, int y0, int x1, int y1, int, std::uint16_t colour, int alpha, int width)
{
    setup(colour, alpha);
    float(*v)[3] = sQuadVertexBuffer[sVertOffset];
    if (width == 1) {
        v[0][0] = float(x0);
        v[0][1] = float(y0);
        v[1][0] = float(x1);
        v[1][1] = float(y1);
        v[0][2] = v[1][2] = -0.1f;
        draw(GL_LINES, 2);
        return;
    }
    std::int32_t nx = 0, ny = 0;
    lineOffset(x0, y0, x1, y1, width, nx, ny);
    const std::int64_t X0 = fx::fromPixels64(x0) + fx::HALF, Y0 = fx::fromPixels64(y0) + fx::HALF;
    const std::int64_t X1 = fx::fromPixels64(x1) + fx::HALF, Y1 = fx::fromPixels64(y1) + fx::HALF;
    const std::int64_t pts[4][2] = {{X0 - nx, Y0 - ny}, {X1 - nx, Y1 - ny}, {X0 + nx, Y0 + ny}, {X1 + nx, Y1 + ny}};
    for (int i = 0; i < 4; ++i) {
        v[i][0] = float(pts[i][0]) / float(fx::ONE);
        v[i][1] = float(pts[i][1]) / float(fx::ONE);
        v[i][2] = -0.1f;
    }
    draw(GL_TRIANGLE_STRIP, 4);
}

// A point is a square with (x, y) as its top left corner, not its centre.
void drawPoint(int x, int y, int z, std::uint16_t colour, int alpha, int size)
{
    drawSolidQuad(x, y, size, size, z, colour, alpha, -1);
}

void drawQuad(int, int, int, int, int, const void*)
{}
void drawGradientQuad(int, int, int, int, int, std::uint16_t, std::uint16_t, int)
{}
void drawSolidTriangle(const int*, const int*, const int*, int, std::uint16_t, int, int)
{}

} // namespace dslib
