// The Verlet cloth: the model text reader, the line and ribbon builders, the
// relaxation, and a ribbon falling on real GL compared with a golden picture.

#include "dslib/threed/ClothSim.h"
#include "dslib/render/GLStateCache.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace cloth_sim_test {

using namespace dslib;
using Fx = X<int, 12u>;

namespace {

// Pairs keep the stored order and direction of the constraints, so comparing against them also
// checks the order of creation and which point comes first. Rest lengths are left out and need
// their own check.
std::vector<std::pair<int, int>> pairsOf(const ClothSim& cloth)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& c : cloth.getConstraints())
        out.emplace_back(c.a, c.b);
    return out;
}

// The length goes along with the pointer, so a zero byte inside the text reaches the reader
// instead of ending the text here.
void load(ClothSim& cloth, const std::string& text)
{
    cloth.loadModelText(text.data(), text.size());
}

} // namespace

TEST(ClothSim, ModelPointsAreRoundedToFixedPointFromTheFourthCharacter)
{
    struct Case {
        const char* line;
        int x, y, z;
    };
    // Numbers are read from index 3, which is why the "v" lines carry two spaces while "vt" needs
    // one. Each value is scaled by 4096 and rounded: 1.5 gives 6144, and 0.0001 gives about 0.41,
    // so 0. Values beyond the int range stop at its limits, and nan becomes 0.
    const Case cases[] = {
        {"v  1.5 -2.25 0", 6144, -9216, 0},
        {"v  0.0001 -0.0001 2\r", 0, 0, 8192}, // CR line end, half away from zero
        {"vt 0.5 0.25", 2048, 1024, 0},        // texture lines add points too; z missing reads 0
        {"vn", 0, 0, 0},                       // too short: every number missing
        {"v  1 2 3 4 5", 4096, 8192, 12288},   // trailing tokens are ignored
        {"v  1e30 -1e30 nan", 2147483647, -2147483647 - 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ClothSim cloth(1, basic_uVector<int>());
        // No case ends in a newline, so the last line has to count when the data simply runs out.
        load(cloth, c.line);
        ASSERT_EQ(cloth.getPoints().size(), 1u);
        EXPECT_EQ(cloth.getPoints()[0].position, basic_uVector<int>::fromRaw(c.x, c.y, c.z));
        // In a Verlet step the speed is position minus previous, so equal values mean a loaded
        // point starts at rest.
        EXPECT_EQ(cloth.getPoints()[0].previous, cloth.getPoints()[0].position);
    }
}

TEST(ClothSim, FacesAddEachSharedEdgeOnceAtItsCurrentLength)
{
    ClothSim cloth(1, basic_uVector<int>());
    // Face numbers start at 1 and only the part before a slash is used, so the second face is 1,
    // 3, 4. Its edge 0-2 already exists as 2-0 and is skipped, leaving 2-3 and 3-0 as the new
    // ones.
    load(cloth, "# a square\nv  0 0 0\nv  3 0 0\nv  3 4 0\nv  0 4 0\ng none\nf 1 2 3\nf 1/7/2 3/1/1 4\n");
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 0}};
    EXPECT_EQ(pairsOf(cloth), expected);
    std::vector<int> rests;
    for (const auto& c : cloth.getConstraints())
        rests.push_back(c.rest.raw());
    // The sides of 3 and 4 make the shared diagonal exactly 5, so no rounding enters the measured
    // lengths.
    EXPECT_EQ(rests, (std::vector<int>{3 * 4096, 4 * 4096, 5 * 4096, 3 * 4096, 4 * 4096}));
    EXPECT_TRUE(cloth.hasConstraint(2, 0));
    EXPECT_TRUE(cloth.hasConstraint(0, 2));
    EXPECT_FALSE(cloth.hasConstraint(1, 3));
}

