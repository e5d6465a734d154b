#pragma once
// A navigation mesh: convex faces over the horizontal XZ plane (y is the
// height), read from a small subset of the Wavefront OBJ text format, with
// its islands, wall tree, face grid, path finding, jump points, collision
// circles and debug overlay. All coordinates are 20.12.
//
// The OBJ subset, line by line (line feeds end lines; a carriage return stays
// part of its line; empty lines are skipped):
//   "v  x y z"      a vertex: x read from the fourth character, y and z after
//                   the next blanks; each value times 4096, rounded half away
//                   from zero. Every line starting with 'v' is a vertex line.
//   "f a b c ..."   a face of 1-based vertex numbers separated by blanks; a
//                   token "a/t/n" reads as a; a last token reading 0 (a
//                   trailing blank) is dropped. Faces are wound clockwise
//                   with x to the right and z upward.
//   "usemtl NAME"   terrain of the following faces: "land" and "ground" 0,
//                   "water" 1, "vert" 2 (wall faces), anything else 0.
//   anything else   ignored.
// Input outside the subset fails softly: a face naming a vertex number the
// file does not define, or with fewer than three vertices, is left out; a
// vertex line with missing values reads them as 0. Vertex indices are 16-bit:
// a file of more than 65,536 vertex lines is refused whole (an empty mesh),
// with the one message the mesh writes. Islands are numbered 1 to 255; faces
// beyond the 255th island get none (0), as wall faces do.

#include "dslib/core/Box.h"
#include "dslib/threed/nav/NavMeshCollision.h"
#include "dslib/threed/nav/NavMeshFace.h"
#include "dslib/threed/nav/QuadTree.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace dslib {

// A walk: waypoints from start to goal.
using NavPath = std::list<basic_uVector<int>>;

// Returned by intersectSegments when the segments do not cross; real
// crossings have y 0, so compare all three components.
extern const basic_uVector<int> NO_INTERSECTION;

class NavMesh {
public:
    static constexpr int GRID_SIZE = 10;

    enum FindPathResult { PATH_FOUND = 0, PATH_NO_START_FACE = 1, PATH_NO_GOAL_FACE = 2, PATH_NO_JUMPS = 3 };

    NavMesh(const char* begin, const char* end);
    // Loads the resource name + ".obj"; a missing file gives an empty mesh.
    explicit NavMesh(const std::string& name);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    void loadMesh(const std::string& name);
    void loadMeshData(const char* begin, const char* end);

    // --- faces, islands, grid ---------------------------------------------
    const basic_uBox<int>& getMeshBounds() const { return m_quadTree->getTreeBounds(); }
    // The face under p (the earliest in the file where faces overlap); null
    // outside the grid or on no face.
    NavMeshFace* faceContainingPoint(const basic_uVector<int>& p) const;
    // Points on an edge are inside; a face without vertices holds every point.
    bool doesFaceContainPoint(const NavMeshFace* face, const basic_uVector<int>& p) const;
    bool checkFaceWinding(const NavMeshFace* face) const;
    // The y of the face's first vertex; 0 with failed set for a null face.
    int getHeightOfFace(const NavMeshFace* face, bool& failed) const;
    basic_uBox<int> faceToAABB(const NavMeshFace* face) const;
    // A random point on a random face that is not a wall face (of terrain t);
    // the origin when the mesh has no such face.
    basic_uVector<int> getRandomPoint() const;
    basic_uVector<int> getRandomPointInTerrain(NavMeshFace::TerrainType t) const;
    basic_uVector<int> randomPointInFace(const NavMeshFace* face) const;
    NavMeshFace* getFaceInHalfSpace(const basic_uVector<int>& point, const basic_uVector<int>& normal, bool all) const;
    void resetVisitedFaces();

    const std::vector<NavMeshFace*>& getFaces() const { return m_faces; }
    // How many faces the last load's flood into islands took from its queue:
    // each face once, however many of its neighbours reach it.
    std::size_t getIslandFloodTakes() const { return m_islandFloodTakes; }
    const std::vector<NavMeshEdge*>& getEdges() const { return m_edges; }
    const std::vector<basic_uVector<int>>& getVertices() const { return m_vertices; }
    const std::vector<NavMeshFace*>& getGridCell(int cx, int cz) const;
    int getCellWidth() const { return m_cellWidth; }
    int getCellDepth() const { return m_cellDepth; }
    QuadTree& getQuadTree() { return *m_quadTree; }

