#pragma once
// A touch script through the engine's real input path: a pen source that
// reports one position per frame (x < 0: the pen is up) on an input hub that
// stands in the service table, and a frame clock that advances one 60 Hz
// period per root frame. The harness restores the table's input and the
// root's clock when it goes.

#include "dslib/core/Input.h"
#include "dslib/core/RootObject.h"
#include "support/ScriptedPen.h"

#include <cstdint>

namespace testsupport {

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
