#pragma once
// Placeholder until the root object lands: the frame counters the scene tree
// and the effects read.
#include <cstdint>
namespace dslib {
class Object;
class RootObject
{
public:
    static uint32_t ms_frameCount;
    static uint8_t ms_frameTime;
    static Object* ms_pDraggedObject;
};
} // namespace dslib
