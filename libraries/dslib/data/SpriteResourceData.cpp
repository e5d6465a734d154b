/*
 * Loads sprites from archive blocks, decodes their frames into texture images and makes recoloured
 * copies. A loader reads the frame records but leaves them packed, sharing their bytes through the
 * factory's block cache; a frame is unpacked when its image or geometry is first asked for. Frame
 * data belongs either to that cache or to the sprite, and the destructor releases it accordingly.
 * A loader given a sprite to clone takes another path: it loads the source, decodes every frame,
 * optionally maps colours, and stores the images under new keys.
 */
#include "dslib/data/SpriteResourceData.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/File.h"
#include "dslib/data/RdtRecords.h"
#include "dslib/render/TextureVramManager.h"
#include "port/Print.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/ResourceManager.h"

#include <zlib.h>

#include <chrono>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace dslib {

const basic_sVector<int> SpriteResourceData::s_zero;
// A counter rather than a flag, so that nested scopes work: uploading resumes only when the
// outermost scope has ended.
int ScopedSkipAutoUpload::ms_skipLevel = 0;

void* dsi_zmalloc(void*, unsigned items, unsigned size)
{
    // The nothrow form returns null on failure, which zlib understands as out of memory; an
    // exception would have to pass through C code. One factor is widened first so that the product
    // is formed in size_t.
    return new (std::nothrow) std::uint8_t[std::size_t(items) * size];
}

void dsi_zfree(void*, void* block)
{
    delete[] static_cast<std::uint8_t*>(block);
}

namespace {

constexpr std::uint32_t kSubHeader = 10;
// The header word's length field has 24 bits.
constexpr std::uint32_t kMaxUnpacked = 0xFFFFFF;

TextureVramManager* textures()
{
    return theDSLib ? theDSLib->textureVramManager : nullptr;
}

} // namespace

std::uint32_t SpriteResourceData::textureSide(std::uint32_t n)
{
    // Doubles from 8 until n fits: 20 gives 32, 32 stays 32, and 0 gives 8.
    std::uint32_t side = 8;
    while (side < n)
        side <<= 1;
    return side;
}

SpriteResourceData::SpriteResourceData() : ResourceData(kSprite)
{}

SpriteResourceData::~SpriteResourceData()
{
    // Gives back the load that setParams took on the parameter set.
    if (m_params.getLoader()) m_params.getLoader()->unload();
    // Cached blocks may be shared with other sprites, so they are handed back to the factory by
    // key and not deleted here. The texture manager may already be gone, hence the test for each
    // frame.
    if (m_factory) {
        TextureVramManager* tex = textures();
        for (unsigned i = 0; i < m_frameCount; ++i) {
            if (tex) tex->removeGLES(m_frames[i].textureKey, true);
            m_factory->removeFromCache(m_frames[i].textureKey);
        }
    } else if (m_ownsFrameData) {
        // Several frames may point to the same block; the set makes sure each pointer is deleted
        // once.
        std::set<std::uint8_t*> freed;
        for (unsigned i = 0; i < m_frameCount; ++i)
            if (freed.insert(m_frames[i].data).second) delete[] m_frames[i].data;
    }
}

void SpriteResourceData::setFrames(std::vector<FrameInfo> frames)
{
    m_frames = std::move(frames);
    // The count has 16 bits and is capped, not wrapped: 70000 frames would count as 65535 instead
    // of 4464. Frame access through getFrame goes by this count, not by the size of the vector.
    m_frameCount = static_cast<std::uint16_t>(std::min<std::size_t>(m_frames.size(), 0xFFFF));
}

void SpriteResourceData::setParams(const ResourceRef<ParamsResourceData, 0>& params)
{
    // The new set is loaded before the old one is unloaded. If both are the same loader, its load
    // count therefore does not drop to zero in between.
    if (params.getLoader()) params.getLoader()->load();
    if (m_params.getLoader()) m_params.getLoader()->unload();
    m_params = params;
}

