/*
 * Keeps a camera's placement and projection in 20.12 fixed point and derives its matrices only
 * when asked. Setters and movements store values and raise dirty bits; the matrix getters rebuild
 * what a raised bit covers, clear the bit and return a reference to the cached member. Points go
 * from world to view to clip space and on to the screen, and screen picking runs that path
 * backwards with double-precision inverses. Drawing takes another route: renderQueue makes the
 * camera current, render hands an enabled camera's negated eye x and y to the command buffer, and
 * the queued objects then draw.
 */
#include "dslib/render/Camera3D.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/MTX.h"
#include "dslib/core/Object.h"
#include "dslib/core/SinCosTable.h"
#include "dslib/render/CommandBufferGLES.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace dslib {

// Five units out on +z, looking at the origin with y up. The constructor does not use these three:
// it starts at the origin, looking towards (0, 1, 0.5) with z up.
const basic_uVector<int> DEFAULT_CAM_EYE = basic_uVector<int>::fromRaw(0, 0, 5 * fx::ONE);
const basic_uVector<int> DEFAULT_CAM_LOOKAT = basic_uVector<int>::fromRaw(0, 0, 0);
const basic_uVector<int> DEFAULT_CAM_UP = basic_uVector<int>::fromRaw(0, fx::ONE, 0);

// A plain pointer that owns nothing, so a camera has to outlive the time it stays here.
Camera3D* Camera3D::ms_pCurrentCamera = nullptr;
Camera3D* Camera3D::ms_pTouchCamera = nullptr;
int Camera3D::ms_renderDepth = -1024;
int Camera3D::ms_initialRenderDepth = -1024;
// Added to ms_renderDepth after each object of a queue: from depth -1024, three objects draw at
// -1024, -1022 and -1020.
int Camera3D::ms_renderDepthStep = 2;
int Camera3D::ms_defaultFarPlane = 1024 * fx::ONE;

