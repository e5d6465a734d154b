/*
 * Hands the root object's shared frame time to C callers as a uint8_t.
 */
#include "port/FrameTime.h"

#include "dslib/core/RootObject.h"

extern "C" uint8_t NCT_getFrameTime(void)
{
    return dslib::RootObject::ms_frameTime;
}
