#pragma once
// The level data file ("/levels/<name>LevelData.blob") read into the native
// records of dslib/world/LevelData.h. The file is a relocatable binary
// resource; every pointer word of its payload holds a payload offset and is
// listed in the file's relocation table (a null pointer is stored as 0 and not
// listed). Payload layout, little-endian, positions in whole pixels:
//
//   word 0             pointer to the level record
//   level record (20)  u8 layer count (at most 8), u8 main layer priority,
//                      u16 width, u16 height, u16 spawn group count,
//                      pointer spawn groups, pointer layers, pointer collision
//   spawn group (8)    u32 record count, pointer to the records
//   spawn record (16)  u32 type, s32 x, s32 y, pointer to the parameter block
//                      (its layout by type: LevelSchema.h)
//   layer (292)        name[256] of the map resource, pointer to the tileset
//                      record, 8 reserved, u16 map width and height in tiles,
//                      u16 parallax x, y (20.12), u16 auto-scroll x, y (20.12),
//                      4 reserved, u16 tile budget, u8 priority, u8 wrap,
//                      u8 second wrap flag, 3 padding
//   tileset record     u32 value, then the tileset file's name
//   collision (8)      u16 segment count, 2 padding, pointer to the segments
//   segment (28)       s32 centre x, y, direction x, y, half length (20.12),
//                      u32 owner (unused), u8 type, u8 flags, 2 padding
//
// Everything is checked before anything is published: each record and array
// must lie inside the payload (64-bit sums), each pointer word must be listed
// or null, each string must end inside the payload (a layer name inside its
// 256 bytes), and the number of spawn records over all groups may not exceed
// what the payload could hold, so groups that share records cannot make the
// reader allocate more than the file's size warrants. A refused file gives
// false and one log line naming the fault and its offset.
//
// The native records point into the payload for their strings: the payload
// must outlive the reader's data, and whatever keeps a pointer into either
// must let go of it before they go.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dslib/render/BGSpec.h"
#include "dslib/world/LevelData.h"
#include "dslib/world/VectorCollision.h"

namespace dslib {
class BinaryResourceData;
}

namespace game {

class LevelFile {
public:
    static constexpr unsigned MAX_LAYERS = 8;
    static constexpr std::uint32_t LEVEL_RECORD_SIZE = 20;
    static constexpr std::uint32_t SPAWN_GROUP_SIZE = 8;
    static constexpr std::uint32_t SPAWN_RECORD_SIZE = 16;
    static constexpr std::uint32_t LAYER_RECORD_SIZE = 292;
    static constexpr std::uint32_t COLLISION_TABLE_SIZE = 8;
    static constexpr std::uint32_t SEGMENT_SIZE = 28;

    LevelFile() = default;
    LevelFile(const LevelFile&) = delete;
    LevelFile& operator=(const LevelFile&) = delete;

    // A loaded level data file; a file that was not relocated is refused.
    bool read(const dslib::BinaryResourceData& blob);
    // A payload and the sorted payload offsets of its listed pointer words.
    bool read(const std::uint8_t* payload, std::uint32_t size, const std::vector<std::uint32_t>& relocations);

    // The level, or null before a successful read.
    const dslib::LevelData* data() const { return m_ok ? &m_level : nullptr; }
    // The last refusal's text (without the log prefix); empty after success.
    const std::string& error() const { return m_error; }
    // Whether a spawn record's parameter block is one of this file's.
    bool holdsParams(const void* params) const;
    // Whether a layer record is one of this file's.
    bool holdsLayer(const void* layer) const;

private:
    friend class LevelFileReader;
    void clear();

    bool m_ok = false;
    std::string m_error;
    dslib::LevelData m_level;
    std::vector<dslib::SpawnGroup> m_groups;
    std::vector<std::vector<dslib::SpawnObject>> m_spawns;
    std::vector<std::vector<std::uint64_t>> m_params; // native parameter records
    std::vector<dslib::BGLayerData> m_layers;
    dslib::CollisionTable m_collision;
    std::vector<dslib::CollisionVector> m_segments;
};

} // namespace game
