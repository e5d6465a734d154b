#pragma once

// The level data file ("<name>LevelData.blob") from its readable source. One
// statement per line; '#' comments; positions in whole pixels, y downwards.
//
//   level WIDTH HEIGHT [main=PRIORITY]
//   tileset ID VALUE "FILE"                  a tileset record layers may share
//   layer "MAP" [tileset=ID] [tiles=WxH] [parallax=X,Y] [scroll=X,Y]
//         [budget=N] [priority=P] [wrap=0|1] [wrap2=0|1]
//                                            parallax and scroll in 20.12
//   floor|ceiling|wall-right|wall-left X0 Y0 X1 Y1 [one-way] [flags=N]
//   group                                    starts the next spawn group
//   spawn TYPE X Y [PARAM ...]               parameters by the type's layout
//                                            (game/foundation/LevelSchema.h):
//                                            integers, or strings ("text" or
//                                            null); unused words are not given
//
// A spawn before any group line opens the first group. Errors name the file
// and line. The byte layout is the one game::LevelFile reads.

#include "lib/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace writer {

struct LevelParam {
    char kind = 'i'; // the layout's field character
    std::int64_t value = 0;
    std::string text;
    bool null = false; // a string field left null
};

struct LevelSpawn {
    std::uint32_t type = 0;
    std::int32_t x = 0, y = 0;
    std::vector<LevelParam> params; // every field of the layout, in order
    bool hasParams = false;
};

struct LevelTileset {
    std::string id;
    std::uint32_t value = 0;
    std::string file;
};

struct LevelLayer {
    std::string map;
    int tileset = -1; // index into tilesets, -1 none
    std::uint16_t mapWidth = 0, mapHeight = 0;
    std::uint16_t parallaxX = 4096, parallaxY = 4096;
    std::uint16_t scrollX = 0, scrollY = 0;
    std::uint16_t budget = 0;
    std::uint8_t priority = 0;
    std::uint8_t wrap = 0, wrap2 = 0;
};

struct LevelSegment {
    std::uint8_t type = 1;
    std::uint8_t flags = 0;
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct LevelSource {
    std::uint16_t width = 0, height = 0;
    std::uint8_t mainPriority = 0;
    bool hasLevel = false;
    std::vector<LevelTileset> tilesets;
    std::vector<LevelLayer> layers;
    std::vector<LevelSegment> segments;
    std::vector<std::vector<LevelSpawn>> groups;
};

LevelSource parseLevelSource(const std::string& text, const std::string& file);

// The segment record's fields (20.12): centre, unit direction, half length.
struct SegmentRecord {
    std::int32_t centreX, centreY, directionX, directionY, halfLength;
};
SegmentRecord segmentRecord(const LevelSegment& segment);

// The whole relocatable file.
Bytes writeLevel(const LevelSource& level);

} // namespace writer
