#pragma once
// Text in a streaming font: laid out like any other, drawn by nothing on this device.

#include "dslib/render/FontOverlay.h"

namespace dslib {

class StreamingFontOverlay : public FontOverlay {
public:
    explicit StreamingFontOverlay(const char* name);
    explicit StreamingFontOverlay(FontRef font);

    void setupResources() override {}
    void renderCharacter(const CharInfo&, int, int, int, unsigned) override {}
};

} // namespace dslib
