/*
 * Builds palette-indexed sprites and their palettes from archive records. The sprite loader reads
 * the block head, the sprite header, the durations and the frames, widens each frame to its
 * texture width, then makes a palette loader for the block's palette record and loads it at once.
 * With a factory, images and colours sit in its use-counted block cache and are shared. Both
 * loaders return an object even on failure, only an emptier one, never null.
 */
#include "dslib/data/RdtPltResourceLoader.h"

#include "dslib/data/File.h"
#include "dslib/data/RdtRecords.h"
#include "port/Print.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace dslib {

RdtPltResourceLoader::RdtPltResourceLoader(RdtResourceFactory* factory, const File* file, std::uint32_t offset,
                                           std::uint8_t depth)
    : RdtResourceLoader(factory, file, offset), m_depth(depth)
{}

RdtPltResourceLoader::~RdtPltResourceLoader()
{
    if (getLoadCount() > 0) {
        delete m_data;
        dropData();
    }
}

std::uint16_t RdtPltResourceLoader::formatOfDepth(std::uint8_t depth)
{
    switch (depth) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 8: return 5;
    default: return 0;
    }
}

ResourceData* RdtPltResourceLoader::loadData() const
{
    auto* palette = new PltResourceData();
    palette->setFormat(formatOfDepth(m_depth));
    if (!m_file || !m_file->open("")) return palette;
    std::vector<std::uint8_t> record, member;
    // Two bytes for each of the 2^depth colours: depth 4 gives 32 bytes, depth 8 gives 512. The
    // member must be one byte longer, for the byte kept in front.
    const std::uint32_t length = 2u << m_depth;
    const bool ok = rdt::readRecord(*m_file, m_offset, record) &&
                    rdt::unpackMember(record.data(), std::uint32_t(record.size()), member) &&
                    member.size() >= 1 + std::size_t(length);
    m_file->close();
    if (!ok) {
        OSi_Printf("RdtPltResourceLoader: damaged palette record at %u\n", m_offset);
        return palette;
    }
    palette->setFirstByte(member[0]);
    // Without a factory there is no cache to hold the colours: none are kept.
    if (!m_factory) return palette;
    // A hit counts one more use of the cached block and a miss adds a block with one use, so the
    // palette holds one use either way.
    std::uint8_t* colours = m_factory->getFromCache(m_offset);
    if (!colours) {
        colours = new std::uint8_t[length];
        std::memcpy(colours, member.data() + 1, length);
        m_factory->addToCache(m_offset, colours);
    }
    palette->setColours(m_factory, m_offset, colours, length);
    return palette;
}

RdtPltSpriteResourceLoader::RdtPltSpriteResourceLoader(RdtResourceFactory* factory, const File* file,
                                                       std::uint32_t offset)
    : RdtResourceLoader(factory, file, offset)
{}

RdtPltSpriteResourceLoader::~RdtPltSpriteResourceLoader()
{
    if (getLoadCount() > 0) {
        delete m_data;
        dropData();
    }
}

namespace {

constexpr std::uint32_t kFrameHead = 8;

// The frame's index image at the texture width, or null when the member is
// damaged. Fills the frame's geometry.
std::uint8_t* indexImage(const std::vector<std::uint8_t>& member, unsigned bits, SpriteResourceData::FrameInfo& info)
{
    if (member.size() < kFrameHead) return nullptr;
    const std::uint32_t w = le16(member.data()), h = le16(member.data() + 2);
    const auto ox = static_cast<std::int16_t>(le16(member.data() + 4));
    const auto oy = static_cast<std::int16_t>(le16(member.data() + 6));
    const std::uint32_t W = SpriteResourceData::textureSide(w);
    // Four-bit rows pack two indices to a byte, an odd last index taking a byte of its own. A 10
    // by 3 picture with texture width 16 reads 5 bytes a row and writes 8, so the member needs 8 +
    // 15 bytes and the image takes 24.
    const std::uint64_t rowIn = bits == 4 ? (w + 1) / 2 : w;
    const std::uint64_t rowOut = bits == 4 ? W / 2 : W;
    if (member.size() - kFrameHead < rowIn * h) return nullptr;
    const std::uint64_t size = rowOut * h;
    auto* image = new std::uint8_t[size ? size : 1]();
    for (std::uint32_t y = 0; y < h; ++y)
        std::memcpy(image + y * rowOut, member.data() + kFrameHead + y * rowIn, rowIn);
    info.origin = basic_sVector<int>::fromRaw(fx::fromPixels(int(ox)), fx::fromPixels(int(oy)), 0);
    info.textureSize = basic_sVector<int>::fromRaw(fx::fromPixels(int(W)), fx::fromPixels(int(h)), 0);
    info.displaySize = basic_sVector<int>::fromRaw(fx::fromPixels(int(w)), fx::fromPixels(int(h)), 0);
    info.storedLength = std::uint32_t(size);
    info.flags = SpriteResourceData::FRAME_GEOMETRY;
    return image;
}

} // namespace

