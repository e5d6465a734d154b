#pragma once
// The pieces of a navigation mesh: faces (convex polygons over the XZ plane)
// with their edges, and the jump points that stand on faces and link islands.
// All coordinates are 20.12; the mesh owns every face and edge.

#include "dslib/core/Vector.h"

#include <cstdint>
#include <list>
#include <vector>

namespace dslib {

class NavMeshFace;

struct NavMeshEdge {
    std::uint16_t firstVertex = 0;
    std::uint16_t secondVertex = 0;
    NavMeshFace* face = nullptr;
    // The face on the other side; null on the mesh border.
    NavMeshFace* neighbour = nullptr;
};

class JumpPoint {
public:
    enum Direction : std::int32_t { FORWARD = 0, BACKWARD = 1 };

    JumpPoint(const basic_uVector<int>& position, int angle, Direction direction, std::uint32_t from, std::uint32_t to,
              const basic_uVector<int>& landing)
        : position(position), landing(landing), angle(angle), direction(direction), fromTerrain(from), toTerrain(to)
    {}

    // Where the jump starts (y: the height of its face) and where it ends.
    basic_uVector<int> position;
    basic_uVector<int> landing;
    int angle; // heading in degrees, 20.12; 0 along +z, 90 along +x
    // Kept for the user; the mesh does not read them.
    Direction direction;
    std::uint32_t fromTerrain;
    std::uint32_t toTerrain;
};

class NavMeshFace {
public:
    enum TerrainType : std::uint32_t { LAND = 0, WATER = 1, VERTICAL = 2 };

    std::vector<NavMeshEdge*> edges;          // in winding order
    std::vector<std::uint16_t> vertexIndices; // in winding order
    std::uint8_t island = 0;                  // 0: none
    std::uint8_t visited = 0;                 // mark of the path search
    TerrainType terrain = LAND;
    std::list<JumpPoint> jumpPoints; // held by value: their addresses stay fixed
};

// A jump point filed under the island it stands in, naming the island it lands
// in; cost and previous belong to the jump search.
struct JumpPointLink {
    static constexpr int UNREACHED = 0x7FFFFFFF;

    JumpPointLink(JumpPoint* point, std::uint8_t island) : point(point), island(island) {}

    JumpPoint* point;
    std::uint8_t island;
    int cost = UNREACHED;
    JumpPointLink* previous = nullptr;
};

} // namespace dslib