    // --- paths and jump points --------------------------------------------
    static basic_uVector<int> perpXZ(const basic_uVector<int>& v);
    // The crossing of a0-a1 and b0-b1 in the XZ plane (y 0), or
    // NO_INTERSECTION. A crossing at a0 or b0 does not count, one at a1 or b1
    // does; parallel and zero-length segments do not cross.
    static basic_uVector<int> intersectSegments(basic_uVector<int> a0, basic_uVector<int> a1, basic_uVector<int> b0,
                                                basic_uVector<int> b1);
    // Adds a jump point on the face under position, heading `angle` degrees
    // (20.12; 0 along +z, 90 along +x), landing as far beyond the edge its
    // probe crosses as it stands before it (beyond a wall face's far edge).
    // Nothing is added off the mesh, or when no landing can be found.
    void createJumpPoint(const basic_uVector<int>& position, int angle, JumpPoint::Direction direction,
                         NavMeshFace::TerrainType from, NavMeshFace::TerrainType to);
    // A FindPathResult. `paths` always receives a new list that the caller
    // owns with the paths in it; `jumps` receives null, or a new list the
    // caller owns (its jump points belong to the mesh). Walk i ends where
    // jump i starts; the next walk starts at its landing.
    int findPath(const basic_uVector<int>& start, const basic_uVector<int>& goal, X<int, 12u> radius,
                 std::list<NavPath*>*& paths, std::list<JumpPoint*>*& jumps);
    // A new walk within one island, keeping `radius` from the corners it
    // passes; empty when there is none.
    NavPath* findPathHelper(const basic_uVector<int>& start, const basic_uVector<int>& goal, X<int, 12u> radius);
    // The cheapest chain of jumps, first to last, from the island fromIsland
    // (starting at its jump point nearest `point`) into toIsland.
    std::list<JumpPoint*>* getJumpPointPath(const basic_uVector<int>& point, std::uint8_t fromIsland,
                                            std::uint8_t toIsland);
    void resetVisitedJumpPoints();
    const std::map<std::uint8_t, std::list<JumpPointLink>>& getJumpGraph() const { return m_jumpGraph; }
    void printJumpPointGraph() const {}

    // --- collision circles ------------------------------------------------
    NavMeshCollisionCircle* createCollisionCircle(NavMeshCollidable* owner, const basic_uVector<int>& position,
                                                  X<int, 12u> radius, const int& velocity);
    void deleteCollisionCircle(NavMeshCollisionCircle* circle);
    const std::list<NavMeshCollisionCircle*>& getCollisionCircles() const { return m_circles; }
    basic_uBox<int> collisionCircleToAABB(const NavMeshCollisionCircle* circle) const;
    // The mesh's buffer of crossing points, overwritten by the next call;
    // count gets the number of roots. A zero-length segment has none.
    const std::vector<basic_uVector<int>>* intersectSegmentCircle(std::uint8_t& count, const basic_uVector<int>& p0,
                                                                  const basic_uVector<int>& p1,
                                                                  const basic_uVector<int>& centre, X<int, 12u> radius,
                                                                  bool asLine);
    // Bends the first leg of the path around the first circle across it.
    void massagePath(NavPath* path, X<int, 12u> clearance);
    void checkCollisions();
    void checkAvoidance();

    // --- debug overlay ----------------------------------------------------
    // Draw at once, through the screens' 3D camera, with dslib::drawLine.
    void drawOverlay();
    void drawPathOverlay(const NavPath* path);

private:
    void linkNeighbours();
    void computeIslands();
    void computeIslandsHelper(NavMeshFace* face, std::uint8_t island);
    void buildQuadTree();
    void buildSpatialIndex();
    void clear();
    NavMeshFace* randomFace(bool (*suits)(const NavMeshFace*, NavMeshFace::TerrainType),
                            NavMeshFace::TerrainType t) const;
    const basic_uVector<int>& vertexOf(std::uint16_t index) const { return m_vertices[index]; }

    QuadTree* m_quadTree;
    std::vector<std::vector<std::vector<NavMeshFace*>>> m_grid;
    int m_cellWidth = 0;
    int m_cellDepth = 0;
    std::vector<NavMeshFace*> m_faces;
    std::vector<NavMeshEdge*> m_edges;
    // The faces and edges themselves, each kind in one block sized once per
    // load (so the pointers above stay valid): a load and a free walk memory
    // in order instead of chasing one allocation per face and per edge.
    std::vector<NavMeshFace> m_faceStore;
    std::vector<NavMeshEdge> m_edgeStore;
    std::size_t m_islandFloodTakes = 0;
    std::vector<basic_uVector<int>> m_vertices;
    std::map<std::uint8_t, std::list<JumpPointLink>> m_jumpGraph;
    std::list<NavMeshCollisionCircle*> m_circles;
    std::vector<basic_uVector<int>> m_intersectionPoints;
};

} // namespace dslib
