// Placeholder until the root object lands.
#include "dslib/core/RootObject.h"
namespace dslib {
uint32_t RootObject::ms_frameCount = 0;
uint8_t RootObject::ms_frameTime = 1;
Object* RootObject::ms_pDraggedObject = nullptr;
} // namespace dslib
