// Loading navigation meshes: the OBJ subset, neighbours, islands, the face
// grid, containment, winding and random points.

#include "NavTestUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/ResourceServices.h"

#include <cstdio>
#include <cstdlib>

namespace nav_mesh_test {

using namespace dslib;
using navtest::at;
using navtest::meshOf;
using navtest::Vec;

TEST(NavMeshLoadTest, TheObjSubsetLineByLine)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<Vec> vertices;
        std::vector<std::vector<std::uint16_t>> faces;
        std::vector<NavMeshFace::TerrainType> terrains;
    };
    const std::string three = "v  0 0 0\nv  0 0 1\nv  1 0 0\n";
    const std::string six = three + "v  2 0 0\nv  2 0 1\nv  3 0 0\n";
    const Case cases[] = {
        {"two blanks after v", "v  1.5 -2 3\n", {Vec::fromRaw(6144, -8192, 12288)}, {}, {}},
        {"one blank after v", "v 1.5 -2 3", {Vec::fromRaw(2048, -8192, 12288)}, {}, {}},
        {"half away from zero", "v  -0.5 0.0001 0.00013\n", {Vec::fromRaw(-2048, 0, 1)}, {}, {}},
        {"missing values", "v\nv  2\n", {Vec(), Vec::fromRaw(8192, 0, 0)}, {}, {}},
        {"trailing blank", three + "f 1 2 3 \n", {}, {{0, 1, 2}}, {NavMeshFace::LAND}},
        {"v/t/n tokens", six + "f 4/1/1 5/2/2 6/3/3\n", {}, {{3, 4, 5}}, {NavMeshFace::LAND}},
        {"CR line ends", three + "\r\nusemtl water\r\nf 1 2 3\r\n", {}, {{0, 1, 2}}, {NavMeshFace::LAND}},
        {"materials",
         three + "usemtl water\nf 1 2 3\nusemtl vert\nf 1 2 3\nusemtl ground\nf 1 2 3\nusemtl\nf 1 2 3\n",
         {},
         {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}},
         {NavMeshFace::WATER, NavMeshFace::VERTICAL, NavMeshFace::LAND, NavMeshFace::LAND}},
        {"blank lines and other kinds",
         "# c\n\n\no thing\ng g\ns off\nmtllib x\n" + three + "\n\nf 1 2 3",
         {},
         {{0, 1, 2}},
         {NavMeshFace::LAND}},
        {"bad vertex numbers", three + "f 1 2 4\nf 0 1 2\nf 1 -1 2\nf 1 x 2\nf 1 2\nf\n", {}, {}, {}},
        {"a later vertex", "f 1 2 3\n" + three, {}, {{0, 1, 2}}, {NavMeshFace::LAND}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto mesh = meshOf(c.text);
        if (!c.vertices.empty()) {
            EXPECT_EQ(mesh->getVertices(), c.vertices);
        }
        ASSERT_EQ(mesh->getFaces().size(), c.faces.size());
        for (std::size_t i = 0; i < c.faces.size(); ++i) {
            EXPECT_EQ(mesh->getFaces()[i]->vertexIndices, c.faces[i]);
            EXPECT_EQ(mesh->getFaces()[i]->terrain, c.terrains[i]);
            EXPECT_EQ(mesh->getFaces()[i]->edges.size(), c.faces[i].size());
        }
    }
}

TEST(NavMeshLoadTest, OppositeEdgesMakeNeighboursAndSameDirectionOnesDoNot)
{
    const std::string quad = "v  0 0 0\nv  0 0 1\nv  1 0 1\nv  1 0 0\nv  2 0 1\nv  2 0 0\n";
    const auto linked = meshOf(quad + "f 1 2 3 4\nf 4 3 5 6\n");
    const NavMeshFace* a = linked->getFaces()[0];
    const NavMeshFace* b = linked->getFaces()[1];
    EXPECT_EQ(a->edges[2]->neighbour, b);
    EXPECT_EQ(b->edges[0]->neighbour, a);
    EXPECT_EQ(a->edges[0]->neighbour, nullptr);
    const auto unlinked = meshOf(quad + "f 1 2 3 4\nf 3 4 6 5\n");
    for (const NavMeshEdge* e : unlinked->getEdges())
        EXPECT_EQ(e->neighbour, nullptr);
}

