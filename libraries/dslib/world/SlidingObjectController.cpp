/*
 * Turns pen events into sideways movement of a row of objects, then queues linear moves that bring
 * the row to rest. A touch-down cancels running effects, later events drag once the threshold is
 * passed, and the release picks a page and sends each object through settle. Distances are
 * measured on the first registered object against its stored start position, so the row shifts as
 * one. While the pen is up, further events reach checkComplete, which updates the state once the
 * first object has no effects left.
 */
#include "dslib/world/SlidingObjectController.h"

#include <cstdlib>

#include "dslib/core/Object.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/world/WorldMath.h"
#include "port/Display.h"

namespace dslib {

SlidingObjectController::SlidingObjectController(unsigned dragThreshold) : m_dragThreshold(dragThreshold)
{
    m_objects.reserve(10);
}

int SlidingObjectController::registerSlidingObject(Object* object)
{
    if (!object) return 0;
    if (m_objects.empty()) m_startPosition = object->getPosition();
    m_objects.push_back(object);
    return 1;
}

void SlidingObjectController::settle(Object* object, std::int32_t xPixels, unsigned endFrame)
{
    const basic_sVector<int>& p = object->getPosition();
    // Starts where the object stands and ends exactly on the target.
    object->pushEffect(new MoveLinearEffect(
        basic_uVector<int>::fromRaw(fx::fromPixels(xPixels), worldfx::ry(p), worldfx::rz(p)), true, 0, endFrame));
}

void SlidingObjectController::touchInput(const Event<InputEvent>& event)
{
    const InputEvent& e = event.getData();
    const basic_sVector<int> touch = e.getTouchPos();
    if (e.touching && !e.touchingLastFrame) {
        // Runs even while disabled. A settling move left in place would pull against the pen
        // during the drag.
        for (Object* o : m_objects)
            o->clearEffects(nullptr);
        m_touchDownX = fx::toPixels(worldfx::rx(touch));
        m_dragging = false;
    }
    if (m_objects.empty() || !m_enabled) return;
    if (e.touching) {
        if (m_dragging) {
            const basic_sVector<int> delta = e.getTouchDelta();
            for (Object* o : m_objects) {
                const basic_sVector<int>& p = o->getPosition();
                o->setPosition(worldfx::vec(worldfx::add(worldfx::rx(p), worldfx::rx(delta)), worldfx::ry(p),
                                            worldfx::add(worldfx::rz(p), worldfx::rz(delta))));
            }
        } else if (std::abs(fx::toPixels(worldfx::rx(touch)) - m_touchDownX) >
                   static_cast<std::int32_t>(m_dragThreshold)) {
            // The event that passes the threshold only arms the drag; movement starts with the
            // next delta. With a threshold of 8, a distance of 8 pixels is still a tap and 9 arms
            // it.
            m_dragging = true;
        }
        m_lastTouch = e.getLastTouchPos();
        return;
    }
    if (!e.touchingLastFrame || worldfx::isZero(m_lastTouch)) {
        checkComplete();
        return;
    }
    // Released: a fast flick turns the page its way; a slow one turns it
    // only when the row was dragged far enough.
    const std::int32_t flick = worldfx::sub(worldfx::rx(e.getLastTouchPos()), worldfx::rx(m_lastTouch));
    m_lastFlick = fx::toPixels(flick);
    const std::int32_t offset =
        fx::toPixels(worldfx::rx(m_objects.front()->getPosition())) - fx::toPixels(worldfx::rx(m_startPosition));
    const std::int32_t speed = std::abs(fx::toPixels(flick));
    int turn = 0; // -1 left, +1 right
    // Offset 140 at speed 4 turns right; offset 100 at speed 4 goes home; speed 12 follows the
    // flick whatever the offset.
    if (std::abs(offset) < 129 || speed > 9) {
        if (speed >= 11) turn = flick < 0 ? -1 : 1;
    } else {
        turn = offset < 0 ? -1 : 1;
    }
    for (Object* o : m_objects) {
        // Removing the first object's offset gives each object its own home, which keeps the
        // spacing. A turn therefore ends one LCD_WIDTH from the start, not from where the pen went
        // down.
        const std::int32_t home = fx::toPixels(worldfx::rx(o->getPosition())) - offset;
        settle(o, home + turn * LCD_WIDTH, 10);
    }
}

void SlidingObjectController::checkComplete()
{
    if (m_objects.empty()) return;
    Object* first = m_objects.front();
    // While the first object still has effects, the previous state stands.
    if (!first->getQueuedEffects().empty() || !first->getRunningEffects().empty()) return;
    const std::int32_t d = fx::toPixels(worldfx::rx(first->getPosition())) - fx::toPixels(worldfx::rx(m_startPosition));
    m_state = d == LCD_WIDTH ? STATE_RIGHT : (d == -LCD_WIDTH ? STATE_LEFT : STATE_ELSEWHERE);
}

bool SlidingObjectController::isRestingAtStartPosition() const
{
    if (m_objects.empty()) return true;
    return fx::toPixels(worldfx::rx(m_objects.front()->getPosition())) == fx::toPixels(worldfx::rx(m_startPosition));
}

void SlidingObjectController::resetPositions()
{
    if (!m_objects.empty()) {
        const std::int32_t shift =
            fx::toPixels(worldfx::rx(m_startPosition)) - fx::toPixels(worldfx::rx(m_objects.front()->getPosition()));
        for (Object* o : m_objects)
            settle(o, fx::toPixels(worldfx::rx(o->getPosition())) + shift, 20);
    }
    // Set at once, before the queued moves have run.
    m_state = STATE_ELSEWHERE;
}

} // namespace dslib
