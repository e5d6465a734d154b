#pragma once
// The scene-tree node that shows an animated sprite resource. It binds the
// resource (by handle or by name through the resource manager, whose
// placeholder "tools/broken" stands in for a missing name) and holds one load
// of it from binding to unbinding; it owns the billboard sprite that draws
// it, steps the frame animation in 60 Hz ticks, can read the resource's
// parameter block (pivot, fixed bounds, default looping, per-frame hit boxes,
// frame sound triggers) and hands colour, opacity, scale and rotation to the
// sprite. Its absolute box is also its touch box.
//
// Bad data gets defaults and one debug line: a resource that is not a sprite
// binds as nothing, parameters of the wrong kind or size are skipped, and a
// looping animation whose frames all last 0 ticks steps at most one cycle per
// call instead of spinning.

#include "dslib/core/Object.h"
#include "dslib/data/ResourceLoader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dslib {

class BillboardNewSprite;
class SpriteResourceData;
class PltResourceData;

class NewSpriteObject : public Object {
public:
    static constexpr unsigned CLASS_ID = 1;

    struct AnimationSoundFxInfo {
        std::uint16_t sound;
        std::uint8_t frame;
        std::uint8_t first;
        std::uint8_t second;
    };

    // 0: the object draws through its own billboard sprite; any other value
    // makes no sprite (nothing is drawn).
    enum Type {
        TYPE_BILLBOARD = 0,
    };
    enum PivotType {
        PIVOT_ORIGIN = 0,
        PIVOT_RIGHT = 1,
        PIVOT_BOTTOM = 2,
        PIVOT_BOTTOM_RIGHT = 3,
        PIVOT_CENTRE = 4,
    };
    enum AnimFlags : std::uint8_t {
        ANIM_PLAYING = 0x01,
        ANIM_REVERSED = 0x02,
        ANIM_LOOPING = 0x04,
        ANIM_LOOPED = 0x08,
        ANIM_PAUSED = 0x10,
    };
    enum ObjectFlags : std::uint8_t {
        OBJ_BOX_VALID = 0x01,
        OBJ_CENTRE_SET = 0x02,
        OBJ_SOUND_TRIGGERS = 0x10,
        OBJ_USE_FRAME_TIME = 0x20,
    };

    // Maps a sound name to its number, or -1. Installed by the title.
    static int (*ms_pSFXTableFunc)(const std::string& name);
    // Attaches the sparkle preset 1, 2 or 3 of a layout's "vfx" key; installed
    // by the particle layer, which sits above this one.
    static void (*ms_pApplyVfxFunc)(NewSpriteObject* object, int preset);

    NewSpriteObject(const ResourceRef<ResourceData, 0>& resource, Type type = TYPE_BILLBOARD, bool loadParams = false);
    ~NewSpriteObject() override;

    bool instanceOf(unsigned id) const override;
    int assignFromJsonData(const Json::JsonValue* value) override;
    void update() override;
    void render() override;
    basic_sBox<int> getAbsBoundingBox() const override;
    // The frame's box, recomputed on every call (nothing cached).
    basic_sBox<int> getBoundingBox() const override;
    basic_sVector<int> getScale() const override;
    basic_sVector<int> getRotation() const override;
    void setScale(const basic_sVector<int>& scale) override;
    void setRotation(const basic_sVector<int>& rotation) override;
    void setColor(unsigned short color) override;
    void setOpacity(int opacity) override;
    std::string toString() const override;

    // The box of the frame current at the first call, kept from then on
    // (until the next binding or loadParams).
    virtual basic_sBox<int> getBoundingBox();
    // The first box of the current frame's list, in absolute coordinates;
    // all zero when the frame has none.
    virtual basic_sBox<int> getAttackBox() const;
    virtual basic_sBox<int> getAttackSelBox() const;
    virtual basic_sBox<int> getVulnerableBox() const;
    virtual unsigned getAttackBoxCount() const;
    virtual unsigned getAttackSelBoxCount() const;
    virtual unsigned getVulnerableBoxCount() const;

    // Binding. Nothing happens when the handle names the resource already bound.
    void setResource(const ResourceRef<ResourceData, 0>& resource, bool loadParams);
    void setResource(const std::string& name, bool loadParams);
    void loadParams();
    void loadSFXParams();
    // The bound sprite's palette; empty when nothing is bound.
    ResourceRef<PltResourceData, 0> getPalette() const;

    // Animation.
    void playAnim(bool loop, bool reverse);
    void playAnimUsingDefaults(bool reverse);
    void incrementAnimationByTime(unsigned ticks);
    void setFrame(unsigned frame);
    unsigned getFrame() const { return m_frame; }
    bool isAnimPlaying() const { return (m_animFlags & (ANIM_PLAYING | ANIM_PAUSED)) == ANIM_PLAYING; }
    void stopAnim() { m_animFlags = 0; }
    void pauseAnim() { m_animFlags |= ANIM_PAUSED; }
    void resumeAnim() { m_animFlags &= static_cast<std::uint8_t>(~ANIM_PAUSED); }
    void setUseFrameTime(bool use);

    void setCenter(PivotType pivot);

    std::uint8_t getAnimFlags() const { return m_animFlags; }
    std::uint8_t getObjectFlags() const { return m_objFlags; }
    int getTimeLeft() const { return m_timeLeft; }
    BillboardNewSprite* getSprite() const { return m_sprite; }
    SpriteResourceData* getSpriteData() const;
    ResourceLoader* getResourceLoader() const { return m_resource.getLoader(); }
    const std::vector<AnimationSoundFxInfo>& getSoundTriggers() const { return m_soundTriggers; }

protected:
    using BoxLists = std::vector<std::vector<basic_sBox<int>>>;
    using KeyLists = std::vector<std::vector<std::int16_t>>;

    std::vector<AnimationSoundFxInfo> m_soundTriggers;
    ResourceRef<SpriteResourceData, 0> m_resource;
    BillboardNewSprite* m_sprite = nullptr;
    BoxLists m_attackBoxes;
    KeyLists m_attackBoxKeys;
    BoxLists m_vulnerableBoxes;
    KeyLists m_vulnerableBoxKeys;
    BoxLists m_attackSelBoxes;
    KeyLists m_attackSelBoxKeys;
    std::uint16_t m_frame = 0;
    std::int16_t m_timeLeft = 0;
    std::uint8_t m_animFlags = 0;
    std::uint8_t m_objFlags = OBJ_USE_FRAME_TIME;

private:
    unsigned frameCount() const;
    std::int16_t durationOf(unsigned frame) const;
    void clearBoxLists();
    // Moves a local box by the pivot, scale and absolute position.
    basic_sBox<int> placed(const basic_sBox<int>& box) const;
    basic_sBox<int> firstBox(const BoxLists& lists) const;
    unsigned boxCount(const BoxLists& lists) const;
};

} // namespace dslib
