// The navigation overlay on real GL: a mesh with a found path drawn over it
// (golden picture), the rule that keeps lines with one end off the view, and
// the render object's flags and path list.

#include "NavTestUtil.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/Screens.h"
#include "dslib/threed/nav/NavMeshRenderDummy.h"
#include "port/Display.h"

#include <gtest/gtest.h>

namespace nav_overlay_test {

using namespace dslib;
using navtest::at;
using navtest::meshFile;
using navtest::Vec;

namespace {

class NavOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << gl.error();
        previous = theDSLib->screens;
        theDSLib->screens = &screens;
        screens.init(3, 0);
        // The bottom 3D camera looks straight down on the 3 x 3 mesh.
        screens.getCamera(2)->positionCamera(at(1.5, 1.5, 4.5), at(1.5, 1.5, 0), Vec::fromRaw(0, 0, 4096));
        gl.setPixelProjection();
        gl.clear(0, 0, 0);
        statecache_InitGLESCache();
    }
    void TearDown() override { theDSLib->screens = previous; }

    // Lit pixels in a column band.
    int litIn(const testsupport::Image& image, int x0, int x1) const
    {
        int lit = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = x0; x < x1; ++x)
                lit += (image.pixel(x, y) & 0xFFFFFF00u) != 0 ? 1 : 0;
        return lit;
    }

    testsupport::GlContext gl{256, 192};
    Screens screens;
    Screens* previous = nullptr;
};

} // namespace

TEST_F(NavOverlayTest, AMeshWithItsPathMatchesTheGoldenPicture)
{
    const auto mesh = meshFile("u_walk.obj");
    mesh->createJumpPoint(at(0.5, 2.5), 90 * 4096, JumpPoint::FORWARD, NavMeshFace::LAND, NavMeshFace::LAND);
    std::list<NavPath*>* paths = nullptr;
    std::list<JumpPoint*>* jumps = nullptr;
    ASSERT_EQ(mesh->findPath(at(0.5, 0.5), at(2.5, 0.5), X<int, 12u>::fromRaw(1024), paths, jumps),
              NavMesh::PATH_FOUND);
    NavMeshRenderDummy overlay(mesh.get());
    overlay.addPath(paths->front());
    overlay.render();
    EXPECT_EQ(litIn(gl.readPixels(), 0, 256), 0) << "both flags off: nothing";
    overlay.m_drawMesh = true;
    overlay.m_drawPaths = true;
    overlay.render();
    // Line ends may differ by a pixel between rasterisers.
    EXPECT_TRUE(testsupport::matchesGolden(gl.readPixels(),
                                           testsupport::sourcePath("dslib/threed/nav/golden/u_walk_path.png"), 2, 24));
    for (NavPath* p : *paths)
        delete p;
    delete paths;
}

TEST_F(NavOverlayTest, ALineIsLeftOutOnlyWhenAnEndIsFarOffOnBothAxes)
{
    const auto mesh = meshFile("u_walk.obj");
    const NavPath farBoth{at(1.5, 1.5), at(400, 400)};
    const NavPath farInX{at(1.5, 1.5), at(20, 1.5)}; // about 550 pixels off to one side
    mesh->drawPathOverlay(&farBoth);
    EXPECT_EQ(litIn(gl.readPixels(), 0, 256), 0);
    mesh->drawPathOverlay(&farInX);
    const testsupport::Image image = gl.readPixels();
    EXPECT_GT(litIn(image, 0, 256), 0) << "off to the side only: drawn, clipped by the view";
    const NavPath single{at(1.5, 1.5)};
    gl.clear(0, 0, 0);
    mesh->drawPathOverlay(&single);
    EXPECT_EQ(litIn(gl.readPixels(), 0, 256), 0);
}

TEST_F(NavOverlayTest, PathsAddedTwiceDrawTwiceAndAreRemovedTogether)
{
    const auto mesh = meshFile("u_walk.obj");
    NavMeshRenderDummy overlay(mesh.get());
    overlay.m_drawPaths = true;
    const NavPath path{at(0.5, 0.5), at(0.5, 2.5)};
    overlay.addPath(&path);
    overlay.addPath(&path);
    overlay.removePath(&path);
    overlay.render();
    EXPECT_EQ(litIn(gl.readPixels(), 0, 256), 0);
    overlay.addPath(&path);
    overlay.render();
    EXPECT_GT(litIn(gl.readPixels(), 0, 256), 0);
}

} // namespace nav_overlay_test
