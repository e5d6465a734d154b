#pragma once
// Small helpers the hub's toys share: their art by name and the touch flags a toy clears when it stops listening.
#include <cstdint>
#include <string>

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Object.h"
#include "dslib/data/ResourceManager.h"

namespace game {
namespace toyart {

constexpr std::uint32_t TOUCH_BITS = dslib::Object::FLAG_TOUCHABLE | dslib::Object::FLAG_TOUCHING |
                                     dslib::Object::FLAG_WAS_TOUCHING | dslib::Object::FLAG_DRAG_CANDIDATE |
                                     dslib::Object::FLAG_DRAGGING;

// The named art, or none before the engine is up.
inline dslib::ResourceRef<dslib::ResourceData, 0> art(const std::string& name)
{
    if (!theDSLib || !theDSLib->resourceManager) return {};
    return theDSLib->resourceManager->get(name);
}

} // namespace toyart
} // namespace game
