#include "dslib/ui/Lock.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/render/Camera3D.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/ImmediateDraw.h"
#include "port/Display.h"

#include <algorithm>

namespace dslib {

Lock::Lock(GreyOut greyOut)
{
    if (greyOut == NONE) setFlag(FLAG_NOT_DRAWN, true);
    setFlag(FLAG_RELATIVE_TO_PARENT, false);
    setFlag(FLAG_TOUCHABLE, true);
}

void Lock::render()
{
    greyOut(0, 8);
}

bool Lock::checkTouching(const InputEvent&, bool) const
{
    const Object* parent = getParent();
    return parent && parent->isVisibleRecursive();
}

bool Lock::touch(const InputEvent& event)
{
    Object* parent = getParent();
    return parent ? parent->touch(event) : false;
}

namespace {

// One 5-bit channel as 8 bits, as the immediate quad scales it: 0 stays 0,
// c becomes (c + 1) / 32.
std::uint8_t channel8(unsigned c)
{
    return c == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (c + 1) * 8));
}

} // namespace

void Lock::greyOut(unsigned short colour, unsigned alpha)
{
    // The screens here are never set up turned, so width and height keep
    // their places.
    CommandBufferGLES* cb = theDSLib ? theDSLib->commandBuffer : nullptr;
    if (!cb) {
        drawSolidQuad(0, 0, LCD_WIDTH, LCD_HEIGHT, Camera3D::ms_renderDepth, colour, static_cast<int>(alpha), 0);
        return;
    }
    // Sprites reach the screen when the frame's command queue is drawn; the
    // grey goes into the same queue so that it lies over what was queued
    // before it and under what follows, instead of under everything.
    CommandVertex* v = cb->allocVertices(4);
    CommandEntry* e = cb->allocCommandEntry();
    e->vertices = v;
    e->indexCount = 6;
    e->flags = CommandBufferGLES::FLAG_VERTEX_COLOURS |
               (alpha >= 31 ? CommandBufferGLES::FLAG_BLEND_OFF : CommandBufferGLES::FLAG_BLEND_ALPHA);
    const std::uint8_t a = alpha == 0 ? 0 : alpha >= 31 ? 255 : static_cast<std::uint8_t>((alpha + 1) * 8);
    static const int kCorners[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        v[i] = CommandVertex{float(kCorners[i][0] * LCD_WIDTH),
                             float(kCorners[i][1] * LCD_HEIGHT),
                             0.0f,
                             0.0f,
                             0.0f,
                             channel8(colour & 0x1F),
                             channel8((colour >> 5) & 0x1F),
                             channel8((colour >> 10) & 0x1F),
                             a};
    }
}

} // namespace dslib
