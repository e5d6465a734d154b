/*
 * Builds a navigation mesh from OBJ-style text and answers questions about it, such as which face
 * lies under a point or where a random point may go. Loading parses vertices and faces, links
 * faces across shared edges, floods connected faces into numbered islands, puts the wall edges
 * into a quad tree and sorts the faces into a grid of cells seen from above. Point lookups go
 * through the grid, while the random and half-space queries walk the face list. Face and edge
 * pointers refer to two stores that are sized once per load, so they last until the next load or
 * clear.
 */
#include "dslib/threed/nav/NavMesh.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/threed/nav/NavMath.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>

namespace dslib {

namespace {

constexpr std::size_t MAX_VERTICES = 65536; // vertex indices are 16-bit
// Lets getGridCell return a reference even when there is no such cell.
const std::vector<NavMeshFace*> NO_FACES;

// A decimal value scaled to 20.12, rounded half away from zero, held in range.
int readCoordinate(const std::string& line, std::size_t at)
{
    if (at >= line.size()) return 0;
    double value = std::strtod(line.c_str() + at, nullptr) * double(fx::ONE);
    // Only NaN differs from itself; it would pass both range tests below and reach the cast.
    if (!(value == value)) return 0;
    // The cast truncates, so half a step is added away from zero first: 1.5 gives 6144.5 and then
    // 6144. The range is tested before the cast because casting a double that does not fit an int
    // is undefined.
    value += value > 0 ? 0.5 : -0.5;
    if (value >= 2147483647.0) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

NavMeshFace::TerrainType terrainOf(const std::string& name)
{
    // The match is exact; a different or missing material name means land.
    if (name == "water") return NavMeshFace::WATER;
    if (name == "vert") return NavMeshFace::VERTICAL;
    return NavMeshFace::LAND;
}

// The signed 128-bit side value of p against the edge a -> b (negative: outside).
__int128 side(const basic_uVector<int>& a, const basic_uVector<int>& b, const basic_uVector<int>& p)
{
    // Differences of two coordinates can need 33 bits, so their products can exceed 64. For an
    // edge from (0, 0) to (0, 4) in x and z, the point (1, 1) gives 1 * 4 + 0 * 1 = 4, inside; x =
    // -1 gives -4, outside. A point on the line gives 0.
    return static_cast<__int128>(navmath::rx(p) - navmath::rx(a)) * (navmath::rz(b) - navmath::rz(a)) +
           static_cast<__int128>(navmath::rx(a) - navmath::rx(b)) * (navmath::rz(p) - navmath::rz(a));
}

int clampCell(std::int64_t c)
{
    return c < 0 ? 0 : c >= NavMesh::GRID_SIZE ? NavMesh::GRID_SIZE - 1 : static_cast<int>(c);
}

} // namespace

NavMesh::NavMesh(const char* begin, const char* end) : m_quadTree(new QuadTree())
{
    // The quad tree has to exist before loading, which fills it.
    loadMeshData(begin, end);
}

NavMesh::NavMesh(const std::string& name) : m_quadTree(new QuadTree())
{
    loadMesh(name);
}

NavMesh::~NavMesh()
{
    clear();
    delete m_quadTree;
}

void NavMesh::clear()
{
    // The mesh owns its collision circles. Faces and edges live in the two stores, so pointers to
    // them that were handed out earlier are dead after this call.
    for (NavMeshCollisionCircle* c : m_circles)
        delete c;
    m_faces.clear();
    m_edges.clear();
    m_faceStore.clear();
    m_edgeStore.clear();
    m_islandFloodTakes = 0;
    m_circles.clear();
    m_vertices.clear();
    m_jumpGraph.clear();
    m_grid.clear();
}

void NavMesh::loadMesh(const std::string& name)
{
    if (!theDSLib || !theDSLib->resourceManager) {
        // A failed load still runs the build on no text, which replaces the old mesh with an empty
        // one instead of keeping it.
        loadMeshData(nullptr, nullptr);
        return;
    }
    const ResourceRef<ResourceData, 0> found = theDSLib->resourceManager->getNonSafe(name + ".obj");
    ResourceRef<BinaryResourceData, 1> file(found);
    const ResourceData* data = found ? found.getLoader()->getData() : nullptr;
    if (!data || data->getType() != ResourceData::kBinary || !file->getPayload()) {
        loadMeshData(nullptr, nullptr);
        return;
    }
    // The payload is read by its size, with no terminator needed. The numbers are copied out of
    // the text, so the mesh does not depend on it afterwards.
    const char* text = reinterpret_cast<const char*>(file->getPayload());
    loadMeshData(text, text + file->getPayloadSize());
}

void NavMesh::loadMeshData(const char* begin, const char* end)
{
    clear();
    // Face lines are kept as runs of one flat list of numbers until the
    // vertices are all known, so a face's indices can be checked.
    struct FaceLine {
        std::size_t first;
        std::size_t count;
        NavMeshFace::TerrainType terrain;
    };
    std::vector<FaceLine> faceLines;
    std::vector<std::int64_t> numbers;
    NavMeshFace::TerrainType terrain = NavMeshFace::LAND;
    std::size_t vertexLines = 0;
    std::string line;
    line.reserve(256);
    // A null or empty range skips the loop and leads to an empty mesh. The last line may lack its
    // newline.
    for (const char* p = begin; p && p < end;) {
        const char* stop = p;
        while (stop < end && *stop != '\n')
            ++stop;
        line.assign(p, stop);
        p = stop < end ? stop + 1 : end;
        if (line.empty()) continue;
        // A NUL inside a line ends it, as the C string it is read as.
        line.resize(std::char_traits<char>::length(line.c_str()));
        if (line.empty()) continue;
        if (line[0] == 'v') {
            // Surplus vertices are counted but not stored, which bounds the memory and still lets
            // the message below give the full number.
            if (++vertexLines > MAX_VERTICES) continue;
            // The x value starts at index 3, after the letter and two blanks. In "v  1.5 0 2" the
            // search finds the blank at 6, so y is read at 7 and z at 9. A missing y or z becomes
            // 0.
            const std::size_t y = line.find(' ', 3);
            const std::size_t z = y == std::string::npos ? y : line.find(' ', y + 1);
            m_vertices.push_back(navmath::Vec::fromRaw(readCoordinate(line, 3),
                                                       y == std::string::npos ? 0 : readCoordinate(line, y + 1),
                                                       z == std::string::npos ? 0 : readCoordinate(line, z + 1)));
        } else if (line[0] == 'f') {
            // The face takes the terrain of the latest usemtl line above it, or land when there
            // was none.
            FaceLine face{numbers.size(), 0, terrain};
            for (std::size_t at = 2; at <= line.size();) {
                std::size_t blank = line.find(' ', at);
                if (blank == std::string::npos) blank = line.size();
                // Conversion stops at the first character that is not a digit, so "12/7/3" yields
                // vertex 12 and the rest of the token is skipped.
                numbers.push_back(std::strtoll(line.c_str() + at, nullptr, 10));
                at = blank + 1;
            }
            // A trailing blank lets the loop run once more on the empty end of the line, which
            // reads as 0: "f 1 2 3 " gives 1, 2, 3, 0. The size test keeps a line without numbers
            // from removing a number of the face before it.
            if (numbers.size() > face.first && numbers.back() == 0) numbers.pop_back();
            face.count = numbers.size() - face.first;
            faceLines.push_back(face);
        } else if (line.compare(0, 6, "usemtl") == 0) {
            terrain = terrainOf(line.size() > 7 ? line.substr(7) : std::string());
        }
    }

    if (vertexLines > MAX_VERTICES) {
        // Part of such a mesh would be a mesh with holes where nobody put any.
        DSLIB_DATA_LOG("NavMesh: %zu vertices, more than the %zu its 16-bit indices reach; the mesh is refused\n",
                       vertexLines, MAX_VERTICES);
        m_vertices.clear();
        faceLines.clear();
    }

    std::size_t faceCount = 0, edgeCount = 0;
    for (FaceLine& fl : faceLines) {
        // One index outside 1 to the vertex count, or fewer than three indices, drops the whole
        // face; a count of 0 marks it for the second pass. This check has to wait for the whole
        // text, since a face line may come before its vertices.
        bool usable = fl.count >= 3;
        for (std::size_t i = fl.first; usable && i < fl.first + fl.count; ++i)
            usable = numbers[i] >= 1 && numbers[i] <= static_cast<std::int64_t>(m_vertices.size());
        if (!usable) {
            fl.count = 0;
            continue;
        }
        ++faceCount;
        edgeCount += fl.count;
    }
    // Sized once: the pointers handed out below must never move.
    m_faceStore.reserve(faceCount);
    // One edge is made per listed vertex, so edgeCount is the exact number and emplace_back below
    // does not reallocate.
    m_edgeStore.reserve(edgeCount);
    m_faces.reserve(faceCount);
    m_edges.reserve(edgeCount);

    for (const FaceLine& fl : faceLines) {
        if (fl.count == 0) continue;
        NavMeshFace* face = &m_faceStore.emplace_back();
        face->terrain = fl.terrain;
        face->vertexIndices.reserve(fl.count);
        face->edges.reserve(fl.count);
        // The text counts vertices from 1, the mesh from 0. The largest accepted index, 65536,
        // becomes 65535 and still fits 16 bits.
        for (std::size_t i = fl.first; i < fl.first + fl.count; ++i)
            face->vertexIndices.push_back(static_cast<std::uint16_t>(numbers[i] - 1));
        m_faces.push_back(face);
        const std::size_t count = face->vertexIndices.size();
        for (std::size_t i = 0; i < count; ++i) {
            NavMeshEdge* e = &m_edgeStore.emplace_back();
            e->firstVertex = face->vertexIndices[i];
            // The modulo closes the ring: vertices 4, 7, 9 give the edges 4 -> 7, 7 -> 9 and 9 ->
            // 4. Edge i therefore starts at vertex i of its face.
            e->secondVertex = face->vertexIndices[(i + 1) % count];
            e->face = face;
            face->edges.push_back(e);
            m_edges.push_back(e);
        }
    }
    // Swapping with an empty vector releases the memory before the indexes are built, which
    // clear() on the vector would not do.
    std::vector<FaceLine>().swap(faceLines);
    std::vector<std::int64_t>().swap(numbers);
    // Neighbours come first because both the island flood and the choice of wall edges read them.
    linkNeighbours();
    computeIslands();
    buildQuadTree();
    buildSpatialIndex();
}

void NavMesh::linkNeighbours()
{
    // Two faces are neighbours across an edge that one lists a -> b and the
    // other b -> a. Where several edges share a pair (a mesh folded over
    // itself), an edge takes the face of the last reversed edge in mesh
    // order outside its own face: what linking each new face against every
    // earlier edge would leave.
    //
    // The edges are bucketed by their first vertex in two flat arrays (a
    // counting sort, each bucket in mesh order), so finding the reversed
    // edges of a -> b reads the few edges leaving b; a grid's neighbouring
    // faces have neighbouring vertex numbers, so the reads stay local.
    const std::size_t vertexCount = m_vertices.size();
    std::vector<std::uint32_t> bucketStart(vertexCount + 1, 0);
    // Counts go one slot up so that the running sum turns them into starts. First vertices 0, 2, 0
    // of three vertices count as 0, 2, 0, 1 and sum to 0, 2, 2, 3: vertex 0 owns places 0 and 1,
    // vertex 1 none, vertex 2 place 2.
    for (const NavMeshEdge& e : m_edgeStore)
        ++bucketStart[e.firstVertex + 1];
    for (std::size_t v = 0; v < vertexCount; ++v)
        bucketStart[v + 1] += bucketStart[v];
    std::vector<std::uint32_t> byFirst(m_edgeStore.size());
    {
        // A copy that moves on as the buckets fill, since the starts themselves are still needed
        // for the lookup below.
        std::vector<std::uint32_t> fill(bucketStart.begin(), bucketStart.end() - 1);
        for (std::size_t i = 0; i < m_edgeStore.size(); ++i)
            byFirst[fill[m_edgeStore[i].firstVertex]++] = static_cast<std::uint32_t>(i);
    }
    for (NavMeshEdge& e : m_edgeStore) {
        const std::uint32_t* from = byFirst.data() + bucketStart[e.secondVertex];
        // The bucket is read from its end, so the first match is the last reversed edge in mesh
        // order. With no match the neighbour stays null and the edge is a border.
        for (const std::uint32_t* j = byFirst.data() + bucketStart[e.secondVertex + 1]; j != from;) {
            const NavMeshEdge& other = m_edgeStore[*--j];
            if (other.secondVertex == e.firstVertex && other.face != e.face) {
                e.neighbour = other.face;
                break;
            }
        }
    }
}

void NavMesh::computeIslands()
{
    unsigned island = 1;
    for (NavMeshFace* face : m_faces) {
        // Faces reached by an earlier flood already have a number, and vertical faces keep 0.
        if (face->island != 0 || face->terrain == NavMeshFace::VERTICAL) continue;
        // Island numbers are 8 bits and 0 means none: later islands get none.
        if (island > 255) break;
        computeIslandsHelper(face, static_cast<std::uint8_t>(island++));
    }
}

void NavMesh::computeIslandsHelper(NavMeshFace* face, std::uint8_t island)
{
    // A face takes the island as it is queued, so it is queued and flooded
    // once however many of its neighbours reach it: linear in the faces.
    std::deque<NavMeshFace*> queue{face};
    face->island = island;
    while (!queue.empty()) {
        NavMeshFace* f = queue.front();
        queue.pop_front();
        ++m_islandFloodTakes;
        // The flood stays within one terrain type, so land and water that touch become separate
        // islands.
        for (const NavMeshEdge* e : f->edges)
            if (e->neighbour && e->neighbour->island == 0 && e->neighbour->terrain == f->terrain) {
                e->neighbour->island = island;
                queue.push_back(e->neighbour);
            }
    }
}

void NavMesh::buildQuadTree()
{
    std::list<NavMeshEdge*> walls;
    // A wall is an edge with nothing beyond it or with a vertical face there. Only the neighbour
    // is looked at, so a border between land and water is no wall, and the edge a vertical face
    // lists towards land is none either.
    for (NavMeshEdge* e : m_edges)
        if (!e->neighbour || e->neighbour->terrain == NavMeshFace::VERTICAL) walls.push_back(e);
    m_quadTree->buildTree(m_vertices, walls);
}

void NavMesh::buildSpatialIndex()
{
    m_grid.assign(GRID_SIZE, std::vector<std::vector<NavMeshFace*>>(GRID_SIZE));
    const basic_uBox<int>& b = getMeshBounds();
    // The extent of the bounds can exceed the int range, so it is taken as unsigned before the
    // division.
    m_cellWidth = static_cast<int>(static_cast<std::uint32_t>(navmath::rx(b.max) - navmath::rx(b.min)) / GRID_SIZE);
    m_cellDepth = static_cast<int>(static_cast<std::uint32_t>(navmath::rz(b.max) - navmath::rz(b.min)) / GRID_SIZE);
    // Without any width or depth the cells stay empty; faceContainingPoint makes the same test and
    // so does not divide by zero.
    if (m_cellWidth <= 0 || m_cellDepth <= 0) return;
    for (NavMeshFace* face : m_faces) {
        const basic_uBox<int> box = faceToAABB(face);
        if (face->vertexIndices.empty()) continue;
        // A face reaching outside the wall bounds is only tested against the
        // cells at the grid's edge.
        const int x0 = clampCell(navmath::floorDiv(navmath::rx(box.min) - navmath::rx(b.min), m_cellWidth));
        const int x1 = clampCell(navmath::floorDiv(navmath::rx(box.max) - navmath::rx(b.min), m_cellWidth));
        const int z0 = clampCell(navmath::floorDiv(navmath::rz(box.min) - navmath::rz(b.min), m_cellDepth));
        const int z1 = clampCell(navmath::floorDiv(navmath::rz(box.max) - navmath::rz(b.min), m_cellDepth));
        for (int cx = x0; cx <= x1; ++cx)
            for (int cz = z0; cz <= z1; ++cz) {
                const std::int64_t minX = navmath::rx(b.min) + std::int64_t(m_cellWidth) * cx;
                const std::int64_t minZ = navmath::rz(b.min) + std::int64_t(m_cellDepth) * cz;
                // The cell spans the whole range of heights, so that y cannot rule a face out.
                const basic_uBox<int> cell(
                    navmath::vec(minX, std::numeric_limits<int>::min(), minZ),
                    navmath::vec(minX + m_cellWidth, std::numeric_limits<int>::max(), minZ + m_cellDepth));
                // A face belongs to a cell if one of three tests holds: a vertex lies in the cell,
                // a corner of the cell lies in the face, or an edge crosses the cell. The corner
                // test catches a face that covers the whole cell, where the other two find
                // nothing. Limits are inclusive, so a face that touches a shared border is listed
                // on both sides.
                bool add = false;
                for (std::uint16_t v : face->vertexIndices) {
                    const navmath::Vec& p = vertexOf(v);
                    add = add || (navmath::rx(cell.min) <= navmath::rx(p) && navmath::rx(p) <= navmath::rx(cell.max) &&
                                  navmath::rz(cell.min) <= navmath::rz(p) && navmath::rz(p) <= navmath::rz(cell.max));
                }
                add = add ||
                      doesFaceContainPoint(face, navmath::vec(navmath::rx(cell.min), 0, navmath::rz(cell.min))) ||
                      doesFaceContainPoint(face, navmath::vec(navmath::rx(cell.max), 0, navmath::rz(cell.min)));
                // The cells are a plan of x and z: the edge is tested flat, so
                // a sloped face reaches every cell it covers.
                for (const NavMeshEdge* e : face->edges)
                    add = add || QuadTree::intersectBoxSegment(cell, navmath::flatY(vertexOf(e->firstVertex)),
                                                               navmath::flatY(vertexOf(e->secondVertex)));
                if (add) m_grid[cx][cz].push_back(face);
            }
    }
}

const std::vector<NavMeshFace*>& NavMesh::getGridCell(int cx, int cz) const
{
    // The empty grid is tested too, because clear leaves no rows to index.
    if (cx < 0 || cz < 0 || cx >= GRID_SIZE || cz >= GRID_SIZE || m_grid.empty()) return NO_FACES;
    return m_grid[cx][cz];
}

NavMeshFace* NavMesh::faceContainingPoint(const basic_uVector<int>& p) const
{
    if (m_cellWidth <= 0 || m_cellDepth <= 0) return nullptr;
    const basic_uBox<int>& b = getMeshBounds();
    // Rounding down matters just below the bounds: with cells 100 wide, an offset of -1 gives cell
    // -1 and is turned away, where plain division would give cell 0. Unlike the faces in
    // buildSpatialIndex, points are not clamped, and one on the far limit gives at least GRID_SIZE
    // and finds no face.
    const std::int64_t cx = navmath::floorDiv(navmath::rx(p) - navmath::rx(b.min), m_cellWidth);
    const std::int64_t cz = navmath::floorDiv(navmath::rz(p) - navmath::rz(b.min), m_cellDepth);
    if (cx < 0 || cz < 0 || cx >= GRID_SIZE || cz >= GRID_SIZE) return nullptr;
    // Cells are filled in mesh order and height is not compared, so where faces lie above each
    // other the earliest in the mesh is returned.
    for (NavMeshFace* face : m_grid[cx][cz])
        if (doesFaceContainPoint(face, p)) return face;
    return nullptr;
}

bool NavMesh::doesFaceContainPoint(const NavMeshFace* face, const basic_uVector<int>& p) const
{
    const std::vector<std::uint16_t>& v = face->vertexIndices;
    if (v.empty()) return true;
    // The point must not be on the negative side of any edge, starting with the closing one from
    // last to first vertex. This takes a convex face wound with its inside on the positive side.
    // Points on an edge count as inside, so neighbours share their border, and a face without
    // vertices contains everything.
    if (side(vertexOf(v.back()), vertexOf(v.front()), p) < 0) return false;
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        if (side(vertexOf(v[i]), vertexOf(v[i + 1]), p) < 0) return false;
    return true;
}

bool NavMesh::checkFaceWinding(const NavMeshFace* face) const
{
    const std::size_t n = face->vertexIndices.size();
    navmath::Vec centroid;
    if (n > 0) {
        // This is 1 / n in 20.12, rounded down: 1365 for three vertices, 1024 for four.
        const std::int64_t r = ((std::int64_t(1) << 44) / (std::int64_t(n) * fx::ONE)) >> 20;
        std::int64_t sx = 0, sy = 0, sz = 0;
        for (std::uint16_t i : face->vertexIndices) {
            sx += navmath::rx(vertexOf(i));
            sy += navmath::ry(vertexOf(i));
            sz += navmath::rz(vertexOf(i));
        }
        centroid = navmath::vec(fx::mulRounded64(sx, r), fx::mulRounded64(sy, r), fx::mulRounded64(sz, r));
    }
    // With the winding reversed, the side values change sign and the middle of the face falls
    // outside its own edges. A face without vertices passes.
    return doesFaceContainPoint(face, centroid);
}

int NavMesh::getHeightOfFace(const NavMeshFace* face, bool& failed) const
{
    failed = face == nullptr;
    if (!face || face->vertexIndices.empty()) return 0;
    // The first vertex stands for the whole face; nothing is interpolated on a slope. A face
    // without vertices gives 0 without setting failed.
    return vertexOf(face->vertexIndices.front()).y.raw();
}

basic_uBox<int> NavMesh::faceToAABB(const NavMeshFace* face) const
{
    // The limits start inside out so that the first vertex replaces them all; with no vertices the
    // box stays inverted. Height is left at 0, as the grid uses only x and z.
    std::int64_t minX = 0x7FFFFFFF, minZ = 0x7FFFFFFF, maxX = INT32_MIN, maxZ = INT32_MIN;
    for (std::uint16_t i : face->vertexIndices) {
        minX = std::min(minX, navmath::rx(vertexOf(i)));
        maxX = std::max(maxX, navmath::rx(vertexOf(i)));
        minZ = std::min(minZ, navmath::rz(vertexOf(i)));
        maxZ = std::max(maxZ, navmath::rz(vertexOf(i)));
    }
    return basic_uBox<int>(navmath::vec(minX, 0, minZ), navmath::vec(maxX, 0, maxZ));
}

NavMeshFace* NavMesh::randomFace(bool (*suits)(const NavMeshFace*, NavMeshFace::TerrainType),
                                 NavMeshFace::TerrainType t) const
{
    bool any = false;
    // The loop below draws until a face suits, so it would never end if there were none.
    for (const NavMeshFace* f : m_faces)
        any = any || suits(f, t);
    if (!any) return nullptr;
    for (;;) {
        // Faces are drawn by index, not by area: a small face comes up about as often as a large
        // one.
        NavMeshFace* f = m_faces[static_cast<std::size_t>(std::rand()) % m_faces.size()];
        if (suits(f, t)) return f;
    }
}

basic_uVector<int> NavMesh::getRandomPoint() const
{
    // This test ignores the terrain argument, so LAND only fills the parameter and water faces can
    // be drawn as well.
    const NavMeshFace* f = randomFace(
        [](const NavMeshFace* face, NavMeshFace::TerrainType) { return face->terrain != NavMeshFace::VERTICAL; },
        NavMeshFace::LAND);
    return f ? randomPointInFace(f) : navmath::Vec();
}

basic_uVector<int> NavMesh::getRandomPointInTerrain(NavMeshFace::TerrainType t) const
{
    const NavMeshFace* f =
        randomFace([](const NavMeshFace* face, NavMeshFace::TerrainType want) { return face->terrain == want; }, t);
    // When no face has the terrain the result is the origin, which a caller cannot tell from a
    // drawn point.
    return f ? randomPointInFace(f) : navmath::Vec();
}

basic_uVector<int> NavMesh::randomPointInFace(const NavMeshFace* face) const
{
    const std::size_t n = face->vertexIndices.size();
    if (n == 0) return navmath::Vec();
    std::vector<std::int64_t> w(n);
    std::int64_t s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Each draw becomes a weight of 0 to 4095, since the remainder stays below the divisor.
        w[i] = (std::int64_t(std::rand() % 0x7FFFFFFF) * fx::ONE) / 0x7FFFFFFF;
        s += w[i];
    }
    // All draws 0 (every weight below one step): the first vertex.
    if (s == 0) return vertexOf(face->vertexIndices.front());
    std::int64_t x = 0, y = 0, z = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Dividing by the sum turns the weights into shares: 1000, 3000 and 4000 add up to 8000
        // and become 512, 1536 and 2048. Such a weighted mean of the vertices lies within a convex
        // face. Truncation can leave the shares a few steps short of 4096.
        const std::int64_t wi = (w[i] * fx::ONE) / s;
        const navmath::Vec& v = vertexOf(face->vertexIndices[i]);
        x += fx::mulRounded64(wi, navmath::rx(v));
        y += fx::mulRounded64(wi, navmath::ry(v));
        z += fx::mulRounded64(wi, navmath::rz(v));
    }
    return navmath::vec(x, y, z);
}

