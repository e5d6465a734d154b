#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Ref.h"
#include "dslib/core/Sender.h"
#include "dslib/core/Vector.h"

namespace dslib {

// The input of one frame, merged from every enabled source.
struct InputEvent {
    uint32_t framesUntouched = 0; // 1 on the frame of release, then counting; 0 while touching
    uint16_t framesTouched = 0;   // 1 on the press frame, then counting; 0 while not touching
    uint16_t keys = 0;            // engine key bits held this frame
    uint16_t lastKeys = 0;        // the previous frame's
    uint8_t touching = 0;
    uint8_t touchingLastFrame = 0;
    uint16_t x = 0, y = 0;
    uint16_t lastX = 0, lastY = 0;
    // Two fields no source fills on this device; nobody reads them.
    uint32_t reserved0 = 0;
    uint32_t reserved1 = 0;
    uint8_t touchWithheld = 0; // non-zero: the hub leaves this source's touch out

    bool isNewPress() const { return touching && !touchingLastFrame; }
    bool isRelease() const { return !touching && touchingLastFrame; }
    bool keyWentDown(uint16_t bit) const { return (keys & bit) && !(lastKeys & bit); }
    // Touch positions and movement in 20.12 fixed point (z is 0).
    basic_sVector<int> getTouchPos() const { return pixels(x, y); }
    basic_sVector<int> getLastTouchPos() const { return pixels(lastX, lastY); }
    basic_sVector<int> getTouchDelta() const
    {
        return pixels(int32_t(x) - int32_t(lastX), int32_t(y) - int32_t(lastY));
    }

private:
    static basic_sVector<int> pixels(int32_t px, int32_t py)
    {
        return basic_sVector<int>(X<int, 12u>::fromRaw(px * fx::ONE), X<int, 12u>::fromRaw(py * fx::ONE),
                                  X<int, 12u>());
    }
};

class KeyComboProcessor;

enum InputType { INPUT_KEYS = 0, INPUT_TOUCH = 1, INPUT_BOTH = 2 };

enum InputSourceType { INPUT_SOURCE_DEVICE = 0, INPUT_SOURCE_1 = 1, INPUT_SOURCE_2 = 2, INPUT_SOURCE_ALL = 3 };

// Engine key bits.
enum : uint16_t {
    KEY_A = 0x0001,
    KEY_B = 0x0002,
    KEY_SELECT = 0x0004,
    KEY_START = 0x0008,
    KEY_RIGHT = 0x0010,
    KEY_LEFT = 0x0020,
    KEY_UP = 0x0040,
    KEY_DOWN = 0x0080,
    KEY_R = 0x0100,
    KEY_L = 0x0200,
    KEY_HINT = 0x2000,
};

// An input device the hub asks once per frame.
class InputSource {
public:
    virtual ~InputSource() = default;
    // The source's own event, refreshed by the call.
    virtual const InputEvent* doGetInput() = 0;
    virtual InputSourceType doGetType() const = 0;
    virtual void doDisable(InputType type) = 0;
    virtual void doEnable(InputType type) = 0;
    virtual bool doIsEnabled(InputType type) const = 0;
};

// The input hub: merges its sources once per frame and sends the result to
// its listeners.
class Input : public Sender<InputEvent> {
public:
    Input();
    ~Input() override;

    // Registers a source once; a second handle to the same source is ignored.
    void registerInputSource(const Ref<InputSource>& source);
    void enable(InputSourceType kind, InputType type);
    void disable(InputSourceType kind, InputType type);
    bool isEnabled(InputSourceType kind, InputType type) const;
    void update();

    const InputEvent& getLastEvent() const { return m_last; }
    const std::list<Ref<InputSource>>& getSources() const { return m_sources; }
    // Key combinations, matched against every merged frame before the
    // listeners hear it; lives and dies with the hub.
    KeyComboProcessor& getKeyComboProcessor() { return *m_keyCombos; }

private:
    std::list<Ref<InputSource>> m_sources;
    std::unique_ptr<KeyComboProcessor> m_keyCombos;
    InputEvent m_last;
};

} // namespace dslib
