/*
 * Turns glyphs into sprite entries by reusing one template entry. setMainEngine picks the target
 * table and bank, setupResources puts the colour mode and palette slot into the template, and
 * renderCharacter adds position, shape, size and tile before appending a copy to the table.
 * setupResources therefore has to run before the glyphs, and again after a change of engine,
 * because the palette slot comes from the chosen engine's bank.
 */
#include "dslib/render/OamFontOverlay.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/render/FontByName.h"
#include "dslib/render/OamPaletteManager.h"
#include "dslib/render/SpriteVramManager.h"

#include <cstdint>

namespace dslib {

OamFontOverlay::OamFontOverlay(const char* name, bool mainEngine) : OamFontOverlay(fontByName(name), mainEngine)
{}

OamFontOverlay::OamFontOverlay(FontRef font, bool mainEngine) : FontOverlay(font)
{
    setMainEngine(mainEngine);
}

// theDSLib must already exist, while either manager in it may be null.
void OamFontOverlay::setMainEngine(bool main)
{
    m_mainEngine = main;
    OamManager* oam = theDSLib->oamManager;
    SpriteVramManager* sprites = theDSLib->spriteVramManager;
    m_table = oam ? &(main ? oam->getMain() : oam->getSub()) : nullptr;
    m_bank = sprites ? &(main ? sprites->getMain() : sprites->getSub()) : nullptr;
}

void OamFontOverlay::setupResources()
{
    const FontFile& file = m_font;
    const bool colours256 = file.kind() == FONT_KIND_OAM_256;
    if (colours256)
        m_template.attr01 |= OamEntry::COLOURS_256;
    else
        m_template.attr01 &= ~OamEntry::COLOURS_256;
    // Slot 0 stays in use when there is no palette manager, the font is not valid or the palette
    // would run past the end of the file.
    std::uintptr_t slot = 0;
    if (OamPaletteManager* palettes = theDSLib->oamPaletteManager; palettes && file.valid()) {
        // A 16-colour font keeps its palettes one after another, 32 bytes each.
        const std::size_t offset = file.header().paletteOffset + (colours256 ? 0u : m_paletteNumber * 32u);
        if (offset + (colours256 ? 512u : 32u) <= file.size())
            slot = palettes->getBank(m_mainEngine, colours256).addPalette(file.data() + offset);
    }
    // Replaces only the top four bits, so the tile number survives: slot 5 gives 0x5000 there.
    m_template.attr2 = static_cast<std::uint16_t>((m_template.attr2 & ~(0xFu << OamEntry::PALETTE_SHIFT)) |
                                                  ((slot & 0xF) << OamEntry::PALETTE_SHIFT));
}

void OamFontOverlay::renderCharacter(const CharInfo& glyph, int x, int y, int, unsigned)
{
    // Only the colour mode survives from the previous glyph. Coordinates wrap to their field
    // widths, so x = -4 is stored as 508 and y = -8 as 248. In this kind of font the glyph's
    // sheetX and sheetY hold the sprite's shape and size codes.
    const std::uint32_t keep = m_template.attr01 & OamEntry::COLOURS_256;
    m_template.attr01 = keep | (static_cast<std::uint32_t>(y) & OamEntry::Y_MASK) |
                        (static_cast<std::uint32_t>(glyph.sheetX) & 3) << OamEntry::SHAPE_SHIFT |
                        (static_cast<std::uint32_t>(x) & OamEntry::X_MASK) << OamEntry::X_SHIFT |
                        (static_cast<std::uint32_t>(glyph.sheetY) & 3) << OamEntry::SIZE_SHIFT;
    const FontFile& file = m_font;
    // The font view checks the tiles of console-sprite fonts only; an overlay
    // made directly over another kind must not read past the file.
    const bool tilesInside = std::uint64_t(glyph.tileOffset) + glyph.tileSize <= file.size();
    if (m_bank && tilesInside) {
        const std::uint32_t tile = m_bank->add(file.data() + glyph.tileOffset, glyph.tileSize);
        m_template.attr2 =
            static_cast<std::uint16_t>((m_template.attr2 & ~OamEntry::TILE_MASK) | (tile & OamEntry::TILE_MASK));
    }
    if (m_table) m_table->add(m_template);
}

} // namespace dslib
