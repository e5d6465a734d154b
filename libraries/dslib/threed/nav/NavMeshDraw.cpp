// The navigation mesh's debug overlay: edges, jump points and paths as
// coloured lines through the screens' 3D camera.

#include "dslib/threed/nav/NavMesh.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/render/ImmediateDraw.h"
#include "dslib/render/Screens.h"
#include "dslib/threed/nav/NavMath.h"
#include "port/Display.h"

namespace dslib {

namespace {

constexpr std::uint16_t COLOUR_LINKED_EDGE = 0x3E0;
constexpr std::uint16_t COLOUR_BORDER_EDGE = 0x29E;
constexpr std::uint16_t COLOUR_JUMP = 0x7140;
constexpr std::uint16_t COLOUR_PATH = 0x7C1F;

// The top camera only when the top screen shows it and has its own root.
Camera3D* overlayCamera()
{
    if (!theDSLib || !theDSLib->screens) return nullptr;
    const Screens& s = *theDSLib->screens;
    const bool top = s.getTopRoot() && s.getTopRoot()->m_mainScreen && s.getTopRoot() != s.getBottomRoot();
    return s.getCamera(top ? 1 : 2);
}

// The world point through the camera's view and projection onto the 256 by
// 192 view (20.12 pixels, y downward); 0 inside the view, -1 outside. The
// projection is taken from the camera's own parameters (the standard
// orthographic, frustum and perspective forms), so that it does not depend
// on a projection matrix having been built.
int worldPosToScreenPos(Camera3D& camera, const navmath::Vec& world, navmath::Vec& screen)
{
    const Matrix43& view = camera.getCameraMtx();
    const double w[3] = {world.x.toFloat(), world.y.toFloat(), world.z.toFloat()};
    double v[3];
    for (int c = 0; c < 3; ++c)
        v[c] = w[0] * view.m[0][c].toFloat() + w[1] * view.m[1][c].toFloat() + w[2] * view.m[2][c].toFloat() +
               view.m[3][c].toFloat();
    const int* params = camera.getProjectionParams();
    auto real = [](int raw) { return raw / double(fx::ONE); };
    double nx = 0, ny = 0;
    bool front = true;
    switch (camera.getMode()) {
    case Camera3D::PERSPECTIVE: {
        const double sine = real(params[1]), cosine = real(params[2]), aspect = real(params[3]);
        front = v[2] < 0 && sine != 0 && aspect != 0;
        if (front) {
            nx = v[0] * (cosine / sine) / aspect / -v[2];
            ny = v[1] * (cosine / sine) / -v[2];
        }
        break;
    }
    case Camera3D::FRUSTUM: {
        const double t = real(params[0]), b = real(params[1]), l = real(params[2]), r = real(params[3]);
        const double n = real(camera.getNear());
        front = v[2] < 0 && r != l && t != b;
        if (front) {
            nx = (2 * n * v[0] / (r - l) + (r + l) / (r - l) * v[2]) / -v[2];
            ny = (2 * n * v[1] / (t - b) + (t + b) / (t - b) * v[2]) / -v[2];
        }
        break;
    }
    default: {
        const double t = real(params[0]), b = real(params[1]), l = real(params[2]), r = real(params[3]);
        front = r != l && t != b;
        if (front) {
            nx = (2 * v[0] - (r + l)) / (r - l);
            ny = (2 * v[1] - (t + b)) / (t - b);
        }
        break;
    }
    }
    const double px = (nx + 1) / 2 * 255 + 0.5, py = 190.5 - (ny + 1) / 2 * 191;
    auto raw = [](double pixels) {
        const double r = pixels * double(fx::ONE);
        return static_cast<int>(r > 2147483647.0 ? 2147483647.0 : r < -2147483648.0 ? -2147483648.0 : r);
    };
    // Behind the eye nothing projects: far off on both axes.
    screen = front ? navmath::vec(raw(px), raw(py), 0) : navmath::vec(INT32_MIN, INT32_MIN, 0);
    return front && nx >= -1 && nx <= 1 && ny >= -1 && ny <= 1 ? 0 : -1;
}

// The pixel position of a world point, or false when it is to be left out:
// off the view and far outside it on both axes.
bool usablePoint(Camera3D& camera, const navmath::Vec& world, int& x, int& y)
{
    navmath::Vec screen;
    const int result = worldPosToScreenPos(camera, world, screen);
    x = screen.x.toInt();
    y = screen.y.toInt();
    if (result == 0) return true;
    const bool xNear = x >= -LCD_WIDTH && x <= 2 * LCD_WIDTH;
    const bool yNear = y >= -LCD_HEIGHT && y <= 2 * LCD_HEIGHT;
    return xNear || yNear;
}

void drawWorldLine(Camera3D& camera, const navmath::Vec& a, const navmath::Vec& b, std::uint16_t colour)
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!usablePoint(camera, a, x0, y0)) return;
    if (!usablePoint(camera, b, x1, y1)) return;
    drawLine(x0, y0, x1, y1, -fx::ONE, colour, 31, 2);
}

} // namespace

void NavMesh::drawOverlay()
{
    Camera3D* camera = overlayCamera();
    if (!camera) return;
    for (const NavMeshEdge* e : m_edges)
        drawWorldLine(*camera, vertexOf(e->firstVertex), vertexOf(e->secondVertex),
                      e->neighbour ? COLOUR_LINKED_EDGE : COLOUR_BORDER_EDGE);
    for (const auto& island : m_jumpGraph)
        for (const JumpPointLink& link : island.second)
            drawWorldLine(*camera, link.point->position, link.point->landing, COLOUR_JUMP);
}

void NavMesh::drawPathOverlay(const NavPath* path)
{
    Camera3D* camera = overlayCamera();
    if (!camera || !path || path->size() < 2) return;
    for (auto a = path->begin(), b = std::next(a); b != path->end(); ++a, ++b)
        drawWorldLine(*camera, *a, *b, COLOUR_PATH);
}

} // namespace dslib
