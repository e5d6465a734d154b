#pragma once
// Text as console sprite entries. The glyph tiles and palettes would go to
// the console sprite and video-memory managers, whose copies to hardware are
// empty on this device; the overlay keeps the sprite template it would send.

#include "dslib/render/FontOverlay.h"

namespace dslib {

class OamFontOverlay : public FontOverlay {
public:
    // The sprite attributes the next entry would carry.
    struct Template {
        unsigned shape = 0;     // 2 bits
        unsigned size = 0;      // 2 bits
        unsigned x = 0;         // 9 bits
        unsigned y = 0;         // 8 bits
        unsigned palette = 0;   // 4 bits
        unsigned tile = 0;      // 10 bits
        bool colours256 = false;
    };

    OamFontOverlay(const char* name, bool mainEngine);
    OamFontOverlay(FontRef font, bool mainEngine);

    void setMainEngine(bool main) { m_mainEngine = main; }
    bool isMainEngine() const { return m_mainEngine; }

    void setupResources() override;
    void renderCharacter(const CharInfo& glyph, int x, int y, int z, unsigned alpha) override;

    const Template& spriteTemplate() const { return m_template; }
    // Entries made by the last draws (there is no sprite table to take them here).
    unsigned entryCount() const { return m_entries; }

private:
    Template m_template;
    unsigned char m_paletteNumber = 0;
    bool m_mainEngine = true;
    unsigned m_entries = 0;
};

} // namespace dslib