ResourceData* SpriteResourceData::clone() const
{
    SpriteResourceData* copy = new SpriteResourceData();
    copy->m_factory = m_factory;
    copy->m_block = m_block;
    copy->m_format = m_format;
    // This copies the data pointers too, so for the moment both sprites name the same blocks. What
    // follows either counts the cached blocks again or replaces the pointers with copies.
    copy->m_frames = m_frames;
    copy->m_frameCount = m_frameCount;
    if (m_factory) // each clone counts once more on every cached block it shares
        for (unsigned i = 0; i < m_frameCount; ++i)
            m_factory->getFromCache(m_frames[i].textureKey);
    if (m_ownsFrameData) {
        // Data owned by the source: the copy gets its own.
        for (unsigned i = 0; i < m_frameCount; ++i) {
            const std::uint32_t bytes = frameDataBytes(m_frames[i]);
            copy->m_frames[i].data = new std::uint8_t[bytes ? bytes : 1];
            std::memcpy(copy->m_frames[i].data, m_frames[i].data, bytes);
        }
        copy->m_ownsFrameData = true;
    }
    // Going through setParams gives the copy a load of its own, which its destructor gives back.
    copy->setParams(m_params);
    copy->m_palette = m_palette;
    return copy;
}

std::uint32_t SpriteResourceData::frameDataBytes(const FrameInfo& f) const
{
    // A packed frame occupies its stored length. A ready image is measured by its texture size, so
    // its geometry must already be filled in.
    if (f.flags & FRAME_PACKED) return f.storedLength;
    return TextureVramManager::calcTexSize(m_format, std::uint32_t(f.textureSize.x.toInt()),
                                           std::uint32_t(f.textureSize.y.toInt()));
}

std::uint32_t SpriteResourceData::getTotalSize() const
{
    std::uint32_t total = sizeof(*this) + std::uint32_t(m_frames.size() * sizeof(FrameInfo));
    if (m_params.getLoader() && m_params.getLoader()->getData())
        total += m_params.getLoader()->getData()->getTotalSize();
    // Frames that share a block add its bytes only once.
    std::set<const std::uint8_t*> counted;
    for (unsigned i = 0; i < m_frameCount; ++i) {
        const FrameInfo& f = m_frames[i];
        if (!f.data || !counted.insert(f.data).second) continue;
        total += frameDataBytes(f);
    }
    return total;
}

std::uint8_t* SpriteResourceData::decodeFrame(const std::uint8_t* stored, std::uint32_t storedLength,
                                              std::uint32_t format, FrameInfo& info, std::string* why)
{
    const std::uint32_t bpp = TextureVramManager::bitsPerPixel(format);
    if (!stored || storedLength < 4 || format < 1 || format > 7 || bpp == 0) {
        if (why) *why = "no stored form of format " + std::to_string(format);
        return nullptr;
    }
    // The first word holds a packing kind in bits 4 to 7 and the unpacked length in bits 8 to 31.
    // For example, 0x00032A10 means packed, with 0x32A = 810 bytes after unpacking.
    const std::uint32_t header = le32(stored);
    const bool packed = ((header >> 4) & 0xF) != 0;
    const std::uint32_t unpacked = header >> 8;
    // The length must cover at least the 10-byte sub-header, which is read below without further
    // tests. An unpacked frame must also have that many bytes after its header word; a packed one
    // is checked by inflateExact.
    if (unpacked < kSubHeader || unpacked > kMaxUnpacked || (!packed && storedLength - 4 < unpacked)) {
        if (why)
            *why = "its header claims " + std::to_string(unpacked) + " bytes in " + std::to_string(storedLength - 4);
        return nullptr;
    }

    // The sub-header and, for stored frames, the pixels.
    std::vector<std::uint8_t> all;
    const std::uint8_t* body = stored + 4;
    if (packed) {
        all.resize(unpacked);
        if (!rdt::inflateExact(stored + 4, storedLength - 4, all.data(), unpacked)) {
            if (why) *why = "its compressed pixels cannot be unpacked";
            return nullptr;
        }
        body = all.data();
    }

    // Each size field keeps the stored side in its low 14 bits and a trim of 0 to 3 pixels in the
    // top two. 0x4014 gives a side of 20 and a trim of 1, so 19 pixels are displayed while the
    // texture side becomes 32.
    const std::uint16_t wField = le16(body), hField = le16(body + 2);
    const std::uint32_t w = wField & 0x3FFF, h = hField & 0x3FFF;
    const std::uint32_t trimX = wField >> 14, trimY = hField >> 14;
    const std::int16_t ox = static_cast<std::int16_t>(le16(body + 4));
    const std::int16_t oy = static_cast<std::int16_t>(le16(body + 6));
    const std::uint32_t W = textureSide(w), H = textureSide(h);
    const std::uint32_t imageBytes = TextureVramManager::calcTexSize(format, W, H);
    // Formats 1 to 3 store just the w by h pixels; the others store the whole texture image,
    // padding included. At 32 bits per pixel, 20x10 needs 800 bytes, which with the sub-header
    // makes the 810 of the example above.
    const std::uint32_t pixelBytes = format <= 3 ? w * h * bpp / 8 : imageBytes;
    if (unpacked - kSubHeader != pixelBytes) {
        if (why)
            *why = std::to_string(w) + "x" + std::to_string(h) + " holds " + std::to_string(unpacked - kSubHeader) +
                   " pixel bytes, needs " + std::to_string(pixelBytes);
        return nullptr;
    }

    // Geometry is written only after every check has passed, so a failed decode leaves info as it
    // was.
    info.displaySize = basic_sVector<int>::fromRaw(fx::fromPixels(int(w - std::min(trimX, w))),
                                                   fx::fromPixels(int(h - std::min(trimY, h))), 0);
    info.textureSize = basic_sVector<int>::fromRaw(fx::fromPixels(int(W)), fx::fromPixels(int(H)), 0);
    info.origin = basic_sVector<int>::fromRaw(int(ox) * fx::ONE, int(oy) * fx::ONE, 0);
    info.flags |= FRAME_GEOMETRY;

    std::uint8_t* image = new std::uint8_t[imageBytes]();
    const std::uint8_t* pixels = body + kSubHeader;
    if (format <= 3) {
        // Rows of w pixels go to rows of W pixels; the padding stays zero.
        const std::uint32_t rowBytes = w * bpp / 8, texRowBytes = W * bpp / 8;
        for (std::uint32_t r = 0; r < h; ++r)
            std::memcpy(image + std::size_t(r) * texRowBytes, pixels + std::size_t(r) * rowBytes, rowBytes);
    } else {
        std::memcpy(image, pixels, imageBytes);
    }
    return image;
}

