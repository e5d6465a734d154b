#pragma once
// An overlay that records what the generic text walk shows.

#include "dslib/render/FontOverlay.h"
#include "support/TextFixtures.h"

#include <string>
#include <vector>

namespace texttest {

struct Shown {
    char code; // the glyph's character, '?' for the missing record
    int left, top;
    unsigned alpha; // 0-31
};

class RecordingOverlay : public dslib::FontOverlay {
public:
    explicit RecordingOverlay(FontRef font = testsupport::binaryResource(testsupport::makeTestFont()))
        : FontOverlay(font)
    {
        boxWidth = 320;
        boxHeight = 240;
    }
    void setupResources() override { shown.clear(); }
    void renderCharacter(const CharInfo& glyph, int x, int y, int, unsigned alpha) override
    {
        // The test font puts glyph i at column (i % 10) * 6, row (i / 10) * 8.
        const auto codes = testsupport::testFontCodes();
        const std::size_t index = std::size_t(glyph.sheetY / 8) * 10 + std::size_t(glyph.sheetX / 6);
        shown.push_back(Shown{index < codes.size() ? char(codes[index]) : '!', x, y, alpha});
    }
    std::string shownText() const
    {
        std::string s;
        for (const Shown& g : shown)
            s += g.code;
        return s;
    }
    std::vector<Shown> shown;
};

} // namespace texttest
