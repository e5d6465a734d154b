#pragma once
// The spatial index of a navigation mesh's wall edges in the XZ plane (all
// boxes have y 0 to 0). The root spans every edge end and the origin with a
// margin of 1.0; a node is split into four quadrants while it holds edge ends
// at more than one vertex index. Quadrants share their borders; a point on a
// border belongs to the lowest-numbered quadrant holding it:
//   0: min x..cx, min z..cz   1: min x..cx, cz..max z
//   2: cx..max x, cz..max z   3: cx..max x, min z..cz
// Ends that cannot be told apart (the same x and z, or a box too small to
// halve) stop the splitting, as does a depth of 32. A query returns every
// edge of every leaf its box reaches: a superset of the edges in the box.

#include "dslib/core/Box.h"
#include "dslib/threed/nav/NavMeshFace.h"

#include <list>
#include <set>
#include <vector>

namespace dslib {

class QuadTree {
public:
    static constexpr int MAX_DEPTH = 32;

    struct QuadTreeNode {
        QuadTreeNode* children[4] = {nullptr, nullptr, nullptr, nullptr};
        basic_uBox<int> box;
        basic_uVector<int> centre;
        std::list<NavMeshEdge*> vertexEdges;   // edges with an end inside
        std::list<NavMeshEdge*> crossingEdges; // edges passing through
    };

    QuadTree() = default;
    ~QuadTree();
    QuadTree(const QuadTree&) = delete;
    QuadTree& operator=(const QuadTree&) = delete;

    // Replaces the tree by one over the edges; vertex indices name `vertices`
    // (an edge naming no vertex is left out).
    void buildTree(const std::vector<basic_uVector<int>>& vertices, const std::list<NavMeshEdge*>& edges);
    // The tree's own set, valid until the next query.
    const std::set<NavMeshEdge*>* query(const basic_uBox<int>& box);
    // The root's box, or the zero box before the first build.
    const basic_uBox<int>& getTreeBounds() const;
    const QuadTreeNode* getRoot() const { return m_root; }

    // Whether the segment may touch the box (conservative; touching counts).
    // A zero-length segment is tested as a point.
    static bool intersectBoxSegment(const basic_uBox<int>& box, const basic_uVector<int>& p0,
                                    const basic_uVector<int>& p1);

    void printTree() const {}

private:
    void splitNode(const std::vector<basic_uVector<int>>& vertices, QuadTreeNode* node, int depth);
    void queryHelper(const basic_uBox<int>& box, std::set<NavMeshEdge*>& results, const QuadTreeNode* node) const;
    static void addNodeToResults(const QuadTreeNode* node, std::set<NavMeshEdge*>& results);
    static void deleteNode(QuadTreeNode* node);

    QuadTreeNode* m_root = nullptr;
    std::set<NavMeshEdge*> m_results;
};

} // namespace dslib
