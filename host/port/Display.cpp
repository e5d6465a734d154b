/*
 * Holds the screen sizes, brightness and layer priorities as plain globals, with setters that
 * store the value they are given.
 */
#include "port/Display.h"

namespace dslib {
int LCD_WIDTH = 256;
int LCD_HEIGHT = 192;
int LCD_WIDTH_HALF = 128;
int LCD_HEIGHT_HALF = 96;
// Tiles are 8 pixels wide and high, which gives 32 by 24.
int LCD_WIDTH_TILES = 256 / 8;
int LCD_HEIGHT_TILES = 192 / 8;
int TOP_LCD_WIDTH = 256;
int TOP_LCD_HEIGHT = 192;
int TOP_LCD_WIDTH_HALF = 128;
int TOP_LCD_HEIGHT_HALF = 96;
int BOTTOM_LCD_WIDTH = 256;
int BOTTOM_LCD_HEIGHT = 192;
int BOTTOM_LCD_WIDTH_HALF = 128;
int BOTTOM_LCD_HEIGHT_HALF = 96;
} // namespace dslib

extern "C" {
int32_t g_backingScreenWidth = 0;
int32_t g_backingScreenHeight = 0;
// Until a level is set, drawBrightnessOverlay covers the frame in opaque white: 16 * 0.0625 is 1.
int32_t g_screenBrightness = 16;
uint32_t DSLIBI_BGPriorities[4] = {0, 0, 0, 0};

void DSLIBI_SetScreenBrightness(int32_t level)
{
    g_screenBrightness = level;
}
void G2_SetBG0Priority(uint32_t priority)
{
    DSLIBI_BGPriorities[0] = priority;
}
void G2_SetBG1Priority(uint32_t priority)
{
    DSLIBI_BGPriorities[1] = priority;
}
void G2_SetBG2Priority(uint32_t priority)
{
    DSLIBI_BGPriorities[2] = priority;
}
void G2_SetBG3Priority(uint32_t priority)
{
    DSLIBI_BGPriorities[3] = priority;
}
void updateTempJoypad(void)
{}
}
