#pragma once
// The button module: button listeners and the touch sampling rate.

#include "devices/IEventListener.h"

namespace Corvane {
namespace Halvex {

class CButtonKSV {
public:
    CButtonKSV() = default;

    tErrType RegisterEventListener(IEventListener* listener);
    tErrType UnregisterEventListener(IEventListener* listener);

    // Touch samples per second (the desktop does not resample; the rate is kept).
    tErrType SetTouchRate(U32 rate);
    U32 GetTouchRate() const;

    // The current state word of all buttons.
    tButtonState GetButtonState() const;

    // Host side: the buttons now held; posts a state-change event to the
    // button listeners when the word changes.
    static void SetButtonState(tButtonState state);
    // Host side: no button held, the usual touch rate.
    static void Reset();
};

} // namespace Halvex
} // namespace Corvane
