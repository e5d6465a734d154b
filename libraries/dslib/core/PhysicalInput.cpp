#include "dslib/core/PhysicalInput.h"

#include "devices/CButtonKSV.h"
#include "devices/CEventQueues.h"
#include "port/TouchStack.h"

namespace dslib {

namespace {

// The key state built from the newest button event; held buttons stay set
// from frame to frame until the next event.
uint32_t s_keyState = 0;

struct ButtonMapping {
    uint32_t platform;
    uint16_t engine;
};

constexpr ButtonMapping kButtonMap[] = {
    {0x001, KEY_UP}, {0x002, KEY_DOWN}, {0x004, KEY_RIGHT}, {0x008, KEY_LEFT}, {0x010, KEY_A},      {0x020, KEY_B},
    {0x040, KEY_L},  {0x080, KEY_R},    {0x100, KEY_START}, {0x200, KEY_HINT}, {0x400, KEY_SELECT},
};

void emptyTouchStack()
{
    g_touchStackDepth = 0;
}

// Takes the oldest sample off the stack; false when it is empty.
bool takeTouch(int32_t& x, int32_t& y, int32_t& phase)
{
    if (g_touchStackDepth <= 0) return false;
    x = g_touchStack[0][0];
    y = g_touchStack[0][1];
    phase = g_touchStack[0][2];
    const int depth = g_touchStackDepth > 3 ? 3 : g_touchStackDepth;
    for (int i = 1; i < depth; ++i) {
        for (int k = 0; k < 3; ++k)
            g_touchStack[i - 1][k] = g_touchStack[i][k];
        g_touchStackTouches[i - 1] = g_touchStackTouches[i];
    }
    g_touchStackDepth = depth - 1;
    return true;
}

} // namespace

uint64_t physicalInput::s_touchDelay = 0;

Corvane::Halvex::CButtonEventQueue& physicalInput::buttonQueue()
{
    static Corvane::Halvex::CButtonEventQueue queue;
    return queue;
}

uint16_t physicalInput::mapButtons(uint32_t platformState)
{
    uint16_t keys = 0;
    for (const ButtonMapping& m : kButtonMap) {
        if (platformState & m.platform) keys |= m.engine;
    }
    return keys;
}

physicalInput::physicalInput()
{
    init();
    // The button queue and the key state outlive an input source; a new one
    // starts, as in a fresh program, with no key held and nothing pending.
    buttonQueue().GetQueue();
    s_keyState = 0;
    Corvane::Halvex::CButtonKSV buttons;
    buttons.RegisterEventListener(&buttonQueue());
}

physicalInput::~physicalInput()
{
    Corvane::Halvex::CButtonKSV buttons;
    buttons.UnregisterEventListener(&buttonQueue());
}

void physicalInput::init()
{
    m_penDown = 0;
    m_skipNextTouch = 0;
    emptyTouchStack();
    m_event.framesTouched = 0;
    m_event.framesUntouched = 0;
    m_event.touching = 0;
    m_event.touchingLastFrame = 0;
}

bool physicalInput::doIsEnabled(InputType type) const
{
    return m_counts[type] > 0;
}

void physicalInput::enableCount(int& count)
{
    if (count <= 0) ++count;
}

void physicalInput::doEnable(InputType type)
{
    if (type == INPUT_KEYS) {
        enableCount(m_counts[INPUT_KEYS]);
        return;
    }
    if (type == INPUT_BOTH) {
        enableCount(m_counts[INPUT_BOTH]);
        enableCount(m_counts[INPUT_KEYS]);
    }
    // The touch step.
    if (m_counts[INPUT_TOUCH] > 0) return;
    ++m_counts[INPUT_TOUCH];
    if (!m_skipNextTouch) m_event.touchingLastFrame = 0;
    m_event.touching = 0;
    m_penDown = 0;
    m_event.framesTouched = 0;
    m_event.framesUntouched = 0;
    emptyTouchStack();
}

void physicalInput::doDisable(InputType type)
{
    if (type == INPUT_KEYS) {
        --m_counts[INPUT_KEYS];
        return;
    }
    if (type == INPUT_BOTH) {
        --m_counts[INPUT_BOTH];
        --m_counts[INPUT_KEYS];
    }
    --m_counts[INPUT_TOUCH];
    if (m_penDown) m_skipNextTouch = 1;
    resetTouchAfterDisable();
}

void physicalInput::resetTouchAfterDisable()
{
    // The pen that was down shows up as a release once input is back.
    m_event.touchingLastFrame = m_penDown;
    m_event.framesTouched = 0;
    m_penDown = 0;
    m_event.touching = 0;
    m_event.framesUntouched = 0;
    emptyTouchStack();
}

const InputEvent* physicalInput::doGetInput()
{
    if (m_counts[INPUT_BOTH] <= 0) return &m_event;

    if (m_counts[INPUT_KEYS] > 0) {
        m_event.lastKeys = m_event.keys;
        const std::vector<Corvane::Halvex::tButtonData> pending = buttonQueue().GetQueue();
        if (!pending.empty()) s_keyState = mapButtons(pending.back().buttonState);
        m_event.keys = static_cast<uint16_t>(s_keyState);
    }

    if (m_skipNextTouch) {
        m_skipNextTouch = 0;
    } else {
        if (m_counts[INPUT_TOUCH] > 0) {
            m_event.lastX = m_event.x;
            m_event.lastY = m_event.y;
            m_event.touchingLastFrame = m_event.touching;
        }
        // An end sample with no pen down (its press was dropped when input was
        // switched) is ignored: taken as a press it would never be released.
        int32_t x = 0, y = 0, phase = 0;
        if (takeTouch(x, y, phase)) {
            const bool ended = phase == 3 || phase == 4;
            if (ended && m_penDown) {
                m_event.touching = 0;
                m_penDown = 0;
            } else if (!ended) {
                m_penDown = 1;
                m_event.touching = 1;
                m_event.x = static_cast<uint16_t>(x);
                m_event.y = static_cast<uint16_t>(y);
            }
        }
    }

    if (m_event.touching) {
        if (m_event.touchingLastFrame) {
            ++m_event.framesTouched;
        } else {
            m_event.framesUntouched = 0;
            m_event.framesTouched = 1;
        }
    } else if (m_event.touchingLastFrame) {
        m_event.framesUntouched = 1;
        m_event.framesTouched = 0;
    } else {
        ++m_event.framesUntouched;
    }
    return &m_event;
}

} // namespace dslib