ResourceData* RdtPltSpriteResourceLoader::loadData() const
{
    auto* sprite = new SpriteResourceData();
    if (!m_file || !m_file->open("")) return sprite;
    File& file = *m_file;
    std::vector<std::uint32_t> params, records;
    if (!rdt::readSpriteBlockHead(file, m_offset, params, records)) {
        OSi_Printf("RdtPltSpriteResourceLoader: damaged sprite block at %u\n", m_offset);
        file.close();
        return sprite;
    }

    std::vector<std::uint8_t> content, header, durations, member;
    if (records.size() >= 3 && rdt::readRecord(file, records[0], content) &&
        rdt::unpackMember(content.data(), std::uint32_t(content.size()), header) && header.size() >= 8) {
        const std::uint32_t format = le16(header.data() + 6);
        const unsigned bits = indexBits(format);
        // The three leading records are not frames, so 8 records allow at most 5 frames even when
        // the header claims 10.
        std::uint32_t count = std::min<std::uint32_t>(le16(header.data()), std::uint32_t(records.size() - 3));
        // Only the palette formats read their images as indices; a ready image
        // of another format would be shorter than its texture size.
        if (format < 4 || format > 7) {
            OSi_Printf("RdtPltSpriteResourceLoader: sprite at %u has format %u, not a palette format\n", m_offset,
                       format);
            count = 0;
        }
        // Lost durations do not cost the frames: each then gets a duration of 0.
        if (count > 0 && !(rdt::readRecord(file, records[1], content) &&
                           rdt::unpackMember(content.data(), std::uint32_t(content.size()), durations)))
            durations.clear();

        std::vector<SpriteResourceData::FrameInfo> frames;
        const std::uint32_t keyBase = m_factory ? m_factory->getTexKeyBase() : 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t length = 0;
            SpriteResourceData::FrameInfo f{};
            std::uint8_t* image = nullptr;
            if (rdt::readRecordHead(file, records[3 + i], length)) {
                // The head has just been read, so the position is at the frame's content: a record
                // at 1000 gives key base + 1006. The key must be taken before readExact moves the
                // position.
                f.textureKey = keyBase + file.getPosition();
                content.resize(length);
                if (rdt::readExact(file, content.data(), length) && rdt::unpackMember(content.data(), length, member))
                    image = indexImage(member, bits, f);
            }
            if (!image) {
                OSi_Printf("RdtPltSpriteResourceLoader: frame %u of sprite at %u is damaged\n", i, m_offset);
                // Stopping here, rather than skipping on, keeps frame i of the sprite equal to
                // frame record i.
                break;
            }
            // The low four bits are dropped: 0x0123 gives 18.
            f.duration = 2 * i + 1 < durations.size() ? std::uint16_t(le16(durations.data() + 2 * i) >> 4) : 0;
            // The image is unpacked even when it is cached already, because indexImage also fills
            // in the geometry. On a hit the new copy is freed and the cached one takes its place.
            if (m_factory) {
                // A frame another sprite already holds shares its image.
                if (std::uint8_t* cached = m_factory->getFromCache(f.textureKey)) {
                    delete[] image;
                    image = cached;
                } else {
                    m_factory->addToCache(f.textureKey, image);
                }
            }
            f.data = image;
            frames.push_back(f);
        }
        sprite->setFactory(m_factory);
        // Without a factory no cache holds the images, so the sprite itself must own them.
        sprite->setOwnsFrameData(m_factory == nullptr);
        sprite->setFormat(format);
        sprite->setFrames(std::move(frames));

        // bits is 4 or 8 here, so the palette has 16 or 256 colours. The new loader reads through
        // its own clone of the file.
        ResourceRef<PltResourceData, 0> palette(
            new RdtPltResourceLoader(m_factory, m_file, records[2], std::uint8_t(bits)));
        palette.getLoader()->load();
        sprite->setPalette(palette);
    }

    // Parameters are attached only when the block lists exactly one offset, and even when the
    // sprite records above were unusable.
    if (params.size() == 1)
        sprite->setParams(ResourceRef<ParamsResourceData, 0>(new RdtParamsResourceLoader(nullptr, m_file, params[0])));

    file.close();
    return sprite;
}

} // namespace dslib
