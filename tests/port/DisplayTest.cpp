/*
 * Exercises the touch stack and the display settings, both of which live in globals that outlast a
 * test. The touch test therefore empties the stack before and after its work, and feeds it through
 * a helper that registers one sample at a time. The display test puts the brightness back to 16,
 * the value its own load-time check expects.
 */
#include <gtest/gtest.h>

#include "port/Display.h"
#include "port/TouchStack.h"

namespace display_test {

namespace {
void resetTouches()
{
    // Resetting the depth is enough: old entries stay in the arrays but no longer count.
    g_touchStackDepth = 0;
}
void press(int x, int y, int phase, bool force)
{
    const int32_t sample[3] = {x, y, phase};
    DSLIBI_RegisterTouches(1, sample, force);
}
} // namespace

TEST(TouchStack, KeepsThreeEntriesAndForcesTheRelease)
{
    resetTouches();
    press(1, 1, 0, false);
    press(2, 2, 0, false);
    press(3, 3, 0, false);
    press(4, 4, 0, false); // a fourth pen-down sample is dropped
    ASSERT_EQ(g_touchStackDepth, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_touchStack[i][0], i + 1);
        EXPECT_EQ(g_touchStack[i][1], i + 1);
        EXPECT_EQ(g_touchStackTouches[i], 1);
    }
    press(9, 8, 3, true); // a forced release replaces the newest entry
    EXPECT_EQ(g_touchStackDepth, 3);
    // The forced sample lands in the last slot, index 2, so the touch at (3, 3) is lost while the
    // older two stay.
    EXPECT_EQ(g_touchStack[2][0], 9);
    EXPECT_EQ(g_touchStack[2][1], 8);
    EXPECT_EQ(g_touchStack[2][2], 3);
    EXPECT_EQ(g_touchStack[1][0], 2);

    resetTouches();
    press(5, 6, 3, true); // forced on a queue with room: simply queued
    EXPECT_EQ(g_touchStackDepth, 1);
    const int32_t two[6] = {7, 7, 0, 8, 8, 0};
    DSLIBI_RegisterTouches(2, two, 0); // only the first sample counts
    EXPECT_EQ(g_touchStackDepth, 2);
    EXPECT_EQ(g_touchStack[1][0], 7);
    // A count of zero or less adds nothing, even when forced.
    DSLIBI_RegisterTouches(0, two, 1);
    DSLIBI_RegisterTouches(-1, two, 1);
    EXPECT_EQ(g_touchStackDepth, 2);
    resetTouches();
}

TEST(Display, GlobalsAtLoadBrightnessAndPriorities)
{
    // Until the first view set-up the screen is the console's 256 by 192.
    if (g_backingScreenWidth == 0) {
        // Skipped once a view has been set up, as these globals may then differ. The tile counts
        // are the size divided by 8: 256 / 8 = 32 and 192 / 8 = 24.
        EXPECT_EQ(dslib::LCD_WIDTH, 256);
        EXPECT_EQ(dslib::LCD_HEIGHT, 192);
        EXPECT_EQ(dslib::LCD_WIDTH_HALF, 128);
        EXPECT_EQ(dslib::LCD_HEIGHT_HALF, 96);
        EXPECT_EQ(dslib::LCD_WIDTH_TILES, 32);
        EXPECT_EQ(dslib::LCD_HEIGHT_TILES, 24);
        EXPECT_EQ(g_screenBrightness, 16);
    }
    EXPECT_EQ(dslib::TOP_LCD_WIDTH, 256);
    EXPECT_EQ(dslib::BOTTOM_LCD_HEIGHT_HALF, 96);

    const int32_t levels[] = {-16, -8, 0, 16, 40};
    for (int32_t level : levels) {
        DSLIBI_SetScreenBrightness(level); // stored as given, no clamping
        EXPECT_EQ(g_screenBrightness, level);
    }
    DSLIBI_SetScreenBrightness(16);

    G2_SetBG0Priority(3);
    G2_SetBG1Priority(2);
    G2_SetBG2Priority(1);
    // 7 must come back whole; cut to two bits it would read 3.
    G2_SetBG3Priority(7);
    EXPECT_EQ(DSLIBI_BGPriorities[0], 3u);
    EXPECT_EQ(DSLIBI_BGPriorities[1], 2u);
    EXPECT_EQ(DSLIBI_BGPriorities[2], 1u);
    EXPECT_EQ(DSLIBI_BGPriorities[3], 7u);
    updateTempJoypad();
}

} // namespace display_test
