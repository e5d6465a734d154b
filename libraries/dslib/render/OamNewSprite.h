#pragma once
// A frame sprite of the console's hardware sprites: a palette-indexed sprite
// resource whose frames would become sprite attribute entries with their
// character data. Nothing here reaches a display, so frames are never
// prepared and render draws nothing.

#include "dslib/data/ResourceLoader.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/OamManager.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dslib {

class SpriteResourceData;

class OamNewSprite : public NewSprite {
public:
    // Palette formats of hardware sprites: 16 colours and 256 colours.
    enum : std::uint16_t { PALETTE_16 = 3, PALETTE_256 = 5 };

    // One hardware sprite of a prepared frame and the character data it owns.
    struct FrameEntry {
        OamEntry attributes;
        std::unique_ptr<std::uint8_t[]> data;
        std::uint32_t size = 0;
    };
    using Frame = std::vector<FrameEntry>;

    OamNewSprite() = default;
    ~OamNewSprite() override;
    OamNewSprite(const OamNewSprite&) = delete;
    OamNewSprite& operator=(const OamNewSprite&) = delete;

    // A new resource whose palette is not of a hardware format, or no
    // resource, leaves the sprite cleared.
    void setResource(const ResourceRef<SpriteResourceData, 0>& resource);
    void setFrame(int frame) { m_currentFrame = static_cast<std::int16_t>(frame); }
    void render(const basic_sVector<int>& position, int depth) override;
    // Releases the resource and every prepared frame.
    void clear();

    const ResourceRef<SpriteResourceData, 0>& getResource() const { return m_resource; }
    const std::vector<Frame>& getFrames() const { return m_frames; }
    const std::uint8_t* getPaletteData() const { return m_paletteData; }
    int getFrame() const { return m_currentFrame; }

private:
    // Hardware sprite entries are never built on this device.
    void createOamFrames() {}

    ResourceRef<SpriteResourceData, 0> m_resource;
    std::vector<Frame> m_frames;
    const std::uint8_t* m_paletteData = nullptr;
    std::int16_t m_currentFrame = -1;
};

} // namespace dslib
