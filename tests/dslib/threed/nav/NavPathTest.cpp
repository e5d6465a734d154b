// Routes on navigation meshes: the segment crossing, walks within an island
// with their backtracking, jump points and the cheapest chain of jumps, and
// findPath's result codes.

#include "NavTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace nav_path_test {

using namespace dslib;
using navtest::at;
using navtest::meshFile;
using navtest::meshOf;
using navtest::Vec;

namespace {

// Owns what findPath hands out.
struct Route {
    std::list<NavPath*>* paths = nullptr;
    std::list<JumpPoint*>* jumps = nullptr;
    int code = -1;
    // The radius is given in world units and scaled to a raw value with 12 fraction bits, so the
    // default 0.25 becomes 1024. findPath takes the two list pointers by reference and sets them,
    // which is why they start as null.
    Route(NavMesh& mesh, const Vec& start, const Vec& goal, double radius = 0.25)
    {
        code = mesh.findPath(start, goal, X<int, 12u>::fromRaw(static_cast<int>(radius * 4096)), paths, jumps);
    }
    // The walks are deleted one by one together with their list. Of the jumps only the list goes,
    // because its elements point at JumpPoint objects stored in the mesh's faces.
    ~Route()
    {
        if (paths)
            for (NavPath* p : *paths)
                delete p;
        delete paths;
        delete jumps;
    }
};

// Runs the walk search alone, without jump points or result codes. The caller owns the path it
// gets, and a walk that cannot be made comes back as an empty path, not as null.
std::unique_ptr<NavPath> walk(NavMesh& mesh, const Vec& start, const Vec& goal, double radius = 0.25)
{
    return std::unique_ptr<NavPath>(
        mesh.findPathHelper(start, goal, X<int, 12u>::fromRaw(static_cast<int>(radius * 4096))));
}

// Whether every leg of a walk stays on faces of one island (sampled densely;
// a sample a rounding step off a face still counts).
bool staysOnIsland(const NavMesh& mesh, const NavPath& path, int island, std::string& where)
{
    // Probes nine points around p, at offsets of -2, 0 and 2 raw units on x and z, and accepts p
    // if one of them hits a face of the island. An interpolated point on a shared border may
    // otherwise round just past it.
    const auto onIsland = [&](const Vec& p) {
        for (int dx = -2; dx <= 2; dx += 2)
            for (int dz = -2; dz <= 2; dz += 2) {
                const NavMeshFace* f = mesh.faceContainingPoint(Vec::fromRaw(p.x.raw() + dx, 0, p.z.raw() + dz));
                if (f && f->island == island) return true;
            }
        return false;
    };
    // Steps a and b along the path as neighbours. The path needs at least one point, since the
    // start of b is taken before the loop condition is tested; the caller asserts two.
    for (auto a = path.begin(), b = std::next(a); a != path.end() && b != path.end(); ++a, ++b)
        for (int k = 0; k <= 64; ++k) {
            // Multiplying before dividing keeps the fraction, and the 64-bit difference keeps the
            // product from overflowing on long legs. From raw 0 to 4096, k = 16 gives 4096 * 16 /
            // 64 = 1024; k = 0 and k = 64 give the exact ends.
            const Vec p =
                Vec::fromRaw(static_cast<int>(a->x.raw() + (std::int64_t(b->x.raw()) - a->x.raw()) * k / 64), 0,
                             static_cast<int>(a->z.raw() + (std::int64_t(b->z.raw()) - a->z.raw()) * k / 64));
            if (!onIsland(p)) {
                where = a->toString() + " -> " + b->toString() + " leaves at " + p.toString();
                return false;
            }
        }
    return true;
}

} // namespace

