#pragma once
// A request for one background layer: screen, tiled or bitmap, size, depth,
// priority, and the loader that fills it.

#include "dslib/core/Ref.h"

#include <cstdint>
#include <string>

namespace dslib {

class BGLayer;

// Which of the two console screens a layer belongs to.
enum ScreenChoice : unsigned { SCREEN_CHOICE_0 = 0, SCREEN_CHOICE_1 = 1 };

// The fields of a level's layer record that backgrounds read. The level
// loader fills it from the level data and resolves the tileset record.
struct BGLayerData {
    char name[256];         // map resource name, zero-terminated
    const void* tileset;    // the layer's tileset record
    std::uint16_t mapWidth; // in 8-pixel tiles
    std::uint16_t mapHeight;
    std::uint16_t tilesetValue;
    std::uint16_t parallaxX; // 20.12: 4096 moves with the camera
    std::uint16_t parallaxY;
    std::uint16_t autoScrollX; // 20.12 pixels per 60 Hz frame; 0 = none
    std::uint16_t autoScrollY;
    std::uint16_t tileCount;
    std::uint8_t priority;
    std::uint8_t wrap;
    std::uint8_t wrap2;
};

class BGLoader {
public:
    enum Type { TYPE_LEVEL_LAYER = 0, TYPE_NAMED = 1 };

    virtual ~BGLoader() = default;
    virtual void load(BGLayer& layer) const = 0;
    virtual int getType() const = 0;
    virtual std::string getPath() const { return "UNKNOWN"; }

    static Ref<BGLoader> create(const std::string& name);
    static Ref<BGLoader> create(const BGLayerData* data);
};

// A named background: an ".ibit" bitmap or the three raw console files.
class NBFLoader : public BGLoader {
public:
    explicit NBFLoader(const std::string& name) : m_name(name) {}
    void load(BGLayer& layer) const override;
    int getType() const override { return TYPE_NAMED; }
    const std::string& getName() const { return m_name; }

private:
    std::string m_name;
};

// A layer of a level, filled from its record.
class BGLayerDataLoader : public BGLoader {
public:
    explicit BGLayerDataLoader(const BGLayerData* data) : m_data(data) {}
    void load(BGLayer& layer) const override;
    int getType() const override { return TYPE_LEVEL_LAYER; }
    std::string getPath() const override
    {
        return m_data ? std::string(m_data->name, strnlen(m_data->name, 256)) : "NULL";
    }
    const BGLayerData* getData() const { return m_data; }

private:
    static std::size_t strnlen(const char* s, std::size_t n)
    {
        std::size_t i = 0;
        while (i < n && s[i])
            ++i;
        return i;
    }
    const BGLayerData* m_data;
};

class BGSpec {
public:
    enum Preset : unsigned { PRESET_TILED = 0, PRESET_BITMAP = 1 };

    BGSpec(ScreenChoice choice, Preset preset);

    void screenTileLimit(unsigned short n);
    void screenSize(unsigned short w, unsigned short h);
    void bpp(unsigned char b);
    void priority(unsigned char p);
    void repeat(bool on) { m_repeat = on; }
    void affine(bool on) { m_affine = on; }
    void paletteNumber(unsigned char n);
    void shareTileset(unsigned i) { m_sharedTileset = static_cast<int>(i); }
    void forceLayerIndex(unsigned i) { m_forcedLayer = static_cast<std::uint8_t>(i < 4 ? i : 255); }
    void overrideScreen(int kind, unsigned value) { m_screenOverride[0] = kind, m_screenOverride[1] = int(value); }
    void overrideChar(int kind, unsigned value) { m_charOverride[0] = kind, m_charOverride[1] = int(value); }

    void load(const std::string& name);
    void load(const BGLayerData* data);
    void doLoad(BGLayer& layer) const;
    bool fitsIn(unsigned w, unsigned h) const { return m_width <= w && m_height <= h; }

    const Ref<BGLoader>& getLoader() const { return m_loader; }
    int getSharedTileset() const { return m_sharedTileset; }
    unsigned getTileLimit() const { return m_tileLimit; }
    unsigned getWidth() const { return m_width; }
    unsigned getHeight() const { return m_height; }
    unsigned getForcedLayer() const { return m_forcedLayer; }
    unsigned getBpp() const { return m_bpp; }
    unsigned getPaletteNumber() const { return m_paletteNumber; }
    unsigned getPriority() const { return m_priority; }
    bool isPaletteSet() const { return m_paletteSet; }
    bool isDefaultPalette() const { return m_defaultPalette; }
    bool isPrioritySet() const { return m_prioritySet; }
    bool getRepeat() const { return m_repeat; }
    bool isTiled() const { return m_tiled; }
    bool isAffine() const { return m_affine; }
    unsigned getScreenChoice() const { return m_screenChoice; }

private:
    Ref<BGLoader> m_loader;
    int m_sharedTileset = -1;
    int m_screenOverride[2] = {-1, -1};
    int m_charOverride[2] = {-1, -1};
    std::uint16_t m_tileLimit;
    std::uint16_t m_width = 256;
    std::uint16_t m_height = 256;
    std::uint8_t m_forcedLayer = 255;
    std::uint8_t m_bpp = 8;
    std::uint8_t m_paletteNumber = 0;
    std::uint8_t m_priority = 0;
    std::uint8_t m_paletteSet = 0;
    std::uint8_t m_defaultPalette = 1;
    std::uint8_t m_prioritySet = 0;
    std::uint8_t m_repeat = 1;
    std::uint8_t m_tiled;
    std::uint8_t m_affine = 0;
    std::uint8_t m_screenChoice;
};

} // namespace dslib
