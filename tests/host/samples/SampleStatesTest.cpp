// The sample host screens driven in process on the platform stand-in: real
// pictures in a temporary install folder, scripted buttons and touches, and
// pixels read back from GL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OdApp.h"
#include "OdPickerState.h"
#include "SampleFixture.h"
#include "app/CDrawManager.h"
#include "app/CGraphics2D.h"
#include "app/PlatformHost.h"
#include "devices/CButtonKSV.h"
#include "devices/CEventKSV.h"
#include "platform/PlatformFixture.h"
#include "samples/OdAudioListener.h"
#include "samples/OdBadgeState.h"
#include "samples/OdButton.h"
#include "samples/OdDpadState.h"
#include "samples/SampleFrame.h"
#include "title/CPlayerProfile.h"
#include "title/CSystem.h"

namespace sample_states_test {

namespace {

using Corvane::Halvex::kButtonA;
using Corvane::Halvex::kButtonHome;
using Corvane::Halvex::kButtonUp;

// The colours are pure primaries and mid grey at full alpha, so one pixel read back names the
// picture that covers it.
const tColor WHITE{255, 255, 255, 255};
const tColor RED{255, 0, 0, 255};
const tColor GREEN{0, 255, 0, 255};
const tColor BLUE{0, 0, 255, 255};
const tColor YELLOW{255, 255, 0, 255};
const tColor GREY{128, 128, 128, 255};

// Writes a PNG of one colour. The assertion inside returns only from this helper, so after a
// failed write the caller's SetUp goes on, with the failure recorded.
void solidPng(const std::string& path, int w, int h, tColor c)
{
    // The cast makes the whole product size_t arithmetic; a 320 by 240 picture takes 307200 bytes.
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = c.r;
        rgba[i + 1] = c.g;
        rgba[i + 2] = c.b;
        rgba[i + 3] = c.a;
    }
    ASSERT_TRUE(WritePNG(path, w, h, rgba.data()));
}

class SampleStates : public samplestest::SampleTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it configures the platform and makes the frame. The
        // pictures can follow it, since the tests load them only after SetUp.
        SampleTest::SetUp();
        const std::string images = m_config.installDir + "/images";
        ASSERT_TRUE(platform::MakeFolders(images));
        // Red, green and grey stand for the normal, highlighted and disabled looks, so a pixel
        // inside a button tells which look was drawn.
        solidPng(images + "/buttonSmall.png", 70, 20, RED);
        solidPng(images + "/buttonSmallHigh.png", 70, 20, GREEN);
        solidPng(images + "/buttonSmallGrey.png", 70, 20, GREY);
        solidPng(images + "/button.png", 320, 20, RED);
        solidPng(images + "/buttonHigh.png", 320, 20, GREEN);
        solidPng(images + "/titleBar.png", 320, 20, BLUE);
        solidPng(images + "/bg.png", 320, 240, WHITE);
        solidPng(images + "/bg_badge.png", 320, 240, WHITE);
        solidPng(images + "/badge.png", 30, 40, YELLOW);
        // Each key needs a plain and a "_high" picture; the pad test tells held from released by
        // that suffix and by grey against green.
        for (const char* key : {"left", "up", "right", "down", "a", "b", "hint", "leftShoulder", "rightShoulder"}) {
            solidPng(images + "/dpad_" + key + ".png", 16, 16, GREY);
            solidPng(images + "/dpad_" + key + "_high.png", 16, 16, GREEN);
        }
    }
    std::string image(const std::string& name) { return m_config.installDir + "/images/" + name; }

    // The colour at screen pixel (x, y), y counted from the bottom edge.
    std::uint32_t pixel(int x, int y)
    {
        // Reads the whole frame back on each call, so it shows whatever was drawn last.
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(CGraphics2D::Instance()->ReadPixels(rgba));
        // The rows read back start at the top, so y is flipped: pixel(120, 60) is row 179 and
        // starts at byte (179 * 320 + 120) * 4 = 229600.
        const size_t at = (static_cast<size_t>(239 - y) * 320 + x) * 4;
        // A short read gives 0, which equals none of the PIX_ values because they all have alpha
        // 255, so a check against one of them fails instead of reading past the end.
        if (rgba.size() < at + 4) return 0;
        // Red goes in the top byte and alpha in the lowest; opaque yellow packs to 0xFFFF00FF, the
        // layout of the PIX_ constants.
        return (std::uint32_t(rgba[at]) << 24) | (rgba[at + 1] << 16) | (rgba[at + 2] << 8) | rgba[at + 3];
    }
    // Clearing first means that a look hidden since the last draw leaves no pixels behind.
    void drawScreen()
    {
        CGraphics2D::Instance()->clearBuffer();
        CDrawManager::Instance()->drawAll();
    }
};

