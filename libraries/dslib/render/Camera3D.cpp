#include "dslib/render/Camera3D.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/MTX.h"
#include "dslib/core/Object.h"
#include "dslib/core/SinCosTable.h"
#include "dslib/render/CommandBufferGLES.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace dslib {

const basic_uVector<int> DEFAULT_CAM_EYE = basic_uVector<int>::fromRaw(0, 0, 5 * 4096);
const basic_uVector<int> DEFAULT_CAM_LOOKAT = basic_uVector<int>::fromRaw(0, 0, 0);
const basic_uVector<int> DEFAULT_CAM_UP = basic_uVector<int>::fromRaw(0, 4096, 0);

Camera3D* Camera3D::ms_pCurrentCamera = nullptr;
Camera3D* Camera3D::ms_pTouchCamera = nullptr;
int Camera3D::ms_renderDepth = -1024;
int Camera3D::ms_initialRenderDepth = -1024;
int Camera3D::ms_renderDepthStep = 2;
int Camera3D::ms_defaultFarPlane = 1024 * 4096;

namespace {

constexpr int kOne = 4096;

// Inverse of a 4 x 4 fixed-point matrix; the identity when it is singular.
Matrix44 inverse44(const Matrix44& src) {
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            a[r][c] = c < 4 ? double(src.m[r][c].raw()) / kOne : (c - 4 == r ? 1.0 : 0.0);
    Matrix44 out{};
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::abs(a[r][col]) > std::abs(a[pivot][col]))
                pivot = r;
        if (std::abs(a[pivot][col]) < 1e-12) {
            MTX_Identity44(&out);
            return out;
        }
        for (int c = 0; c < 8; ++c)
            std::swap(a[col][c], a[pivot][c]);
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
            out.m[r][c] = X<int, 12u>::fromRaw(int(a[r][c + 4] * kOne));
    return out;
}

}  // namespace

Camera3D::Camera3D(CameraMode mode, const basic_sBox<int>& box, bool enabled)
    : m_eye(basic_uVector<int>::fromRaw(0, 0, 0)),
      m_lookAt(basic_uVector<int>::fromRaw(0, kOne, kOne / 2)),
      m_up(basic_uVector<int>::fromRaw(0, 0, kOne)),
      m_enabled(enabled ? 1 : 0) {
    m_renderQueue.reserve(10);
    const int minZ = box.min.z.raw();
    m_near = minZ != 0 ? minZ : kOne;
    m_far = minZ != 0 ? box.max.z.raw() : 1000 * kOne;
    m_dirty = DIRTY_VIEW | DIRTY_INV_VIEW | DIRTY_INV_VIEW_PROJECTION;
    switch (mode) {
    case FRUSTUM:
        setFrustum(box.min.y.raw(), box.max.y.raw(), box.min.x.raw(), box.max.x.raw());
        break;
    case PERSPECTIVE:
        setFOV(30 * kOne);
        break;
    default:
        setOrtho(box.min.y.raw(), box.max.y.raw(), box.min.x.raw(), box.max.x.raw());
        break;
    }
}

void Camera3D::setOrtho(int top, int bottom, int left, int right) {
    m_params[0] = top;
    m_params[1] = bottom;
    m_params[2] = left;
    m_params[3] = right;
    m_mode = ORTHOGRAPHIC;
    m_dirty |= DIRTY_PROJECTION | DIRTY_INV_PROJECTION | DIRTY_INV_VIEW_PROJECTION;
}

void Camera3D::setFrustum(int top, int bottom, int left, int right) {
    setOrtho(top, bottom, left, right);
    m_mode = FRUSTUM;
}

void Camera3D::setFOV(int halfAngle) {
    const long entry = ((long(halfAngle) + 180) / 360) & 4095;  // degrees * 4096 / 360, rounded
    m_params[0] = halfAngle;
    m_params[1] = SinCosTable16[2 * entry];
    m_params[2] = SinCosTable16[2 * entry + 1];
    m_params[3] = 5461;  // 4 / 3
    m_mode = PERSPECTIVE;
    m_dirty |= DIRTY_PROJECTION | DIRTY_INV_PROJECTION | DIRTY_INV_VIEW_PROJECTION;
}