// Each segment is open at its first point and closed at its second. A polyline that bends exactly
// on another line therefore counts one crossing there: the leg that arrives has it, the leg that
// leaves does not.
TEST(NavPathTest, SegmentCrossingCountsTheFarEndsOnly)
{
    struct Case {
        const char* what;
        Vec a0, a1, b0, b1;
        bool crosses;
    };
    // Every case marked true must cross at (1, 1), because the loop below compares with that one
    // point, raw 4096 on both axes. A crossing elsewhere would need its own expected point in the
    // struct.
    const Case cases[] = {
        {"plain crossing", at(0, 0), at(2, 2), at(0, 2), at(2, 0), true},
        {"meeting at a0", at(1, 1), at(2, 2), at(0, 2), at(2, 0), false},
        {"meeting at b0", at(0, 0), at(2, 2), at(1, 1), at(2, 0), false},
        {"meeting at a1", at(0, 0), at(1, 1), at(0, 2), at(2, 0), true},
        {"meeting at b1", at(0, 0), at(2, 2), at(0, 2), at(1, 1), true},
        {"short of each other", at(0, 0), at(0.9, 0.9), at(0, 2), at(2, 0), false},
        {"parallel", at(0, 0), at(2, 0), at(0, 1), at(2, 1), false},
        {"zero length", at(1, 1), at(1, 1), at(0, 2), at(2, 0), false},
        {"heights are ignored", at(0, 0, 5), at(2, 2, -5), at(0, 2), at(2, 0, 9), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec x = NavMesh::intersectSegments(c.a0, c.a1, c.b0, c.b1);
        EXPECT_EQ(!(x == NO_INTERSECTION), c.crosses);
        if (c.crosses) {
            // Eight raw units, about 0.002 of a world unit, leave room for fixed-point rounding.
            // The height is exact: it is 0 even when the ends lie at 5, -5 and 9.
            EXPECT_NEAR(x.x.raw(), 4096, 8);
            EXPECT_NEAR(x.z.raw(), 4096, 8);
            EXPECT_EQ(x.y.raw(), 0);
        }
    }
    // A quarter turn in the ground plane that drops the height: (1, 3) in x and z becomes (-3, 1),
    // and 1 * -3 + 3 * 1 = 0 confirms the right angle.
    EXPECT_EQ(NavMesh::perpXZ(Vec::fromRaw(1, 2, 3)), Vec::fromRaw(-3, 0, 1));
}

TEST(NavPathTest, WalksGoStraightWhereTheyCanAndAroundWallsWhereTheyMust)
{
    const auto open = meshOf(testsupport::gridObj({"....", "...."}));
    const auto sameFace = walk(*open, at(0.2, 0.2), at(0.8, 0.7));
    EXPECT_EQ(*sameFace, (NavPath{at(0.2, 0.2), at(0.8, 0.7)}));
    // The line passes over several cells, yet the result holds only start and goal: borders
    // crossed on a clear straight line leave no points in the path.
    const auto straight = walk(*open, at(0.5, 0.5), at(3.5, 1.5));
    EXPECT_EQ(*straight, (NavPath{at(0.5, 0.5), at(3.5, 1.5)}));

    const auto u = meshFile("u_walk.obj");
    ASSERT_EQ(u->getFaces().size(), 7u);
    const auto around = walk(*u, at(0.5, 0.5), at(2.5, 0.5));
    // Must hold before the loop below, which looks only at the points between start and goal; with
    // two points it would run zero times and check nothing.
    ASSERT_GT(around->size(), 2u);
    EXPECT_EQ(around->front(), at(0.5, 0.5));
    EXPECT_EQ(around->back(), at(2.5, 0.5));
    for (auto it = std::next(around->begin()); it != std::prev(around->end()); ++it) {
        SCOPED_TRACE(it->toString());
        EXPECT_NE(u->faceContainingPoint(*it), nullptr);
        // On a cell border, a quarter in from one end of it.
        const int fx = it->x.raw() & 4095, fz = it->z.raw() & 4095;
        // The mask leaves the position within a cell. 1024 equals walk's default radius of 0.25 in
        // raw units, and 3072 is 4096 - 1024, the same distance from the other end, so another
        // radius needs other numbers here.
        EXPECT_TRUE((fx == 0 && (fz == 1024 || fz == 3072)) || (fz == 0 && (fx == 1024 || fx == 3072)));
    }
    EXPECT_GT(around->size(), 3u) << "up, across and down";
}

TEST(NavPathTest, ADeadEndIsUndone)
{
    // z 0: start, a pocket toward the goal, a gap, the goal; the way round is
    // up the left column, along the top row and down the right column.
    const auto mesh = meshOf(testsupport::gridObj({"... .", ".   .", "....."}));
    const auto path = walk(*mesh, at(0.5, 0.5), at(4.5, 0.5));
    ASSERT_GE(path->size(), 3u);
    EXPECT_EQ(path->back(), at(4.5, 0.5));
    // The pocket is the part of row z 0 between x 1 and x 3. Start at x 0.5 and goal at x 4.5 fall
    // outside that range, so a point that fails was left behind by a branch the search should have
    // taken back.
    for (const Vec& p : *path)
        EXPECT_FALSE(p.z.raw() < 4096 && p.x.raw() > 4096 && p.x.raw() < 3 * 4096)
            << p.toString() << " lies in the pocket";
    EXPECT_TRUE(walk(*mesh, at(0.5, 0.5), at(3.5, 0.5))->empty()) << "no face under the goal";
}

TEST(NavPathTest, FindPathResultCodes)
{
    const auto mesh = meshFile("wall_strip.obj");
    {
        // Neither point lies on a face, so the code shows that the start is reported before the
        // goal. The path list exists even on this failure and is merely empty.
        Route r(*mesh, at(-3, 0.5), at(-4, 0.5));
        EXPECT_EQ(r.code, NavMesh::PATH_NO_START_FACE) << "even with the goal outside too";
        ASSERT_NE(r.paths, nullptr);
        EXPECT_TRUE(r.paths->empty());
    }
    {
        Route r(*mesh, at(0.5, 0.5), at(9, 0.5));
        EXPECT_EQ(r.code, NavMesh::PATH_NO_GOAL_FACE);
    }
    {
        Route r(*mesh, at(0.5, 0.5), at(2.5, 0.5));
        EXPECT_EQ(r.code, NavMesh::PATH_NO_JUMPS) << "other island, no jump points";
        EXPECT_TRUE(r.paths->empty());
    }
    {
        Route r(*mesh, at(0.2, 0.2), at(0.7, 0.8));
        EXPECT_EQ(r.code, NavMesh::PATH_FOUND);
        ASSERT_EQ(r.paths->size(), 1u);
        // A route within one island leaves the jump list null instead of empty, so callers have to
        // test the pointer before they read it.
        EXPECT_EQ(r.jumps, nullptr);
        EXPECT_EQ(r.paths->front()->size(), 2u);
    }
}

TEST(NavPathTest, AJumpCrossesAWallStripAndLandsAtTheFarFacesHeight)
{
    const auto mesh = meshFile("wall_strip.obj");
    const std::vector<NavMeshFace*>& f = mesh->getFaces();
    ASSERT_EQ(f.size(), 5u);
    // Faces 0, 2 and 4 are the walkable ones, with islands numbered from 1 in face order. Wall
    // faces carry island 0.
    EXPECT_EQ(f[0]->island, 1);
    EXPECT_EQ(f[2]->island, 2);
    EXPECT_EQ(f[4]->island, 3);
    // The angle is in degrees with 12 fraction bits. Judging by the landings checked here, 90
    // leads toward greater x and 180 toward smaller z.
    mesh->createJumpPoint(at(0.6, 0.5), 90 * 4096, JumpPoint::FORWARD, NavMeshFace::LAND, NavMeshFace::LAND);
    ASSERT_EQ(f[0]->jumpPoints.size(), 1u);
    // This reference is still used after a second jump point is added to the same face. That works
    // because a std::list does not move its elements when it grows; the address is compared again
    // at the end.
    const JumpPoint& j = f[0]->jumpPoints.front();
    EXPECT_EQ(j.position, at(0.6, 0.5));
    // The wall lies between x 1 and x 2. The jump starts 0.4 before the near edge, so it lands 0.4
    // past the far one, at 2.4.
    EXPECT_NEAR(j.landing.x.raw(), 2.4 * 4096, 16) << "as far beyond the far edge as it stood before the near one";
    EXPECT_NEAR(j.landing.z.raw(), 0.5 * 4096, 16);
    EXPECT_EQ(j.landing.y.raw(), 2048) << "the height of the face landed on";
    // The graph is keyed by the island a jump starts on, and each entry names the island it leads
    // to.
    ASSERT_EQ(mesh->getJumpGraph().at(1).size(), 1u);
    EXPECT_EQ(mesh->getJumpGraph().at(1).front().island, 2);

    // Over the mesh border: lands outside, in its own island.
    mesh->createJumpPoint(at(0.5, 0.5), 180 * 4096, JumpPoint::FORWARD, NavMeshFace::LAND, NavMeshFace::LAND);
    ASSERT_EQ(f[0]->jumpPoints.size(), 2u);
    // The same mirroring with a single border at z 0: half a unit before it becomes half a unit
    // beyond it, at z -0.5, where there is no face to take an island from.
    EXPECT_NEAR(f[0]->jumpPoints.back().landing.z.raw(), -0.5 * 4096, 16);
    EXPECT_EQ(mesh->getJumpGraph().at(1).back().island, 1);
    // Off the mesh: nothing added.
    mesh->createJumpPoint(at(-2, 0.5), 0, JumpPoint::FORWARD, NavMeshFace::LAND, NavMeshFace::LAND);
    EXPECT_EQ(mesh->getJumpGraph().at(1).size(), 2u);
    // Into a wall with nothing beyond it: no landing, no jump point.
    const auto dead = meshOf(testsupport::gridObj({".#"}));
    dead->createJumpPoint(at(0.5, 0.5), 90 * 4096, JumpPoint::FORWARD, NavMeshFace::LAND, NavMeshFace::LAND);
    EXPECT_TRUE(dead->getFaces()[0]->jumpPoints.empty());
    EXPECT_TRUE(dead->getJumpGraph().empty());

    Route r(*mesh, at(0.2, 0.5), at(2.8, 0.5));
    ASSERT_EQ(r.code, NavMesh::PATH_FOUND);
    ASSERT_NE(r.jumps, nullptr);
    ASSERT_EQ(r.jumps->size(), 1u);
    EXPECT_EQ(r.jumps->front(), &j);
    // One jump splits the route into two walks, so there is one walk more than there are jumps.
    // The joints are compared exactly, without tolerance, since the walks take their ends from the
    // jump point itself.
    ASSERT_EQ(r.paths->size(), 2u);
    EXPECT_EQ(r.paths->front()->back(), j.position) << "the first walk ends where the jump starts";
    EXPECT_EQ(r.paths->back()->front(), j.landing) << "the next starts where it lands";
    EXPECT_EQ(r.paths->back()->back(), at(2.8, 0.5));
}

TEST(NavPathTest, TheCheapestChainOfJumpsWins)
{
    const auto mesh = meshFile("wall_strip.obj");
    mesh->createJumpPoint(at(0.5, 0.5), 90 * 4096, JumpPoint::FORWARD, NavMeshFace::LAND, NavMeshFace::LAND);
    // Two jumps from the middle island into the last, which has none of its
    // own: the longer one is made first, so list order does not decide.
    mesh->createJumpPoint(at(2.1, 0.5), 90 * 4096, JumpPoint::BACKWARD, NavMeshFace::LAND, NavMeshFace::LAND);
    mesh->createJumpPoint(at(2.5, 0.5), 90 * 4096, JumpPoint::FORWARD, NavMeshFace::LAND, NavMeshFace::LAND);
    // Both jumps start on face 2, whose list keeps the order of creation, so back() is the one
    // from x 2.5.
    const std::list<JumpPoint>& middle = mesh->getFaces()[2]->jumpPoints;
    ASSERT_EQ(middle.size(), 2u);
    // The arguments are the goal, the start island and the goal island. The caller owns the
    // returned list but not the jump points in it.
    std::unique_ptr<std::list<JumpPoint*>> chain(mesh->getJumpPointPath(at(4.5, 0.5), 1, 3));
    ASSERT_EQ(chain->size(), 2u);
    EXPECT_EQ(chain->front(), &mesh->getFaces()[0]->jumpPoints.front());
    EXPECT_EQ(chain->back(), &middle.back()) << "the shorter jump";
    // Island 3 has no jumps of its own and island 0 is not a key in the graph. Both give an empty
    // list, not null.
    EXPECT_TRUE(std::unique_ptr<std::list<JumpPoint*>>(mesh->getJumpPointPath(at(0, 0), 3, 1))->empty());
    EXPECT_TRUE(std::unique_ptr<std::list<JumpPoint*>>(mesh->getJumpPointPath(at(0, 0), 0, 3))->empty());

    Route r(*mesh, at(0.2, 0.5), at(4.5, 0.5));
    ASSERT_EQ(r.code, NavMesh::PATH_FOUND);
    EXPECT_EQ(r.jumps->size(), 2u);
    EXPECT_EQ(r.paths->size(), 3u);
}

TEST(NavPathTest, AFoundWalkNeverLeavesTheWalkableFaces)
{
    // Walls, holes and dead ends; walks between random points of one island,
    // whatever their radius, run only over that island's faces.
    const std::vector<std::vector<std::string>> meshes = {
        {"........", ".##.#...", ".#..#.#.", ".#.##.#.", "......#.", "####.##.", "........"},
        {"..........", ".  ..  ...", ". . .. ..", "..   ... .", ". .  .  ..", "......... "},
        testsupport::mazeRows(11, 7),
    };
    // The fixed seed repeats the same run with a given standard library. The distributions may map
    // the engine's numbers differently in another one, so no check depends on particular points.
    std::mt19937 random(57);
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        SCOPED_TRACE("mesh " + std::to_string(m));
        const auto mesh = meshOf(testsupport::gridObj(meshes[m]));
        // Holds the low corner of each walkable cell, with the row index as z and the column as x.
        // The offsets of 0.05 to 0.95 added later keep start and goal clear of the cell borders.
        std::vector<Vec> land;
        for (std::size_t z = 0; z < meshes[m].size(); ++z)
            for (std::size_t x = 0; x < meshes[m][z].size(); ++x)
                if (meshes[m][z][x] == '.') land.push_back(at(double(x), double(z)));
        std::uniform_real_distribution<double> inCell(0.05, 0.95);
        std::uniform_int_distribution<std::size_t> pick(0, land.size() - 1);
        int checked = 0;
        for (int n = 0; n < 300; ++n) {
            const Vec a = land[pick(random)], b = land[pick(random)];
            const Vec start = at(a.x.raw() / 4096.0 + inCell(random), a.z.raw() / 4096.0 + inCell(random));
            const Vec goal = at(b.x.raw() / 4096.0 + inCell(random), b.z.raw() / 4096.0 + inCell(random));
            const double radius = n % 3 == 0 ? 0.0 : n % 3 == 1 ? 0.1 : 0.3;
            Route r(*mesh, start, goal, radius);
            // Start and goal are drawn independently and may lie on different islands, which
            // cannot be joined as these meshes have no jump points. Such pairs are skipped, and
            // the count after the loop makes sure that enough walks were really checked.
            if (r.code != NavMesh::PATH_FOUND) continue;
            ASSERT_EQ(r.paths->size(), 1u);
            const NavPath& path = *r.paths->front();
            SCOPED_TRACE(start.toString() + " to " + goal.toString() + " radius " + std::to_string(radius));
            // Also a precondition of staysOnIsland, which reads the first point and its successor;
            // an empty path must stop the test here.
            ASSERT_GE(path.size(), 2u);
            EXPECT_EQ(path.front(), start);
            EXPECT_EQ(path.back(), goal);
            std::string where;
            EXPECT_TRUE(staysOnIsland(*mesh, path, mesh->faceContainingPoint(start)->island, where)) << where;
            ++checked;
        }
        EXPECT_GT(checked, 100);
    }
}

