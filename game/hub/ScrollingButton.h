#pragma once
// The title's button in the wrapping hub world (the machine entrances own
// one each): the wrapping button as it is.

#include <string>

#include "game/hub/WrappingNewButton.h"

namespace game {

class ScrollingButton : public dslib::WrappingNewButton {
public:
    ScrollingButton(unsigned id, const std::string& resourceName, bool loadParams)
        : dslib::WrappingNewButton(id, resourceName, loadParams)
    {}
    ~ScrollingButton() override = default;

    bool checkTouching(const dslib::InputEvent& event, bool touchable) const override;
};

} // namespace game