NavMeshFace* NavMesh::getFaceInHalfSpace(const basic_uVector<int>& point, const basic_uVector<int>& normal,
                                         bool all) const
{
    // Without all, one vertex ahead of the plane is enough; with it, every vertex has to be, and
    // the first one that is not ends the face. The first match in mesh order wins, and faces
    // without vertices do not count.
    for (NavMeshFace* face : m_faces) {
        if (face->vertexIndices.empty()) continue;
        std::uint8_t ahead = 0;
        for (std::uint16_t i : face->vertexIndices) {
            // A vertex on the point has no direction: it is not ahead.
            const navmath::Vec u = navmath::normalised(vertexOf(i) - point);
            // Only the sign matters, so the normal need not have unit length. A vertex on the
            // plane gives 0 and is not ahead.
            if (navmath::dot(u, normal) > 0) {
                if (!all) return face;
                if (++ahead == static_cast<std::uint8_t>(face->vertexIndices.size())) return face;
            } else if (all) {
                break;
            }
        }
    }
    return nullptr;
}

void NavMesh::resetVisitedFaces()
{
    // Walks the whole mesh, so the cost follows the number of faces and not the number that were
    // marked.
    for (NavMeshFace* f : m_faces)
        f->visited = 0;
}

} // namespace dslib
