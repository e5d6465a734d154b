#pragma once
// Sprite resources: a sequence of frames, each a picture with an origin
// offset, a display size and a duration, plus the sprite's parameter set.
// Frames stay in their stored (usually zlib-packed) form and are decoded into
// a texture image only when they are uploaded.

#include "dslib/core/Vector.h"
#include "dslib/data/ParamsResource.h"
#include "dslib/data/PltResourceData.h"
#include "dslib/data/RdtResourceFactory.h"
#include "dslib/data/ResourceLoader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dslib {

// zlib's allocation hooks.
void* dsi_zmalloc(void* opaque, unsigned items, unsigned size);
void dsi_zfree(void* opaque, void* block);

class SpriteResourceData : public ResourceData {
public:
    enum FrameFlags : std::uint16_t {
        FRAME_PACKED = 0x0001,   // data is the stored form
        FRAME_GEOMETRY = 0x8000, // origin, texture size and display size are valid
    };

    struct FrameInfo {
        std::uint8_t* data;
        std::uint32_t textureKey;
        basic_sVector<int> origin;
        basic_sVector<int> textureSize;
        basic_sVector<int> displaySize;
        std::uint16_t duration;
        std::uint16_t flags;
        std::uint32_t storedLength;
    };

    SpriteResourceData();
    ~SpriteResourceData() override;
    ResourceData* clone() const override;
    std::uint32_t getTotalSize() const override;

    // A new texture image of frame index (delete[] by the caller), or null
    // when the frame cannot be decoded. Fills the frame's geometry.
    std::uint8_t* getDecompressedData(unsigned index);
    const basic_sVector<int>& getSize(unsigned index);
    const basic_sVector<int>& getDataSize(unsigned index);
    const basic_sVector<int>& getDataOffset(unsigned index);

    // Decodes one stored frame into its texture image; null, and why when
    // asked, when the stored form is damaged (sizes disagree, zlib fails,
    // unknown format). Fills the geometry of info.
    static std::uint8_t* decodeFrame(const std::uint8_t* stored, std::uint32_t storedLength, std::uint32_t format,
                                     FrameInfo& info, std::string* why = nullptr);
    // Smallest power of two not below n, and at least 8.
    static std::uint32_t textureSide(std::uint32_t n);

    std::uint16_t getFrameCount() const { return m_frameCount; }
    std::uint32_t getFormat() const { return m_format; }
    FrameInfo* getFrame(unsigned index) { return index < m_frameCount ? &m_frames[index] : nullptr; }
    // The frame with its origin and sizes valid (a packed frame is decoded
    // once for them), or null out of range; for the many callers that read a
    // frame's geometry every refresh.
    FrameInfo* getFrameGeometry(unsigned index)
    {
        FrameInfo* f = getFrame(index);
        if (f && !(f->flags & FRAME_GEOMETRY)) delete[] getDecompressedData(index);
        return f;
    }
    const FrameInfo* getFrame(unsigned index) const { return index < m_frameCount ? &m_frames[index] : nullptr; }
    RdtResourceFactory* getFactory() const { return m_factory; }

    void setFactory(RdtResourceFactory* factory) { m_factory = factory; }
    // The sprite's block in its factory's archive, by which a damaged frame
    // is reported.
    void setBlock(std::uint32_t block) { m_block = block; }
    std::uint32_t getBlock() const { return m_block; }
    void setFormat(std::uint32_t format) { m_format = format; }
    void setFrames(std::vector<FrameInfo> frames);
    // Frame data that no block cache holds (system-art images, blocks read
    // without an archive factory): the sprite owns it and frees it with itself.
    void setOwnsFrameData(bool owns) { m_ownsFrameData = owns; }

    // The parameter set's loader; the sprite holds one load on it.
    void setParams(const ResourceRef<ParamsResourceData, 0>& params);
    const ResourceRef<ParamsResourceData, 0>& getParamsRef() const { return m_params; }
    ParamsResourceData* getParams() const { return m_params.get(); }

