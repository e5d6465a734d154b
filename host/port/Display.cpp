// Placeholder until the port layer's display part lands; replaced by the real one.
#include "port/Display.h"

#include <GLES/gl.h>

extern "C" {
std::uint32_t DSLIBI_BGPriorities[4] = {0, 0, 0, 0};
void DSLIBI_SetupGraphicsView()
{
    dslib::LCD_WIDTH = 320;
    dslib::LCD_HEIGHT = 240;
    dslib::LCD_WIDTH_TILES = 40;
    dslib::LCD_HEIGHT_TILES = 30;
    glViewport(0, 0, 320, 240);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, 320, 240, 0, -50, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
}
namespace dslib {
std::int32_t LCD_WIDTH = 256;
std::int32_t LCD_HEIGHT = 192;
std::int32_t LCD_WIDTH_TILES = 32;
std::int32_t LCD_HEIGHT_TILES = 24;
}
