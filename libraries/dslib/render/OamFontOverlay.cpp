#include "dslib/render/OamFontOverlay.h"

#include "dslib/render/FontByName.h"

namespace dslib {

OamFontOverlay::OamFontOverlay(const char* name, bool mainEngine) : OamFontOverlay(fontByName(name), mainEngine) {}

OamFontOverlay::OamFontOverlay(FontRef font, bool mainEngine) : FontOverlay(font)
{
    setMainEngine(mainEngine);
}

void OamFontOverlay::setupResources()
{
    m_template.colours256 = m_font.kind() == FONT_KIND_OAM_256;
    m_template.palette = m_paletteNumber & 15;
    m_entries = 0;
}

void OamFontOverlay::renderCharacter(const CharInfo& glyph, int x, int y, int, unsigned)
{
    m_template.shape = static_cast<unsigned>(glyph.sheetX) & 3;
    m_template.size = static_cast<unsigned>(glyph.sheetY) & 3;
    m_template.x = static_cast<unsigned>(x) & 0x1FF;
    m_template.y = static_cast<unsigned>(y) & 0xFF;
    ++m_entries;
}

} // namespace dslib
