// The wall-edge quad tree: bounds with their margin, the quadrant tie-break,
// queries that return a superset of the edges in their box, and input that
// cannot be split.

#include "NavTestUtil.h"

#include "dslib/threed/nav/QuadTree.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quad_tree_test {

using namespace dslib;
using navtest::at;
using navtest::Vec;

namespace {

basic_uBox<int> boxOf(double x0, double z0, double x1, double z1, double y0 = 0, double y1 = 0)
{
    // Arguments come as x and z pairs with the heights last, so a box without heights is flat at y
    // 0, the level at which the tree's node boxes lie.
    return basic_uBox<int>(at(x0, z0, y0), at(x1, z1, y1));
}

struct Edges {
    std::vector<Vec> vertices;
    std::vector<NavMeshEdge> store;
    std::list<NavMeshEdge*> list;
    void add(std::uint16_t a, std::uint16_t b) { store.push_back(NavMeshEdge{a, b, nullptr, nullptr}); }
    // Rebuilds the pointer list on each call, because add may make the vector move its edges and
    // leave older pointers dangling. Add all edges first, then build the tree, and keep this
    // object alive while the tree is used.
    const std::list<NavMeshEdge*>& all()
    {
        list.clear();
        for (NavMeshEdge& e : store)
            list.push_back(&e);
        return list;
    }
};

} // namespace

TEST(QuadTreeTest, BoundsReachTheOriginWithAMarginOfOne)
{
    QuadTree tree;
    EXPECT_EQ(tree.getTreeBounds(), basic_uBox<int>()) << "no root yet";
    Edges none;
    tree.buildTree(none.vertices, none.all());
    EXPECT_EQ(tree.getTreeBounds(), boxOf(-1, -1, 1, 1));
    EXPECT_TRUE(tree.query(boxOf(-100, -100, 100, 100))->empty());

    Edges far;
    far.vertices = {at(10, 10), at(12, 11, 5)};
    far.add(0, 1);
    tree.buildTree(far.vertices, far.all());
    // The origin counts as a point, so the low corner is 0 - 1 = -1 on both axes. The high corner
    // is 12 + 1 = 13 in x and 11 + 1 = 12 in z; the vertex height of 5 plays no part. Nothing of
    // the earlier, empty build remains.
    EXPECT_EQ(tree.getTreeBounds(), boxOf(-1, -1, 13, 12));
    EXPECT_EQ(tree.query(boxOf(-5, -5, 20, 20))->size(), 1u);
    EXPECT_TRUE(tree.query(boxOf(-5, -5, 20, 20, 1, 2))->empty()) << "node boxes lie at y 0";
}

TEST(QuadTreeTest, AnEndOnTheCentreLinesGoesToQuadrantZero)
{
    Edges e;
    // The ends reach from -0.5 to 0.5, and the margin of one makes that -1.5 to 1.5, which puts
    // the centre exactly on vertex 0. Other vertices would move the centre and the tie would no
    // longer occur.
    e.vertices = {at(0, 0), at(-0.5, -0.5), at(0.5, 0.5)};
    e.add(0, 1);
    e.add(0, 2);
    QuadTree tree;
    tree.buildTree(e.vertices, e.all());
    ASSERT_EQ(tree.getTreeBounds(), boxOf(-1.5, -1.5, 1.5, 1.5));
    // Centre (0, 0): vertex 0 lies on both centre lines.
    const QuadTree::QuadTreeNode* root = tree.getRoot();
    ASSERT_NE(root->children[0], nullptr);
    ASSERT_NE(root->children[2], nullptr);
    // Edge 1 is here through vertex 2 alone. Had the tie sent vertex 0 to this quadrant, edge 0
    // would be listed as well.
    EXPECT_EQ(root->children[2]->vertexEdges, std::list<NavMeshEdge*>{&e.store[1]})
        << "quadrant 2 holds only the end of vertex 2";
    EXPECT_EQ(root->children[1], nullptr);
    EXPECT_EQ(root->children[3], nullptr);
    EXPECT_TRUE(root->vertexEdges.empty() && root->crossingEdges.empty()) << "the root is interior";
}

