#pragma once
// A named camera. Of its projection machinery only the position is used when
// drawing: an enabled camera's x and y become the command buffer's global
// draw offset while the objects of its render queue draw.

#include "dslib/core/Box.h"
#include "dslib/core/FixedPoint.h"
#include "dslib/core/Matrix.h"
#include "dslib/core/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dslib {

class Object;

extern const basic_uVector<int> DEFAULT_CAM_EYE;
extern const basic_uVector<int> DEFAULT_CAM_LOOKAT;
extern const basic_uVector<int> DEFAULT_CAM_UP;

class Camera3D {
public:
    enum CameraMode { ORTHOGRAPHIC = 0, FRUSTUM = 1, PERSPECTIVE = 2 };
    enum Dirty : std::uint8_t {
        DIRTY_VIEW = 0x01,
        DIRTY_PROJECTION = 0x02,
        DIRTY_INV_PROJECTION = 0x04,
        DIRTY_INV_VIEW = 0x08,
        DIRTY_INV_VIEW_PROJECTION = 0x10,
    };

    Camera3D(CameraMode mode, const basic_sBox<int>& box, bool enabled);

    void setOrtho(int top, int bottom, int left, int right);
    void setFrustum(int top, int bottom, int left, int right);
    // Half field-of-view angle in degrees (20.12).
    void setFOV(int halfAngle);
    void setClipPlanes(int nearPlane, int farPlane);
    void positionCamera(const basic_uVector<int>& eye, const basic_uVector<int>& lookAt, const basic_uVector<int>& up);

    // Sets the command buffer's offsets for this camera.
    void render();
    // Draws the render queue from the last queued object to the first.
    void renderQueue(int depth);
    void renderReset();
    void renderCurrent();
    void renderWithDepthBias(int bias);

    const Matrix44& getProjectionMtx();
    const Matrix44& getInvProjectionMtx();
    const Matrix43& getCameraMtx();
    const Matrix43& getInvCameraMtx();
    const Matrix44& getInvCameraProjectionMtx();

    // Picking and projection. Points are 20.12. Screen positions are pixels
    // of the console's 256 x 192 screen: x = (clip x + 1) / 2 * 255 + 0.5,
    // y = 190.5 - (clip y + 1) / 2 * 191, z = 0; clip positions are the
    // normalised device coordinates moved into 0..1. Each answers 0 when the
    // point lies inside the view volume, else -1 (the output is written
    // either way, except for a point at or behind the eye).
    int worldPosToScreenPos(const basic_uVector<int>& world, basic_uVector<int>& screen);
    int viewPosToScreenPos(const basic_uVector<int>& view, basic_uVector<int>& screen);
    int worldPosToClipPos(const basic_uVector<int>& world, basic_uVector<int>& clip);
    int viewPosToClipPos(const basic_uVector<int>& view, basic_uVector<int>& clip);
    void viewPosToWorldPos(const basic_uVector<int>& view, basic_uVector<int>& world);
    // The world points on the near and the far plane under a screen position;
    // -1, leaving both untouched, for a position outside the screen.
    int screenPosToWorldLine(const basic_uVector<int>& screen, basic_uVector<int>& nearPoint,
                             basic_uVector<int>& farPoint);
    // Where the line under a screen position meets the horizontal plane
    // y = height; -1 when it is outside the screen or parallel to the plane.
    int screenPosToWorldPos(const basic_uVector<int>& screen, basic_uVector<int>& world, int height);

    // Movement within the movement bounds (an empty box until set).
    void setMovementBounds(const basic_uBox<int>& bounds) { m_bounds = bounds; }
    const basic_uBox<int>& getMovementBounds() const { return m_bounds; }
    // Moves eye and look-at together; the look-at stays inside the bounds in
    // x and z, and the eye moves as far as the look-at did.
    void move(const basic_uVector<int>& delta);
    // Along the view direction, when the new look-at z stays inside the bounds.
    void moveForward(int distance);
    // Sideways (perpendicular to the view and up), when the new eye x stays
    // inside the bounds.
    void strafe(int distance);
    // Turns the look-at point about an axis through the eye; degrees in 20.12.
    void rotateView(int angle, const basic_uVector<int>& axis);
    // Applies the perspective rotation about z (degrees, 20.12) and then the
    // perspective offset to the projection matrix.
    void setPerspectiveOffset(const basic_uVector<int>& offset) { m_perspectiveOffset = offset; }
    void setPerspectiveAngle(int angle) { m_perspectiveAngle = angle; }
    void rotatePerspective();

    void registerWithPropertyManager(const char*) {}
    void print() const {}
    void renderDefault2D() {}
    void updateOrientation() {}

    std::vector<Object*>& getRenderQueue() { return m_renderQueue; }
    const basic_uVector<int>& getEye() const { return m_eye; }
    const basic_uVector<int>& getLookAt() const { return m_lookAt; }
    const basic_uVector<int>& getUp() const { return m_up; }
    CameraMode getMode() const { return m_mode; }
    bool isEnabled() const { return m_enabled != 0; }
    void setEnabled(bool on) { m_enabled = on ? 1 : 0; }
    void setWScale(int scale) { m_wScale = scale; }
    int getWScale() const { return m_wScale; }
    int getNear() const { return m_near; }
    int getFar() const { return m_far; }
    int getRenderDepth() const { return m_renderDepth; }
    // How many times the inverse view matrix has been recomputed.
    std::uint32_t getInvViewCount() const { return static_cast<std::uint32_t>(m_invViewCount); }
    std::uint8_t getDirty() const { return m_dirty; }
    void setDirty(std::uint8_t bits) { m_dirty |= bits; }
    const int* getProjectionParams() const { return m_params; }
    void setName(const std::string& name) { m_name = name; }

    static Camera3D* ms_pCurrentCamera;
    static Camera3D* ms_pTouchCamera;
    static int ms_renderDepth;
    static int ms_initialRenderDepth;
    static int ms_renderDepthStep;
    static int ms_defaultFarPlane; // 20.12

private:
    void setTranslate();

    int m_params[4] = {0, 0, 0, 0}; // top, bottom, left, right; or angle, sin, cos, aspect
    Matrix44 m_projection{};
    Matrix44 m_invProjection{};
    Matrix43 m_view{};
    Matrix43 m_invView{};
    Matrix44 m_invViewProjection{};
    std::vector<Object*> m_renderQueue;
    std::string m_name;
    basic_uBox<int> m_bounds;
    basic_uVector<int> m_eye;
    basic_uVector<int> m_lookAt;
    basic_uVector<int> m_up;
    basic_uVector<int> m_perspectiveOffset;
    int m_perspectiveAngle = 0;
    int m_wScale = fx::ONE;
    int m_near = fx::ONE;
    int m_far = 1000 * fx::ONE;
    int m_renderDepth = 0;
    int m_invViewCount = 0;
    std::uint8_t m_dirty = 0;
    CameraMode m_mode = ORTHOGRAPHIC;
    std::uint8_t m_enabled = 1;
    std::uint8_t m_alwaysRecompute = 0;
};

} // namespace dslib