TEST(NavMeshLoadTest, EdgesOnOnePairOfVerticesLinkToTheLastReversedEdgeOutsideTheirFace)
{
    // Four triangles on the vertex pair 1-2, as in a mesh folded over
    // itself: A and D list it 1 -> 2, B and C list it 2 -> 1, in file order
    // A B C D, and E lists it both ways. Each new face links against every
    // earlier edge, so the last reversed edge in file order outside the
    // edge's own face wins on both sides.
    const std::string text = "v  0 0 0\nv  0 0 1\nv  1 0 1\nv  -1 0 0\nv  -1 0 1\nv  1 0 0\n"
                             "f 1 2 3\nf 2 1 4\nf 2 1 5\nf 1 2 6\n"
                             // A face that lists the pair both ways is not its own neighbour.
                             "f 1 2 1 3\n";
    const auto mesh = meshOf(text);
    ASSERT_EQ(mesh->getFaces().size(), 5u);
    const NavMeshFace* a = mesh->getFaces()[0];
    const NavMeshFace* b = mesh->getFaces()[1];
    const NavMeshFace* c = mesh->getFaces()[2];
    const NavMeshFace* d = mesh->getFaces()[3];
    const NavMeshFace* e = mesh->getFaces()[4];
    EXPECT_EQ(a->edges[0]->neighbour, e); // 1 -> 2 against E's 2 -> 1
    EXPECT_EQ(b->edges[0]->neighbour, e); // 2 -> 1 against E's 1 -> 2
    EXPECT_EQ(c->edges[0]->neighbour, e);
    EXPECT_EQ(d->edges[0]->neighbour, e);
    EXPECT_EQ(e->edges[0]->neighbour, c); // E's 1 -> 2: the last 2 -> 1 outside E is C's
    EXPECT_EQ(e->edges[1]->neighbour, d); // E's 2 -> 1: the last 1 -> 2 outside E is D's
}

TEST(NavMeshLoadTest, IslandsAreConnectedFacesOfOneTerrain)
{
    // z 0: land land water land ; z 1: wall . . wall (x 1, 2 land)
    const auto mesh = meshOf(testsupport::gridObj({"..~.", "#..#"}));
    std::vector<int> islands;
    for (const NavMeshFace* f : mesh->getFaces())
        islands.push_back(f->island);
    // File order: row 0 x 0-3, then row 1 x 0-3.
    EXPECT_EQ(islands, (std::vector<int>{1, 1, 2, 3, 0, 1, 1, 0}));

    // Land joined only through water: two islands and the water's own.
    const auto split = meshOf(testsupport::gridObj({".~."}));
    EXPECT_EQ(split->getFaces()[0]->island, 1);
    EXPECT_EQ(split->getFaces()[1]->island, 2);
    EXPECT_EQ(split->getFaces()[2]->island, 3);
}

TEST(NavMeshLoadTest, AGridLikeMeshFloodsEachFaceOnceWhateverItsSize)
{
    // Every face of an open grid is reached by many routes; a flood that took
    // a face again for each of them grew without bound. Each face is taken
    // once, so a mesh ten times the size takes ten times the flooding.
    for (const int side : {40, 126}) {
        SCOPED_TRACE(side);
        std::vector<std::string> rows(static_cast<std::size_t>(side), std::string(static_cast<std::size_t>(side), '.'));
        rows[0][1] = '~'; // a second island in the corner
        const auto mesh = meshOf(testsupport::gridObj(rows));
        const std::size_t faces = static_cast<std::size_t>(side * side);
        ASSERT_EQ(mesh->getFaces().size(), faces);
        EXPECT_EQ(mesh->getIslandFloodTakes(), faces);
        for (const NavMeshFace* f : mesh->getFaces())
            EXPECT_EQ(f->island, f->terrain == NavMeshFace::WATER ? 2 : 1);
    }
}