std::uint8_t* SpriteResourceData::getDecompressedData(unsigned index)
{
    FrameInfo* f = getFrame(index);
    if (!f) return nullptr;
    if (!(f->flags & FRAME_PACKED)) {
        // A ready image: hand out a copy as the callers free what they get.
        if (!f->data || !(f->flags & FRAME_GEOMETRY)) return nullptr;
        const std::uint32_t bytes = TextureVramManager::calcTexSize(m_format, std::uint32_t(f->textureSize.x.toInt()),
                                                                    std::uint32_t(f->textureSize.y.toInt()));
        std::uint8_t* copy = new std::uint8_t[bytes];
        std::memcpy(copy, f->data, bytes);
        return copy;
    }
    // The frame itself stays packed: only its geometry is kept, and each later call decodes the
    // pixels again. The caller owns the returned image.
    std::string why;
    std::uint8_t* image = decodeFrame(f->data, f->storedLength, m_format, *f, &why);
    if (!image) {
        f->flags |= FRAME_GEOMETRY; // known to be unusable: empty geometry, no decoding again for sizes
        reportDamagedFrame(index, why);
    }
    return image;
}

void SpriteResourceData::reportDamagedFrame(unsigned index, const std::string& why)
{
    const std::string what = "frame " + std::to_string(index) + ": " + why + "; it is not drawn";
    // Reports go through the factory only when the block is known, that is, not 0. Other sprites
    // print one line for their first damaged frame and stay silent afterwards.
    if (m_factory && m_block) {
        m_factory->reportDamagedSprite(m_block, what);
    } else if (!m_reportedDamage) {
        m_reportedDamage = true;
        OSi_Printf("SpriteResourceData: a damaged sprite (%s)\n", what.c_str());
    }
}

const basic_sVector<int>& SpriteResourceData::getSize(unsigned index)
{
    // Not const, because the first query of a packed frame decodes it to learn its sizes. An index
    // out of range yields the shared static vector, which can be returned by reference because it
    // outlives the call.
    const FrameInfo* f = getFrameGeometry(index);
    return f ? f->displaySize : s_zero;
}

const basic_sVector<int>& SpriteResourceData::getDataSize(unsigned index)
{
    const FrameInfo* f = getFrameGeometry(index);
    return f ? f->textureSize : s_zero;
}

const basic_sVector<int>& SpriteResourceData::getDataOffset(unsigned index)
{
    const FrameInfo* f = getFrameGeometry(index);
    return f ? f->origin : s_zero;
}

