#pragma once
// An input source for touch scripts: the test sets the pen position for the
// next frame (x < 0: pen up), and the input hub reads it with the previous
// frame's position and touch state filled in, as the device's touch does.

#include "dslib/core/Input.h"

#include <utility>

namespace testsupport {

class ScriptedPen : public dslib::InputSource {
public:
    const dslib::InputEvent* doGetInput() override;
    dslib::InputSourceType doGetType() const override { return dslib::INPUT_SOURCE_DEVICE; }
    void doDisable(dslib::InputType) override {}
    void doEnable(dslib::InputType) override {}
    bool doIsEnabled(dslib::InputType) const override { return true; }

    std::pair<int, int> next{-1, -1};
    // The keys held in the next frame (Player::KEY_HOME ...).
    std::uint16_t keys = 0;

private:
    dslib::InputEvent m_event;
};

} // namespace testsupport
