#pragma once
// Sprites for the drawing tests and benches, served from memory: each frame
// is stored in the resource archive's packed frame encoding (made by the
// writer library mkrdt uses) and unpacked by the engine's sprite code on its
// first draw, exactly like a sprite read from "/Game.rdt".

#include "dslib/data/ResourceLoader.h"
#include "dslib/data/SpriteResourceData.h"

#include <cstdint>
#include <vector>

namespace testsupport {

using SpriteRef = dslib::ResourceRef<dslib::SpriteResourceData, 1>;

// Loads a sprite whose frames are the given stored frames; frame i gets the
// texture key keyBase + i * 0x20. The loaded data (and its frames) is freed
// with the loader.
class MemorySpriteLoader : public dslib::ResourceLoader {
public:
    MemorySpriteLoader(std::vector<std::vector<std::uint8_t>> storedFrames, unsigned format, std::uint32_t keyBase);
    ~MemorySpriteLoader() override;
    dslib::ResourceData* loadData() const override;

private:
    std::vector<std::vector<std::uint8_t>> m_frames;
    unsigned m_format;
    std::uint32_t m_keyBase;
};

// A width x height RGBA picture (four bytes a pixel, rows top to bottom)
// stored as one frame of the given format.
std::vector<std::uint8_t> storedFrame(const std::vector<std::uint8_t>& rgba, int width, int height,
                                      unsigned format = 3);

// A side x side frame of one opaque colour, stored in the given format.
std::vector<std::uint8_t> solidFrame(std::uint8_t r, std::uint8_t g, std::uint8_t b, int side = 16,
                                     unsigned format = 3);

// A one-frame sprite of one opaque colour with the given texture key.
SpriteRef solidSprite(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint32_t key, int side = 16);

} // namespace testsupport