TEST(NavPathTest, AnEmptyWalkIsNeverReportedAsFound)
{
    // Two wall faces apart: both have island 0, yet no walk joins them.
    {
        // The wall cells are at x 0 and x 2 of row 0. Equal island numbers alone would make this
        // look like a walk within one island, so a found result has to rest on the walk itself.
        const auto mesh = meshOf(testsupport::gridObj({"#.#", "..."}));
        Route r(*mesh, at(0.5, 0.5), at(2.5, 0.5));
        EXPECT_NE(r.code, NavMesh::PATH_FOUND);
        for (const NavPath* p : *r.paths)
            EXPECT_FALSE(p->empty());
    }
    // A jump over a narrow water face lands on the land beyond it, not in the
    // water island the jump is filed under: the walk from the landing to a
    // goal in the water does not exist.
    {
        // Three faces in a row along x: land from 0 to 4, water from 4 to 5, land from 5 to 9. The
        // jump starts at x 1, 3 before the water, and so lands 3 beyond it at x 8, on the last
        // face.
        const auto mesh = meshOf("v  0 0 0\nv  0 0 1\nv  4 0 1\nv  4 0 0\nv  5 0 1\nv  5 0 0\nv  9 0 1\nv  9 0 0\n"
                                 "f 1 2 3 4\nusemtl water\nf 4 3 5 6\nusemtl land\nf 6 5 7 8\n");
        ASSERT_EQ(mesh->getFaces().size(), 3u);
        mesh->createJumpPoint(at(1, 0.5), 90 * 4096, JumpPoint::FORWARD, NavMeshFace::LAND, NavMeshFace::WATER);
        ASSERT_EQ(mesh->getFaces()[0]->jumpPoints.size(), 1u);
        ASSERT_EQ(mesh->faceContainingPoint(mesh->getFaces()[0]->jumpPoints.front().landing), mesh->getFaces()[2]);
        Route r(*mesh, at(0.5, 0.5), at(4.5, 0.5));
        EXPECT_NE(r.code, NavMesh::PATH_FOUND);
        for (const NavPath* p : *r.paths)
            EXPECT_FALSE(p->empty());
    }
}

} // namespace nav_path_test
