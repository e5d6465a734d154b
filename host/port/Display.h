#pragma once
// The console's screen vocabulary on the device: the graphics view for the
// device screen, the "LCD" size globals, the screen brightness that the engine
// frame turns into a full-screen fade, and the background layer priorities.

#include <cstdint>

namespace dslib {
// 256 by 192 (the console's screen) until the first view set-up, the device
// screen afterwards.
extern int LCD_WIDTH;
extern int LCD_HEIGHT;
extern int LCD_WIDTH_HALF;
extern int LCD_HEIGHT_HALF;
extern int LCD_WIDTH_TILES;
extern int LCD_HEIGHT_TILES;
// Always the console's screens.
extern int TOP_LCD_WIDTH;
extern int TOP_LCD_HEIGHT;
extern int TOP_LCD_WIDTH_HALF;
extern int TOP_LCD_HEIGHT_HALF;
extern int BOTTOM_LCD_WIDTH;
extern int BOTTOM_LCD_HEIGHT;
extern int BOTTOM_LCD_WIDTH_HALF;
extern int BOTTOM_LCD_HEIGHT_HALF;
} // namespace dslib

extern "C" {
// The device screen, read from the platform once (0 until then).
extern int32_t g_backingScreenWidth;
extern int32_t g_backingScreenHeight;
// Fade level from -16 (black) through 0 to 16 (white); 16 at load.
extern int32_t g_screenBrightness;
extern uint32_t DSLIBI_BGPriorities[4];

// Viewport and orthographic projection of the device screen (origin top left,
// y down), identity texture and model-view matrices, a reset GL state cache
// and command-buffer translations, and the LCD globals.
void DSLIBI_SetupGraphicsView(void);
void DSLIBI_SetScreenBrightness(int32_t level);
// Non-zero enables, zero disables, every input source's keys and touch.
void DSLIBI_SetInputActivityStatus(int active);
void G2_SetBG0Priority(uint32_t priority);
void G2_SetBG1Priority(uint32_t priority);
void G2_SetBG2Priority(uint32_t priority);
void G2_SetBG3Priority(uint32_t priority);
void updateTempJoypad(void);
}
