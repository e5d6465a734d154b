/*
 * Declares the scrolling state of a single map layer and the manager that holds eight of them. A
 * layer is filled by init, moved by setPos or scrollTo, and read through tileAt and the getters.
 * The manager hands out layers by index, and its init methods only record the mode and raise the
 * initialized flag.
 */
#pragma once
// The level map layers: each keeps one map of a level (its record, its map
// data, its scroll position and limits) for the code that scrolls and
// queries it; on this device they draw nothing themselves.

#include "dslib/core/Manager.h"
#include "dslib/core/TemplateEffect.h"
#include "dslib/core/Vector.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/render/BGSpec.h"

#include <cstdint>
#include <string>

namespace dslib {

class TileVramManager;

// Owns just the reference to its map resource; the record, tileset and screen address are borrowed
// pointers that must stay valid while they are set. Copying is disabled.
class Layer {
public:
    Layer() = default;
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    void init(unsigned index, const BGLayerData* record, bool, const basic_uVector<int>& position);
    void setPos(const basic_uVector<int>& position, bool);
    void clampPos();
    // Stores a position and clamps it, without wrapping (scrolling a level layer).
    void scrollTo(const basic_uVector<int>& position)
    {
        // Tile and fine offsets are not refreshed here; they keep their old values until update()
        // runs.
        m_position = position;
        clampPos();
    }
    void update();
    void clear();
    void changeMap(const BGLayerData* record);
    void setupMapResource(const BGLayerData* record);
    void setupWrap(bool) {}

    // The 16-bit map entry at a map pixel, or 0 (see Background::getTileIndexFrom).
    unsigned tileAt(int x, int y) const;

    const BGLayerData* getRecord() const { return m_record; }
    const std::uint8_t* getMapData() const { return m_mapData; }
    std::uint32_t getMapBytes() const { return m_mapBytes; }
    const basic_uVector<int>& getPosition() const { return m_position; }
    int getMaxX() const { return m_maxX; }
    int getMaxY() const { return m_maxY; }
    unsigned getFineX() const { return m_fineX; }
    unsigned getFineY() const { return m_fineY; }
    unsigned getTileX() const { return m_tileX; }
    unsigned getTileY() const { return m_tileY; }
    // Masks are in tiles and apply to tileAt. A mask of 63 repeats the map every 64 columns, so x
    // = -1 reads column 63. Clearing a layer in use, as init does, puts both back to 0xFFFF, so
    // set them afterwards.
    void setMask(unsigned x, unsigned y)
    {
        m_maskX = static_cast<std::uint16_t>(x), m_maskY = static_cast<std::uint16_t>(y);
    }
    unsigned getIndex() const { return m_index; }
    unsigned getPaletteNumber() const { return m_paletteNumber; }
    void setPaletteNumber(std::uint8_t n) { m_paletteNumber = n; }
    // 0 means empty, 3 is set by init, and the level loader then writes 1 or 2 for the screen.
    unsigned getScreenMarker() const { return m_screenMarker; }
    void setScreenMarker(std::uint8_t m) { m_screenMarker = m; }
    const void* getScreenAddress() const { return m_screenAddress; }
    void setScreenAddress(const void* a) { m_screenAddress = a; }
    // The tileset the level-layer loader loaded for this layer, or null.
    const TileVramManager* getTileset() const { return m_tileset; }
    void setTileset(const TileVramManager* tileset) { m_tileset = tileset; }
    bool getClamp() const { return m_clamp; }
    bool getRefresh() const { return m_refresh; }

private:
    void recomputeTiles();

    const BGLayerData* m_record = nullptr;
    const std::uint8_t* m_mapData = nullptr;
    std::uint32_t m_mapBytes = 0;
    const void* m_screenAddress = nullptr;
    const TileVramManager* m_tileset = nullptr;
    // Held for as long as m_mapData points into its payload.
    ResourceRef<BinaryResourceData, 1> m_map;
    basic_uVector<int> m_position;
    // Largest allowed raw position on each axis, not below 0; used only while m_clamp is set.
    int m_maxX = 0;
    int m_maxY = 0;
    std::uint16_t m_fineX = 0, m_fineY = 0;
    // Cut to 16 bits, so a position just below 0 reads as tile 65535.
    std::uint16_t m_tileX = 0, m_tileY = 0;
    std::uint16_t m_maskX = 0xFFFF, m_maskY = 0xFFFF;
    std::uint8_t m_index = 0;
    std::uint8_t m_paletteNumber = 0;
    std::uint8_t m_screenMarker = 0;
    std::uint8_t m_clamp = 1;
    // Raised by init and clear, lowered by setPos.
    std::uint8_t m_refresh = 1;
    std::uint8_t m_flags = 0;
};

class Background : public Manager, public TemplateEffectObject<Background> {
public:
    using Callback = void (*)(std::uint32_t argument);
    // Must stay a power of two, because getLayer masks the index with LAYER_COUNT - 1.
    static constexpr unsigned LAYER_COUNT = 8;

    Background();
    ~Background() override;

    void update();
    void deinit();
    void updateHW() {}
    void init2dMain(unsigned, unsigned)
    {
        m_3d = 0;
        setInitialized(true);
    }
    void init3d(unsigned, unsigned, unsigned, unsigned)
    {
        m_3d = 1;
        setInitialized(true);
    }
    void init2dSub(unsigned, unsigned) {}
    bool is3d() const { return m_3d != 0; }

    // update() runs A before B, each with its stored argument. Null switches a callback off, and
    // deinit drops both.
    void setCallbackA(Callback cb, std::uint32_t argument) { m_callbackA = cb, m_argumentA = argument; }
    void setCallbackB(Callback cb, std::uint32_t argument) { m_callbackB = cb, m_argumentB = argument; }
    // Changes only the initialized flag; layers and callbacks keep their state.
    void setActive(bool active) { setInitialized(active); }

    // An index past the end wraps round, so 9 gives layer 1, whereas the getTileIndex methods
    // return 0 for it.
    Layer& getLayer(unsigned index) { return m_layers[index & (LAYER_COUNT - 1)]; }
    const Layer& getLayer(unsigned index) const { return m_layers[index & (LAYER_COUNT - 1)]; }

    unsigned getTileIndexFrom(unsigned layer, int x, int y, bool enabled) const;
    unsigned getTileIndexFromScreen(unsigned layer, int x, int y, bool enabled) const;
    static void loadIncremental(void (*copy)(const void*, void*, std::uint32_t), const void* source, void* destination,
                                std::uint32_t size, std::uint32_t chunk);
    std::string getTileCountString() const;

private:
    Callback m_callbackA = nullptr;
    std::uint32_t m_argumentA = 0;
    Callback m_callbackB = nullptr;
    std::uint32_t m_argumentB = 0;
    Layer m_layers[LAYER_COUNT];
    // Written by init2dMain and init3d; deinit leaves it as it is.
    std::uint8_t m_3d = 0;
};

} // namespace dslib