TEST(ClothSim, BrokenFaceFieldsAddNoEdges)
{
    struct Case {
        const char* text;
        std::vector<std::pair<int, int>> edges;
    };
    // A bad number costs only the edges that touch it. In "f 1 2 9" the edge 0-1 stays, while the
    // edge to point 9 and the closing edge from it are both dropped.
    const Case cases[] = {
        {"v  0 0 0\nv  1 0 0\nv  1 1 0\nf 1 2 3 \n", {{0, 1}, {1, 2}}}, // trailing space: point 0, face not closed
        {"v  0 0 0\nv  1 0 0\nf 1 2 9\n", {{0, 1}}},                    // a point that does not exist
        {"v  0 0 0\nv  1 0 0\nf -1 0 2\n", {}},                         // zero and negative numbers
        {"v  0 0 0\nf\nf 1\nf 1 1\n", {}},                              // bare and self-referencing faces
        {"f 1 2\nv  0 0 0\nv  1 0 0\n", {}},                            // edges before their points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClothSim cloth(1, basic_uVector<int>());
        load(cloth, c.text);
        EXPECT_EQ(pairsOf(cloth), c.edges);
    }
}

TEST(ClothSim, ReadingStopsAtTheDataEndAndTheFirstZeroByte)
{
    ClothSim cloth(1, basic_uVector<int>());
    // The explicit 27 keeps the bytes after the embedded zero in the string: 9 for the first line,
    // 8 and the zero for the second, 9 for the third. Without it the literal would end at the zero
    // and the case would prove nothing.
    const std::string text("v  1 0 0\nv  2 0 0\0v  3 0 0\n", 27);
    load(cloth, text);
    EXPECT_EQ(cloth.getPoints().size(), 2u);
    ClothSim cut(1, basic_uVector<int>());
    // The literal is longer than the count passed, so a reader that went on to the terminator
    // would still find x = 7 but would have left the given range.
    cut.loadModelText("v  7 0 0", 4); // "v  7" only
    ASSERT_EQ(cut.getPoints().size(), 1u);
    EXPECT_EQ(cut.getPoints()[0].position.x.raw(), 7 * 4096);
}

TEST(ClothSim, ALineOfTenStepsByTheRoundedReciprocal)
{
    ClothSim cloth(1, basic_uVector<int>());
    // The step of 4095 is what nine gaps give: 4096 / 9 rounds to 455, and 36864 * 455 / 4096 =
    // 4095.
    cloth.createLine(basic_sVector<int>(), basic_sVector<int>::fromRaw(36864, 0), 10, Fx(1));
    ASSERT_EQ(cloth.getPoints().size(), 11u);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(cloth.getPoints()[k].position.x.raw(), k * 4095) << k;
    // The tenth point lands at 9 * 4095 = 36855, just short of the end. The eleventh is put on the
    // end itself, so the rounding error does not reach it.
    EXPECT_EQ(cloth.getPoints()[10].position.x.raw(), 36864);
    ASSERT_EQ(cloth.getConstraints().size(), 10u);
    // Every new point is tied back to the one before it, so the higher index comes first.
    EXPECT_EQ(pairsOf(cloth).front(), std::make_pair(1, 0));
    EXPECT_EQ(pairsOf(cloth).back(), std::make_pair(10, 9));
}

TEST(ClothSim, ARibbonOfTwoIsAStartAPairAndAnEnd)
{
    ClothSim cloth(1, basic_uVector<int>());
    cloth.createRibbon(basic_sVector<int>(), basic_sVector<int>(0, 10), 2, Fx(2));
    ASSERT_EQ(cloth.getPoints().size(), 4u);
    EXPECT_EQ(cloth.getPoints()[2].position.x, Fx(2));
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {0, 2}, {1, 2}, {3, 2}, {3, 1}};
    EXPECT_EQ(pairsOf(cloth), expected);

    // Building again replaces the old points and constraints: 6 points remain, not 4 + 6.
    cloth.createRibbon(basic_sVector<int>(), basic_sVector<int>(0, 10), 3, Fx(2));
    EXPECT_EQ(cloth.getPoints().size(), 6u);
    // Between the pairs 1,2 and 3,4 run two sides, 1-3 and 2-4, and two diagonals, 1-4 and 2-3.
    // The diagonals keep the squares from shearing flat.
    const std::vector<std::pair<int, int>> three = {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {1, 4},
                                                    {2, 3}, {2, 4}, {3, 4}, {5, 4}, {5, 3}};
    EXPECT_EQ(pairsOf(cloth), three);
    for (const auto& c : cloth.getConstraints()) {
        const bool diagonal = (c.a == 1 && c.b == 4) || (c.a == 2 && c.b == 3);
        // Rest lengths come from the spacing argument, not from the distance between the points. A
        // diagonal is the spacing times the square root of two, 5792 / 4096, rounded: 8192 becomes
        // 11584.
        EXPECT_EQ(c.rest.raw(), diagonal ? (2 * 4096 * 5792 + 2048) >> 12 : 2 * 4096) << c.a << "-" << c.b;
    }
}

