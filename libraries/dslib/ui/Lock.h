#pragma once
// The screen lock: an invisible object that claims every touch anywhere on
// the screen while its parent is visible, and hands it to the parent. Dialogs
// and the soft keyboard put one under themselves so that nothing behind them
// reacts. It lives in screen space; its position and box are never looked at.
//
// A lock built with GreyOut NONE is never drawn; any other value greys the
// whole screen (black at alpha 8) every frame it is drawn.

#include "dslib/core/Object.h"

#include <cstdint>

namespace dslib {

class Lock : public Object {
public:
    enum GreyOut {
        NONE = 0,
        GREY = 1,
    };

    explicit Lock(GreyOut greyOut);
    ~Lock() override = default;

    void render() override;
    // True exactly when the lock has a parent visible up its whole chain.
    bool checkTouching(const InputEvent& event, bool allowed) const override;
    // The parent's answer; false without a parent.
    bool touch(const InputEvent& event) override;

    // One solid rectangle over the whole screen at the current draw depth.
    // Alpha 0 is invisible, 31 opaque; colour is 15-bit BGR.
    static void greyOut(unsigned short colour, unsigned alpha);
};

} // namespace dslib
