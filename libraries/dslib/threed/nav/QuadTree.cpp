/*
 * Sorts edges into nested quarters of the XZ plane, so that a box query can gather the edges
 * around it without testing the whole mesh. Building puts the usable edges in the root, and
 * splitting hands them down until they sit in leaves only, filed by an end point or as edges that
 * just pass through. A query walks the nodes that touch its box and takes leaves whole, so it
 * yields candidates, not exact hits. Its results stay in one shared set until the next query or
 * build. The tree never deletes an edge.
 */
#include "dslib/threed/nav/QuadTree.h"

#include "dslib/threed/nav/NavMath.h"

#include <cstdlib>
#include <map>

namespace dslib {

namespace {

const basic_uBox<int> NO_BOUNDS;

// y is 0 in both corners, and inBox and overlaps compare y too. Points are therefore flattened
// before they are tested, and a query box must span height 0 to find edges.
basic_uBox<int> boxXZ(std::int64_t minX, std::int64_t minZ, std::int64_t maxX, std::int64_t maxZ)
{
    return basic_uBox<int>(navmath::vec(minX, 0, minZ), navmath::vec(maxX, 0, maxZ));
}

basic_uVector<int> centreOf(const basic_uBox<int>& b)
{
    return navmath::vec((navmath::rx(b.min) + navmath::rx(b.max)) >> 1, (navmath::ry(b.min) + navmath::ry(b.max)) >> 1,
                        (navmath::rz(b.min) + navmath::rz(b.max)) >> 1);
}

bool inBox(const basic_uBox<int>& b, const basic_uVector<int>& p)
{
    return navmath::rx(b.min) <= navmath::rx(p) && navmath::rx(p) <= navmath::rx(b.max) &&
           navmath::ry(b.min) <= navmath::ry(p) && navmath::ry(p) <= navmath::ry(b.max) &&
           navmath::rz(b.min) <= navmath::rz(p) && navmath::rz(p) <= navmath::rz(b.max);
}

bool overlaps(const basic_uBox<int>& a, const basic_uBox<int>& b)
{
    return navmath::rx(a.min) <= navmath::rx(b.max) && navmath::rx(b.min) <= navmath::rx(a.max) &&
           navmath::ry(a.min) <= navmath::ry(b.max) && navmath::ry(b.min) <= navmath::ry(a.max) &&
           navmath::rz(a.min) <= navmath::rz(b.max) && navmath::rz(b.min) <= navmath::rz(a.max);
}

// The order is low x low z, low x high z, high x high z, high x low z. Neighbours share their
// centre lines, so a point on such a line is inside more than one.
void quadrants(const QuadTree::QuadTreeNode& node, basic_uBox<int> out[4])
{
    const std::int64_t x0 = navmath::rx(node.box.min), x1 = navmath::rx(node.box.max), cx = navmath::rx(node.centre);
    const std::int64_t z0 = navmath::rz(node.box.min), z1 = navmath::rz(node.box.max), cz = navmath::rz(node.centre);
    out[0] = boxXZ(x0, z0, cx, cz);
    out[1] = boxXZ(x0, cz, cx, z1);
    out[2] = boxXZ(cx, cz, x1, z1);
    out[3] = boxXZ(cx, z0, x1, cz);
}

// Drops null edges and indices past the vertex array, so that the unchecked vertex lookups in
// buildTree and splitNode stay in range.
bool validEdge(const std::vector<basic_uVector<int>>& vertices, const NavMeshEdge* e)
{
    return e && e->firstVertex < vertices.size() && e->secondVertex < vertices.size();
}

// Whether the vertices filed in a quadrant lie at more than one place in the
// XZ plane: only then can splitting tell them apart.
bool separable(const std::vector<basic_uVector<int>>& vertices,
               const std::map<std::uint16_t, std::set<NavMeshEdge*>>& map)
{
    const basic_uVector<int>& first = vertices[map.begin()->first];
    for (const auto& entry : map)
        if (navmath::rx(vertices[entry.first]) != navmath::rx(first) ||
            navmath::rz(vertices[entry.first]) != navmath::rz(first))
            return true;
    return false;
}

} // namespace

QuadTree::~QuadTree()
{
    deleteNode(m_root);
}

void QuadTree::deleteNode(QuadTreeNode* node)
{
    if (!node) return;
    for (QuadTreeNode* child : node->children)
        deleteNode(child);
    delete node;
}

void QuadTree::buildTree(const std::vector<basic_uVector<int>>& vertices, const std::list<NavMeshEdge*>& edges)
{
    std::list<NavMeshEdge*> usable;
    for (NavMeshEdge* e : edges)
        if (validEdge(vertices, e)) usable.push_back(e);
    std::int64_t minX = -fx::ONE, maxX = fx::ONE, minZ = -fx::ONE, maxZ = fx::ONE;
    if (!usable.empty()) {
        // Starting from 0 keeps the origin inside the bounds. With the margin of one unit, x
        // values from 3 to 10 give bounds from -1 to 11.
        minX = maxX = minZ = maxZ = 0;
        for (const NavMeshEdge* e : usable)
            for (std::uint16_t v : {e->firstVertex, e->secondVertex}) {
                minX = std::min(minX, navmath::rx(vertices[v]));
                maxX = std::max(maxX, navmath::rx(vertices[v]));
                minZ = std::min(minZ, navmath::rz(vertices[v]));
                maxZ = std::max(maxZ, navmath::rz(vertices[v]));
            }
        minX -= fx::ONE;
        minZ -= fx::ONE;
        maxX += fx::ONE;
        maxZ += fx::ONE;
    }
    deleteNode(m_root);
    m_results.clear();
    m_root = new QuadTreeNode();
    m_root->box = boxXZ(minX, minZ, maxX, maxZ);
    m_root->centre = centreOf(m_root->box);
    m_root->vertexEdges = usable;
    splitNode(vertices, m_root, 0);
}

void QuadTree::splitNode(const std::vector<basic_uVector<int>>& vertices, QuadTreeNode* node, int depth)
{
    basic_uBox<int> boxes[4];
    quadrants(*node, boxes);
    std::map<std::uint16_t, std::set<NavMeshEdge*>> vertexMaps[4];
    std::set<NavMeshEdge*> crossing[4];

    for (NavMeshEdge* e : node->vertexEdges) {
        const basic_uVector<int> p0 = navmath::flatY(vertices[e->firstVertex]);
        const basic_uVector<int> p1 = navmath::flatY(vertices[e->secondVertex]);
        bool placed0 = false, placed1 = false;
        for (int q = 0; q < 4; ++q) {
            const bool in0 = inBox(boxes[q], p0);
            const bool in1 = inBox(boxes[q], p1);
            if (!placed0 && in0) {
                // Keyed by vertex, so that the map's size counts distinct vertices for the split
                // test below. The placed flags give a vertex on a shared line to the first
                // matching quadrant alone.
                vertexMaps[q][e->firstVertex].insert(e);
                placed0 = true;
            }
            if (!placed1 && in1) {
                vertexMaps[q][e->secondVertex].insert(e);
                placed1 = true;
            }
            if (!in0 && !in1 && intersectBoxSegment(boxes[q], p0, p1)) crossing[q].insert(e);
        }
    }
    for (NavMeshEdge* e : node->crossingEdges) {
        const basic_uVector<int> p0 = navmath::flatY(vertices[e->firstVertex]);
        const basic_uVector<int> p1 = navmath::flatY(vertices[e->secondVertex]);
        for (int q = 0; q < 4; ++q)
            if (intersectBoxSegment(boxes[q], p0, p1)) crossing[q].insert(e);
    }
    for (int q = 0; q < 4; ++q) {
        if (vertexMaps[q].empty() && crossing[q].empty()) continue;
        QuadTreeNode* child = new QuadTreeNode();
        child->box = boxes[q];
        child->centre = centreOf(boxes[q]);
        // An edge with both ends here is listed under each and so is added twice; the sets used in
        // splitting and in queries merge it again.
        for (const auto& entry : vertexMaps[q])
            child->vertexEdges.insert(child->vertexEdges.end(), entry.second.begin(), entry.second.end());
        child->crossingEdges.assign(crossing[q].begin(), crossing[q].end());
        node->children[q] = child;
    }
    // Once split, a node holds no edges itself. queryHelper relies on this when it looks only at
    // the children of a partly covered node.
    node->vertexEdges.clear();
    node->crossingEdges.clear();
    // One vertex with many edges stays a leaf, as do vertices stacked at one XZ place, which
    // splitting would never part. MAX_DEPTH bounds the rest.
    for (int q = 0; q < 4; ++q)
        if (vertexMaps[q].size() > 1 && depth + 1 < MAX_DEPTH && separable(vertices, vertexMaps[q]))
            splitNode(vertices, node->children[q], depth + 1);
}

// The returned set is the member itself: the next query or buildTree changes it, so copy what must
// last.
const std::set<NavMeshEdge*>* QuadTree::query(const basic_uBox<int>& box)
{
    m_results.clear();
    if (m_root) queryHelper(box, m_results, m_root);
    return &m_results;
}

void QuadTree::queryHelper(const basic_uBox<int>& box, std::set<NavMeshEdge*>& results, const QuadTreeNode* node) const
{
    // With both corners inside the query box the whole node is, so its subtree is taken without
    // further tests.
    if (inBox(box, node->box.min) && inBox(box, node->box.max)) {
        addNodeToResults(node, results);
        return;
    }
    for (const QuadTreeNode* child : node->children) {
        if (!child || !overlaps(child->box, box)) continue;
        const bool leaf = !child->children[0] && !child->children[1] && !child->children[2] && !child->children[3];
        if (leaf)
            addNodeToResults(child, results);
        else
            queryHelper(box, results, child);
    }
}

void QuadTree::addNodeToResults(const QuadTreeNode* node, std::set<NavMeshEdge*>& results)
{
    results.insert(node->vertexEdges.begin(), node->vertexEdges.end());
    results.insert(node->crossingEdges.begin(), node->crossingEdges.end());
    for (const QuadTreeNode* child : node->children)
        if (child) addNodeToResults(child, results);
}

const basic_uBox<int>& QuadTree::getTreeBounds() const
{
    return m_root ? m_root->box : NO_BOUNDS;
}

// Compares the segment's midpoint m, unit direction u and half length h with the box's centre and
// half extents: first along x and z, then along the segment's own direction. Height enters only in
// that last test.
bool QuadTree::intersectBoxSegment(const basic_uBox<int>& box, const basic_uVector<int>& p0,
                                   const basic_uVector<int>& p1)
{
    const std::int64_t dx = navmath::rx(p1) - navmath::rx(p0), dy = navmath::ry(p1) - navmath::ry(p0),
                       dz = navmath::rz(p1) - navmath::rz(p0);
    const std::uint32_t len = navmath::isqrt(navmath::squared(dx, dy, dz));
    const std::int64_t h = len >> 1;
    const std::int64_t ux = navmath::normalComponent(dx, len), uy = navmath::normalComponent(dy, len),
                       uz = navmath::normalComponent(dz, len);
    const std::int64_t mx = fx::mulRounded64(navmath::rx(p0) + navmath::rx(p1), fx::HALF);
    const std::int64_t my = fx::mulRounded64(navmath::ry(p0) + navmath::ry(p1), fx::HALF);
    const std::int64_t mz = fx::mulRounded64(navmath::rz(p0) + navmath::rz(p1), fx::HALF);
    const std::int64_t cx = (navmath::rx(box.min) + navmath::rx(box.max)) >> 1;
    const std::int64_t cy = (navmath::ry(box.min) + navmath::ry(box.max)) >> 1;
    const std::int64_t cz = (navmath::rz(box.min) + navmath::rz(box.max)) >> 1;
    const std::int64_t ex = (navmath::rx(box.max) - navmath::rx(box.min)) >> 1;
    const std::int64_t ez = (navmath::rz(box.max) - navmath::rz(box.min)) >> 1;
    // For a box from x 0 to 4 and a segment along x from 5 to 9, the centres are 5 apart while the
    // half widths add up to 4, so the two do not meet.
    if (std::llabs(mx - cx) > ex + std::llabs(fx::mulRounded64(h, ux))) return false;
    if (std::llabs(mz - cz) > ez + std::llabs(fx::mulRounded64(h, uz))) return false;
    const std::int64_t s = fx::roundProduct64((mx - cx) * ux + (my - cy) * uy + (mz - cz) * uz);
    return std::llabs(s) <= std::llabs(fx::mulRounded64(ex, ux)) + std::llabs(fx::mulRounded64(ez, uz)) + h;
}

} // namespace dslib
