/*
 * Reads the shared frame time, sparing the effect templates RootObject's header.
 */
#include "dslib/core/TemplateEffect.h"

#include "dslib/core/RootObject.h"

namespace dslib {

unsigned effectFrameTime()
{
    return RootObject::ms_frameTime;
}

} // namespace dslib
