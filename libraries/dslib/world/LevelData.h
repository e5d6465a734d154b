#pragma once
// The parts of a level's data that the side-view world reads, as native
// records. The level data file keeps 32-bit offsets where these keep
// pointers; the level loader resolves them into these records, and the
// world never reads the file's bytes itself.

#include <cstdint>

namespace dslib {

struct BGLayerData;
struct CollisionVector;

// One spawn record: a type, a place in whole pixels and the type's own
// parameters (null when the type takes none).
struct SpawnObject {
    std::uint32_t type = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    const void* params = nullptr;
};

struct SpawnGroup {
    std::uint32_t count = 0;
    const SpawnObject* objects = nullptr;
};

struct CollisionTable {
    std::uint16_t count = 0;
    const CollisionVector* vectors = nullptr;
};

struct LevelData {
    std::uint8_t layerCount = 0;
    std::uint8_t mainLayerPriority = 0;
    std::uint16_t width = 0;  // whole pixels
    std::uint16_t height = 0; // whole pixels
    std::uint16_t spawnGroupCount = 0;
    const SpawnGroup* spawnGroups = nullptr;
    const BGLayerData* layers = nullptr; // layerCount records
    const CollisionTable* collision = nullptr;
};

} // namespace dslib
