#pragma once
// Placeholder until the input hub lands: the merged input snapshot of a frame.
#include <cstdint>
#include "dslib/core/Vector.h"
namespace dslib {
struct InputEvent {
    uint32_t framesUntouched = 0;
    uint16_t framesTouched = 0;
    uint16_t keys = 0;
    uint16_t lastKeys = 0;
    uint8_t touching = 0;
    uint8_t touchingLastFrame = 0;
    uint16_t x = 0, y = 0;
    uint16_t lastX = 0, lastY = 0;
    uint32_t reserved0 = 0;
    uint32_t reserved1 = 0;
    uint8_t touchWithheld = 0;

    bool isNewPress() const { return touching && !touchingLastFrame; }
    bool isRelease() const { return !touching && touchingLastFrame; }
    basic_sVector<int> getTouchPos() const { return pixels(x, y); }
    basic_sVector<int> getLastTouchPos() const { return pixels(lastX, lastY); }
    basic_sVector<int> getTouchDelta() const { return pixels(int32_t(x) - int32_t(lastX), int32_t(y) - int32_t(lastY)); }

private:
    static basic_sVector<int> pixels(int32_t px, int32_t py)
    {
        return basic_sVector<int>(X<int, 12u>::fromRaw(px * 4096), X<int, 12u>::fromRaw(py * 4096), X<int, 12u>());
    }
};
} // namespace dslib
