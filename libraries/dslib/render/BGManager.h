/*
 * Declares the layer table's manager, the layer it owns for each entry, and the mode values they
 * share. Specs go in first, then configure() settles modes and slots, and load() lets each spec's
 * loader fill its layer. A configured table takes no more specs until clear() empties it. The
 * position, data and texture calls reach a layer through its index in the table. Data passes
 * through the manager, while the layer keeps the control word, the scroll, the texture and the
 * quad.
 */
#pragma once
// Background layers configured the way the console's background hardware
// is (a mode per layer, four hardware layers per display engine, a control
// word per layer), filled by their loaders, positioned, and drawn when they
// carry a texture.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Manager.h"
#include "dslib/core/Vector.h"
#include "dslib/render/BGSpec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dslib {

class Layer;

// These values are also stored in the manager's claim table, where 0 has to mean a free slot and 7
// doubles as CLAIM_BLOCKED.
enum BGMode : unsigned {
    BG_MODE_NONE = 0,
    BG_MODE_TEXT = 1,
    BG_MODE_AFFINE = 2,
    BG_MODE_AFFINE_EXTENDED = 3,
    BG_MODE_LARGE_BITMAP = 4,
    BG_MODE_IPHONE_TEXTURE = 5,
    BG_MODE_IPHONE_BMP = 6,
    BG_MODE_NOT_CONFIGURED = 7,
};

// Has a meaning only next to BG_MODE_AFFINE_EXTENDED, where it decides whether the layer counts as
// tiles or as a bitmap.
enum BGAffineExtendedMode : unsigned {
    BG_EXT_TILES = 0,
    BG_EXT_BITMAP_256 = 1,
    BG_EXT_BITMAP_DIRECT = 2,
    BG_EXT_NONE = 3,
};

// Expects setMode(), claim() and configure() in that order. It owns its screen buffer and releases
// its texture on destruction, so it cannot be copied: two copies would free the same buffer.
class BGLayer {
public:
    // A layer's key in the texture manager is this base plus its index, so index 2 uses
    // 0x44455502. A new bitmap for the same layer reuses the key.
    static constexpr std::uint32_t TEXTURE_KEY_BASE = 0x44455500;

    struct BGAffine {
        int a = fx::ONE, b = 0, c = 0, d = fx::ONE;
        int centreX = 0, centreY = 0;
    };

    explicit BGLayer(unsigned index);
    ~BGLayer();
    BGLayer(const BGLayer&) = delete;
    BGLayer& operator=(const BGLayer&) = delete;

    unsigned getIndex() const { return m_index; }
    unsigned getMode() const { return m_mode; }
    unsigned getSubMode() const { return m_subMode; }
    void setMode(unsigned mode, unsigned subMode = BG_EXT_NONE) { m_mode = mode, m_subMode = subMode; }
    unsigned getHardwareIndex() const { return m_hardwareIndex; }
    unsigned getEngine() const { return m_engine; }
    unsigned getScreenChoice() const { return m_screenChoice; }
    void claim(unsigned hardwareIndex, unsigned engine, unsigned screenChoice);

