// Each sample screen as a player sees it: the demo data's pictures and font
// drawn by the platform on Mesa, compared with golden pictures beside this
// file. A pixel matches when no channel differs by more than 8; up to 40
// pixels of the 76800 may differ (edge smoothing of another Mesa or librsvg).
// GLYPHMILL_UPDATE_GOLDEN=1 writes the goldens anew.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OdPickerState.h"
#include "SampleFixture.h"
#include "app/CGraphics2D.h"
#include "app/PlatformHost.h"
#include "devices/HalvexTypes.h"
#include "samples/OdBadgeState.h"
#include "samples/OdButton.h"
#include "samples/OdDpadState.h"
#include "samples/OdGameState.h"
#include "samples/OdMicroModState.h"
#include "support/GlContext.h"
#include "title/CPlayerProfile.h"
#include "title/CSystem.h"

namespace sample_screens_golden_test {

namespace {

const int TOLERANCE = 8;
const int MAX_BAD_PIXELS = 40;

class SampleScreens : public samplestest::SampleTest {
protected:
    void SetUp() override
    {
        platformtest::PlatformTest::SetUp();
        const std::string built = GLYPHMILL_INSTALL_DATA_DIR;
        ASSERT_TRUE(std::filesystem::exists(built + "/images/bg.png") &&
                    std::filesystem::exists(built + "/fonts/MobuPropBold-12.fnt"))
            << "no sample pictures or font in " << built << ": build the demodata target first";
        m_config.installDir = built + "/";
        configure();
        startFrame();
    }
    static testsupport::Image frame()
    {
        testsupport::Image image(320, 240);
        EXPECT_TRUE(CGraphics2D::Instance()->ReadPixels(image.rgba));
        return image;
    }
    static ::testing::AssertionResult matches(const testsupport::Image& image, const std::string& name)
    {
        return testsupport::matchesGolden(image, testsupport::sourcePath("host/samples/golden/" + name + ".png"),
                                          TOLERANCE, MAX_BAD_PIXELS);
    }
};

TEST_F(SampleScreens, PickerMenu)
{
    OdPickerState picker;
    picker.Enter(nullptr);
    // The title never shows this menu; it is drawn here as a sample screen draws.
    CGraphics2D::Instance()->clearBuffer();
    CDrawManager::Instance()->drawAll();
    picker.menuTitle()->draw(nullptr);
    picker.menuVersion()->draw(nullptr);
    for (int i = 0; i < OdPickerState::SAMPLE_BUTTONS; ++i)
        picker.sampleButton(i).captionText()->draw(nullptr);
    EXPECT_TRUE(matches(frame(), "picker_menu"));
    picker.Exit();
}

TEST_F(SampleScreens, BadgeGrid)
{
    const tPlayerID player = PXM::CSystem().GetCurrentPlayerID();
    for (int badge = 0; badge < 11; ++badge)
        PXM::CPlayerProfile(player).AddBadge(200 + badge);
    OdBadgeState state;
    state.Enter(nullptr);
    state.Update(nullptr);
    EXPECT_TRUE(matches(frame(), "badges"));
    state.Exit();
}

TEST_F(SampleScreens, QuizWithAQuestionAndAnAnswerHeld)
{
    OdGameState state;
    state.Enter(nullptr);
    platform::PostTouch(false, 20, 240 - 205); // "Activity Start"
    state.Update(nullptr);
    platform::PostTouch(true, 20, 240 - 110); // "CA", held
    state.Update(nullptr);
    testsupport::Image image = frame();
    // The clock line shows the wall time: it is painted over before comparing.
    for (int y = 239 - 94; y <= 239 - 64; ++y)
        for (int x = 0; x < 320; ++x) {
            std::uint8_t* p = image.at(x, y);
            p[0] = 255, p[1] = 0, p[2] = 255, p[3] = 255;
        }
    EXPECT_TRUE(matches(image, "quiz"));
    state.Exit();
}

TEST_F(SampleScreens, DownloadedContentWithResetHeld)
{
    OdMicroModState state;
    state.Enter(nullptr);
    platform::PostTouch(true, 140, 240 - 205); // "Reset BG", held
    state.Update(nullptr);
    EXPECT_TRUE(matches(frame(), "downloaded_content"));
    state.Exit();
}

TEST_F(SampleScreens, DirectionPadWithUpAAndRightShoulderHeld)
{
    OdDpadState state;
    state.Enter(nullptr);
    platform::SetButtons(Corvane::Halvex::kButtonUp | Corvane::Halvex::kButtonA |
                         Corvane::Halvex::kButtonRightShoulder);
    platform::PumpEvents();
    state.Update(nullptr);
    EXPECT_TRUE(matches(frame(), "direction_pad"));
    state.Exit();
}

} // namespace

} // namespace sample_screens_golden_test