// ---------------------------------------------------------------------------

namespace {

ResourceLoader* makeSpriteLoader(RdtResourceFactory* factory, const File* file, std::uint32_t offset)
{
    return new RdtiPhoneSpriteResourceLoader(factory, file, offset);
}

// Archive factories find this loader without the archive code depending on
// the sprite code.
const bool s_installed = (RdtiPhoneSpriteResourceLoader::install(), true);

} // namespace

void RdtiPhoneSpriteResourceLoader::install()
{
    RdtResourceFactory::ms_makeSpriteLoader = &makeSpriteLoader;
}

RdtiPhoneSpriteResourceLoader::RdtiPhoneSpriteResourceLoader(RdtResourceFactory* factory, const File* file,
                                                             std::uint32_t offset)
    : RdtResourceLoader(factory, file, offset)
{
    (void)s_installed;
}

RdtiPhoneSpriteResourceLoader::~RdtiPhoneSpriteResourceLoader()
{
    // A loader destroyed while loads are still held frees its data itself.
    if (getLoadCount() > 0) {
        delete m_data;
        dropData();
    }
}

void RdtiPhoneSpriteResourceLoader::report(const std::string& why) const
{
    if (m_factory)
        m_factory->reportDamagedSprite(m_offset, why);
    else
        OSi_Printf("RdtiPhoneSpriteResourceLoader: sprite '%s' at byte %u is damaged (%s)\n", getName().c_str(),
                   m_offset, why.c_str());
}

// Does not return null: an unopened file, a damaged head or an unusable header gives a sprite
// without frames. Record 0 holds the frame count and format, record 1 the durations, and records
// from 2 on one frame each.
ResourceData* RdtiPhoneSpriteResourceLoader::loadData() const
{
    if (m_spriteToClone) return cloneData();
    SpriteResourceData* sprite = new SpriteResourceData();
    if (!m_file || !m_file->open("")) return sprite;
    File& file = *m_file;
    std::vector<std::uint32_t> params, records;
    if (!rdt::readSpriteBlockHead(file, m_offset, params, records)) {
        report("its block head is damaged");
        file.close();
        return sprite;
    }
    const std::size_t paramCount = params.size(), recordCount = records.size();

    std::vector<std::uint8_t> content, header, durations;
    if (recordCount > 0 && rdt::readRecord(file, records[0], content) &&
        rdt::unpackMember(content.data(), std::uint32_t(content.size()), header) && header.size() >= 8) {
        const std::uint32_t format = le16(header.data() + 6);
        // Never more frames than there are frame records.
        std::uint32_t count = le16(header.data());
        // The first two records are not frames, so 5 records allow at most 3 frames. The test for
        // two records keeps the unsigned subtraction from wrapping, and a count above 0 proves
        // that records[1] exists.
        count = std::min<std::uint32_t>(count, recordCount >= 2 ? recordCount - 2u : 0u);
        if (format < 1 || format > 7) {
            report("unknown format " + std::to_string(format));
            count = 0;
        }
        if (count > 0 && !(rdt::readRecord(file, records[1], content) &&
                           rdt::unpackMember(content.data(), std::uint32_t(content.size()), durations)))
            durations.clear();

        std::vector<SpriteResourceData::FrameInfo> frames;
        frames.reserve(count);
        const std::uint32_t keyBase = m_factory ? m_factory->getTexKeyBase() : 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t length = 0;
            if (!rdt::readRecordHead(file, records[2 + i], length)) {
                report("frame " + std::to_string(i) + " lies outside the file");
                // Loading stops at the first bad frame but keeps those before it, so the sprite
                // may have fewer frames than its header states.
                break;
            }
            SpriteResourceData::FrameInfo f{};
            // The key comes from the file position after the record head has been read. Frames
            // that name the same record thus get the same key and share one cached block.
            f.textureKey = keyBase + file.getPosition();
            f.flags = SpriteResourceData::FRAME_PACKED;
            f.storedLength = length;
            // Each duration is a 16-bit entry whose low four bits are dropped: 0x0040 gives 4.
            // Frames beyond the end of the table get 0.
            f.duration = 2 * i + 1 < durations.size() ? std::uint16_t(le16(durations.data() + 2 * i) >> 4) : 0;
            std::uint8_t* data = m_factory ? m_factory->getFromCache(f.textureKey) : nullptr;
            if (!data) {
                data = new std::uint8_t[length ? length : 1];
                if (!rdt::readExact(file, data, length)) {
                    delete[] data;
                    report("frame " + std::to_string(i) + " is cut short");
                    break;
                }
                if (m_factory) m_factory->addToCache(f.textureKey, data);
            }
            f.data = data;
            frames.push_back(f);
        }
        sprite->setFactory(m_factory);
        sprite->setBlock(m_offset);
        // Without a factory there is no cache to hold the blocks, so the sprite must free them.
        sprite->setOwnsFrameData(m_factory == nullptr);
        sprite->setFormat(format);
        sprite->setFrames(std::move(frames));

        TextureVramManager* tex = textures();
        // Only the first frame is uploaded ahead of use, and only if its key has no texture yet.
        if (ScopedSkipAutoUpload::ms_skipLevel <= 0 && tex && sprite->getFrameCount() > 0) {
            SpriteResourceData::FrameInfo* f0 = sprite->getFrame(0);
            if (tex->textureLoadedGLES(f0->textureKey) == 0) {
                // Decoding has to come before the sizes are read, since it is what fills
                // textureSize for a packed frame.
                if (std::uint8_t* image = sprite->getDecompressedData(0)) {
                    const std::uint32_t W = std::uint32_t(f0->textureSize.x.toInt());
                    const std::uint32_t H = std::uint32_t(f0->textureSize.y.toInt());
                    tex->addGLES(f0->textureKey, image, TextureVramManager::calcTexSize(format, W, H), nullptr,
                                 TextureVramManager::convertToNativeTextureFormat(format), W, H);
                    delete[] image;
                }
            }
        }
    }

    if (paramCount == 1)
        sprite->setParams(ResourceRef<ParamsResourceData, 0>(new RdtParamsResourceLoader(nullptr, m_file, params[0])));

    file.close();
    return sprite;
}

