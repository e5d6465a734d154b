/*
 * Tests the support code that other render tests lean on. The first test draws a rectangle and
 * reads it back to pin down the pixel projection and the row order; the second writes an image to
 * PNG, reads it again and tries the comparisons at and just past their limits.
 */
#include "support/GlContext.h"
#include "support/TempDir.h"

#include <GLES/gl.h>

#include <filesystem>

namespace gl_context_test {

using testsupport::GlContext;
using testsupport::Image;

TEST(GlContext, ClearsAndReadsBackWithTopLeftOrigin)
{
    GlContext gl(64, 32);
    ASSERT_TRUE(gl.ok()) << gl.error();
    gl.clear(10, 20, 30);
    // A white rectangle over pixels x 4..7, y 2..3 in the pixel projection.
    const GLfloat verts[] = {4, 2, 4, 4, 8, 2, 8, 4};
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, verts);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    Image image = gl.readPixels();
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 32);
    // 10, 20, 30 are 0x0A, 0x14, 0x1E: red sits in the top byte and alpha in the lowest.
    EXPECT_EQ(image.pixel(0, 0), 0x0A141EFFu);
    EXPECT_EQ(image.pixel(4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(7, 3), 0xFFFFFFFFu);
    // Column 8 and row 4 are the first ones outside, as the right and bottom edges are exclusive.
    EXPECT_EQ(image.pixel(8, 3), 0x0A141EFFu);
    EXPECT_EQ(image.pixel(4, 4), 0x0A141EFFu);
    EXPECT_EQ(gl.pixel(5, 3), 0xFFFFFFFFu);
}

TEST(GlContext, PngRoundTripAndToleranceCompare)
{
    Image a(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            a.at(x, y)[0] = std::uint8_t(x * 40);
            a.at(x, y)[1] = std::uint8_t(y * 80);
            a.at(x, y)[3] = 255;
        }
    testsupport::TempDir folder("glctx");
    const std::filesystem::path dir = folder.path();
    std::filesystem::create_directories(dir);
    std::string path = (dir / "a.png").string();
    ASSERT_TRUE(testsupport::writePng(path, a));
    Image b;
    ASSERT_TRUE(testsupport::readPng(path, b));
    EXPECT_TRUE(testsupport::imagesMatch(b, a, 0));
    EXPECT_TRUE(testsupport::matchesGolden(a, path, 0));
    // Green goes from 80 to 83: within a tolerance of 3, beyond 2, and accepted at 2 once one
    // pixel may differ.
    b.at(2, 1)[1] += 3;
    EXPECT_TRUE(testsupport::imagesMatch(b, a, 3));
    EXPECT_FALSE(testsupport::imagesMatch(b, a, 2));
    EXPECT_TRUE(testsupport::imagesMatch(b, a, 2, 1));
    // A tolerance of 255 accepts any channel value, so it is the differing size that fails here.
    EXPECT_FALSE(testsupport::imagesMatch(Image(4, 3), a, 255));
    EXPECT_FALSE(testsupport::readPng((dir / "missing.png").string(), b));
    std::filesystem::remove_all(dir);
}

} // namespace gl_context_test
