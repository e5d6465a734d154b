#include "dslib/render/ImmediateDraw.h"
#include "dslib/render/GLStateCache.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>

namespace immediate_draw_test {

using testsupport::GlContext;

namespace {

class ImmediateDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << gl.error();
        gl.setPixelProjection();
        gl.clear(0, 0, 0);
        statecache_InitGLESCache();
    }
    GlContext gl{64, 48};
};

constexpr std::uint16_t kWhite = 0x7FFF;
constexpr std::uint16_t kRed = 0x001F;
constexpr std::uint16_t kBlue = 0x7C00;

} // namespace

TEST_F(ImmediateDrawTest, ColoursAndAlphaLevels)
{
    struct Case {
        std::uint16_t colour;
        int alpha;
        std::uint32_t expect; // over black
        int tolerance;
    };
    const Case cases[] = {
        {kWhite, 31, 0xFFFFFFFF, 0}, // opaque, blending off: alpha written as 1.0
        {kWhite, 15, 0x808080FF, 2}, // half
        {kWhite, 0, 0x000000FF, 0},  // invisible
        {0x0001, 31, 0x100000FF, 1}, // red channel 1 gives 0.0625
        {kRed, 31, 0xFF0000FF, 0},   {0x03E0, 31, 0x00FF00FF, 0},
    };
    int x = 0;
    for (const Case& c : cases) {
        dslib::drawSolidQuad(x, 0, 8, 8, 0, c.colour, c.alpha, 0);
        const std::uint32_t got = gl.pixel(x + 4, 4);
        for (int shift = 8; shift < 32; shift += 8)
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.expect >> shift) & 0xFF), c.tolerance)
                << "colour " << c.colour << " alpha " << c.alpha;
        x += 10;
    }
    // The GL colour is opaque white again afterwards.
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_FLOAT_EQ(current[0], 1.0f);
    EXPECT_FLOAT_EQ(current[3], 1.0f);
}

TEST_F(ImmediateDrawTest, WideLineOffsetsFollowTheFixedPointRule)
{
    std::int32_t nx = 0, ny = 0;
    dslib::lineOffset(0, 0, 10, 0, 4, nx, ny);
    EXPECT_EQ(nx, 0);
    EXPECT_EQ(ny, 8200);
    dslib::lineOffset(3, 3, 3, 3, 4, nx, ny); // degenerate
    EXPECT_EQ(nx, 0);
    EXPECT_EQ(ny, 0);
    dslib::lineOffset(0, 0, 0, 10, 2, nx, ny); // vertical: offset in x
    EXPECT_NEAR(nx, -4096, 8);
    EXPECT_EQ(ny, 0);
}

TEST_F(ImmediateDrawTest, ShapesMatchGoldenPicture)
{
    dslib::drawSolidQuad(2, 2, 20, 12, 0, kBlue, 31, 0);
    dslib::drawSolidQuad(12, 8, 20, 12, 0, kRed, 15, 0); // half over blue and black
    dslib::drawLine(0, 30, 63, 30, 0, kWhite, 31, 1);
    dslib::drawLine(4, 36, 40, 44, 0, 0x03E0, 31, 4);
    dslib::drawLine(50, 5, 50, 5, 0, kWhite, 31, 3); // degenerate: nothing
    dslib::drawPoint(56, 40, 0, kWhite, 31, 3);
    // Anti-aliasing is off, but rasterisation rules for lines may differ by
    // a pixel at the ends across drivers: allow a handful of pixels.
    EXPECT_TRUE(testsupport::matchesGolden(gl.readPixels(),
                                           testsupport::sourcePath("dslib/render/golden/immediate_shapes.png"), 2, 4));
    EXPECT_EQ(gl.pixel(51, 6), 0x000000FFu);
    EXPECT_EQ(gl.pixel(57, 41), 0xFFFFFFFFu);
    EXPECT_EQ(gl.pixel(59, 41), 0x000000FFu);
}

} // namespace immediate_draw_test
