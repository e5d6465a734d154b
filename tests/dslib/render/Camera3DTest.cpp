// Picking and movement of a camera: points to the console screen of 256 x 192
// pixels and back, checked with the screen formula's own numbers and by round
// trips through perspective projections.

#include "dslib/render/Camera3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace camera3_d_test {

using dslib::basic_uBox;
using dslib::basic_uVector;
using dslib::Camera3D;
using V = basic_uVector<int>;

namespace {

constexpr int kOne = 4096;

V at(double x, double y, double z = 0)
{
    return V::fromRaw(int(std::lround(x * kOne)), int(std::lround(y * kOne)), int(std::lround(z * kOne)));
}

double units(X<int, 12u> v)
{
    return double(v.raw()) / kOne;
}

// The 2D camera's set-up, on the console's screen: an orthographic view of
// 256 x 192 pixels, y down, a w scale of 1024.0.
Camera3D screenCamera()
{
    Camera3D camera(Camera3D::ORTHOGRAPHIC,
                    dslib::basic_sBox<int>(dslib::basic_sVector<int>(0, 0, 0), dslib::basic_sVector<int>(256, 192, 0)),
                    true);
    camera.setClipPlanes(kOne, 1024 * kOne);
    camera.positionCamera(at(0, 0, 1), at(0, 0, 0), at(0, 1, 0));
    camera.setWScale(1024 * kOne);
    return camera;
}

// A perspective camera like the 3D cameras of the screens: at (0, 0, 5)
// looking at the origin, y up.
Camera3D perspectiveCamera()
{
    Camera3D camera(Camera3D::PERSPECTIVE,
                    dslib::basic_sBox<int>(dslib::basic_sVector<int>::fromRaw(-165 * kOne, 124 * kOne, kOne),
                                           dslib::basic_sVector<int>::fromRaw(165 * kOne, -124 * kOne, 100 * kOne)),
                    true);
    camera.positionCamera(dslib::DEFAULT_CAM_EYE, dslib::DEFAULT_CAM_LOOKAT, dslib::DEFAULT_CAM_UP);
    return camera;
}

double distanceToLine(const V& p, const V& a, const V& b)
{
    const double d[3] = {units(b.x) - units(a.x), units(b.y) - units(a.y), units(b.z) - units(a.z)};
    const double v[3] = {units(p.x) - units(a.x), units(p.y) - units(a.y), units(p.z) - units(a.z)};
    const double c[3] = {v[1] * d[2] - v[2] * d[1], v[2] * d[0] - v[0] * d[2], v[0] * d[1] - v[1] * d[0]};
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

} // namespace

// x = (clip x + 1) / 2 * 255 + 0.5 and y = 190.5 - (clip y + 1) / 2 * 191: the
// screen's corners land half a pixel inside, its centre on (128, 95).
TEST(Camera3DPicking, ScreenPositionsFollowTheConsoleScreenFormula)
{
    struct Case {
        double x, y;             // world, in pixels of the 2D view
        double screenX, screenY; // expected
        int result;
    } cases[] = {
        {128, 96, 128.0, 95.0, 0},       {0, 0, 0.5, -0.5, 0},
        {256, 192, 255.5, 190.5, 0},     {64, 144, 64.25, 142.75, 0},
        {300, 96, 299.328125, 95.0, -1}, {128, -20, 128.0, -20.3958333, -1},
    };
    Camera3D camera = screenCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        V screen, clip;
        EXPECT_EQ(camera.worldPosToScreenPos(at(c.x, c.y), screen), c.result);
        // The 20.12 projection keeps positions within a hundredth of a pixel.
        EXPECT_NEAR(units(screen.x), c.screenX, 0.01);
        EXPECT_NEAR(units(screen.y), c.screenY, 0.01);
        EXPECT_EQ(screen.z.raw(), 0);
        EXPECT_EQ(camera.worldPosToClipPos(at(c.x, c.y), clip), c.result);
        EXPECT_NEAR(units(clip.x), c.x / 256, 4.0 / kOne);
        EXPECT_NEAR(units(clip.y), 1 - c.y / 192, 4.0 / kOne);
    }
}

// world -> screen -> world line: the line under the point passes through it,
// and meets the plane at the point's height in the point itself.
TEST(Camera3DPicking, ScreenLineRunsThroughTheWorldPoint)
{
    Camera3D camera = perspectiveCamera();
    const V points[] = {at(0, 0, 0), at(1, 0.5, -2), at(-1.5, -1, 1), at(0.25, 1.25, 2.5)};
    for (const V& p : points) {
        SCOPED_TRACE(p.toString());
        V screen;
        ASSERT_EQ(camera.worldPosToScreenPos(p, screen), 0);
        V nearPoint, farPoint;
        ASSERT_EQ(camera.screenPosToWorldLine(screen, nearPoint, farPoint), 0);
        EXPECT_LT(distanceToLine(p, nearPoint, farPoint), 0.01);
        // The near end lies on the near plane, one unit in front of the eye.
        EXPECT_NEAR(units(nearPoint.z), 4.0, 0.01);
        V onPlane;
        if (p.y.raw() == 0) {
            // At the eye's height the line runs along the plane.
            EXPECT_EQ(camera.screenPosToWorldPos(screen, onPlane, 0), -1);
            continue;
        }
        ASSERT_EQ(camera.screenPosToWorldPos(screen, onPlane, p.y.raw()), 0);
        EXPECT_NEAR(units(onPlane.x), units(p.x), 0.02);
        EXPECT_NEAR(units(onPlane.y), units(p.y), 1.0 / kOne);
        EXPECT_NEAR(units(onPlane.z), units(p.z), 0.02);
    }
    // The centre of the screen looks straight at the look-at point.
    V screen;
    ASSERT_EQ(camera.worldPosToScreenPos(at(0, 0, 0), screen), 0);
    EXPECT_NEAR(units(screen.x), 128.0, 0.01);
    EXPECT_NEAR(units(screen.y), 95.0, 0.01);
}