SimpleScopeTimer::SimpleScopeTimer(const char* name)
    : m_name(name), m_start(std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count()))
{}

SimpleScopeTimer::~SimpleScopeTimer()
{
    const std::uint64_t now = std::uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    OSi_Printf("Scope '%s' took %llu usec.\n", m_name, static_cast<unsigned long long>(now - m_start));
}

void RdtiPhoneSpriteResourceLoader::setSpriteToClone(const ResourceRef<SpriteResourceData, 0>& sprite)
{
    // A loader set as its own source would call load on itself from cloneData, so that case is
    // ignored.
    if (sprite.getLoader() != this) m_spriteToClone = sprite;
}

void RdtiPhoneSpriteResourceLoader::setPaletteToApply(const ResourceRef<SpriteResourceData, 0>& palette)
{
    if (palette.getLoader() != this) m_paletteToApply = palette;
}

ResourceRef<SpriteResourceData, 0>
RdtiPhoneSpriteResourceLoader::cloneNonSafe(const ResourceRef<SpriteResourceData, 0>& sprite)
{
    // An empty handle, or one whose loader is of another type, gives an empty result. No pixels
    // are copied here: the new loader only remembers the source, and cloneData does the work when
    // it is loaded.
    auto* source = dynamic_cast<RdtiPhoneSpriteResourceLoader*>(sprite.getLoader());
    if (!source) return {};
    auto* loader = new RdtiPhoneSpriteResourceLoader(source->m_factory, source->m_file, source->m_offset);
    ResourceRef<SpriteResourceData, 0> handle(loader);
    loader->setSpriteToClone(sprite);
    return handle;
}

ResourceRef<SpriteResourceData, 0>
RdtiPhoneSpriteResourceLoader::clone(const ResourceRef<SpriteResourceData, 0>& sprite)
{
    ResourceRef<SpriteResourceData, 0> made = cloneNonSafe(sprite);
    if (!made)
        if (ResourceManager* manager = theDSLib->resourceManager) made = manager->getNonSafe("tools/broken");
    return made;
}

ResourceRef<SpriteResourceData, 0>
RdtiPhoneSpriteResourceLoader::cloneWithPalette(const ResourceRef<SpriteResourceData, 0>& sprite,
                                                const ResourceRef<SpriteResourceData, 0>& palette)
{
    ResourceRef<SpriteResourceData, 0> made = clone(sprite);
    if (made && palette)
        if (auto* loader = dynamic_cast<RdtiPhoneSpriteResourceLoader*>(made.getLoader()))
            loader->setPaletteToApply(palette);
    return made;
}

