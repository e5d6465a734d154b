#pragma once
// Text as console sprite entries: per glyph, its tiles go to the target
// sprite character bank and one attribute entry to the target attribute
// table; the font's palette goes to the palette bank of the target engine.
// The copies of those to the hardware are empty on this device, so nothing
// reaches the picture, but the entries are there to read.

#include "dslib/render/FontOverlay.h"
#include "dslib/render/OamManager.h"

namespace dslib {

class SpriteVramBank;

class OamFontOverlay : public FontOverlay {
public:
    OamFontOverlay(const char* name, bool mainEngine);
    OamFontOverlay(FontRef font, bool mainEngine);

    // Chooses the main or the sub engine: the OAM manager's and the sprite
    // video-memory manager's main (or sub) table and bank become the targets.
    // Without those services the targets are null and glyphs place nothing.
    void setMainEngine(bool main);
    bool isMainEngine() const { return m_mainEngine; }

    void setupResources() override;
    void renderCharacter(const CharInfo& glyph, int x, int y, int z, unsigned alpha) override;

    // The attributes of the last entry (normal mode, no rotation, scaling,
    // mosaic or flips, priority 0).
    const OamEntry& spriteTemplate() const { return m_template; }
    OamTable* getTargetTable() const { return m_table; }
    SpriteVramBank* getTargetBank() const { return m_bank; }

private:
    OamEntry m_template;
    OamTable* m_table = nullptr;
    SpriteVramBank* m_bank = nullptr;
    unsigned char m_paletteNumber = 0;
    bool m_mainEngine = true;
};

} // namespace dslib