TEST(Camera3DPicking, RefusedPositionsAndViewSpace)
{
    Camera3D camera = perspectiveCamera();
    const V untouched = at(7, 7, 7);
    V nearPoint = untouched, farPoint = untouched;
    for (const V& s : {at(256, 10), at(-0.5, 10), at(10, 192), at(10, -1)}) {
        EXPECT_EQ(camera.screenPosToWorldLine(s, nearPoint, farPoint), -1);
        EXPECT_EQ(camera.screenPosToWorldPos(s, nearPoint, 0), -1);
    }
    EXPECT_EQ(nearPoint, untouched);
    EXPECT_EQ(farPoint, untouched);

    // Behind the eye and beyond the far plane there is no place on the screen.
    V screen = untouched;
    EXPECT_EQ(camera.worldPosToScreenPos(at(0, 0, 9), screen), -1);
    EXPECT_EQ(screen, untouched);
    EXPECT_EQ(camera.worldPosToScreenPos(at(0, 0, -200), screen), -1);
    // Looking along the horizon, the screen's middle row never meets the ground.
    Camera3D level = perspectiveCamera();
    V ground;
    EXPECT_EQ(level.screenPosToWorldPos(at(128, 95), ground, -kOne), -1);

    // View space is the eye's frame: five units ahead of it is the origin.
    V world;
    camera.viewPosToWorldPos(at(0, 0, -5), world);
    EXPECT_NEAR(units(world.x), 0, 2.0 / kOne);
    EXPECT_NEAR(units(world.y), 0, 2.0 / kOne);
    EXPECT_NEAR(units(world.z), 0, 2.0 / kOne);
    EXPECT_EQ(camera.viewPosToScreenPos(at(0, 0, -5), screen), 0);
    EXPECT_NEAR(units(screen.x), 128.0, 0.01);
}

TEST(Camera3DMovement, MovesStayInsideTheBounds)
{
    Camera3D camera = perspectiveCamera();
    camera.setMovementBounds(basic_uBox<int>(at(-10, -10, -10), at(10, 10, 10)));

    // The look-at stops at the bounds in x; the eye moves as far.
    camera.move(at(20, 1, 0));
    EXPECT_EQ(camera.getLookAt(), at(10, 1, 0));
    EXPECT_EQ(camera.getEye(), at(10, 1, 5));

    // Forward: along the view direction (-z here) while the look-at z stays inside.
    camera.positionCamera(at(0, 0, 5), at(0, 0, 0), at(0, 1, 0));
    camera.moveForward(2 * kOne);
    EXPECT_EQ(camera.getEye(), at(0, 0, 3));
    EXPECT_EQ(camera.getLookAt(), at(0, 0, -2));
    camera.moveForward(9 * kOne); // look-at z would be -11
    EXPECT_EQ(camera.getLookAt(), at(0, 0, -2));

    // Sideways: view x up points to +x; refused when the eye would leave.
    camera.strafe(4 * kOne);
    EXPECT_EQ(camera.getEye(), at(4, 0, 3));
    EXPECT_EQ(camera.getLookAt(), at(4, 0, -2));
    camera.strafe(7 * kOne);
    EXPECT_EQ(camera.getEye(), at(4, 0, 3));

    // A quarter turn about y carries the look-at from ahead to the left.
    camera.rotateView(90 * kOne, at(0, 1, 0));
    EXPECT_EQ(camera.getEye(), at(4, 0, 3));
    EXPECT_EQ(camera.getLookAt(), at(-1, 0, 3));
    V screen;
    EXPECT_EQ(camera.worldPosToScreenPos(at(-6, 0, 3), screen), 0) << "what lies left is now ahead";
    EXPECT_NEAR(units(screen.x), 128.0, 0.01);
}

TEST(Camera3DMovement, PerspectiveRotationAndOffsetTurnAndShiftThePicture)
{
    Camera3D camera = screenCamera();
    V screen;
    camera.worldPosToScreenPos(at(192, 96), screen); // right of the centre
    EXPECT_NEAR(units(screen.x), 191.75, 0.01);

    camera.setPerspectiveAngle(90 * kOne);
    camera.rotatePerspective();
    camera.worldPosToScreenPos(at(192, 96), screen);
    EXPECT_NEAR(units(screen.x), 128.0, 0.01);
    EXPECT_NEAR(units(screen.y), 47.25, 0.01) << "turned a quarter: now above the centre";

    Camera3D shifted = screenCamera();
    shifted.setPerspectiveOffset(at(0.5, 0, 0));
    shifted.rotatePerspective();
    shifted.worldPosToScreenPos(at(128, 96), screen);
    EXPECT_NEAR(units(screen.x), 128.0 + 63.75, 0.01) << "half a clip unit is a quarter of the screen";
}

} // namespace camera3_d_test