const std::uint32_t PIX_RED = 0xFF0000FF, PIX_GREEN = 0x00FF00FF, PIX_GREY = 0x808080FF, PIX_YELLOW = 0xFFFF00FF,
                    PIX_WHITE = 0xFFFFFFFF, PIX_BLUE = 0x0000FFFF;

TEST_F(SampleStates, ButtonShowsOneLookAtATimeAndDrawsIt)
{
    OdButton button;
    button.createButton(image("buttonSmall.png"), image("buttonSmallHigh.png"), image("buttonSmallGrey.png"), "CA", 100,
                        50, 70, 20, 0);
    // The three looks are on the draw list together from creation on, and setting a look changes
    // which one shows. The caption is not counted among them.
    EXPECT_EQ(CDrawManager::Instance()->elements().size(), 3u);
    EXPECT_EQ(button.captionText()->getText(), "CA");
    struct Look {
        const char* name;
        void (OdButton::*set)();
        std::uint32_t colour;
    };
    // Disabled from creation on, before any look is set.
    drawScreen();
    // The last argument of createButton was 0, which leaves the button disabled.
    EXPECT_EQ(pixel(120, 60), PIX_GREY);
    for (const Look& look :
         {Look{"normal", &OdButton::setNormal, PIX_RED}, Look{"pressed", &OdButton::setPressed, PIX_GREEN},
          Look{"disabled", &OdButton::setDisabled, PIX_GREY}}) {
        SCOPED_TRACE(look.name);
        (button.*look.set)();
        drawScreen();
        // At (100, 50) with size 70 by 20 the button covers x 100 to 169 and y 50 to 69. The first
        // two samples are opposite corners; the next two lie one pixel beyond the right and top
        // edges and must stay background.
        EXPECT_EQ(pixel(100, 50), look.colour);
        EXPECT_EQ(pixel(169, 69), look.colour);
        EXPECT_EQ(pixel(170, 60), PIX_WHITE);
        EXPECT_EQ(pixel(120, 70), PIX_WHITE);
    }
}

