/*
 * Keeps a camera centre and the matching top left corner in world coordinates, and moves them
 * after a target. Each update() builds an offset from the target according to the track mode,
 * turns it into a destination, steps the centre towards that and adds the drift. updateLocation()
 * then clamps the centre to the world and derives the corner from it.
 */
#include "dslib/world/Camera2D.h"

#include <algorithm>

#include "dslib/world/GameObject.h"
#include "dslib/world/WorldMath.h"
#include "port/Display.h"

namespace dslib {

namespace {

std::int32_t halfWidth()
{
    return fx::fromPixels(LCD_WIDTH_HALF);
}
std::int32_t halfHeight()
{
    return fx::fromPixels(LCD_HEIGHT_HALF);
}

// Moves c towards d in whole pixels by at most maxStep pixels; equal whole
// pixels leave c as it is, fraction included.
std::int32_t stepTowards(std::int32_t c, std::int32_t d, std::int32_t maxStep)
{
    const std::int64_t cw = fx::toPixels(c), dw = fx::toPixels(d);
    if (cw == dw) return c;
    // From 10.5 towards 13 with a step of 2 gives 12.0: the fraction goes as soon as the camera
    // moves, and the min stops it at the destination.
    if (dw > cw) return fx::fromPixels(static_cast<std::int32_t>(std::min<std::int64_t>(dw, cw + maxStep)));
    return fx::fromPixels(static_cast<std::int32_t>(std::max<std::int64_t>(dw, cw - maxStep)));
}

} // namespace

// The centre starts half a screen from the origin, which matches a top left corner of zero. The
// track offset looks 30 pixels above the target.
Camera2D::Camera2D()
    : m_position(worldfx::vec(halfWidth(), halfHeight(), 0)), m_topLeft(VECTOR_ZERO),
      m_trackOffset(worldfx::vec(0, fx::fromPixels(-30), 0))
{}

void Camera2D::setTopLeftPosition(const basic_sVector<int>& p)
{
    m_position = worldfx::vec(worldfx::add(worldfx::rx(p), halfWidth()), worldfx::add(worldfx::ry(p), halfHeight()),
                              worldfx::rz(p));
    // Clamping may move the centre, so the corner that results can differ from the one asked for.
    updateLocation();
}

void Camera2D::updateLocation()
{
    const std::int32_t hw = halfWidth(), hh = halfHeight();
    std::int32_t x = worldfx::rx(m_position), y = worldfx::ry(m_position);
    // A world narrower than the screen centres on the half width: the lower
    // clamp comes second and wins.
    if (m_clampX) {
        // With a half width of 128 pixels, a world 400 wide keeps x within 128 to 272. A world 200
        // wide gives an upper limit of 72, which the next line raises to 128.
        if (x > worldfx::sub(worldfx::rx(m_worldSize), hw)) x = worldfx::sub(worldfx::rx(m_worldSize), hw);
        if (x < hw) x = hw;
    }
    if (m_clampY) {
        if (y > worldfx::sub(worldfx::ry(m_worldSize), hh)) y = worldfx::sub(worldfx::ry(m_worldSize), hh);
        if (y < hh) y = hh;
    }
    m_position = worldfx::vec(x, y, worldfx::rz(m_position));
    m_topLeft = worldfx::vec(worldfx::sub(x, hw), worldfx::sub(y, hh), worldfx::rz(m_position));
}

// Works from the centre in whole pixels and is exactly one screen in size. Only the low edges are
// clamped here; the far edges rely on updateLocation() having limited the centre.
basic_sBox<int> Camera2D::getScreenBox() const
{
    std::int32_t x1 = fx::toPixels(worldfx::rx(m_position)) - LCD_WIDTH_HALF;
    std::int32_t y1 = fx::toPixels(worldfx::ry(m_position)) - LCD_HEIGHT_HALF;
    if (m_clampX && x1 < 0) x1 = 0;
    if (m_clampY && y1 < 0) y1 = 0;
    const std::int32_t x2 = x1 + LCD_WIDTH, y2 = y1 + LCD_HEIGHT;
    return basic_sBox<int>(worldfx::vec(fx::fromPixels(x1), fx::fromPixels(y1), 0),
                           worldfx::vec(fx::fromPixels(x2), fx::fromPixels(y2), 0));
}

// The squared distance in whole pixels, so compare it with a squared range: 3 across and 4 down
// give 25. The squares are taken in 64 bits because they can exceed 32. Null gives 0, the same as
// an object at the centre.
int Camera2D::getDistanceToCamera(const GameObject* object) const
{
    if (!object) return 0;
    const std::int64_t dx =
        std::int64_t(fx::toPixels(worldfx::rx(object->getPosition()))) - fx::toPixels(worldfx::rx(m_position));
    const std::int64_t dy =
        std::int64_t(fx::toPixels(worldfx::ry(object->getPosition()))) - fx::toPixels(worldfx::ry(m_position));
    return worldfx::clamp32(dx * dx + dy * dy);
}

// Jumps to the target first, then runs one normal update, which applies the mode and the clamps.
// Null ends the tracking and leaves the camera where it is.
void Camera2D::setTrackedTarget(const GameObject* target)
{
    m_pTarget = target;
    setupTarget(target);
    update();
}

void Camera2D::setupTarget(const GameObject* target)
{
    if (!target) return;
    m_destination = target->getPosition() + m_trackOffset;
    // Set without a step limit or clamping, so a new target is not approached from the old
    // position.
    m_position = m_destination;
    m_topLeft = worldfx::vec(worldfx::sub(worldfx::rx(m_position), halfWidth()),
                             worldfx::sub(worldfx::ry(m_position), halfHeight()), worldfx::rz(m_topLeft));
    m_futureOffset = VECTOR_ZERO;
}

// Adds to the current offset, so repeated calls accumulate; the fraction on this axis drops.
void Camera2D::offsetX(int n)
{
    m_trackOffset = worldfx::vec(fx::fromPixels(fx::toPixels(worldfx::rx(m_trackOffset)) + n),
                                 worldfx::ry(m_trackOffset), worldfx::rz(m_trackOffset));
}

void Camera2D::offsetY(int n)
{
    m_trackOffset =
        worldfx::vec(worldfx::rx(m_trackOffset), fx::fromPixels(fx::toPixels(worldfx::ry(m_trackOffset)) + n),
                     worldfx::rz(m_trackOffset));
}

// This and the lag and destination steps use m_pTarget unchecked; update() makes sure it is set
// before calling them.
void Camera2D::calculateAvgFutureOffset()
{
    m_futureOffset = m_pTarget->getFrameDelta() + m_trackOffset;
}

void Camera2D::trackCentered(basic_sVector<int>& offset) const
{
    offset = worldfx::vec(0, fx::fromPixels(fx::toPixels(worldfx::ry(m_centreBias)) - 30), worldfx::rz(offset));
}

void Camera2D::trackLagX(basic_sVector<int>& offset) const
{
    // The camera's present distance from the target becomes the offset, so the destination is
    // where the camera already is: camera 300 and target 100 give 200, and 100 + 200 is 300 again.
    // It follows on this axis only once the distance passes the limit.
    const std::int64_t d =
        std::int64_t(fx::toPixels(worldfx::rx(m_position))) - fx::toPixels(worldfx::rx(m_pTarget->getPosition()));
    offset = worldfx::vec(fx::fromPixels(static_cast<std::int32_t>(std::clamp<std::int64_t>(d, -25600, 25600))),
                          worldfx::ry(offset), worldfx::rz(offset));
}

void Camera2D::trackLagY(basic_sVector<int>& offset) const
{
    const std::int64_t d =
        std::int64_t(fx::toPixels(worldfx::ry(m_position))) - fx::toPixels(worldfx::ry(m_pTarget->getPosition()));
    offset = worldfx::vec(worldfx::rx(offset),
                          fx::fromPixels(static_cast<std::int32_t>(std::clamp<std::int64_t>(d, -16384, 16384))),
                          worldfx::rz(offset));
}

void Camera2D::trackLeadX(basic_sVector<int>& offset) const
{
    // The lead comes from the target's last movement plus the track offset: 5 pixels to the right
    // with no x offset looks 5 pixels ahead.
    const std::int32_t lead = std::clamp(worldfx::rx(m_futureOffset), fx::fromPixels(-800), fx::fromPixels(800));
    offset = worldfx::vec(fx::fromPixels(fx::toPixels(lead)), worldfx::ry(offset), worldfx::rz(offset));
}

void Camera2D::calculateAvgDestination(const basic_sVector<int>& offset)
{
    const basic_sVector<int>& t = m_pTarget->getPosition();
    m_destination = worldfx::vec(
        worldfx::add(worldfx::rx(t), worldfx::rx(offset)),
        fx::fromPixels(fx::toPixels(worldfx::add(worldfx::ry(offset), worldfx::ry(t))) - m_destinationRaise),
        worldfx::add(worldfx::rz(t), worldfx::rz(offset)));
}

void Camera2D::calculateNewPosition()
{
    m_position = worldfx::vec(stepTowards(worldfx::rx(m_position), worldfx::rx(m_destination), 3072),
                              stepTowards(worldfx::ry(m_position), worldfx::ry(m_destination), m_maxStepY),
                              worldfx::rz(m_position));
    // Drift comes after the limited steps, so it is not bound by them, but before
    // updateLocation(), so it cannot carry the camera out of a clamped world.
    m_position += m_drift;
    updateLocation();
}

void Camera2D::update()
{
    // The range test depends on TRACK_CENTRED being the lowest mode and TRACK_LEAD_X_LAG_Y the
    // highest; a mode added outside them would not track.
    if (!m_pTarget || m_trackMode < TRACK_CENTRED || m_trackMode > TRACK_LEAD_X_LAG_Y) return;
    calculateAvgFutureOffset();
    // Steps that set no axis of the offset leave the future offset there.
    basic_sVector<int> offset = m_futureOffset;
    switch (m_trackMode) {
    case TRACK_CENTRED: trackCentered(offset); break;
    case TRACK_LAG_XY:
        trackLagX(offset);
        trackLagY(offset);
        break;
    case TRACK_LAG_X: trackLagX(offset); break;
    case TRACK_LAG_Y: trackLagY(offset); break;
    case TRACK_FUTURE: break;
    case TRACK_CENTRED_LEAD_X:
        // Centring sets x to 0, so it must come before the lead, which then replaces x and keeps
        // the centred y.
        trackCentered(offset);
        trackLeadX(offset);
        break;
    case TRACK_LEAD_X_LAG_Y:
        trackLeadX(offset);
        trackLagY(offset);
        break;
    default: return;
    }
    calculateAvgDestination(offset);
    calculateNewPosition();
}

} // namespace dslib
