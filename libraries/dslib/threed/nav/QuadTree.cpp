#include "dslib/threed/nav/QuadTree.h"

#include "dslib/threed/nav/NavMath.h"

#include <cstdlib>
#include <map>

namespace dslib {

using namespace navmath;

namespace {

const basic_uBox<int> NO_BOUNDS;

basic_uBox<int> boxXZ(std::int64_t minX, std::int64_t minZ, std::int64_t maxX, std::int64_t maxZ)
{
    return basic_uBox<int>(vec(minX, 0, minZ), vec(maxX, 0, maxZ));
}

basic_uVector<int> centreOf(const basic_uBox<int>& b)
{
    return vec((rx(b.min) + rx(b.max)) >> 1, (ry(b.min) + ry(b.max)) >> 1, (rz(b.min) + rz(b.max)) >> 1);
}

bool inBox(const basic_uBox<int>& b, const basic_uVector<int>& p)
{
    return rx(b.min) <= rx(p) && rx(p) <= rx(b.max) && ry(b.min) <= ry(p) && ry(p) <= ry(b.max) && rz(b.min) <= rz(p) &&
           rz(p) <= rz(b.max);
}

bool overlaps(const basic_uBox<int>& a, const basic_uBox<int>& b)
{
    return rx(a.min) <= rx(b.max) && rx(b.min) <= rx(a.max) && ry(a.min) <= ry(b.max) && ry(b.min) <= ry(a.max) &&
           rz(a.min) <= rz(b.max) && rz(b.min) <= rz(a.max);
}

void quadrants(const QuadTree::QuadTreeNode& node, basic_uBox<int> out[4])
{
    const std::int64_t x0 = rx(node.box.min), x1 = rx(node.box.max), cx = rx(node.centre);
    const std::int64_t z0 = rz(node.box.min), z1 = rz(node.box.max), cz = rz(node.centre);
    out[0] = boxXZ(x0, z0, cx, cz);
    out[1] = boxXZ(x0, cz, cx, z1);
    out[2] = boxXZ(cx, cz, x1, z1);
    out[3] = boxXZ(cx, z0, x1, cz);
}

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
        if (rx(vertices[entry.first]) != rx(first) || rz(vertices[entry.first]) != rz(first)) return true;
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
    std::int64_t minX = -4096, maxX = 4096, minZ = -4096, maxZ = 4096;
    if (!usable.empty()) {
        minX = maxX = minZ = maxZ = 0;
        for (const NavMeshEdge* e : usable)
            for (std::uint16_t v : {e->firstVertex, e->secondVertex}) {
                minX = std::min(minX, rx(vertices[v]));
                maxX = std::max(maxX, rx(vertices[v]));
                minZ = std::min(minZ, rz(vertices[v]));
                maxZ = std::max(maxZ, rz(vertices[v]));
            }
        minX -= 4096;
        minZ -= 4096;
        maxX += 4096;
        maxZ += 4096;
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
        const basic_uVector<int> p0 = flatY(vertices[e->firstVertex]);
        const basic_uVector<int> p1 = flatY(vertices[e->secondVertex]);
        bool placed0 = false, placed1 = false;
        for (int q = 0; q < 4; ++q) {
            const bool in0 = inBox(boxes[q], p0);
            const bool in1 = inBox(boxes[q], p1);
            if (!placed0 && in0) {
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
        const basic_uVector<int> p0 = flatY(vertices[e->firstVertex]);
        const basic_uVector<int> p1 = flatY(vertices[e->secondVertex]);
        for (int q = 0; q < 4; ++q)
            if (intersectBoxSegment(boxes[q], p0, p1)) crossing[q].insert(e);
    }
    for (int q = 0; q < 4; ++q) {
        if (vertexMaps[q].empty() && crossing[q].empty()) continue;
        QuadTreeNode* child = new QuadTreeNode();
        child->box = boxes[q];
        child->centre = centreOf(boxes[q]);
        for (const auto& entry : vertexMaps[q])
            child->vertexEdges.insert(child->vertexEdges.end(), entry.second.begin(), entry.second.end());
        child->crossingEdges.assign(crossing[q].begin(), crossing[q].end());
        node->children[q] = child;
    }
    node->vertexEdges.clear();
    node->crossingEdges.clear();
    for (int q = 0; q < 4; ++q)
        if (vertexMaps[q].size() > 1 && depth + 1 < MAX_DEPTH && separable(vertices, vertexMaps[q]))
            splitNode(vertices, node->children[q], depth + 1);
}

const std::set<NavMeshEdge*>* QuadTree::query(const basic_uBox<int>& box)
{
    m_results.clear();
    if (m_root) queryHelper(box, m_results, m_root);
    return &m_results;
}

void QuadTree::queryHelper(const basic_uBox<int>& box, std::set<NavMeshEdge*>& results, const QuadTreeNode* node) const
{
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

bool QuadTree::intersectBoxSegment(const basic_uBox<int>& box, const basic_uVector<int>& p0,
                                   const basic_uVector<int>& p1)
{
    const std::int64_t dx = rx(p1) - rx(p0), dy = ry(p1) - ry(p0), dz = rz(p1) - rz(p0);
    const std::uint32_t len = isqrt(squared(dx, dy, dz));
    const std::int64_t h = len >> 1;
    const std::int64_t ux = normalComponent(dx, len), uy = normalComponent(dy, len), uz = normalComponent(dz, len);
    const std::int64_t mx = ((rx(p0) + rx(p1)) * 2048 + 2048) >> 12;
    const std::int64_t my = ((ry(p0) + ry(p1)) * 2048 + 2048) >> 12;
    const std::int64_t mz = ((rz(p0) + rz(p1)) * 2048 + 2048) >> 12;
    const std::int64_t cx = (rx(box.min) + rx(box.max)) >> 1;
    const std::int64_t cy = (ry(box.min) + ry(box.max)) >> 1;
    const std::int64_t cz = (rz(box.min) + rz(box.max)) >> 1;
    const std::int64_t ex = (rx(box.max) - rx(box.min)) >> 1;
    const std::int64_t ez = (rz(box.max) - rz(box.min)) >> 1;
    if (std::llabs(mx - cx) > ex + std::llabs(mulRound(h, ux))) return false;
    if (std::llabs(mz - cz) > ez + std::llabs(mulRound(h, uz))) return false;
    const std::int64_t s = ((mx - cx) * ux + (my - cy) * uy + (mz - cz) * uz + 2048) >> 12;
    return std::llabs(s) <= std::llabs(mulRound(ex, ux)) + std::llabs(mulRound(ez, uz)) + h;
}

} // namespace dslib
