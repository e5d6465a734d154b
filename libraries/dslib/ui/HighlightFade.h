#pragma once
// One frame of a button's highlight fade, shared by the legacy and the newer
// button: the opacity moves by the step; at 0 the highlight hides, above the
// peak it stops there, and either end ends the fade.

#include <cstdint>

namespace dslib {

template <class Sprite>
void stepHighlightFade(Sprite* highlight, std::int16_t& step, int peak)
{
    if (!highlight || step == 0) return;
    int opacity = highlight->getOpacity() + step;
    if (opacity <= 0) {
        step = 0;
        highlight->setVisible(false);
        opacity = 0;
    } else if (opacity > peak) {
        step = 0;
        opacity = peak;
    }
    highlight->setOpacity(opacity);
}

} // namespace dslib
