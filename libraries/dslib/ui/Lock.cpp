#include "dslib/ui/Lock.h"

#include "dslib/render/Camera3D.h"
#include "dslib/render/ImmediateDraw.h"
#include "port/Display.h"

namespace dslib {

Lock::Lock(GreyOut greyOut)
{
    if (greyOut == NONE)
        setFlag(FLAG_NOT_DRAWN, true);
    setFlag(FLAG_RELATIVE_TO_PARENT, false);
    setFlag(FLAG_TOUCHABLE, true);
}

void Lock::render() { greyOut(0, 8); }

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

void Lock::greyOut(unsigned short colour, unsigned alpha)
{
    // The screens here are never set up turned, so width and height keep
    // their places.
    drawSolidQuad(0, 0, LCD_WIDTH, LCD_HEIGHT, Camera3D::ms_renderDepth, colour, static_cast<int>(alpha), 0);
}

} // namespace dslib
