#pragma once
// Small helpers the hub's toys share: positions in whole pixels, their art by
// name, and the touch flags a toy clears when it stops listening.
#include <cstdint>
#include <string>

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Object.h"
#include "dslib/data/ResourceManager.h"

namespace game {
namespace toyart {

constexpr int ONE = 4096;
constexpr std::uint32_t TOUCH_BITS = dslib::Object::FLAG_TOUCHABLE | dslib::Object::FLAG_TOUCHING |
                                     dslib::Object::FLAG_WAS_TOUCHING | dslib::Object::FLAG_DRAG_CANDIDATE |
                                     dslib::Object::FLAG_DRAGGING;

// A point in whole pixels.
inline dslib::basic_sVector<int> at(std::int64_t x, std::int64_t y)
{
    return dslib::basic_sVector<int>::fromRaw(static_cast<int>(x * ONE), static_cast<int>(y * ONE), 0);
}

// A fixed-point coordinate in whole pixels, rounded down.
template <typename V>
int whole(const V& v)
{
    return v.raw() >> 12;
}

// The named art, or none before the engine is up.
inline dslib::ResourceRef<dslib::ResourceData, 0> art(const std::string& name)
{
    if (!theDSLib || !theDSLib->resourceManager) return {};
    return theDSLib->resourceManager->get(name);
}

} // namespace toyart
} // namespace game
