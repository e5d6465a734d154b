#pragma once
// The sprite that puts pictures on the screen: a sprite resource and the
// drawing state its owner gives it; render queues one textured quad into the
// command buffer, uploading the frame's texture when it is not in GL.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Vector.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/render/CommandBufferGLES.h"

#include <climits>
#include <cstdint>

namespace dslib {

class SpriteResourceData;

class NewSprite {
public:
    enum Flags : std::uint8_t {
        FLIP_H = 0x02,
        FLIP_V = 0x04,
        APPLY_ROTATION = 0x08,
        APPLY_SCALE = 0x10,
    };

    NewSprite() = default;
    virtual ~NewSprite();
    // position: 20.12 screen position before the camera offset; depth: the
    // render depth the camera handed out.
    virtual void render(const basic_sVector<int>& position, int depth) = 0;

    basic_sVector<int> m_size;     // 0: the frame's own size
    basic_sVector<int> m_rotation; // z: integer part is a 16-bit angle
    basic_sVector<int> m_pivot;
    basic_sVector<int> m_scale{X<int, 12u>(1), X<int, 12u>(1), X<int, 12u>(1)};
    std::uint16_t m_colour = 0x7FFF; // BGR555 tint
    std::int16_t m_opacity = fx::ONE;
    std::uint8_t m_unused = 0;
    std::uint8_t m_flags = 0;
};

class BillboardNewSprite : public NewSprite {
public:
    BillboardNewSprite();
    explicit BillboardNewSprite(const ResourceRef<SpriteResourceData, 0>& resource);
    ~BillboardNewSprite() override;
    BillboardNewSprite(const BillboardNewSprite&) = delete;
    BillboardNewSprite& operator=(const BillboardNewSprite&) = delete;

    void setResource(const ResourceRef<SpriteResourceData, 0>& resource);
    const ResourceRef<SpriteResourceData, 0>& getResource() const { return m_resource; }
    void setFrame(int frame);
    int getFrame() const { return m_currentFrame; }
    void render(const basic_sVector<int>& position, int depth) override;

    // Palettes have no effect on this device.
    void setPalette(const ResourceRef<ResourceData, 0>& palette, int count, int offset);
    void setPalette(const void* palette, int count, int offset);
    void resetPalette();
    void useMaxTexSize(bool on) { m_useMaxTexSize = on; }
    void recalcMaxTexSize() {}

    // Draws only the screen columns from `left` up to `right` (whole pixels,
    // where the quad lands after the camera's offset), as if the screen ended
    // there: a quad wholly outside, or a span with `right` not past `left`,
    // queues nothing drawn. A quad turned a quarter, half or three-quarter
    // turn is cut like an unturned one; one turned off the screen's axes is
    // drawn whole. Nothing is cut until this is called.
    void clipColumns(int left, int right);
    void clearClip() { clipColumns(INT_MIN, INT_MAX); }
    int getClipLeft() const { return m_clipLeft; }
    int getClipRight() const { return m_clipRight; }

    std::uint8_t m_opaque = 0;
    std::uint8_t m_batched = 0;

    std::uint32_t getTextureWidth() const { return m_textureWidth; }
    std::uint32_t getTextureHeight() const { return m_textureHeight; }
    std::uint32_t getTextureByteSize() const { return m_textureByteSize; }

private:
    SpriteResourceData* sprite() const;
    // Uploads the current frame's texture; returns its GL name (0 on failure).
    std::uint32_t upload();

    // What a quad is made of besides the sprite's own drawing state: the
    // frame's size on screen and its origin in the sprite (20.12), its
    // texture's size and format, where it is drawn and the camera offset.
    struct QuadSource {
        const basic_sVector<int>& display;
        const basic_sVector<int>& origin;
        std::uint32_t textureWidth, textureHeight, format;
        const basic_sVector<int>& position;
        int depth;
        const std::int32_t* global;
    };

    // The last quad queued and what it was made from besides the texture,
    // which is asked for on every draw (that keeps it loaded): a sprite drawn
    // again with nothing changed copies it.
    struct LastQuad {
        static constexpr int kInputs = 24; // whole groups of four
        const SpriteResourceData* data = nullptr;
        const void* frame = nullptr;
        std::int32_t inputs[kInputs] = {};
        std::uint16_t flags = 0;
        std::uint16_t indexCount = 0;
        CommandVertex vertices[4] = {};
    };
    // The steps of render, in its order.
    void listInputs(const QuadSource& q, std::int32_t inputs[LastQuad::kInputs]) const;
    std::uint16_t layQuad(const QuadSource& q, CommandVertex v[4]) const;
    void placeCorners(std::int64_t startX, std::int64_t startY, std::int64_t w, std::int64_t h, std::int64_t tx,
                      std::int64_t ty, float x[4], float y[4]) const;
    std::uint16_t commandFlags(std::uint32_t format, std::uint8_t alpha) const;
    // Cuts the quad to the clipped columns; false when nothing of it is left.
    bool cutToClip(CommandVertex v[4]) const;

    ResourceRef<SpriteResourceData, 0> m_resource;
    std::uint32_t m_textureByteSize = 0;
    [[maybe_unused]] std::int32_t m_paletteSlot = -1;
    std::uint32_t m_textureWidth = 0;
    std::uint32_t m_textureHeight = 0;
    [[maybe_unused]] std::uint16_t m_paletteOffset = 0;
    std::int16_t m_currentFrame = 0;
    std::uint8_t m_useMaxTexSize = 0;
    int m_clipLeft = INT_MIN;
    int m_clipRight = INT_MAX;
    LastQuad m_lastQuad;
};

} // namespace dslib
