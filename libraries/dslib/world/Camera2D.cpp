#include "dslib/world/Camera2D.h"

#include <algorithm>

#include "dslib/world/GameObject.h"
#include "dslib/world/WorldMath.h"
#include "port/Display.h"

namespace dslib {

using namespace worldfx;

namespace {

std::int32_t halfWidth()
{
    return fromWhole(LCD_WIDTH_HALF);
}
std::int32_t halfHeight()
{
    return fromWhole(LCD_HEIGHT_HALF);
}

// Moves c towards d in whole pixels by at most maxStep pixels; equal whole
// pixels leave c as it is, fraction included.
std::int32_t stepTowards(std::int32_t c, std::int32_t d, std::int32_t maxStep)
{
    const std::int64_t cw = whole(c), dw = whole(d);
    if (cw == dw) return c;
    if (dw > cw) return fromWhole(static_cast<std::int32_t>(std::min<std::int64_t>(dw, cw + maxStep)));
    return fromWhole(static_cast<std::int32_t>(std::max<std::int64_t>(dw, cw - maxStep)));
}

} // namespace

Camera2D::Camera2D()
    : m_position(vec(halfWidth(), halfHeight(), 0)), m_topLeft(VECTOR_ZERO), m_trackOffset(vec(0, fromWhole(-30), 0))
{}

void Camera2D::setTopLeftPosition(const basic_sVector<int>& p)
{
    m_position = vec(add(rx(p), halfWidth()), add(ry(p), halfHeight()), rz(p));
    updateLocation();
}

void Camera2D::updateLocation()
{
    const std::int32_t hw = halfWidth(), hh = halfHeight();
    std::int32_t x = rx(m_position), y = ry(m_position);
    // A world narrower than the screen centres on the half width: the lower
    // clamp comes second and wins.
    if (m_clampX) {
        if (x > sub(rx(m_worldSize), hw)) x = sub(rx(m_worldSize), hw);
        if (x < hw) x = hw;
    }
    if (m_clampY) {
        if (y > sub(ry(m_worldSize), hh)) y = sub(ry(m_worldSize), hh);
        if (y < hh) y = hh;
    }
    m_position = vec(x, y, rz(m_position));
    m_topLeft = vec(sub(x, hw), sub(y, hh), rz(m_position));
}

basic_sBox<int> Camera2D::getScreenBox() const
{
    std::int32_t x1 = whole(rx(m_position)) - LCD_WIDTH_HALF;
    std::int32_t y1 = whole(ry(m_position)) - LCD_HEIGHT_HALF;
    if (m_clampX && x1 < 0) x1 = 0;
    if (m_clampY && y1 < 0) y1 = 0;
    const std::int32_t x2 = x1 + LCD_WIDTH, y2 = y1 + LCD_HEIGHT;
    return basic_sBox<int>(vec(fromWhole(x1), fromWhole(y1), 0), vec(fromWhole(x2), fromWhole(y2), 0));
}

int Camera2D::getDistanceToCamera(const GameObject* object) const
{
    if (!object) return 0;
    const std::int64_t dx = std::int64_t(whole(rx(object->getPosition()))) - whole(rx(m_position));
    const std::int64_t dy = std::int64_t(whole(ry(object->getPosition()))) - whole(ry(m_position));
    return clamp32(dx * dx + dy * dy);
}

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
    m_position = m_destination;
    m_topLeft = vec(sub(rx(m_position), halfWidth()), sub(ry(m_position), halfHeight()), rz(m_topLeft));
    m_futureOffset = VECTOR_ZERO;
}

void Camera2D::offsetX(int n)
{
    m_trackOffset = vec(fromWhole(whole(rx(m_trackOffset)) + n), ry(m_trackOffset), rz(m_trackOffset));
}

void Camera2D::offsetY(int n)
{
    m_trackOffset = vec(rx(m_trackOffset), fromWhole(whole(ry(m_trackOffset)) + n), rz(m_trackOffset));
}

void Camera2D::calculateAvgFutureOffset()
{
    m_futureOffset = m_pTarget->getFrameDelta() + m_trackOffset;
}

void Camera2D::trackCentered(basic_sVector<int>& offset) const
{
    offset = vec(0, fromWhole(whole(ry(m_centreBias)) - 30), rz(offset));
}

void Camera2D::trackLagX(basic_sVector<int>& offset) const
{
    const std::int64_t d = std::int64_t(whole(rx(m_position))) - whole(rx(m_pTarget->getPosition()));
    offset =
        vec(fromWhole(static_cast<std::int32_t>(std::clamp<std::int64_t>(d, -25600, 25600))), ry(offset), rz(offset));
}

void Camera2D::trackLagY(basic_sVector<int>& offset) const
{
    const std::int64_t d = std::int64_t(whole(ry(m_position))) - whole(ry(m_pTarget->getPosition()));
    offset =
        vec(rx(offset), fromWhole(static_cast<std::int32_t>(std::clamp<std::int64_t>(d, -16384, 16384))), rz(offset));
}

void Camera2D::trackLeadX(basic_sVector<int>& offset) const
{
    const std::int32_t lead = std::clamp(rx(m_futureOffset), fromWhole(-800), fromWhole(800));
    offset = vec(fromWhole(whole(lead)), ry(offset), rz(offset));
}

void Camera2D::calculateAvgDestination(const basic_sVector<int>& offset)
{
    const basic_sVector<int>& t = m_pTarget->getPosition();
    m_destination = vec(add(rx(t), rx(offset)), fromWhole(whole(add(ry(offset), ry(t))) - m_destinationRaise),
                        add(rz(t), rz(offset)));
}

void Camera2D::calculateNewPosition()
{
    m_position = vec(stepTowards(rx(m_position), rx(m_destination), 3072),
                     stepTowards(ry(m_position), ry(m_destination), m_maxStepY), rz(m_position));
    m_position += m_drift;
    updateLocation();
}

void Camera2D::update()
{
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
