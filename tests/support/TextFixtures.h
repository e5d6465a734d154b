#pragma once
// Fonts and bitmaps for the tests of text and backgrounds, built with the
// same writer code the data tools use.

#include "dslib/render/FontOverlay.h"

#include <cstdint>
#include <vector>

namespace testsupport {

// The test font: codes A-Z, a-z, 0-9, '-', '?', '.', ',' as solid white
// 5 x 7 blocks (x offset 0, y offset 2, advance 6) in a 64 x 64 sheet, space
// width 4, line height 10; record 0 (missing) is the question mark's.
struct TestFontMetrics {
    static constexpr int ADVANCE = 6;
    static constexpr int WIDTH = 5;
    static constexpr int HEIGHT = 7;
    static constexpr int Y_OFFSET = 2;
    static constexpr int SPACE = 4;
    static constexpr int LINE = 10;
};
std::vector<std::uint32_t> testFontCodes();
std::vector<std::uint8_t> makeTestFont(std::uint8_t kind = 0xBB, const std::vector<std::uint32_t>& extraCodes = {});

// A loaded-on-demand binary resource over a copy of the bytes.
dslib::FontOverlay::FontRef binaryResource(const std::vector<std::uint8_t>& bytes);

} // namespace testsupport
