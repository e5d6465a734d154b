#pragma once
// Placeholder for the port layer's screen-size globals until they land.
namespace dslib {
extern int LCD_WIDTH;
extern int LCD_HEIGHT;
extern int LCD_WIDTH_TILES;
extern int LCD_HEIGHT_TILES;
}