TEST_F(SampleStates, HitTestIsStrictOnAllFourEdges)
{
    OdButton button;
    button.createButton(image("buttonSmall.png"), image("buttonSmallHigh.png"), image("buttonSmallGrey.png"), "x", 5,
                        102, 70, 20, 1);
    struct Case {
        int x, y;
        bool hit;
    };
    // The edges are x = 5 and 75, y = 102 and 122. A point on an edge misses and one pixel further
    // in hits, so the picture's own first column, x = 5, is drawn but cannot be touched.
    for (const Case& c : {Case{6, 103, true}, Case{74, 121, true}, Case{5, 110, false}, Case{75, 110, false},
                          Case{40, 102, false}, Case{40, 122, false}, Case{40, 112, true}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(button.hitTest(c.x, c.y), c.hit);
    }
}

TEST_F(SampleStates, TouchLoopHighlightsWhileHeldAndChoosesOnReleaseInside)
{
    OdButton buttons[2];
    // Button 0 is made enabled and button 1 disabled, by the last argument, so the same loop is
    // tried on both kinds.
    buttons[0].createButton(image("buttonSmall.png"), image("buttonSmallHigh.png"), image("buttonSmallGrey.png"), "0",
                            5, 195, 70, 20, 1);
    buttons[1].createButton(image("buttonSmall.png"), image("buttonSmallHigh.png"), image("buttonSmallGrey.png"), "1",
                            105, 195, 70, 20, 0);
    Corvane::Halvex::CTouchEventQueue queue;
    Corvane::Halvex::CEventKSV().RegisterEventListener(&queue, 0);
    Corvane::Halvex::CDebugKSV debug(1024);
    std::vector<int> chosen;
    auto run = [&] { samples::touchLoop(queue, debug, "Test", buttons, 2, [&](int i) { chosen.push_back(i); }); };

    // Touch y is counted from the top: 240 - 35 = 205 is inside both rows.
    platform::PostTouch(true, 20, 35);
    run();
    EXPECT_TRUE(buttons[0].highlightPicture()->isVisible());
    EXPECT_FALSE(buttons[0].normalPicture()->isVisible());
    // x = 200 lies beyond both buttons, the second of which ends at 175. The release drops the
    // highlight without choosing anything.
    platform::PostTouch(false, 200, 35); // released off the button
    run();
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(buttons[0].normalPicture()->isVisible());
    // Both touches are posted before one run, which has to read past the ignored one to reach the
    // release on button 0.
    platform::PostTouch(false, 120, 35); // on the disabled button
    platform::PostTouch(false, 20, 35);
    run();
    EXPECT_EQ(chosen, std::vector<int>{0});
    // The queue is a local registered by its address, so it is taken out before it goes. The
    // checks above are EXPECTs, which carry on after a failure, so this line is still reached.
    Corvane::Halvex::CEventKSV().UnregisterEventListener(&queue);
}

TEST_F(SampleStates, DpadShowsHeldKeysAndHomeEndsTheFrameUnpresented)
{
    OdDpadState state;
    state.Enter(nullptr);
    // Judges a key by the file its picture was loaded from; the pixel checks below show that the
    // picture is also drawn.
    auto pressed = [&](int key) { return state.keyPicture(key)->getPath().find("_high") != Glib::ustring::npos; };

    platform::SetButtons(kButtonUp | kButtonA);
    platform::PumpEvents();
    state.Update(nullptr);
    EXPECT_TRUE(pressed(OdDpadState::UP));
    EXPECT_TRUE(pressed(OdDpadState::A));
    EXPECT_FALSE(pressed(OdDpadState::B));
    EXPECT_EQ(pixel(90 + 2, 102 + 2), PIX_GREEN);
    EXPECT_EQ(pixel(230 + 2, 96 + 2), PIX_GREY);

    // SetButtons takes the full set of held buttons, so naming only Up is what releases A.
    platform::SetButtons(kButtonUp);
    platform::PumpEvents();
    state.Update(nullptr);
    EXPECT_TRUE(pressed(OdDpadState::UP));
    EXPECT_FALSE(pressed(OdDpadState::A));

    // A frame without events leaves the pictures as they were.
    state.Update(nullptr);
    EXPECT_TRUE(pressed(OdDpadState::UP));

    // Taken just before the home frame: an unchanged count after Update shows that nothing was
    // presented.
    const std::uint64_t swaps = CGraphics2D::Instance()->GetSwapCount();
    // Two button events wait for a single Update, home first and then Up, to show where reading
    // stops.
    platform::SetButtons(kButtonHome);
    platform::PumpEvents();
    platform::SetButtons(kButtonUp);
    platform::PumpEvents();
    state.Update(nullptr);
    EXPECT_EQ(CGraphics2D::Instance()->GetSwapCount(), swaps);
    EXPECT_TRUE(OdApp::newState_);
    EXPECT_EQ(OdApp::newStateRequested_, OdPickerState::mState);
    // The equality above would also hold with two null pointers, as the fixture starts with no
    // state requested.
    EXPECT_NE(OdPickerState::mState, nullptr);
    // The home event reloaded every key released; the event after it was not read.
    EXPECT_FALSE(pressed(OdDpadState::UP));
    state.Exit();
    // Checked here because the fixture's TearDown empties the draw list anyway and would hide
    // pictures left behind.
    EXPECT_TRUE(CDrawManager::Instance()->elements().empty());
}

TEST_F(SampleStates, BadgeGridFillsRowsFromTheTopAndStopsAtThirtyTwo)
{
    struct Case {
        unsigned badges;
        unsigned shown;
    };
    const tPlayerID player = PXM::CSystem().GetCurrentPlayerID();
    // Badges stay in the profile from case to case, so each case adds only the difference: none,
    // then 9, then 31 more.
    unsigned held = 0;
    for (const Case& c : {Case{0, 0}, Case{9, 9}, Case{40, 32}}) {
        SCOPED_TRACE(c.badges);
        for (; held < c.badges; ++held)
            PXM::CPlayerProfile(player).AddBadge(100 + held);
        OdBadgeState state;
        state.Enter(nullptr);
        // Both counts are ready after Enter, before any Update. The first is all that the player
        // holds; only the second is capped at 32.
        EXPECT_EQ(state.badgeCount(), c.badges);
        EXPECT_EQ(state.badgesShown(), c.shown);
        state.Update(nullptr);
        // Ninth badge starts the second row at (10, 102); the 32nd is at (283, 4).
        EXPECT_EQ(pixel(12, 153), c.shown >= 1 ? PIX_YELLOW : PIX_WHITE);
        // Eight badges to a row put the 32nd in the eighth column of the fourth row. Even steps
        // are then (283 - 10) / 7 = 39 across and (102 - 4) / 2 = 49 down, so the first badge is
        // at (10, 151). Each sample lies 2 pixels inside its badge.
        EXPECT_EQ(pixel(12, 104), c.shown >= 9 ? PIX_YELLOW : PIX_WHITE);
        EXPECT_EQ(pixel(285, 6), c.shown >= 32 ? PIX_YELLOW : PIX_WHITE);
        EXPECT_EQ(pixel(5, 230), PIX_BLUE);
        state.Exit();
    }
}

TEST_F(SampleStates, PickerMenuAndListenerActOnlyOnThePickersOwnClip)
{
    OdPickerState picker;
    picker.Enter(nullptr);
    // Title bar, background and three pictures per button.
    EXPECT_EQ(CDrawManager::Instance()->elements().size(), 2u + 3u * OdPickerState::SAMPLE_BUTTONS);
    drawScreen();
    EXPECT_EQ(pixel(5, 200), PIX_RED);
    EXPECT_EQ(pixel(5, 230), PIX_BLUE);
    EXPECT_EQ(picker.sampleButton(3).getCaption(), "DPAD Demo");
    // An ASSERT, because the loop below calls through this pointer.
    ASSERT_NE(picker.audioListener(), nullptr);

    using Corvane::Halvex::CAudioEventMessage;
    const auto done = Corvane::Halvex::codes::kAudioCompletedEvent;
    picker.setCurrentAudioId(7);
    struct Case {
        const char* name;
        CAudioEventMessage message;
        bool selects;
    };
    // The order matters: the first two messages must leave clip 7 awaited, the third uses it up,
    // and so the fourth, otherwise valid, selects nothing. In the third, 0x10003 stands for index
    // 3 once its high bits are dropped.
    const Case cases[] = {
        {"another type", CAudioEventMessage(Corvane::Halvex::codes::kAudioLoopEndEvent, 7, 3, 1), false},
        {"a foreign sound", CAudioEventMessage(done, 8, 3, 1), false},
        {"the picker's clip, high bits set", CAudioEventMessage(done, 7, 0x10003, 1), true},
        {"the same clip again", CAudioEventMessage(done, 7, 3, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that an earlier selection cannot pass for a new one. Notify
        // returns 0 whether or not it selects.
        OdApp::newState_ = false;
        EXPECT_EQ(picker.audioListener()->Notify(c.message), 0);
        EXPECT_EQ(OdApp::newState_, c.selects);
    }
    // Index 3 is the "DPAD Demo" button, so the selection must have left a direction pad state in
    // place.
    ASSERT_NE(OdDpadState::mState, nullptr);
    EXPECT_EQ(picker.getCurrentAudioId(), -1);
    picker.Exit();
    EXPECT_EQ(picker.audioListener(), nullptr);
    EXPECT_TRUE(CDrawManager::Instance()->elements().empty());
}

} // namespace

} // namespace sample_states_test