namespace {

// A palette with more distinct colours than this is not remapped.
constexpr std::size_t MAX_COLOUR_MAP_ENTRIES = 4096;

std::uint32_t pixelBytes(std::uint32_t format)
{
    return format == 3 ? 4 : 2;
}

std::uint32_t readPixel(const std::uint8_t* p, std::uint32_t format)
{
    return format == 3 ? le32(p) : le16(p);
}

void writePixel(std::uint8_t* p, std::uint32_t format, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    if (format == 3) {
        p[2] = std::uint8_t(v >> 16);
        p[3] = std::uint8_t(v >> 24);
    }
}

// The colour without its alpha bits, or false for a pixel that is not opaque.
bool colourOf(std::uint32_t pixel, std::uint32_t format, std::uint32_t& colour)
{
    // Only an alpha of zero gives false, so partly transparent pixels count as well. In format 2,
    // 0x1238 gives colour 0x1230 and true. The colour is set even when the result is false, which
    // buildColourMap relies on for replacements.
    switch (format) {
    case 1: colour = pixel & ~1u & 0xFFFF; return (pixel & 1) != 0;
    case 2: colour = pixel & ~0xFu & 0xFFFF; return (pixel & 0xF) != 0;
    case 3: colour = pixel & 0xFFFFFF; return (pixel >> 24) != 0;
    default: return false;
    }
}

const PalMapEntry* findColour(const std::vector<PalMapEntry>& map, std::uint32_t colour)
{
    // Binary search, so the map must be sorted by source, as buildColourMap leaves it.
    auto it = std::lower_bound(map.begin(), map.end(), colour,
                               [](const PalMapEntry& e, std::uint32_t c) { return e.source < c; });
    return it != map.end() && it->source == colour ? &*it : nullptr;
}

} // namespace

std::vector<PalMapEntry> RdtiPhoneSpriteResourceLoader::buildColourMap(const std::uint8_t* source,
                                                                       const std::uint8_t* palette,
                                                                       std::uint32_t pixels, std::uint32_t format)
{
    std::vector<PalMapEntry> map;
    if (format < 1 || format > 3) return map;
    // One extra place, because the limit is tested after the insertion that exceeds it.
    map.reserve(MAX_COLOUR_MAP_ENTRIES + 1);
    const std::uint32_t step = pixelBytes(format);
    for (std::uint32_t i = 0; i < pixels; ++i) {
        std::uint32_t colour = 0, replacement = 0;
        if (!colourOf(readPixel(source + i * step, format), format, colour)) continue;
        // The result is ignored on purpose: a fully transparent palette pixel still supplies its
        // colour bits, as the alpha comes from the picture later.
        colourOf(readPixel(palette + i * step, format), format, replacement);
        auto it = std::lower_bound(map.begin(), map.end(), colour,
                                   [](const PalMapEntry& e, std::uint32_t c) { return e.source < c; });
        // The first occurrence of a colour decides its replacement; later pairs with the same
        // source colour are skipped. Inserting at the lower bound keeps the map sorted.
        if (it != map.end() && it->source == colour) continue;
        map.insert(it, {colour, replacement});
        if (map.size() > MAX_COLOUR_MAP_ENTRIES) {
            // An empty map means no remapping at all, rather than a picture recoloured in part.
            map.clear();
            break;
        }
    }
    return map;
}

void RdtiPhoneSpriteResourceLoader::applyColourMap(const std::vector<PalMapEntry>& map, const std::uint8_t* source,
                                                   std::uint8_t* dest, std::uint32_t bytes, std::uint32_t format)
{
    // Source and dest may be the same buffer, as in cloneData: each pixel is read before it is
    // written and not visited again.
    if (dest != source) std::memcpy(dest, source, bytes);
    if (map.empty() || format < 1 || format > 3) return;
    const std::uint32_t step = pixelBytes(format);
    for (std::uint32_t at = 0; at + step <= bytes; at += step) {
        const std::uint32_t pixel = readPixel(source + at, format);
        std::uint32_t colour = 0;
        if (!colourOf(pixel, format, colour)) continue;
        const PalMapEntry* hit = findColour(map, colour);
        if (!hit) continue;
        // The pixel keeps its own alpha. In format 2, 0x1238 with the replacement 0xABC0 becomes
        // 0xABC8.
        const std::uint32_t alpha = format == 1 ? (pixel & 1) : format == 2 ? (pixel & 0xF) : (pixel & 0xFF000000u);
        writePixel(dest + at, format, hit->replacement | alpha);
    }
}