    bool isBmp() const;
    bool isText() const;
    bool isAffine() const;
    // These getters undo the shifts of the control masks: a control word of 0x4002 has priority 2
    // and size 1.
    unsigned getPriority() const { return m_control & 3; }
    unsigned getCharacterBase() const { return (m_control >> 2) & 15; }
    unsigned getScreenBase() const { return (m_control >> 8) & 31; }
    unsigned getScreenSize() const { return (m_control >> 14) & 3; }
    unsigned getPaletteNumber() const { return m_paletteNumber; }
    void setPaletteNumber(unsigned n) { m_paletteNumber = static_cast<std::uint8_t>(n); }
    unsigned getTextureID() const { return m_texture; }
    void* getScreenAddress() const { return m_screenBuffer; }
    std::uintptr_t getCharacterAddress() const { return 0; }
    std::uintptr_t getPaletteAddress() const { return 0; }
    unsigned getScreenAlignment() const;
    unsigned getCharacterAlignment() const;
    unsigned getBPP() const;
    unsigned getRepeat() const;
    std::uint16_t getControl() const { return m_control; }
    std::uint16_t getChangedMask() const { return m_changed; }
    std::uint32_t getScreenSizeBytes() const { return m_screenBytes; }
    std::uint32_t getCharacterSizeBytes() const { return m_charBytes; }
    unsigned getScreenWidth() const { return m_screenWidth; }
    unsigned getScreenHeight() const { return m_screenHeight; }
    unsigned getTextureWidth() const { return m_textureWidth; }
    unsigned getTextureHeight() const { return m_textureHeight; }
    unsigned getImageWidth() const { return m_imageWidth; }
    unsigned getImageHeight() const { return m_imageHeight; }
    float getExtentU() const { return m_u; }
    float getExtentV() const { return m_v; }
    std::uint16_t getScrollX() const { return m_scrollX; }
    std::uint16_t getScrollY() const { return m_scrollY; }
    // Keeps the low 16 bits only, so -8 is stored as 65528. Drawing reads them as signed, which
    // limits useful positions to -32768 through 32767.
    void setScroll(int x, int y)
    {
        m_scrollX = static_cast<std::uint16_t>(x), m_scrollY = static_cast<std::uint16_t>(y);
    }

    void priority(unsigned p);
    void repeat(bool on);
    void setBitsShifted(std::uint16_t mask, unsigned value);

    bool configure(const BGSpec& spec);
    bool calcScreenSize(unsigned w, unsigned h);
    void calcCharSize(unsigned bpp, unsigned tiles);

    void setTextureID(unsigned texture, unsigned textureWidth, unsigned textureHeight, unsigned imageWidth,
                      unsigned imageHeight);
    void switchToiPhoneBGMode(unsigned texture, unsigned textureWidth, unsigned textureHeight, unsigned imageWidth,
                              unsigned imageHeight);
    // Marks the texture as the one the manager uploaded under this layer's key.
    void setOwnsKeyedTexture(bool owns) { m_keyedTexture = owns; }
    void freeTexture();
    void clearLayer();
    void vblank(unsigned short);

    // The quad drawn in texture mode: 6 vertices {x, y, u, v}.
    const float* getVertices() const { return m_vertices; }

private:
    void buildQuad();

    unsigned m_index;
    std::uint8_t m_mode = BG_MODE_NOT_CONFIGURED;
    std::uint8_t m_subMode = BG_EXT_NONE;
    // 255 means not claimed; repeat() and the priority lookup in vblank() both test for it.
    std::uint8_t m_hardwareIndex = 255;
    std::uint8_t m_engine = 1;
    std::uint8_t m_screenChoice = 1;
    std::uint8_t m_paletteNumber = 0;
    // When set, vblank() asks the texture manager on each draw whether the texture is still
    // loaded. A texture handed in from outside is drawn without that check.
    bool m_keyedTexture = false;
    std::uint32_t m_screenBytes = 0;
    std::uint32_t m_charBytes = 0;
    unsigned m_screenWidth = 0;
    // The height the spec asked for, while the width is rounded up to the chosen table size.
    unsigned m_screenHeight = 0;
    std::uint16_t m_control = 0;
    // Collects the mask of every field written so far; bits are added and not taken away.
    std::uint16_t m_changed = 0xFFBF;
    std::uint16_t m_scrollX = 0;
    std::uint16_t m_scrollY = 0;
    BGAffine m_affine;
    unsigned m_texture = 0;
    unsigned m_textureWidth = 0, m_textureHeight = 0;
    unsigned m_imageWidth = 0, m_imageHeight = 0;
    float m_u = 0.0f, m_v = 0.0f;
    float m_vertices[6 * 4] = {};
    void* m_screenBuffer = nullptr;
};

// The layer sits behind a pointer, so its address stays the same when the vector of entries grows.
// The pointer also makes an entry movable but not copyable.
struct LayerEntry {
    BGSpec spec;
    std::unique_ptr<BGLayer> layer;
};

// Owns the layers and the file blocks waiting to be freed. Pointers from getLayer() and getSpec()
// end with clear(), which a failed configure() also calls.
class BGManager : public Manager {
public:
    static constexpr unsigned ENGINE_LAYERS = 4;
    static constexpr unsigned CLAIM_BLOCKED = 7;

