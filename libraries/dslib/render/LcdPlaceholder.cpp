/*
 * Defines a default screen size of 256 x 192 pixels, which is 32 x 24 tiles.
 */
#include "dslib/render/LcdPlaceholder.h"
namespace dslib {
int LCD_WIDTH = 256;
int LCD_HEIGHT = 192;
int LCD_WIDTH_TILES = 32;
int LCD_HEIGHT_TILES = 24;
}
