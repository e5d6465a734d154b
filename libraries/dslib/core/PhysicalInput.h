#pragma once

#include <cstdint>

#include "dslib/core/Input.h"

namespace Corvane {
namespace Halvex {
class CButtonEventQueue;
}
} // namespace Corvane

namespace dslib {

// The device's input source: the platform's buttons as engine key bits and
// at most one touch sample per frame from the port layer's touch stack.
// Each input type has an enable count: disables count down without bound,
// enables count back up to at most 1.
class physicalInput : public InputSource {
public:
    physicalInput();
    ~physicalInput() override;

    void init();
    const InputEvent* doGetInput() override;
    InputSourceType doGetType() const override { return INPUT_SOURCE_DEVICE; }
    void doDisable(InputType type) override;
    void doEnable(InputType type) override;
    bool doIsEnabled(InputType type) const override;

    // Engine key bits for a platform button-state word.
    static uint16_t mapButtons(uint32_t platformState);

    // The platform's button queue this source reads (one for the process).
    static Corvane::Halvex::CButtonEventQueue& buttonQueue();

    static void setTouchDelay(uint64_t delay) { s_touchDelay = delay; }
    static uint64_t getTouchDelay() { return s_touchDelay; }

    const InputEvent& getEvent() const { return m_event; }
    int getEnableCount(InputType type) const { return m_counts[type]; }

private:
    static void enableCount(int& count);
    void resetTouchAfterDisable();

    InputEvent m_event;
    int m_counts[3] = {1, 1, 1}; // keys, touch, both (indexed by InputType)
    uint8_t m_penDown = 0;
    uint8_t m_skipNextTouch = 0;

    static uint64_t s_touchDelay;
};

} // namespace dslib
