/*
 * Collects the settings of one background layer and fills the layer from them. The setters drop
 * values outside their range, and the two load methods set size and tile limit and create the
 * loader that doLoad later runs on a BGLayer. A named loader hands the name to the background
 * manager, while a level loader fetches the tileset and sets up the matching map layer.
 */
#include "dslib/render/BGSpec.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/FileMan.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/Background.h"
#include "dslib/render/TilesetManager.h"
#include "port/Display.h"

namespace dslib {

Ref<BGLoader> BGLoader::create(const std::string& name)
{
    return Ref<BGLoader>(new NBFLoader(name));
}
Ref<BGLoader> BGLoader::create(const BGLayerData* data)
{
    return Ref<BGLoader>(new BGLayerDataLoader(data));
}

void NBFLoader::load(BGLayer& layer) const
{
    if (theDSLib && theDSLib->bgManager) theDSLib->bgManager->setBg(layer.getIndex(), m_name, false);
}

void BGLayerDataLoader::load(BGLayer& layer) const
{
    // The tiles reach no picture on this device, but the tileset is loaded
    // (or shared with a layer that loaded the same one); the map layer keeps
    // the level's map data, positions and limits.
    TileVramManager* tileset = nullptr;
    if (theDSLib->tilesetManager && m_data)
        tileset = theDSLib->tilesetManager->loadTilesetShared(static_cast<const char*>(m_data->tileset),
                                                              layer.getCharacterBase(), layer.getCharacterSizeBytes(),
                                                              m_data->tilesetValue);
    if (!theDSLib->background || layer.getHardwareIndex() >= 4) return;
    Layer& map = theDSLib->background->getLayer(layer.getHardwareIndex());
    // init clears a layer that is in use, so it has to run before the setters below or their
    // values would be lost. For engine 0 the record and position already in the map layer stay.
    if (layer.getEngine() != 0) map.init(layer.getHardwareIndex(), m_data, true, basic_uVector<int>());
    map.setTileset(tileset);
    map.setScreenAddress(layer.getScreenAddress());
    map.setPaletteNumber(static_cast<std::uint8_t>(layer.getPaletteNumber()));
    // Either value is non-zero, which marks the layer as in use for Layer::clear.
    map.setScreenMarker(layer.getScreenChoice() == SCREEN_CHOICE_1 ? 1 : 2);
}

BGSpec::BGSpec(ScreenChoice choice, Preset preset)
    : m_tileLimit(static_cast<std::uint16_t>(LCD_WIDTH_TILES * LCD_HEIGHT_TILES)),
      m_tiled(preset == PRESET_TILED ? 1 : 0), m_screenChoice(choice == SCREEN_CHOICE_1 ? 1 : 0)
{}

void BGSpec::screenTileLimit(unsigned short n)
{
    if (n >= 1 && n <= 1024) m_tileLimit = n;
}

void BGSpec::screenSize(unsigned short w, unsigned short h)
{
    unsigned width = w;
    // A width that is no power of two is rounded up: 300 becomes 512, 256 stays. 1025 becomes 2048
    // and is then refused together with the height.
    if (width && (width & (width - 1))) {
        unsigned p = 1;
        while (p < width)
            p <<= 1;
        width = p;
    }
    if (width >= 1 && width <= 1024 && h >= 1 && h <= 1024) {
        m_width = static_cast<std::uint16_t>(width);
        m_height = h;
    }
}

void BGSpec::bpp(unsigned char b)
{
    if (b == 4 || b == 8 || b == 16) m_bpp = b;
}

void BGSpec::priority(unsigned char p)
{
    if (p < 4) {
        m_priority = p;
        m_prioritySet = 1;
    }
}

void BGSpec::paletteNumber(unsigned char n)
{
    if (m_tiled) {
        if (n <= 15) {
            m_paletteNumber = n;
            m_paletteSet = 1;
            m_defaultPalette = 0;
        }
    } else if (n == 0) {
        m_paletteNumber = 0;
        m_paletteSet = 1;
        m_defaultPalette = 0;
    } else {
        // A bitmap layer accepts only palette 0; another number counts as no choice, and
        // m_defaultPalette keeps its value.
        m_paletteNumber = 0;
        m_paletteSet = 0;
    }
}

void BGSpec::load(const std::string& name)
{
    FileMan* files = theDSLib ? theDSLib->fileMan : nullptr;
    if (!files) return;
    if (files->has(name + ".ibit")) {
        m_tileLimit = 0x200000 >> 7;
    } else {
        std::uint32_t paletteSize = 0, charSize = 0;
        // All three files are checked before a field changes, so a failed load leaves the request
        // and its earlier loader as they were.
        if (!files->getSize(name + ".nbfp", paletteSize) || paletteSize == 0 ||
            !files->getSize(name + ".nbfc", charSize) || charSize == 0 || !files->has(name + ".nbfs"))
            return;
        // One tile is counted per 128 bytes: 0x8000 bytes give 256.
        m_tileLimit = static_cast<std::uint16_t>(charSize >> 7);
    }
    m_width = 256;
    m_height = 192;
    m_tiled = 1;
    m_bpp = 16;
    m_loader = BGLoader::create(name);
}

void BGSpec::load(const BGLayerData* data)
{
    m_width = 512;
    m_height = 256;
    m_affine = 0;
    m_repeat = 1;
    m_tiled = 1;
    if (data) {
        // Rounds up to a multiple of 256, so 300 gives 512; 1100 gives 1280, which is capped at
        // 1024.
        unsigned tiles = (data->tileCount + 255u) & ~255u;
        m_tileLimit = static_cast<std::uint16_t>(tiles > 1024 ? 1024 : tiles);
        // A priority chosen earlier wins over the record's.
        if (!m_prioritySet) priority(data->priority);
    }
    m_loader = BGLoader::create(data);
}

void BGSpec::doLoad(BGLayer& layer) const
{
    if (m_loader) m_loader->load(layer);
}

} // namespace dslib
