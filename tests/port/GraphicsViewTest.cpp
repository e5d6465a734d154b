/*
 * Checks how the display set-up turns the platform's screen size into the LCD globals and the GL
 * view, and how an input activity status reaches the registered sources. The first test runs the
 * set-up three times on one GL context, changing the platform's size in between, so its steps
 * build on one another. The second puts a hub of recording sources into the global library object
 * and compares the calls they noted.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/PlatformHost.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "port/Display.h"
#include "support/GlContext.h"
#include "support/TempDir.h"

namespace graphics_view_test {

TEST(GraphicsView, ReadsTheDeviceScreenOnceAndSetsTheView)
{
    testsupport::GlContext gl(480, 272);
    ASSERT_TRUE(gl.ok()) << gl.error();

    testsupport::TempDir folder("graphicsview");
    platform::Config config;
    config.dataDir = folder.str();
    config.installDir = folder.str();
    config.screenWidth = 480;
    config.screenHeight = 272;
    std::string error;
    ASSERT_TRUE(platform::Configure(config, error)) << error;

    // Zeroed so that the 480 and 272 checked below can only come from the call.
    g_backingScreenWidth = 0;
    g_backingScreenHeight = 0;
    DSLIBI_SetupGraphicsView();
    EXPECT_EQ(g_backingScreenWidth, 480);
    EXPECT_EQ(g_backingScreenHeight, 272);
    // Halves and tile counts follow the screen, with tiles of 8 pixels: 480 / 8 = 60 and 272 / 8 =
    // 34. The last two entries stay at 256 and 192 although the screen is larger.
    const struct {
        int value, expected;
    } globals[] = {
        {dslib::LCD_WIDTH, 480},       {dslib::LCD_HEIGHT, 272},        {dslib::LCD_WIDTH_HALF, 240},
        {dslib::LCD_HEIGHT_HALF, 136}, {dslib::LCD_WIDTH_TILES, 60},    {dslib::LCD_HEIGHT_TILES, 34},
        {dslib::TOP_LCD_WIDTH, 256},   {dslib::BOTTOM_LCD_HEIGHT, 192},
    };
    for (const auto& g : globals)
        EXPECT_EQ(g.value, g.expected);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 480);
    EXPECT_EQ(viewport[3], 272);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // Origin top left, y down, near -50, far 1.
    EXPECT_FLOAT_EQ(p[0], 2.0f / 480);
    EXPECT_FLOAT_EQ(p[5], -2.0f / 272);
    EXPECT_FLOAT_EQ(p[10], -2.0f / 51);
    // OpenGL stores matrices by column, so these two are the shifts in x and y: x = 480 lands on 2
    // - 1 = 1, the right edge, and y = 272 on -2 + 1 = -1, the bottom.
    EXPECT_FLOAT_EQ(p[12], -1.0f);
    EXPECT_FLOAT_EQ(p[13], 1.0f);

    // The size is read once: a changed platform screen is not seen again.
    config.screenWidth = 320;
    config.screenHeight = 240;
    ASSERT_TRUE(platform::Configure(config, error)) << error;
    DSLIBI_SetupGraphicsView();
    EXPECT_EQ(dslib::LCD_WIDTH, 480);

    // A platform that reports no size gives 320 by 240.
    config.screenWidth = 0;
    config.screenHeight = 0;
    platform::Configure(config, error);
    // Only the width is cleared, yet the height must change too: a zero width is enough to have
    // both read again.
    g_backingScreenWidth = 0;
    DSLIBI_SetupGraphicsView();
    EXPECT_EQ(dslib::LCD_WIDTH, 320);
    EXPECT_EQ(dslib::LCD_HEIGHT, 240);

    platform::Shutdown();
}

namespace {
class RecordingSource : public dslib::InputSource {
public:
    explicit RecordingSource(dslib::InputSourceType type) : m_type(type) {}
    const dslib::InputEvent* doGetInput() override { return &m_event; }
    dslib::InputSourceType doGetType() const override { return m_type; }
    // Appends the sign and the type's number, so one string shows the order of the calls as well
    // as their count.
    void doDisable(dslib::InputType type) override { calls += "-" + std::to_string(type); }
    void doEnable(dslib::InputType type) override { calls += "+" + std::to_string(type); }
    bool doIsEnabled(dslib::InputType) const override { return true; }
    std::string calls;

private:
    dslib::InputSourceType m_type;
    dslib::InputEvent m_event;
};
} // namespace

TEST(InputActivity, SwitchesKeysAndTouchOfEverySource)
{
    dslib::Input hub;
    RecordingSource* device = new RecordingSource(dslib::INPUT_SOURCE_DEVICE);
    RecordingSource* other = new RecordingSource(dslib::INPUT_SOURCE_2);
    hub.registerInputSource(Ref<dslib::InputSource>(device));
    hub.registerInputSource(Ref<dslib::InputSource>(other));
    // The hub lives on this test's stack, so the global pointer must be put back before the test
    // returns.
    dslib::Input* saved = theDSLib->input;
    theDSLib->input = &hub;
    // Zero disables type 2, and both 1 and 5 enable it, so any of the two nonzero values means on;
    // each source gets one call per status.
    DSLIBI_SetInputActivityStatus(0);
    DSLIBI_SetInputActivityStatus(1);
    DSLIBI_SetInputActivityStatus(5);
    EXPECT_EQ(device->calls, "-2+2+2");
    EXPECT_EQ(other->calls, "-2+2+2");
    // Without a hub (before start-up) nothing happens.
    theDSLib->input = nullptr;
    DSLIBI_SetInputActivityStatus(0);
    theDSLib->input = saved;
}

} // namespace graphics_view_test