    // The palette of a palette-indexed sprite; empty for direct-colour sprites.
    void setPalette(const ResourceRef<PltResourceData, 0>& palette) { m_palette = palette; }
    const ResourceRef<PltResourceData, 0>& getPaletteRef() const { return m_palette; }
    PltResourceData* getPalette() const { return m_palette.get(); }

private:
    ResourceRef<ParamsResourceData, 0> m_params;
    ResourceRef<PltResourceData, 0> m_palette;
    RdtResourceFactory* m_factory = nullptr;
    std::vector<FrameInfo> m_frames;
    std::uint16_t m_frameCount = 0;
    std::uint32_t m_format = 0;
    std::uint32_t m_block = 0;
    bool m_ownsFrameData = false;
    bool m_reportedDamage = false; // sprites of no archive
    void reportDamagedFrame(unsigned index, const std::string& why);
    std::uint32_t frameDataBytes(const FrameInfo& f) const;
    static const basic_sVector<int> s_zero;
};

// While above 0, loading a sprite does not upload its first frame.
class ScopedSkipAutoUpload {
public:
    ScopedSkipAutoUpload() { ++ms_skipLevel; }
    ~ScopedSkipAutoUpload() { --ms_skipLevel; }
    static int ms_skipLevel;
};

// Prints how long a scope took, in microseconds, when it ends.
class SimpleScopeTimer {
public:
    explicit SimpleScopeTimer(const char* name);
    ~SimpleScopeTimer();
    SimpleScopeTimer(const SimpleScopeTimer&) = delete;
    SimpleScopeTimer& operator=(const SimpleScopeTimer&) = delete;

private:
    const char* m_name;
    std::uint64_t m_start;
};

struct PalMapEntry {
    std::uint32_t source;
    std::uint32_t replacement;
};

// Loader of a sprite block of the resource archive.
class RdtiPhoneSpriteResourceLoader : public RdtResourceLoader {
public:
    RdtiPhoneSpriteResourceLoader(RdtResourceFactory* factory, const File* file, std::uint32_t offset);
    ~RdtiPhoneSpriteResourceLoader() override;
    ResourceData* loadData() const override;

    // A loader that makes a copy of a sprite, with its own frames and keys.
    // clone answers the "tools/broken" resource when no copy can be made.
    static ResourceRef<SpriteResourceData, 0> clone(const ResourceRef<SpriteResourceData, 0>& sprite);
    static ResourceRef<SpriteResourceData, 0> cloneNonSafe(const ResourceRef<SpriteResourceData, 0>& sprite);
    // The copy's colours are replaced: each colour of the sprite's first
    // frame takes the colour at the same place in the palette sprite's first frame.
    static ResourceRef<SpriteResourceData, 0> cloneWithPalette(const ResourceRef<SpriteResourceData, 0>& sprite,
                                                               const ResourceRef<SpriteResourceData, 0>& palette);
    void setSpriteToClone(const ResourceRef<SpriteResourceData, 0>& sprite);
    void setPaletteToApply(const ResourceRef<SpriteResourceData, 0>& palette);

    // The colour map from two frame images of a format (empty when it grows
    // past 4,096 colours).
    static std::vector<PalMapEntry> buildColourMap(const std::uint8_t* source, const std::uint8_t* palette,
                                                   std::uint32_t pixels, std::uint32_t format);
    static void applyColourMap(const std::vector<PalMapEntry>& map, const std::uint8_t* source, std::uint8_t* dest,
                               std::uint32_t bytes, std::uint32_t format);

    // Registers this loader with the archive factories.
    static void install();

private:
    ResourceData* cloneData() const;
    // One line naming the archive and the sprite, once per sprite.
    void report(const std::string& why) const;

    ResourceRef<SpriteResourceData, 0> m_spriteToClone;
    ResourceRef<SpriteResourceData, 0> m_paletteToApply;
};

} // namespace dslib