TEST(ClothSim, TooFewPointsBuildNothing)
{
    ClothSim cloth(1, basic_uVector<int>());
    cloth.createLine(basic_sVector<int>(), basic_sVector<int>(5, 0), 1, Fx(1));
    EXPECT_TRUE(cloth.getPoints().empty());
    cloth.createRibbon(basic_sVector<int>(), basic_sVector<int>(5, 0), 0, Fx(1));
    EXPECT_TRUE(cloth.getPoints().empty());
    cloth.update(); // nothing to step
}

TEST(ClothSim, RelaxationRestoresRestLengthsAndPinsPointZero)
{
    ClothSim cloth(1, basic_uVector<int>());
    cloth.setPosition(basic_sVector<int>(100, 0));
    load(cloth, "v  0 0 0\nv  1 0 0\nv  5 0 0\nv  8 0 0\nf 3 4\n"); // (2,3) rest 3.0 and (3,2) again
    auto& p = cloth.points();
    cloth.satisfyConstraints();
    EXPECT_EQ(p[2].position.x, Fx(5)); // at rest: unchanged
    // Only the position is written. The gap grows from 3 to 6 units, and a single call has to
    // bring it back to exactly 3.
    p[3].position.x = Fx(11);          // stretched to twice its rest length
    cloth.satisfyConstraints();
    EXPECT_EQ((p[3].position.x - p[2].position.x).raw(), 3 * 4096);
    EXPECT_EQ(p[0].position, basic_uVector<int>(100, 0, 0)); // pinned to the object

    // Two points on top of each other: no direction, no fault.
    ClothSim same(1, basic_uVector<int>());
    load(same, "v  1 1 0\nv  2 1 0\nf 1 2\n");
    // The distance is now 0 while the rest length is still 1, so a correction that divided by the
    // distance would fail here.
    same.points()[1].position = same.points()[0].position;
    same.satisfyConstraints();
    EXPECT_EQ(same.points()[1].position, basic_uVector<int>(1, 1, 0));
}

TEST(ClothSim, AFreePointFallsOneThreeAndSixUnits)
{
    ClothSim cloth(0, basic_uVector<int>(0, 1, 0));
    load(cloth, "v  0 0 0\nv  4 0 0\n");
    // The acceleration joins the speed before the point moves, so the steps are 1, 2 and 3 units
    // and their sums 1, 3 and 6.
    const int expected[] = {1, 3, 6};
    for (int step : expected) {
        cloth.update();
        EXPECT_EQ(cloth.getPoints()[1].position.y, Fx(step));
    }
    // The point keeps its loaded offset of 4 from the new origin, hence 14. The previous position
    // moves as well, otherwise the jump would turn into speed at the next update.
    cloth.initToPosition(basic_sVector<int>(10, 0));
    EXPECT_EQ(cloth.getPoints()[1].position.x, Fx(14));
    EXPECT_EQ(cloth.getPoints()[1].previous.x, Fx(14));
}

TEST(ClothSim, AFallingRibbonMatchesItsGoldenPicture)
{
    testsupport::GlContext gl{96, 96};
    ASSERT_TRUE(gl.ok()) << gl.error();
    gl.setPixelProjection();
    gl.clear(0, 0, 0);
    statecache_InitGLESCache();

    ClothSim cloth(4, basic_uVector<int>::fromRaw(1024, 2048, 0));
    // The object sits exactly where the ribbon starts, so pinning point 0 to it does not tug at
    // the cloth.
    cloth.setPosition(basic_sVector<int>(20, 12));
    cloth.setColor(0x03FF); // yellow
    cloth.createRibbon(basic_sVector<int>(20, 12), basic_sVector<int>(70, 12), 6, Fx(8));
    for (int frame = 0; frame < 40; ++frame)
        cloth.update();
    cloth.render();
    EXPECT_TRUE(testsupport::matchesGolden(gl.readPixels(),
                                           testsupport::sourcePath("dslib/threed/golden/cloth_ribbon.png"), 2, 8));
}

} // namespace cloth_sim_test
