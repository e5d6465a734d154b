// The heads-up display as the child sees it: the built layout and art over a
// whole frame of the running title, at a few meter levels and with a badge
// banner resting on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "TitleLoop.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/data/Strings.h"
#include "dslib/render/FontOverlay.h"
#include "game/flow/MainGameState.h"
#include "game/foundation/Hud.h"
#include "game/foundation/StarEvent.h"
#include "port/Display.h"
#include "port/Files.h"
#include "support/GlContext.h"

namespace hud_on_screen_test {

namespace {

using game::the;

class HudOnScreen : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(std::filesystem::path(GLYPHMILL_INSTALL_DATA_DIR) / "fs.arc"))
            GTEST_SKIP() << "the title's data is not built";
        TitleLoop::SetUp();
        DSLIBI_InitFS(GLYPHMILL_INSTALL_DATA_DIR "/");
        ASSERT_TRUE(the.fileMan->registerArchive("/fs.arc", true));
        // Plain files reach the resource manager as on the device.
        const auto& loaders = the.resourceManager->getLoaders();
        if (std::find(loaders.begin(), loaders.end(), the.fileResourceFactory) == loaders.end())
            the.resourceManager->appendLoader(the.fileResourceFactory);
        // What the host's start-up opens: the strings, the label font and the
        // resource archive of the title's art.
        for (const char* name : {"GameStrings", "localizationStrings"})
            the.strings->loadAndGetFile(name, -1);
        dslib::FontOverlay::registerStaticFontData("/fonts/smallUI.fnt");
        dslib::RdtiPhoneSpriteResourceLoader::install();
        the.resourceManager->addRdtLoader("/Game.rdt");
        frame();
        // Over the hub's frame, as in play.
        game().setGameState(game::MainGameState::ID, {}, false);
        ASSERT_TRUE(runUntilState(game::MainGameState::ID, 60));
        DSLIBI_SetScreenBrightness(0);
    }
    void TearDown() override
    {
        DSLIBI_InitFS(nullptr);
        TitleLoop::TearDown();
    }
    ::testing::AssertionResult looksLike(const char* name)
    {
        return testsupport::matchesGolden(m_gl->readPixels(),
                                          testsupport::sourcePath(std::string("game/flow/golden/") + name), 6, 20);
    }
};

TEST_F(HudOnScreen, TheMeterAtThreeLevelsAndABadgeBannerOverAWholeFrame)
{
    struct Case {
        const char* golden;
        unsigned points;
    } cases[] = {{"hud_screen_empty.png", 0}, {"hud_screen_half.png", 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        m_save->setMeterPoints(c.points);
        auto hud = std::make_unique<game::Hud>();
        hud->showHud(game::Hud::LETTER_METER);
        for (int i = 0; i < 4; ++i)
            frame();
        EXPECT_TRUE(looksLike(c.golden));
    }

    // The star that fills the meter earns badge 5, whose banner slides in.
    m_save->setMeterPoints(800);
    m_save->setBadgeToDisplay(5, true);
    auto hud = std::make_unique<game::Hud>();
    hud->showHud(game::Hud::LETTER_METER);
    hud->receive(game::StarEvent{dslib::basic_sVector<int>::fromRaw(300 << 12, 300 << 12, 0), 1});
    ASSERT_TRUE(m_save->getIsMeterFull());
    for (int f = 0; f < 40; ++f) {
        hud->update();
        frame();
    }
    ASSERT_TRUE(hud->isBannerAnimPlaying());
    EXPECT_TRUE(looksLike("hud_screen_full_banner.png"));
}

} // namespace

} // namespace hud_on_screen_test