    BGManager();
    ~BGManager() override;

    int addSpec(const BGSpec& spec);
    // The specs are added from left to right, so on an empty table the first gets index 0. On a
    // configured manager call clear() first: addSpec() would refuse the new specs, and load()
    // would run the old loaders again.
    template <typename... Specs>
    bool init(const Specs&... specs)
    {
        static_assert(sizeof...(Specs) >= 1 && sizeof...(Specs) <= 8, "one to eight layers");
        (addSpec(specs), ...);
        if (!configure()) return false;
        load();
        return true;
    }
    bool configure();
    void load();
    void clear();
    // Returns false so that a failing step can empty the table and report the failure in one
    // statement.
    bool abort()
    {
        clear();
        return false;
    }

    void setBg(unsigned index, const std::string& name, bool force);
    void setLayerTextureID(unsigned index, unsigned texture, unsigned textureWidth, unsigned textureHeight,
                           unsigned imageWidth, unsigned imageHeight);
    void setPosition(unsigned index, const basic_uVector<int>& position);
    void scrollToPosition(unsigned index, const basic_uVector<int>& position);
    basic_uVector<int> getPosition(unsigned index) const;
    void setAffine(unsigned index, const basic_uVector<int>& position, const basic_uVector<int>& centre,
                   const void* matrix);
    const BGLayerData* getBGLayerData(unsigned index) const;

    void loadCharacterData(unsigned index, void* block, std::uint32_t size, std::uint32_t offset);
    void loadScreenData(unsigned index, void* block, std::uint32_t size, std::uint32_t offset);
    void loadPaletteData(unsigned index, void* block, std::uint32_t size, std::uint32_t offset);
    void loadBitmapData(unsigned index, void* block, std::uint32_t size, std::uint32_t offset);

    void preFrame();
    void vblank();

    bool isConfigured() const { return m_configured; }
    unsigned getEntryCount() const { return static_cast<unsigned>(m_entries.size()); }
    BGLayer* getLayer(unsigned index) { return index < m_entries.size() ? m_entries[index].layer.get() : nullptr; }
    const BGSpec* getSpec(unsigned index) const { return index < m_entries.size() ? &m_entries[index].spec : nullptr; }
    // Both indices are masked into range, so screen choice 2 reads the row of choice 0.
    unsigned getClaim(unsigned screenChoice, unsigned hardwareIndex) const
    {
        return m_claims[screenChoice & 1][hardwareIndex & 3];
    }
    unsigned getEngineOf(unsigned screenChoice) const { return m_engine[screenChoice & 1]; }
    std::size_t getPendingBlockCount() const { return m_pendingBlocks.size(); }

    // The screens' configuration the layers are set up for (3 when there is
    // no screens service: the title's single full screen).
    static unsigned screensConfiguration();

private:
    // Whether entry index is a level layer, and the background's map layer
    // that holds such a layer's position (null without an engine or a
    // background service). index must be a valid entry.
    bool isLevelLayer(unsigned index) const;
    Layer* levelMapLayer(unsigned index) const;

    bool determineCompatibleMode(LayerEntry& entry);
    bool claimLayer(LayerEntry& entry);
    void freeLater(void* block);

    std::vector<LayerEntry> m_entries;
    // Indexed by screen choice, then by hardware slot. 0 is free; any other value is the mode of
    // the layer that holds the slot, or CLAIM_BLOCKED.
    unsigned m_claims[2][ENGINE_LAYERS] = {};
    unsigned m_engine[2] = {0, 1}; // by screen choice
    bool m_configured = false;
    // Blocks owned by the manager that may still be read until the next preFrame().
    std::vector<void*> m_pendingBlocks;
    // The background file setBg is handing to loadBitmapData, so that a bad
    // one is named.
    std::string m_bitmapFile;
};

// A block holding the whole file, 32-byte aligned, `size` set; null when the
// file manager has no such file. Free it with freeBgFile.
void* loadBgFile(const std::string& path, unsigned& size);
// Accepts null, so a caller can release the result of a failed load without testing it.
void freeBgFile(void* block);

namespace bg {
void setAffineHelper(unsigned, const void*, int, int, int, int);
}

} // namespace dslib