ResourceData* RdtiPhoneSpriteResourceLoader::cloneData() const
{
    // Neither the source nor the palette sprite should upload its first frame just because it is
    // loaded for copying.
    ScopedSkipAutoUpload skip;
    SimpleScopeTimer whole("cloneData including source load");
    ResourceLoader* sourceLoader = m_spriteToClone.getLoader();
    // This load is matched by an unload on both ways out, so the source stays in memory while its
    // frames are read.
    sourceLoader->load();
    SimpleScopeTimer afterLoad("cloneData after source sprite load");
    SpriteResourceData* source = static_cast<SpriteResourceData*>(sourceLoader->getData());
    if (!source) {
        sourceLoader->unload();
        return new SpriteResourceData();
    }
    RdtResourceFactory* factory = source->getFactory();
    const std::uint32_t format = source->getFormat();
    std::vector<SpriteResourceData::FrameInfo> frames;
    std::vector<PalMapEntry> map;
    for (unsigned i = 0; i < source->getFrameCount(); ++i) {
        SpriteResourceData::FrameInfo* src = source->getFrame(i);
        std::uint8_t* image = source->getDecompressedData(i); // a fresh copy, packed or not
        // Copied after decoding, so that f receives the geometry the decoding has just filled in.
        SpriteResourceData::FrameInfo f = *src;
        const std::uint32_t length = TextureVramManager::calcTexSize(format, std::uint32_t(f.textureSize.x.toInt()),
                                                                     std::uint32_t(f.textureSize.y.toInt()));
        // A frame that cannot be decoded becomes a zeroed image, so the copy keeps the same number
        // of frames and their order.
        if (!image) image = new std::uint8_t[length ? length : 1]();
        // The map is built once, from frame 0 while its image still has the original colours, and
        // then serves all later frames too.
        if (i == 0 && m_paletteToApply) {
            ResourceLoader* paletteLoader = m_paletteToApply.getLoader();
            paletteLoader->load();
            auto* palette = static_cast<SpriteResourceData*>(paletteLoader->getData());
            if (palette && palette->getFrameCount() > 0 && palette->getFormat() == format) {
                std::uint8_t* paletteImage = palette->getDecompressedData(0);
                const SpriteResourceData::FrameInfo* pf = palette->getFrame(0);
                const std::uint32_t paletteLength = TextureVramManager::calcTexSize(
                    format, std::uint32_t(pf->textureSize.x.toInt()), std::uint32_t(pf->textureSize.y.toInt()));
                // The smaller image limits the comparison, so neither is read past its end.
                if (paletteImage && format >= 1 && format <= 3)
                    map = buildColourMap(image, paletteImage, std::min(length, paletteLength) / pixelBytes(format),
                                         format);
                delete[] paletteImage;
            }
            paletteLoader->unload();
        }
        if (!map.empty()) {
            SimpleScopeTimer timer("copyWithPaletteTransform");
            applyColourMap(map, image, image, length, format);
        }
        // The copy's own key: the first above the source's that no cached block uses.
        std::uint32_t key = src->textureKey + 1;
        // If the source key is 1000 and 1001 is cached, the copy gets 1002. Each image enters the
        // cache before the next frame looks for a key, so the frames of one copy do not collide.
        while (factory && factory->isCached(key))
            ++key;
        if (factory) factory->addToCache(key, image);
        f.textureKey = key;
        f.data = image;
        // The image is now unpacked and its sizes are final, so getDecompressedData will copy it
        // instead of decoding it.
        f.flags = static_cast<std::uint16_t>((f.flags | SpriteResourceData::FRAME_GEOMETRY) &
                                             ~SpriteResourceData::FRAME_PACKED);
        f.storedLength = length;
        frames.push_back(f);
    }
    // A copy of the source sprite with frames of its own.
    SpriteResourceData* copy = new SpriteResourceData();
    copy->setFactory(factory);
    copy->setFormat(format);
    copy->setFrames(std::move(frames));
    copy->setOwnsFrameData(factory == nullptr);
    // The copy takes its own load on the parameters before the source is unloaded, since that may
    // release the source's hold on them.
    copy->setParams(source->getParamsRef());
    sourceLoader->unload();
    return copy;
}

} // namespace dslib