TEST(NavMeshLoadTest, AMeshBeyondTheReachOfItsSixteenBitIndicesIsRefusedWhole)
{
    // `vertices` vertex lines: a unit square at x 0 first, one at x 2 last,
    // unused ones between; one face on each square.
    const auto mesh = [](std::size_t vertices) {
        const std::string square = "v  0 0 0\nv  0 0 1\nv  1 0 1\nv  1 0 0\n";
        std::string text = square;
        for (std::size_t i = 8; i < vertices; ++i)
            text += "v  9 0 9\n";
        text += "v  2 0 0\nv  2 0 1\nv  3 0 1\nv  3 0 0\nf 1 2 3 4\n";
        const std::string n = std::to_string(vertices);
        text += "f " + std::to_string(vertices - 3) + " " + std::to_string(vertices - 2) + " " +
                std::to_string(vertices - 1) + " " + n + "\n";
        return text;
    };
    struct Case {
        std::size_t vertices, faces;
        const char* printed;
    };
    const Case cases[] = {
        {65536, 2, ""},
        {65537, 0, "NavMesh: 65537 vertices, more than the 65536 its 16-bit indices reach; the mesh is refused\n"},
        {150544, 0, "NavMesh: 150544 vertices, more than the 65536 its 16-bit indices reach; the mesh is refused\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertices);
        const std::string text = mesh(c.vertices);
        testing::internal::CaptureStdout();
        const auto loaded = meshOf(text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(loaded->getFaces().size(), c.faces);
        EXPECT_EQ(loaded->getVertices().size(), c.faces ? c.vertices : 0u);
        EXPECT_EQ(loaded->faceContainingPoint(at(0.5, 0.5)) != nullptr, c.faces != 0);
        EXPECT_EQ(loaded->faceContainingPoint(at(2.5, 0.5)) != nullptr, c.faces != 0);
    }
    // The grid writer makes no file that the mesh would refuse.
    EXPECT_NO_THROW(testsupport::gridObj({std::string(32767, '.')}));
    EXPECT_THROW(testsupport::gridObj({std::string(32768, '.')}), std::length_error);
}

TEST(NavMeshLoadTest, IslandsStopAt255)
{
    std::string row;
    for (int i = 0; i < 300; ++i)
        row += ". ";
    const auto mesh = meshOf(testsupport::gridObj({row}));
    ASSERT_EQ(mesh->getFaces().size(), 300u);
    EXPECT_EQ(mesh->getFaces()[0]->island, 1);
    EXPECT_EQ(mesh->getFaces()[254]->island, 255);
    EXPECT_EQ(mesh->getFaces()[255]->island, 0);
    EXPECT_EQ(mesh->getFaces()[299]->island, 0);
}

TEST(NavMeshLoadTest, TheGridFindsTheFaceUnderAPoint)
{
    const auto mesh = meshOf(testsupport::gridObj({"...", "..."}));
    const auto& faces = mesh->getFaces();
    EXPECT_EQ(mesh->faceContainingPoint(at(0.5, 0.5)), faces[0]);
    EXPECT_EQ(mesh->faceContainingPoint(at(2.9, 1.9)), faces[5]);
    EXPECT_EQ(mesh->faceContainingPoint(at(1, 0.5)), faces[0]) << "a shared border: the earlier face";
    EXPECT_EQ(mesh->faceContainingPoint(at(1, 1)), faces[0]);
    EXPECT_EQ(mesh->faceContainingPoint(at(3.5, 0.5)), nullptr) << "inside the grid, on no face";
    for (const Vec& outside : {at(-2, 0.5), at(0.5, 50), at(-1e5, -1e5), at(1e5, 1e5)})
        EXPECT_EQ(mesh->faceContainingPoint(outside), nullptr);
    EXPECT_TRUE(mesh->getGridCell(-1, 0).empty());
    EXPECT_TRUE(mesh->getGridCell(3, 10).empty());

    // Wall faces only: every edge is a wall, and the faces are still found.
    const auto closed = meshOf(testsupport::gridObj({"###"}));
    EXPECT_EQ(closed->faceContainingPoint(at(2.5, 0.5)), closed->getFaces()[2]);
    // A closed surface has no walls, so the bounds keep to the origin: its
    // faces lie outside the grid, are looked for in its last cells only, and
    // are not found.
    const auto closedSurface = meshOf("v  10 0 10\nv  10 0 11\nv  11 0 10\nf 1 2 3\nf 3 2 1\n");
    EXPECT_TRUE(closedSurface->getGridCell(9, 9).empty());
    EXPECT_EQ(closedSurface->faceContainingPoint(at(10.2, 10.2)), nullptr);
    const auto empty = meshOf("");
    EXPECT_EQ(empty->faceContainingPoint(at(0, 0)), nullptr);
}

TEST(NavMeshLoadTest, APointOnASlopedFaceIsFoundOnIt)
{
    // One triangle over x + z >= 10 with its long edge across many grid
    // cells: where neither a vertex nor a lower cell corner is on the face,
    // only that edge puts the face into the cell, whatever its heights.
    for (const char* heights : {"0 0 0", "0 5 10", "-300 2000 40"}) {
        SCOPED_TRACE(heights);
        double y[3];
        std::sscanf(heights, "%lf %lf %lf", &y[0], &y[1], &y[2]);
        char text[256];
        std::snprintf(text, sizeof text, "v  0 %g 10\nv  10 %g 10\nv  10 %g 0\nf 1 2 3\n", y[0], y[1], y[2]);
        const auto mesh = meshOf(text);
        ASSERT_EQ(mesh->getFaces().size(), 1u);
        const NavMeshFace* face = mesh->getFaces()[0];
        ASSERT_TRUE(mesh->checkFaceWinding(face));
        int missed = 0;
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 40; ++j) {
                const double x = i * 0.25, z = j * 0.25;
                if (x + z < 10.01) continue;
                missed += mesh->faceContainingPoint(at(x, z)) == face ? 0 : 1;
            }
        EXPECT_EQ(missed, 0);
    }
}

TEST(NavMeshLoadTest, WindingHeightsAndBoxes)
{
    const std::string quad = "v  0 2 0\nv  0 2 1\nv  1 2 1\nv  1 2 0\n";
    const auto mesh = meshOf(quad + "f 1 2 3 4\nf 4 3 2 1\n");
    EXPECT_TRUE(mesh->checkFaceWinding(mesh->getFaces()[0]));
    EXPECT_FALSE(mesh->checkFaceWinding(mesh->getFaces()[1]));
    bool failed = false;
    EXPECT_EQ(mesh->getHeightOfFace(mesh->getFaces()[0], failed), 2 * 4096);
    EXPECT_FALSE(failed);
    EXPECT_EQ(mesh->getHeightOfFace(nullptr, failed), 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(mesh->faceToAABB(mesh->getFaces()[0]), basic_uBox<int>(at(0, 0), at(1, 1)));
    const NavMeshFace bare;
    EXPECT_EQ(mesh->faceToAABB(&bare),
              basic_uBox<int>(Vec::fromRaw(0x7FFFFFFF, 0, 0x7FFFFFFF), Vec::fromRaw(INT32_MIN, 0, INT32_MIN)));
    EXPECT_TRUE(mesh->doesFaceContainPoint(&bare, at(100, 100)));
}

TEST(NavMeshLoadTest, RandomPointsLieOnFacesOfTheirTerrain)
{
    std::srand(3);
    const auto mesh = meshOf(testsupport::gridObj({".~#", "~.#"}));
    for (int i = 0; i < 50; ++i) {
        const NavMeshFace* f = mesh->faceContainingPoint(mesh->getRandomPoint());
        ASSERT_NE(f, nullptr);
        EXPECT_NE(f->terrain, NavMeshFace::VERTICAL);
        const NavMeshFace* w = mesh->faceContainingPoint(mesh->getRandomPointInTerrain(NavMeshFace::WATER));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->terrain, NavMeshFace::WATER);
    }
    // No suitable face: the origin, at once.
    const auto walls = meshOf(testsupport::gridObj({"##"}));
    EXPECT_EQ(walls->getRandomPoint(), Vec());
    EXPECT_EQ(walls->getRandomPointInTerrain(NavMeshFace::WATER), Vec());
    EXPECT_EQ(meshOf("")->getRandomPoint(), Vec());
}

TEST(NavMeshLoadTest, FacesInFrontOfAPlane)
{
    const auto mesh = meshOf(testsupport::gridObj({"...."}));
    const Vec plusX = Vec::fromRaw(4096, 0, 0);
    EXPECT_EQ(mesh->getFaceInHalfSpace(at(1.5, 0.5), plusX, false), mesh->getFaces()[1]) << "one vertex ahead";
    EXPECT_EQ(mesh->getFaceInHalfSpace(at(1.5, 0.5), plusX, true), mesh->getFaces()[2]) << "all vertices ahead";
    EXPECT_EQ(mesh->getFaceInHalfSpace(at(9, 0.5), plusX, false), nullptr);
    EXPECT_EQ(mesh->getFaceInHalfSpace(at(1, 0), plusX, true), mesh->getFaces()[2]) << "a point on a vertex";
}

TEST(NavMeshLoadTest, MeshesLoadByNameThroughTheResourceManager)
{
    testsupport::ResourceServices services;
    const writer::Bytes text = writer::readFile(testsupport::sourcePath("dslib/threed/nav/data/u_walk.obj"));
    services.serve("nav/u_walk.obj", text);
    const NavMesh mesh(std::string("nav/U_walk"));
    EXPECT_EQ(mesh.getFaces().size(), 7u);
    EXPECT_EQ(mesh.faceContainingPoint(at(2.5, 2.5)), mesh.getFaces()[6]);

    const NavMesh missing(std::string("nowhere/none"));
    EXPECT_TRUE(missing.getFaces().empty());
    EXPECT_EQ(missing.faceContainingPoint(at(0, 0)), nullptr);
}

} // namespace nav_mesh_test
