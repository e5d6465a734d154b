/*
 * Keeps the scroll state and map data of the level's layers and answers which map entry lies at a
 * pixel. Layer::init ties a layer to a level record, fetches the map resource and works out the
 * scroll limits; setPos and update then derive tile and fine offsets from the position. Background
 * owns the layers, runs effects and two callbacks on each update, and clears everything in deinit.
 * Positions are fixed point with 12 fraction bits, and a screen marker of 0 means that a layer is
 * empty.
 */
#include "dslib/render/Background.h"
#include "dslib/render/TilesetManager.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/Localization.h"
#include "dslib/data/ResourceManager.h"
#include "port/Display.h"
#include "port/Print.h"

#include <cstdio>
#include <cstring>

namespace dslib {

// ---------------------------------------------------------------- Layer

Layer::~Layer() = default;

void Layer::clear()
{
    if (m_screenMarker == 0) return;
    // m_mapData points into the payload of this resource, so the reference and the pointer are
    // dropped together.
    m_map = ResourceRef<BinaryResourceData, 1>();
    m_record = nullptr;
    m_mapData = nullptr;
    m_mapBytes = 0;
    m_screenAddress = nullptr;
    m_tileset = nullptr;
    m_position = basic_uVector<int>();
    m_maxX = m_maxY = 0;
    m_fineX = m_fineY = m_tileX = m_tileY = 0;
    m_maskX = m_maskY = 0xFFFF;
    m_clamp = 1;
    m_refresh = 1;
    m_screenMarker = 0;
    m_index = 0;
    m_paletteNumber = 0;
    m_flags = 0;
}

// Tries the localised map first and falls back to the plain name. The prefix goes in front of the
// last path part: with prefix "xx_", "maps/town" becomes "maps/xx_town". If neither is found, the
// map data stays null and tileAt returns 0.
void Layer::setupMapResource(const BGLayerData* record)
{
    m_map = ResourceRef<BinaryResourceData, 1>();
    m_mapData = nullptr;
    m_mapBytes = 0;
    if (!record || !theDSLib || !theDSLib->resourceManager) return;
    const std::string name(record->name, strnlen(record->name, sizeof record->name));
    const char* prefix = theDSLib->localization ? theDSLib->localization->getPathPrefix() : "";
    if (prefix && *prefix) {
        const std::size_t slash = name.find_last_of('/');
        const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
        std::string localised = name;
        localised.insert(at, prefix);
        m_map = ResourceRef<BinaryResourceData, 1>(theDSLib->resourceManager->getNonSafe(localised));
    }
    if (!m_map.get()) m_map = ResourceRef<BinaryResourceData, 1>(theDSLib->resourceManager->getNonSafe(name));
    if (const BinaryResourceData* data = m_map.get()) {
        m_mapData = data->getPayload();
        m_mapBytes = data->getPayloadSize();
    }
}

// Resets the layer and binds it to a record, which is kept by pointer and must outlive its use
// here. A null record gives an empty map with limits of 0. The position is stored unclamped, and
// the fine offsets are left to setPos or update.
void Layer::init(unsigned index, const BGLayerData* record, bool, const basic_uVector<int>& position)
{
    clear();
    m_index = static_cast<std::uint8_t>(index & 3);
    m_record = record;
    m_tileset = nullptr;
    m_screenAddress = nullptr;
    m_mapData = nullptr;
    setupMapResource(record);
    m_clamp = !(record && (record->wrap || record->wrap2));
    const int w = record ? record->mapWidth : 0;
    const int h = record ? record->mapHeight : 0;
    // The limit is map size minus screen size in fixed point, less one raw unit, so the view stops
    // just short of that difference. A map smaller than the screen would give a negative limit,
    // which becomes 0 and pins the layer.
    const std::int64_t maxX = (std::int64_t(w) * 8 - LCD_WIDTH) * fx::ONE - 1;
    const std::int64_t maxY = (std::int64_t(h) * 8 - LCD_HEIGHT) * fx::ONE - 1;
    m_maxX = maxX < 0 ? 0 : static_cast<int>(maxX);
    m_maxY = maxY < 0 ? 0 : static_cast<int>(maxY);
    m_position = position;
    m_refresh = 1;
    m_tileX = static_cast<std::uint16_t>(position.x.raw() >> 15);
    m_tileY = static_cast<std::uint16_t>(position.y.raw() >> 15);
    m_screenMarker = 3;
}

// Swaps only the record and its map data, without trying a localised name. Position, limits, clamp
// flag and tileset stay as they were.
void Layer::changeMap(const BGLayerData* record)
{
    m_record = record;
    m_map = ResourceRef<BinaryResourceData, 1>();
    m_mapData = nullptr;
    m_mapBytes = 0;
    if (!record || !theDSLib || !theDSLib->resourceManager) return;
    const std::string name(record->name, strnlen(record->name, sizeof record->name));
    m_map = ResourceRef<BinaryResourceData, 1>(theDSLib->resourceManager->getNonSafe(name));
    if (const BinaryResourceData* data = m_map.get()) {
        m_mapData = data->getPayload();
        m_mapBytes = data->getPayloadSize();
    }
}

void Layer::clampPos()
{
    // A wrapping layer has no limits, so its position passes through unchanged.
    if (!m_clamp) return;
    int x = m_position.x.raw();
    int y = m_position.y.raw();
    if (x > m_maxX) x = m_maxX;
    if (x < 0) x = 0;
    if (y > m_maxY) y = m_maxY;
    if (y < 0) y = 0;
    m_position.x.setRaw(x);
    m_position.y.setRaw(y);
}

void Layer::recomputeTiles()
{
    const int x = m_position.x.raw();
    const int y = m_position.y.raw();
    // Splits the position into a tile and a pixel inside it. At 20.5 pixels the raw value is
    // 83968: the tile is 83968 >> 15 = 2 and the fine offset is 20 & 7 = 4. The shift by 15 drops
    // 12 fraction bits and 3 bits for the 8-pixel tile.
    m_fineX = static_cast<std::uint16_t>(fx::toPixels(x) & 7);
    m_fineY = static_cast<std::uint16_t>(fx::toPixels(y) & 7);
    m_tileX = static_cast<std::uint16_t>(x >> 15);
    m_tileY = static_cast<std::uint16_t>(y >> 15);
}

void Layer::update()
{
    recomputeTiles();
}

void Layer::setPos(const basic_uVector<int>& position, bool)
{
    m_refresh = 0;
    m_flags = 0;
    m_position = position;
    clampPos();
    // clampPos has already lifted a clamped layer to 0 or more, so only a wrapping layer can get
    // here. A negative y is left alone.
    if (m_position.x.raw() < 0) {
        // A wrapping layer: x comes back into the map's width. A map of width
        // 0 has nothing to wrap into, so the position stays at 0.
        const std::int64_t span = std::int64_t(m_record ? m_record->mapWidth : 0) * 8 * fx::ONE;
        if (span == 0) {
            m_position.x.setRaw(0);
        } else {
            // The remainder keeps the sign of x, hence the added span. On a map 512 pixels wide,
            // -522 leaves -10 and ends at 502.
            std::int64_t x = m_position.x.raw() % span;
            if (x < 0) x += span;
            m_position.x.setRaw(static_cast<int>(x));
        }
    }
    recomputeTiles();
}

unsigned Layer::tileAt(int x, int y) const
{
    if (!m_mapData || !m_record) return 0;
    const std::uint64_t column = static_cast<std::uint32_t>((x >> 3) & m_maskX);
    const std::uint64_t row = static_cast<std::uint32_t>((y >> 3) & m_maskY);
    // Entries are stored row by row. In a map 64 tiles wide, pixel (20, 9) is column 2, row 1, so
    // index 66 and bytes 132 and 133, low byte first. The 64-bit type keeps the byte offset of the
    // largest maps from overflowing.
    const std::uint64_t index = column + std::uint64_t(m_record->mapWidth) * row;
    if (index >= std::uint64_t(m_record->mapWidth) * m_record->mapHeight) return 0;
    // The map resource may be shorter than its record says.
    if ((index + 1) * 2 > m_mapBytes) return 0;
    return static_cast<unsigned>(m_mapData[index * 2] | m_mapData[index * 2 + 1] << 8);
}

// ---------------------------------------------------------------- Background

Background::Background() = default;

Background::~Background()
{
    deinit();
}

void Background::update()
{
    // Effects run before the callbacks, so the callbacks see this update's effect results.
    runEffects();
    if (m_callbackA) m_callbackA(m_argumentA);
    if (m_callbackB) m_callbackB(m_argumentB);
}

void Background::deinit()
{
    setInitialized(false);
    clearEffects(nullptr);
    for (Layer& layer : m_layers)
        layer.clear();
    m_callbackA = m_callbackB = nullptr;
    m_argumentA = m_argumentB = 0;
}

unsigned Background::getTileIndexFrom(unsigned layer, int x, int y, bool enabled) const
{
    if (!enabled || layer >= LAYER_COUNT) return 0;
    return m_layers[layer].tileAt(x, y);
}

unsigned Background::getTileIndexFromScreen(unsigned layer, int x, int y, bool enabled) const
{
    if (!enabled || layer >= LAYER_COUNT) return 0;
    const Layer& l = m_layers[layer];
    // Adds the layer's scroll position, turning a screen pixel into a map pixel.
    return l.tileAt(x + l.getPosition().x.toInt(), y + l.getPosition().y.toInt());
}

void Background::loadIncremental(void (*copy)(const void*, void*, std::uint32_t), const void* source, void* destination,
                                 std::uint32_t size, std::uint32_t chunk)
{
    if (!copy || chunk == 0) return;
    const auto* from = static_cast<const std::uint8_t*>(source);
    auto* to = static_cast<std::uint8_t*>(destination);
    for (std::uint32_t k = 0; k < size; k += chunk) {
        // The last piece may be shorter: 10 bytes in chunks of 4 are copied as 4, 4 and 2.
        const std::uint32_t n = size - k < chunk ? size - k : chunk;
        copy(from + k, to + k, n);
    }
}

std::string Background::getTileCountString() const
{
    if (!isInitialized()) return std::string();
    std::string out = "Tiles: ";
    for (const Layer& layer : m_layers) {
        // Empty layers are left out; a layer in use without a tileset shows as 0/0.
        if (layer.getScreenMarker() == 0) continue;
        const TileVramManager* tileset = layer.getTileset();
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%4zu/%4zu ", tileset ? tileset->getUsedSlotCount() : std::size_t(0),
                      tileset ? tileset->getSlotCount() : std::size_t(0));
        out += buffer;
    }
    return out;
}

} // namespace dslib
