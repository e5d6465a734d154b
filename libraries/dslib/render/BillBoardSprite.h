#pragma once
// The console-era animset sprite made from two binary resources: an
// animation table and the frame images it points into. It keeps the frame
// timing, boxes and centres of the console sprite; it draws nothing.
//
// Both resources are little-endian; every offset counts from the start of
// the resource's payload. Whole-pixel values are s16/u16, boxes are raw 20.12.
//
// Animation data:
//   u32 animation count A
//   A records of 36 bytes at 4 + 36 * i:
//     +0  u8  loop (non-zero: the animation loops)
//     +1  u8  absent (non-zero: no such animation)
//     +2  u16 reserved
//     +4  box: the animation's bounding box
//     +28 u16 frame count F (at most 256)
//     +30 u16 reserved
//     +32 u32 offset of F frame records
//   frame record, 16 bytes:
//     +0  u16 frame-image index (below the image count)
//     +2  u8  delay: the frame shows for this many updates (0 shows it for one)
//     +3  u8  trigger event
//     +4  u16 attack box count, +6 u16 vulnerable box count
//     +8  u32 offset of the attack boxes, +12 u32 offset of the vulnerable boxes
//   box, 24 bytes: s32 min x, y, z, then max x, y, z (raw 20.12)
//
// Frame images:
//   u32 image count I
//   I records of 16 bytes at 4 + 16 * i: s16 x, s16 y, u16 width, u16 height,
//   s16 centre x, s16 centre y, s16 mirrored centre x, s16 mirrored centre y
//
// Every count, offset and index is checked against the resource before use;
// data that does not fit leaves the sprite without animations.

#include "dslib/data/BinaryResource.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/render/Sprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dslib {

// The two resources a billboard sprite is made from.
struct BillBoardSpriteAnimset {
    std::string animationData;
    std::string frameImages;
};

// An animset of some sprite kind; only billboard animsets are made into sprites.
struct SpriteAnimset : BillBoardSpriteAnimset {
    enum Kind : std::uint32_t { KIND_BILLBOARD = 1 };
    std::uint32_t kind = 0;
};

class BillBoardSprite : public Sprite {
public:
    static constexpr unsigned MAX_FRAMES = 256;

    BillBoardSprite(const BillBoardSpriteAnimset& animset, unsigned animation, bool useVisibleBox);
    ~BillBoardSprite() override;

    bool hasAnimation(unsigned index) const override;
    // An index beyond the table changes nothing.
    void setAnimation(unsigned index) override;
    unsigned getAnimation() const override { return m_animationIndex; }
    // A frame beyond the animation changes nothing.
    void setFrame(unsigned frame) override;
    unsigned getTriggerEvent() const override;
    unsigned getFrameCount() const override;
    int getFrameDelay(unsigned frame) const override;
    basic_sVector<int> getCenter() const override;
    void render(const basic_sVector<int>& position, int depth) override;
    const Box* getBoundingBox() const override;
    const Box* getAttackBoxes() const override;
    const Box* getAttackBox() const override;
    unsigned getAttackBoxCount() const override;
    const Box* getVulnerableBoxes() const override;
    const Box* getVulnerableBox() const override;
    unsigned getVulnerableBoxCount() const override;
    const Box* getVisibleBox() const override { return &m_visibleBox; }

    unsigned getAnimationCount() const { return m_animationCount; }
    const BillBoardSpriteAnimset& getAnimset() const { return m_animset; }

    // Whether the two layouts above hold together: every count, offset and
    // index lies inside its resource. Only checked data is read.
    static bool checkImages(const std::uint8_t* data, std::uint32_t size, std::uint32_t& count);
    static bool checkAnimations(const std::uint8_t* data, std::uint32_t size, std::uint32_t imageCount,
                                std::uint32_t& count);

private:
    // The current animation record, decoded.
    struct Animation {
        bool loop = false;
        Box box;
        std::uint32_t frameCount = 0;
        std::uint32_t framesAt = 0;
    };
    // The current frame record with its boxes.
    struct Frame {
        std::uint8_t triggerEvent = 0;
        std::vector<Box> attackBoxes;
        std::vector<Box> vulnerableBoxes;
    };
    // The current frame image (whole pixels).
    struct Image {
        int x = 0, y = 0, width = 0, height = 0;
        int centerX = 0, centerY = 0;
        int mirroredCenterX = 0, mirroredCenterY = 0;
    };

    const std::uint8_t* frameRecord(unsigned frame) const;
    void showFrame(unsigned frame);

    ResourceRef<BinaryResourceData, 0> m_animationData;
    ResourceRef<BinaryResourceData, 0> m_frameImages;
    BillBoardSpriteAnimset m_animset;
    // Views into the two loaded resources, set only once both have been checked.
    const std::uint8_t* m_table = nullptr;
    const std::uint8_t* m_images = nullptr;
    std::uint32_t m_animationCount = 0;
    Animation m_animation;
    Frame m_frameRecord;
    Image m_image;
    bool m_hasAnimation = false;
    bool m_hasFrame = false;
    Box m_visibleBox;
    unsigned m_animationIndex = 0;
    bool m_useVisibleBox;
};

} // namespace dslib
