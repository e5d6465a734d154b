/*
 * Hands the touch test on to the wrapping button, unchanged.
 */
#include "game/hub/ScrollingButton.h"

namespace game {

bool ScrollingButton::checkTouching(const dslib::InputEvent& event, bool touchable) const
{
    return dslib::WrappingNewButton::checkTouching(event, touchable);
}

} // namespace game