void Camera3D::setClipPlanes(int nearPlane, int farPlane) {
    m_near = nearPlane;
    m_far = farPlane;
    m_dirty |= DIRTY_PROJECTION | DIRTY_INV_PROJECTION | DIRTY_INV_VIEW_PROJECTION;
}

void Camera3D::positionCamera(const basic_uVector<int>& eye, const basic_uVector<int>& lookAt,
                              const basic_uVector<int>& up) {
    m_eye = eye;
    m_lookAt = lookAt;
    m_up = up;
    m_dirty |= DIRTY_VIEW | DIRTY_INV_VIEW | DIRTY_INV_VIEW_PROJECTION;
}

void Camera3D::setTranslate() {
    if (CommandBufferGLES* cb = theDSLib->commandBuffer)
        cb->setGlobalModelviewTranslate(-m_eye.x.raw(), -m_eye.y.raw(), 0);
}

void Camera3D::render() {
    CommandBufferGLES* cb = theDSLib->commandBuffer;
    if (cb) {
        cb->setGlobalModelviewTranslate(0, 0, 0);
        cb->setGlobalTextureTranslate(0, 0, 0);
    }
    if (m_enabled) {
        ms_pCurrentCamera = this;
        setTranslate();
    }
}

void Camera3D::renderQueue(int depth) {
    m_renderDepth = depth;
    ms_renderDepth = depth;
    ms_pCurrentCamera = this;
    render();
    for (std::size_t i = m_renderQueue.size(); i-- > 0;) {
        m_renderQueue[i]->render();
        ms_renderDepth += ms_renderDepthStep;
    }
    m_renderQueue.clear();
}

void Camera3D::renderReset() {
    if (!m_enabled)
        return;
    ms_pCurrentCamera = this;
    setTranslate();
    if (CommandBufferGLES* cb = theDSLib->commandBuffer)
        cb->setGlobalTextureTranslate(0, 0, 0);
}

void Camera3D::renderCurrent() {
    getProjectionMtx();
    setTranslate();
}

void Camera3D::renderWithDepthBias(int) { setTranslate(); }

const Matrix44& Camera3D::getProjectionMtx() {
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

const Matrix44& Camera3D::getInvProjectionMtx() {
    if ((m_dirty & DIRTY_INV_PROJECTION) || m_alwaysRecompute) {
        m_invProjection = inverse44(getProjectionMtx());
        m_dirty &= ~DIRTY_INV_PROJECTION;
    }
    return m_invProjection;
}

const Matrix43& Camera3D::getCameraMtx() {
    if ((m_dirty & DIRTY_VIEW) || m_alwaysRecompute) {
        MTX_LookAt(&m_eye, &m_up, &m_lookAt, &m_view);
        m_dirty &= ~DIRTY_VIEW;
    }
    return m_view;
}

const Matrix43& Camera3D::getInvCameraMtx() {
    if ((m_dirty & DIRTY_INV_VIEW) || m_alwaysRecompute) {
        if (MTX_Inverse43(&getCameraMtx(), &m_invView) != 0)
            MTX_Identity43(&m_invView);
        ++m_invViewCount;
        m_dirty &= ~DIRTY_INV_VIEW;
    }
    return m_invView;
}

const Matrix44& Camera3D::getInvCameraProjectionMtx() {
    if ((m_dirty & DIRTY_INV_VIEW_PROJECTION) || m_alwaysRecompute) {
        Matrix44 invView;
        MTX_Copy43To44(&getInvCameraMtx(), &invView);
        MTX_Concat44(&invView, &getInvProjectionMtx(), &m_invViewProjection);
        m_dirty &= ~DIRTY_INV_VIEW_PROJECTION;
    }
    return m_invViewProjection;
}

}  // namespace dslib