TEST(QuadTreeTest, QueriesReturnEveryEdgeInsideTheirBoxOnce)
{
    std::srand(7);
    Edges e;
    for (int i = 0; i < 120; ++i)
        e.vertices.push_back(at((std::rand() % 4000) / 100.0 - 20, (std::rand() % 4000) / 100.0 - 20));
    // Pairs the vertices as 0-1, 2-3 and so on up to 118-119, giving 60 edges; the two long ones
    // below bring the total to 62.
    for (std::uint16_t i = 0; i + 1 < 120; i += 2)
        e.add(i, i + 1);
    e.add(0, 119); // long edges crossing many leaves
    e.add(5, 80);
    QuadTree tree;
    tree.buildTree(e.vertices, e.all());
    EXPECT_EQ(tree.query(tree.getTreeBounds())->size(), e.store.size()) << "the whole root: every edge";
    for (int q = 0; q < 200; ++q) {
        // Query corners start between -25 and 25 while the vertices stay within -20 and 20, so
        // some boxes hang over the tree's bounds or miss it entirely.
        const double x0 = (std::rand() % 5000) / 100.0 - 25, z0 = (std::rand() % 5000) / 100.0 - 25;
        const basic_uBox<int> box = boxOf(x0, z0, x0 + (std::rand() % 1500) / 100.0, z0 + (std::rand() % 1500) / 100.0);
        const std::set<NavMeshEdge*> found = *tree.query(box);
        for (NavMeshEdge& edge : e.store) {
            const Vec& a = e.vertices[edge.firstVertex];
            const Vec& b = e.vertices[edge.secondVertex];
            auto inside = [&](const Vec& p) {
                return box.min.x <= p.x && p.x <= box.max.x && box.min.z <= p.z && p.z <= box.max.z;
            };
            // Only edges with an end in the box are required, borders included. Extra edges are
            // accepted, and an edge that merely passes through with both ends outside is not
            // checked.
            if (inside(a) || inside(b)) {
                EXPECT_TRUE(found.count(&edge)) << "query " << q;
            }
        }
    }
}

TEST(QuadTreeTest, EndsThatCannotBeToldApartStopTheSplitting)
{
    Edges e;
    // The first three vertices share x and z and differ at most in height, which the quadrants
    // ignore. No split can separate them, so building must end by some other rule than one vertex
    // per leaf.
    e.vertices = {at(1, 1), at(1, 1, 3), at(1, 1), at(2, 2)};
    e.add(0, 3);
    e.add(1, 3);
    e.add(2, 3);
    e.add(2, 2);                                             // zero length
    e.store.push_back(NavMeshEdge{0, 40, nullptr, nullptr}); // names no vertex: left out
    QuadTree tree;
    tree.buildTree(e.vertices, e.all());
    // Five edges are stored and four come back, the zero-length one among them; the one naming
    // vertex 40 is missing because there are only four vertices.
    EXPECT_EQ(tree.query(tree.getTreeBounds())->size(), 4u);
    EXPECT_EQ(tree.query(boxOf(0.9, 0.9, 1.1, 1.1))->count(&e.store[3]), 1u);
}

TEST(QuadTreeTest, BoxAgainstSegment)
{
    const basic_uBox<int> box = boxOf(0, 0, 2, 2);
    struct Case {
        const char* what;
        Vec p0, p1;
        bool hit;
    };
    // In the corner case the segment's own bounding box, x -3 to 2 and z 2 to 7, touches the box,
    // so comparing ranges per axis is not enough. Along the segment z - x is 5, while in the box
    // it is at most 2, and that separates them.
    const Case cases[] = {
        {"through", at(-1, 1), at(3, 1), true},         {"inside", at(0.5, 0.5), at(1, 1), true},
        {"touching a side", at(2, -1), at(2, 3), true}, {"beside", at(3, -1), at(3, 3), false},
        {"past a corner", at(-3, 2), at(2, 7), false},  {"a point inside", at(1, 1), at(1, 1), true},
        {"a point outside", at(5, 1), at(5, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QuadTree::intersectBoxSegment(box, c.p0, c.p1), c.hit);
    }
}

} // namespace quad_tree_test
