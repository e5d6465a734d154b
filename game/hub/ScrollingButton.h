#pragma once
// A button standing in the wrapping hub world. Its touch test runs every
// frame while the pen is down, on the world point under the pen folded once
// into the world's width, so the button takes touches across the seam and a
// pen that is already down and slides onto it (or is carried onto it by the
// scrolling world) presses it; sliding off releases it.

#include <string>

#include "dslib/ui/NewButton.h"

namespace game {

class ScrollingButton : public dslib::NewButton {
public:
    ScrollingButton(std::uint32_t id, const std::string& resourceName, bool loadParams)
        : dslib::NewButton(id, resourceName, loadParams)
    {}

    bool checkTouching(const dslib::InputEvent& event, bool allowed) const override;
    std::string toString() const override;
};

} // namespace game
