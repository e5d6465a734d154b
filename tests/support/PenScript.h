#pragma once
// A touch script through the engine's real input path: a pen source that
// reports one position per frame (x < 0: the pen is up) on an input hub that
// stands in the service table, and a frame clock that advances one 60 Hz
// period per root frame. The harness restores the table's input and the
// root's clock when it goes.

#include "dslib/core/Input.h"
#include "dslib/core/RootObject.h"

#include <cstdint>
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

private:
    dslib::InputEvent m_event;
};

class PenHarness {
public:
    PenHarness();
    ~PenHarness();
    PenHarness(const PenHarness&) = delete;
    PenHarness& operator=(const PenHarness&) = delete;

    // One frame of the root with the pen at (x, y), or up for x < 0.
    void frame(dslib::RootObject& root, int x, int y);

    ScriptedPen* pen = nullptr;

private:
    dslib::Input m_hub;
    dslib::Input* m_savedInput = nullptr;
};

} // namespace testsupport
