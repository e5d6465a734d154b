/*
 * Makes sprites without an archive: raw RGBA is converted and encoded into stored frames, and a
 * loader hands copies of those to a new sprite on each loadData. The pixel format is passed
 * separately to the encoder and to the loader, and the two must agree.
 */
#include "support/SpriteFixtures.h"

#include "lib/RdtWriter.h"

#include <algorithm>

namespace testsupport {

MemorySpriteLoader::MemorySpriteLoader(std::vector<std::vector<std::uint8_t>> storedFrames, unsigned format,
                                       std::uint32_t keyBase)
    : m_frames(std::move(storedFrames)), m_format(format), m_keyBase(keyBase)
{}

MemorySpriteLoader::~MemorySpriteLoader()
{
    // Frees the sprite only if a load is still counted.
    if (getLoadCount() > 0) {
        delete m_data;
        dropData();
    }
}

dslib::ResourceData* MemorySpriteLoader::loadData() const
{
    auto* sprite = new dslib::SpriteResourceData();
    std::vector<dslib::SpriteResourceData::FrameInfo> frames;
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        dslib::SpriteResourceData::FrameInfo f{};
        // The sprite is told below that it owns its frame data, so each load gives it fresh heap
        // copies and m_frames stays intact for another load.
        f.data = new std::uint8_t[m_frames[i].size()];
        std::copy(m_frames[i].begin(), m_frames[i].end(), f.data);
        f.storedLength = static_cast<std::uint32_t>(m_frames[i].size());
        f.flags = dslib::SpriteResourceData::FRAME_PACKED;
        // With a key base of 0x100, the third frame gets 0x140.
        f.textureKey = m_keyBase + static_cast<std::uint32_t>(i) * 0x20;
        frames.push_back(f);
    }
    sprite->setFormat(m_format);
    sprite->setFrames(std::move(frames));
    sprite->setOwnsFrameData(true);
    return sprite;
}

std::vector<std::uint8_t> storedFrame(const std::vector<std::uint8_t>& rgba, int width, int height, unsigned format)
{
    writer::RdtFrame f;
    f.width = static_cast<std::uint16_t>(width);
    f.height = static_cast<std::uint16_t>(height);
    // Only a pointer and the dimensions are passed, so rgba must hold at least width * height * 4
    // bytes.
    f.pixels = writer::rdtConvertRgba(rgba.data(), static_cast<std::uint32_t>(width),
                                      static_cast<std::uint32_t>(height), format);
    return writer::rdtEncodeFrame(f, format);
}

std::vector<std::uint8_t> solidFrame(std::uint8_t r, std::uint8_t g, std::uint8_t b, int side, unsigned format)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return storedFrame(rgba, side, side, format);
}

SpriteRef solidSprite(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint32_t key, int side)
{
    // The 3 matches solidFrame's default format; change both together.
    return SpriteRef(new MemorySpriteLoader({solidFrame(r, g, b, side)}, 3, key));
}

} // namespace testsupport
