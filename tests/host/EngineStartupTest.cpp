// The engine's own start-up: the edition follows the device screen's width.
#include "support/TempDir.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "NitroMain.h"
#include "SmallUIFont.h"
#include "app/PlatformHost.h"
#include "dslib/render/FontFile.h"
#include "dslib/render/FontOverlay.h"
#include "game/foundation/HostLink.h"

namespace engine_startup_test {

namespace {

TEST(EngineStartup, TabletEditionOnlyOnAScreen480PixelsWide)
{
    testsupport::TempDir folder("glyphmill-kvadra");
    const std::string root = folder.str();
    struct Case {
        int width, height;
        bool kvadra;
    } cases[] = {{320, 240, false}, {480, 272, true}, {479, 272, false}, {480, 272, true}, {800, 480, false}};
    for (const Case& c : cases) {
        platform::Config config;
        config.installDir = root + "/install";
        config.dataDir = root + "/data";
        config.screenWidth = c.width;
        config.screenHeight = c.height;
        std::string error;
        ASSERT_TRUE(platform::Configure(config, error)) << error;
        // Each start follows the one before in the same program, the
        // tablet's included.
        dslib::startup(0);
        EXPECT_EQ(c.kvadra, g_isKvadra) << c.width << " pixels wide";
        platform::Shutdown();
    }
    g_isKvadra = false;
    std::filesystem::remove_all(root);
}

// The font built into the title is a sound streaming font of the demo data's
// TrueType font, and start-up hands it over before anything else.
TEST(EngineStartup, BuiltInSmallFontIsAStreamingFontHandedOverFirst)
{
    ASSERT_GT(smallUI_size, 0u) << "the build made no built-in font";
    dslib::FontFile font;
    ASSERT_TRUE(font.open(smallUI_begin, smallUI_size, "smallUI"));
    EXPECT_EQ(font.kind(), 0x5Fu);
    EXPECT_GE(font.codeCount(), 177u);

    dslib::FontOverlay::setStaticFontData(nullptr);
    NitroStartUp();
    EXPECT_EQ(dslib::FontOverlay::ms_pStaticFontData, static_cast<const void*>(smallUI_begin));
}

} // namespace

} // namespace engine_startup_test
