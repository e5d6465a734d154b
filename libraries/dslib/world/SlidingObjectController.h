#pragma once
// Lets the player drag a row of scene objects sideways with the pen and, on
// release, settles them one screen width to the left or right (a page turn)
// or back where they started, with ten-frame linear moves. Works on x in
// whole pixels; the objects are not owned. Without registered objects the
// queries answer as for a row at rest on its start.

#include <cstdint>
#include <vector>

#include "dslib/core/Input.h"
#include "dslib/core/Vector.h"

namespace dslib {

class Object;

class SlidingObjectController {
public:
    enum State : std::int32_t { STATE_LEFT = 0, STATE_RIGHT = 1, STATE_ELSEWHERE = 2 };

    explicit SlidingObjectController(unsigned dragThreshold);

    // 0 for null, else 1; the first object fixes the start position.
    int registerSlidingObject(Object* object);
    void touchInput(const Event<InputEvent>& event);
    void checkComplete();
    bool isRestingAtStartPosition() const;
    void resetPositions();
    // Empties the row (the start position is kept until the next first object).
    void clearObjects() { m_objects.clear(); }

    void setEnabled(bool enabled) { m_enabled = enabled; }
    std::int32_t getState() const { return m_state; }
    bool isDragging() const { return m_dragging; }
    std::int32_t getLastFlick() const { return m_lastFlick; }

private:
    void settle(Object* object, std::int32_t xPixels, unsigned endFrame);

    std::int32_t m_state = STATE_ELSEWHERE;
    std::vector<Object*> m_objects;
    basic_sVector<int> m_startPosition;
    basic_sVector<int> m_lastTouch;
    std::int32_t m_lastFlick = 0;
    std::uint32_t m_dragThreshold;
    std::int32_t m_touchDownX = 0;
    bool m_dragging = false;
    bool m_enabled = true;
};

} // namespace dslib