namespace {

// Double-precision work for the picking: a row vector (x, y, z, w) times a
// 4 x 4 matrix, and the matrices as doubles.
struct V4 {
    double x, y, z, w;
};

V4 times(const V4& v, const double m[4][4])
{
    // Vectors multiply from the left, so a translation sits in row 3 and takes effect through w: 1
    // for a point.
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + v.w * m[3][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + v.w * m[3][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + v.w * m[3][2],
            v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + v.w * m[3][3]};
}

void toDoubles(const Matrix44& src, double out[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = double(src.m[r][c].raw()) / fx::ONE;
}

void toDoubles(const Matrix43& src, double out[4][4])
{
    // The missing fourth column becomes 0, 0, 0, 1, which makes the 4 x 3 matrix affine and
    // invertible by the same routine.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = c < 3 ? double(src.m[r][c].raw()) / fx::ONE : (r == 3 ? 1.0 : 0.0);
}

// Gauss-Jordan with partial pivoting; false for a singular matrix.
bool invert(const double in[4][4], double out[4][4])
{
    // The left half starts as the input and the right half as the identity; the row steps that
    // turn the left into the identity turn the right into the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            a[r][c] = c < 4 ? in[r][c] : (c - 4 == r ? 1.0 : 0.0);
    for (int col = 0; col < 4; ++col) {
        // Taking the largest remaining entry of the column avoids dividing by a zero on the
        // diagonal and keeps rounding errors small.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
        // The limit is absolute, not relative to the size of the matrix. On this path out has not
        // been written.
        if (std::abs(a[pivot][col]) < 1e-12) return false;
        for (int c = 0; c < 8; ++c)
            std::swap(a[col][c], a[pivot][c]);
        // Copied first, because the loop overwrites a[col][col] with 1 and the entries after it
        // would otherwise go undivided. The factor f below is copied for the same reason.
        const double d = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= d;
        for (int r = 0; r < 4; ++r)
            if (r != col) {
                const double f = a[r][col];
                for (int c = 0; c < 8; ++c)
                    a[r][c] -= f * a[col][c];
            }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = a[r][c + 4];
    return true;
}

// Inverse of a 4 x 4 fixed-point matrix; the identity when it is singular.
Matrix44 inverse44(const Matrix44& src)
{
    double in[4][4], out[4][4];
    toDoubles(src, in);
    Matrix44 result{};
    if (!invert(in, out)) {
        MTX_Identity44(&result);
        return result;
    }
    // The conversion drops the fraction instead of rounding: 1/3 becomes 1365 of 4096. Picking
    // from the screen therefore inverts in doubles and does not use this result.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m[r][c] = X<int, 12u>::fromRaw(int(out[r][c] * fx::ONE));
    return result;
}

V4 point(const basic_Vector<int>& v)
{
    return {double(v.x.raw()) / fx::ONE, double(v.y.raw()) / fx::ONE, double(v.z.raw()) / fx::ONE, 1.0};
}

int toRaw(double v)
{
    // Rounds to the nearest 1/4096 (0.3 gives 1228.8, so 1229) and holds results outside the int
    // range at its ends, since converting them directly would be undefined.
    const double r = std::nearbyint(v * fx::ONE);
    return r > 2147483647.0 ? 2147483647 : r < -2147483648.0 ? -2147483647 - 1 : int(r);
}

basic_uVector<int> vectorOf(double x, double y, double z)
{
    return basic_uVector<int>::fromRaw(toRaw(x), toRaw(y), toRaw(z));
}

// The sine-table entry of an angle in degrees (20.12): degrees * 4096 / 360,
// rounded, modulo 4096.
void sinCosOfDegrees(int degrees, int& sine, int& cosine)
{
    // The raw angle already carries the factor 4096, so dividing by 360 is enough. For 30 degrees:
    // 122880 + 180 = 123060, and 123060 / 360 gives entry 341. The mask wraps whole turns.
    const long entry = ((long(degrees) + 180) / 360) & 4095;
    // The table holds sine and cosine side by side, two values to an entry.
    sine = SinCosTable16[2 * entry];
    cosine = SinCosTable16[2 * entry + 1];
}

struct D3 {
    double x, y, z;
};
D3 d3(const basic_Vector<int>& v)
{
    return {double(v.x.raw()) / fx::ONE, double(v.y.raw()) / fx::ONE, double(v.z.raw()) / fx::ONE};
}
D3 unit(const D3& v)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector stays zero instead of dividing by zero, so moveForward and strafe take no step
    // when they have no direction.
    return len > 0 ? D3{v.x / len, v.y / len, v.z / len} : D3{0, 0, 0};
}
D3 cross(const D3& a, const D3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

Camera3D::Camera3D(CameraMode mode, const basic_sBox<int>& box, bool enabled)
    : m_eye(basic_uVector<int>::fromRaw(0, 0, 0)), m_lookAt(basic_uVector<int>::fromRaw(0, fx::ONE, fx::ONE / 2)),
      m_up(basic_uVector<int>::fromRaw(0, 0, fx::ONE)), m_enabled(enabled ? 1 : 0)
{
    m_renderQueue.reserve(10);
    const int minZ = box.min.z.raw();
    // A box whose minimum z is 0 counts as having no depth range: near becomes 1 and far 1000,
    // whatever its maximum z says.
    m_near = minZ != 0 ? minZ : fx::ONE;
    m_far = minZ != 0 ? box.max.z.raw() : 1000 * fx::ONE;
    // Assigned before the switch because the setters below only add their projection bits;
    // assigning afterwards would lose them, and the zeroed projection would be returned as if
    // current.
    m_dirty = DIRTY_VIEW | DIRTY_INV_VIEW | DIRTY_INV_VIEW_PROJECTION;
    switch (mode) {
    case FRUSTUM: setFrustum(box.min.y.raw(), box.max.y.raw(), box.min.x.raw(), box.max.x.raw()); break;
    // The box's x and y play no part here; the half angle is 30 degrees.
    case PERSPECTIVE: setFOV(30 * fx::ONE); break;
    default: setOrtho(box.min.y.raw(), box.max.y.raw(), box.min.x.raw(), box.max.x.raw()); break;
    }
}

void Camera3D::setOrtho(int top, int bottom, int left, int right)
{
    m_params[0] = top;
    m_params[1] = bottom;
    m_params[2] = left;
    m_params[3] = right;
    m_mode = ORTHOGRAPHIC;
    // The combined inverse depends on the projection as well as the view, so its bit goes up here
    // and in the view changes alike.
    m_dirty |= DIRTY_PROJECTION | DIRTY_INV_PROJECTION | DIRTY_INV_VIEW_PROJECTION;
}

void Camera3D::setFrustum(int top, int bottom, int left, int right)
{
    // Stores the four edges and raises the bits. The mode has to be set after this call, which
    // sets it to orthographic.
    setOrtho(top, bottom, left, right);
    m_mode = FRUSTUM;
}

void Camera3D::setFOV(int halfAngle)
{
    m_params[0] = halfAngle;
    // Stored with the angle so that rebuilding the projection needs no table lookup. These slots
    // hold edges in the other two modes, so m_params can only be read together with m_mode.
    sinCosOfDegrees(halfAngle, m_params[1], m_params[2]);
    m_params[3] = 5461; // 4 / 3
    m_mode = PERSPECTIVE;
    m_dirty |= DIRTY_PROJECTION | DIRTY_INV_PROJECTION | DIRTY_INV_VIEW_PROJECTION;
}

void Camera3D::setClipPlanes(int nearPlane, int farPlane)
{
    m_near = nearPlane;
    m_far = farPlane;
    m_dirty |= DIRTY_PROJECTION | DIRTY_INV_PROJECTION | DIRTY_INV_VIEW_PROJECTION;
}

void Camera3D::positionCamera(const basic_uVector<int>& eye, const basic_uVector<int>& lookAt,
                              const basic_uVector<int>& up)
{
    m_eye = eye;
    m_lookAt = lookAt;
    m_up = up;
    m_dirty |= DIRTY_VIEW | DIRTY_INV_VIEW | DIRTY_INV_VIEW_PROJECTION;
}

void Camera3D::setTranslate()
{
    // The world shifts against the eye: an eye at x = 10 moves drawing by -10. Without a command
    // buffer nothing happens.
    if (CommandBufferGLES* cb = theDSLib->commandBuffer)
        cb->setGlobalModelviewTranslate(-m_eye.x.raw(), -m_eye.y.raw(), 0);
}

void Camera3D::render()
{
    CommandBufferGLES* cb = theDSLib->commandBuffer;
    if (cb) {
        // Cleared even for a disabled camera, so that its objects do not draw under the offset of
        // the camera before it.
        cb->setGlobalModelviewTranslate(0, 0, 0);
        cb->setGlobalTextureTranslate(0, 0, 0);
    }
    if (m_enabled) {
        ms_pCurrentCamera = this;
        setTranslate();
    }
}

void Camera3D::renderQueue(int depth)
{
    m_renderDepth = depth;
    ms_renderDepth = depth;
    // Set here as well as in render, which skips it for a disabled camera; the queue is drawn in
    // either case.
    ms_pCurrentCamera = this;
    render();
    // Counts down from the size at the start, so an empty queue draws nothing. An object appended
    // while the queue draws is not reached, and the clear below drops it. The objects themselves
    // are not deleted.
    for (std::size_t i = m_renderQueue.size(); i-- > 0;) {
        m_renderQueue[i]->render();
        ms_renderDepth += ms_renderDepthStep;
    }
    m_renderQueue.clear();
}

void Camera3D::renderReset()
{
    // Unlike render, a disabled camera leaves the offsets and the current camera as they were.
    if (!m_enabled) return;
    ms_pCurrentCamera = this;
    setTranslate();
    if (CommandBufferGLES* cb = theDSLib->commandBuffer) cb->setGlobalTextureTranslate(0, 0, 0);
}

void Camera3D::renderCurrent()
{
    // Called for its effect: it brings m_projection up to date.
    getProjectionMtx();
    setTranslate();
}

void Camera3D::renderWithDepthBias(int)
{
    setTranslate();
}

const Matrix44& Camera3D::getProjectionMtx()
{
    if ((m_dirty & DIRTY_PROJECTION) || m_alwaysRecompute) {
        switch (m_mode) {
        case PERSPECTIVE:
            MTX_PerspectiveW(m_params[1], m_params[2], m_params[3], m_near, m_far, m_wScale, &m_projection);
            break;
        case FRUSTUM:
            MTX_FrustumW(m_params[0], m_params[1], m_params[2], m_params[3], m_near, m_far, m_wScale, &m_projection);
            break;
        default:
            MTX_OrthoW(m_params[0], m_params[1], m_params[2], m_params[3], m_near, m_far, m_wScale, &m_projection);
            break;
        }
        m_dirty &= ~DIRTY_PROJECTION;
    }
    return m_projection;
}

const Matrix44& Camera3D::getInvProjectionMtx()
{
    if ((m_dirty & DIRTY_INV_PROJECTION) || m_alwaysRecompute) {
        // Going through the getter rebuilds a stale projection first, so the inverse never comes
        // from an old one.
        m_invProjection = inverse44(getProjectionMtx());
        m_dirty &= ~DIRTY_INV_PROJECTION;
    }
    return m_invProjection;
}

const Matrix43& Camera3D::getCameraMtx()
{
    if ((m_dirty & DIRTY_VIEW) || m_alwaysRecompute) {
        MTX_LookAt(&m_eye, &m_up, &m_lookAt, &m_view);
        m_dirty &= ~DIRTY_VIEW;
    }
    return m_view;
}

const Matrix43& Camera3D::getInvCameraMtx()
{
    if ((m_dirty & DIRTY_INV_VIEW) || m_alwaysRecompute) {
        // A view that cannot be inverted gives the identity, so view positions then pass to the
        // world unchanged. The count below rises in that case too.
        if (MTX_Inverse43(&getCameraMtx(), &m_invView) != 0) MTX_Identity43(&m_invView);
        ++m_invViewCount;
        m_dirty &= ~DIRTY_INV_VIEW;
    }
    return m_invView;
}

const Matrix44& Camera3D::getInvCameraProjectionMtx()
{
    if ((m_dirty & DIRTY_INV_VIEW_PROJECTION) || m_alwaysRecompute) {
        Matrix44 invView;
        MTX_Copy43To44(&getInvCameraMtx(), &invView);
        MTX_Concat44(&invView, &getInvProjectionMtx(), &m_invViewProjection);
        m_dirty &= ~DIRTY_INV_VIEW_PROJECTION;
    }
    return m_invViewProjection;
}

namespace {

// Normalised device coordinates of a view-space point: 0 inside the view
// volume, -1 outside it, -2 at or behind the eye (no coordinates).
int ndcOf(const Matrix44& projectionMatrix, const basic_Vector<int>& view, double ndc[3])
{
    double projection[4][4];
    toDoubles(projectionMatrix, projection);
    const V4 c = times(point(view), projection);
    // Dividing by a w of 0 or less would fail or mirror the point, so ndc stays unwritten and
    // callers must test for -2 first.
    if (c.w <= 0) return -2;
    ndc[0] = c.x / c.w;
    ndc[1] = c.y / c.w;
    ndc[2] = c.z / c.w;
    // The faces of the volume count as inside. Clip (2, 1, 0, 4) gives (0.5, 0.25, 0) and answers
    // 0.
    return std::abs(ndc[0]) <= 1 && std::abs(ndc[1]) <= 1 && std::abs(ndc[2]) <= 1 ? 0 : -1;
}

} // namespace

int Camera3D::viewPosToClipPos(const basic_uVector<int>& view, basic_uVector<int>& clip)
{
    double ndc[3];
    const int result = ndcOf(getProjectionMtx(), view, ndc);
    // Only this case leaves the output alone; a point merely outside the volume is still written,
    // with -1 as the answer.
    if (result == -2) return -1;
    clip = vectorOf((ndc[0] + 1) / 2, (ndc[1] + 1) / 2, (ndc[2] + 1) / 2);
    return result;
}

int Camera3D::worldPosToClipPos(const basic_uVector<int>& world, basic_uVector<int>& clip)
{
    basic_Vector<int> view;
    MTX_MultVec43(&world, &getCameraMtx(), &view);
    return viewPosToClipPos(view, clip);
}

int Camera3D::viewPosToScreenPos(const basic_uVector<int>& view, basic_uVector<int>& screen)
{
    double ndc[3];
    const int result = ndcOf(getProjectionMtx(), view, ndc);
    if (result == -2) return -1;
    // Rows count downwards, so y is flipped: the centre of the view, (0, 0), lands on x = 128, y =
    // 95.
    screen = vectorOf((ndc[0] + 1) / 2 * 255 + 0.5, 190.5 - (ndc[1] + 1) / 2 * 191, 0);
    return result;
}

int Camera3D::worldPosToScreenPos(const basic_uVector<int>& world, basic_uVector<int>& screen)
{
    basic_Vector<int> view;
    MTX_MultVec43(&world, &getCameraMtx(), &view);
    return viewPosToScreenPos(view, screen);
}

void Camera3D::viewPosToWorldPos(const basic_uVector<int>& view, basic_uVector<int>& world)
{
    // The separate result lets view and world be the same vector.
    basic_Vector<int> out;
    MTX_MultVec43(&view, &getInvCameraMtx(), &out);
    world = out;
}

int Camera3D::screenPosToWorldLine(const basic_uVector<int>& screen, basic_uVector<int>& nearPoint,
                                   basic_uVector<int>& farPoint)
{
    const double sx = double(screen.x.raw()) / fx::ONE, sy = double(screen.y.raw()) / fx::ONE;
    // Checked in fractions of a pixel: 255.9 is still on the screen, 256 is not.
    if (sx < 0 || sx >= 256 || sy < 0 || sy >= 192) return -1;
    double projection[4][4], view[4][4], inverseProjection[4][4], inverseView[4][4];
    toDoubles(getProjectionMtx(), projection);
    toDoubles(getCameraMtx(), view);
    if (!invert(projection, inverseProjection) || !invert(view, inverseView)) return -1;
    // Undoes the mapping of viewPosToScreenPos, so its constants must change together with those
    // there: 128 gives 127.5 / 255 * 2 - 1 = 0.
    const double x = (sx - 0.5) / 255 * 2 - 1;
    const double y = (190.5 - sy) / 191 * 2 - 1;
    basic_uVector<int>* const ends[2] = {&nearPoint, &farPoint};
    for (int i = 0; i < 2; ++i) {
        // Depth -1 is the near plane and 1 the far one. Dividing by w gives the view-space point,
        // which the inverse view then carries into the world.
        const V4 v = times({x, y, i == 0 ? -1.0 : 1.0, 1.0}, inverseProjection);
        // When this happens for the far end, nearPoint has already been written; the pair is a
        // line only when the answer is 0.
        if (v.w == 0) return -1;
        const V4 w = times({v.x / v.w, v.y / v.w, v.z / v.w, 1.0}, inverseView);
        *ends[i] = vectorOf(w.x, w.y, w.z);
    }
    return 0;
}

int Camera3D::screenPosToWorldPos(const basic_uVector<int>& screen, basic_uVector<int>& world, int height)
{
    basic_uVector<int> nearPoint, farPoint;
    if (screenPosToWorldLine(screen, nearPoint, farPoint) != 0) return -1;
    const D3 a = d3(nearPoint), b = d3(farPoint);
    // Ends whose heights differ by less than one fixed-point step count as parallel to the plane,
    // which also keeps the division below from blowing up.
    if (std::abs(b.y - a.y) < 1.0 / fx::ONE) return -1;
    // From y = 10 to y = -10, a height of 5 gives t = -5 / -20 = 0.25. It is not held to 0..1, so
    // the hit may lie in front of the near plane or past the far one.
    const double t = (double(height) / fx::ONE - a.y) / (b.y - a.y);
    world = vectorOf(a.x + t * (b.x - a.x), double(height) / fx::ONE, a.z + t * (b.z - a.z));
    return 0;
}

void Camera3D::move(const basic_uVector<int>& delta)
{
    basic_uVector<int> lookAt = m_lookAt + delta;
    // std::clamp needs a minimum no greater than the maximum, so the bounds must be ordered in x
    // and z.
    lookAt.x = std::clamp(lookAt.x, m_bounds.min.x, m_bounds.max.x);
    lookAt.z = std::clamp(lookAt.z, m_bounds.min.z, m_bounds.max.z);
    // Moves by what the clamp left and uses the old look-at, so it comes before the assignment.
    // With the look-at at x = 8, a limit of 10 and a delta of 5, both points move by 2.
    m_eye += lookAt - m_lookAt;
    m_lookAt = lookAt;
    m_dirty |= DIRTY_VIEW | DIRTY_INV_VIEW | DIRTY_INV_VIEW_PROJECTION;
}

void Camera3D::moveForward(int distance)
{
    const D3 dir = unit(d3(m_lookAt - m_eye));
    const double d = double(distance) / fx::ONE;
    const basic_uVector<int> step = vectorOf(dir.x * d, dir.y * d, dir.z * d);
    const basic_uVector<int> lookAt = m_lookAt + step;
    // All or nothing, unlike move: a step past the limit is dropped whole, not shortened.
    if (lookAt.z < m_bounds.min.z || lookAt.z > m_bounds.max.z) return;
    m_eye += step;
    m_lookAt = lookAt;
    m_dirty |= DIRTY_VIEW | DIRTY_INV_VIEW | DIRTY_INV_VIEW_PROJECTION;
}

void Camera3D::strafe(int distance)
{
    // View cross up points to the right: looking along -z with y up gives +x, and a negative
    // distance goes left. A view parallel to up gives no step.
    const D3 side = unit(cross(d3(m_lookAt - m_eye), d3(m_up)));
    const double d = double(distance) / fx::ONE;
    const basic_uVector<int> step = vectorOf(side.x * d, side.y * d, side.z * d);
    const basic_uVector<int> eye = m_eye + step;
    if (eye.x < m_bounds.min.x || eye.x > m_bounds.max.x) return;
    m_eye = eye;
    m_lookAt += step;
    m_dirty |= DIRTY_VIEW | DIRTY_INV_VIEW | DIRTY_INV_VIEW_PROJECTION;
}

void Camera3D::rotateView(int angle, const basic_uVector<int>& axis)
{
    int sine = 0, cosine = 0;
    sinCosOfDegrees(angle, sine, cosine);
    const double s = double(sine) / fx::ONE, c = double(cosine) / fx::ONE;
    // The formula needs a unit axis. A zero axis stays zero, and the view vector would then only
    // be scaled by the cosine.
    const D3 k = unit(d3(axis));
    const D3 v = d3(m_lookAt - m_eye);
    // Rodrigues: v c + (k x v) s + k (k . v)(1 - c).
    const D3 kv = cross(k, v);
    const double dot = k.x * v.x + k.y * v.y + k.z * v.z;
    const D3 r = {v.x * c + kv.x * s + k.x * dot * (1 - c), v.y * c + kv.y * s + k.y * dot * (1 - c),
                  v.z * c + kv.z * s + k.z * dot * (1 - c)};
    // Only the look-at turns; m_up stays. An eye-to-target vector (0, 0, -5) turned 90 degrees
    // about +y becomes (-5, 0, 0).
    m_lookAt = m_eye + vectorOf(r.x, r.y, r.z);
    m_dirty |= DIRTY_VIEW | DIRTY_INV_VIEW | DIRTY_INV_VIEW_PROJECTION;
}

void Camera3D::rotatePerspective()
{
    int sine = 0, cosine = 0;
    sinCosOfDegrees(m_perspectiveAngle, sine, cosine);
    Matrix44 rotation = Matrix44::IDENTITY;
    rotation.m[0][0] = X<int, 12u>::fromRaw(cosine);
    rotation.m[0][1] = X<int, 12u>::fromRaw(sine);
    rotation.m[1][0] = X<int, 12u>::fromRaw(-sine);
    rotation.m[1][1] = X<int, 12u>::fromRaw(cosine);
    rotation.m[3][0] = m_perspectiveOffset.x;
    rotation.m[3][1] = m_perspectiveOffset.y;
    rotation.m[3][2] = m_perspectiveOffset.z;
    Matrix44 turned;
    // Works on the cached projection, so repeated calls add up until a projection setter causes a
    // rebuild, which discards the turn.
    MTX_Concat44(&getProjectionMtx(), &rotation, &turned);
    m_projection = turned;
    // DIRTY_PROJECTION is left down on purpose: raising it would make getProjectionMtx rebuild the
    // matrix and lose the rotation just applied.
    m_dirty |= DIRTY_INV_PROJECTION | DIRTY_INV_VIEW_PROJECTION;
}

} // namespace dslib
