// The frame's full-screen brightness quad, drawn on real GL.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include "NitroMain.h"
#include "dslib/render/GLStateCache.h"
#include "port/Display.h"
#include "support/GlContext.h"

namespace brightness_overlay_test {

namespace {

class BrightnessOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gl.ok()) << m_gl.error();
        m_saved = g_screenBrightness;
        statecache_InitGLESCache();
    }
    void TearDown() override { g_screenBrightness = m_saved; }

    testsupport::GlContext m_gl{320, 240};
    int m_saved = 16;
};

TEST_F(BrightnessOverlayTest, LevelsTable)
{
    // The scene under the quad is mid grey (128); the quad covers the screen.
    struct Case {
        int level;
        int expectedChannel; // every colour channel of every pixel
        bool blended;
    } cases[] = {
        {0, 128, false},                   // no quad
        {-8, 64, true},                    // black at 0.5
        {8, 192, true},                    // white at 0.5
        {13, 232, true},                   // white at 0.8125
        {14, 255, false},                  // opaque white
        {16, 255, false}, {-14, 0, false}, // opaque black
        {-16, 0, false},
    };
    for (const Case& c : cases) {
        statecache_glDisable(GL_BLEND);
        m_gl.clear(128, 128, 128);
        g_screenBrightness = c.level;
        drawBrightnessOverlay();
        const testsupport::Image image = m_gl.readPixels();
        for (int y : {0, 120, 239}) {
            for (int x : {0, 160, 319}) {
                const std::uint8_t* p = image.at(x, y);
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(c.expectedChannel, p[ch], 2) << "level " << c.level << " at " << x << "," << y;
            }
        }
        if (c.level != 0) {
            EXPECT_EQ(c.blended, glIsEnabled(GL_BLEND) == GL_TRUE) << "level " << c.level;
        }
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        for (float v : colour)
            EXPECT_FLOAT_EQ(1.0f, v) << "the current colour is reset after level " << c.level;
    }
}

} // namespace

} // namespace brightness_overlay_test
