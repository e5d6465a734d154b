/*
 * Prepares GL for drawing in screen pixels: it settles the backing size, loads the matrices,
 * resets the state cache and publishes the size in pixels, halves and tiles. It needs a current GL
 * context.
 */
#include "port/Display.h"

#include <GLES/gl.h>

#include "devices/CDisplayKSV.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"

extern "C" void DSLIBI_SetupGraphicsView(void)
{
    // Zero means that no size is known yet; a size set earlier is kept.
    if (g_backingScreenWidth == 0) {
        Corvane::Halvex::CDisplayKSV display;
        const Corvane::Halvex::tDisplayScreenStats* stats = display.GetScreenStats(0);
        if (stats && stats->width != 0) {
            g_backingScreenWidth = stats->width;
            g_backingScreenHeight = stats->height;
        } else {
            g_backingScreenWidth = 320;
            g_backingScreenHeight = 240;
        }
    }
    const int width = g_backingScreenWidth;
    const int height = g_backingScreenHeight;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    // Bottom and top are swapped, so y grows downwards from the top left corner. Vertex z is
    // visible from -1 to 50.
    glOrthof(0.0f, float(width), float(height), 0.0f, -50.0f, 1.0f);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    statecache_InitGLESCache();
    if (theDSLib && theDSLib->commandBuffer) {
        theDSLib->commandBuffer->setGlobalModelviewTranslate(0, 0, 0);
        theDSLib->commandBuffer->setGlobalTextureTranslate(0, 0, 0);
    }

    dslib::LCD_WIDTH = width;
    dslib::LCD_HEIGHT = height;
    dslib::LCD_WIDTH_HALF = width / 2;
    dslib::LCD_HEIGHT_HALF = height / 2;
    // Whole 8-pixel tiles only: 320 x 240 gives 40 x 30, and a remainder is dropped.
    dslib::LCD_WIDTH_TILES = width / 8;
    dslib::LCD_HEIGHT_TILES = height / 8;
}
