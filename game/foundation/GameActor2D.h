#pragma once
// The actor the title instantiates: a GameActor drawn with one billboard
// sprite, playing its sprite resource's frames for their own durations (in
// updates), with a table of named animation states (each a sprite resource,
// addressed by name or number) and the sprite's parameters: pivot
// ("center"), looping, fixed bounds ("bounds"), per-frame attack, vulnerable
// and attack-select boxes, and frame sound triggers ("sfxtrigger", resolved
// once through the title's sound-name table when a resource is applied).
// It draws and takes touches through the wrapping world's seam.
//
// Art memory: the actor holds at most one load of its current resource, and
// only when it was visible and active as the resource was applied; a cached
// state holds one load of its own for the actor's life.
//
// Bad data: a missing state resource is kept as an empty entry (switching to
// it shows "Tools/broken"); an absent parameter leaves its default; a sound
// trigger text that does not read as "name first second" (';' counting as a
// blank), or names no sound of the table, adds nothing.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/foundation/GameActor.h"

namespace dslib {
class BillboardNewSprite;
class SpriteResourceData;
} // namespace dslib

namespace game {

class GameActor2D : public GameActor {
public:
    static constexpr unsigned CLASS_ID = 1026;
    using Handle = dslib::ResourceRef<dslib::ResourceData, 0>;

    enum AnimFlags : std::uint8_t {
        ANIM_PLAYING = 0x01,
        ANIM_REVERSED = 0x02,
        ANIM_LOOPING = 0x04,
        ANIM_LOOPED = 0x08, // wrapped or ran out; also set for one frame
        ANIM_PAUSED = 0x10,
        ANIM_FIXED_BOUNDS = 0x20,
    };

    struct ResourceInfo {
        std::uint32_t id = 0;
        Handle resource;     // empty when no factory had the name
        bool cached = false; // holds one load of its own
    };
    struct AnimationSoundFxInfo {
        std::uint16_t sound; // number in the title's sound-name table
        std::uint8_t frame;
        std::uint8_t first;
        std::uint8_t second;
    };
    // One row of a subclass's constant state table.
    struct AnimationMapData {
        std::uint8_t stateId;
        const char* suffix;           // appended to the resource folder
        const AttackData* attackData; // may be null
        bool preload;                 // the state is added cached
    };
    using StateMap = std::map<std::string, ResourceInfo>;
    using BoxLists = std::vector<std::vector<dslib::basic_sBox<int>>>;
    using IdLists = std::vector<std::vector<std::int16_t>>;

    GameActor2D(const dslib::SpawnObject* spawn, const Handle& resource);
    // An empty folder shows "Tools/broken"; the number is not used.
    GameActor2D(const dslib::SpawnObject* spawn, const std::string& folder, unsigned);
    explicit GameActor2D(const dslib::SpawnObject* spawn);
    ~GameActor2D() override;
    GameActor2D(const GameActor2D&) = delete;
    GameActor2D& operator=(const GameActor2D&) = delete;

    bool instanceOf(unsigned id) const override;
    void update() override;
    void render() override;
    dslib::basic_sBox<int> getAbsBoundingBox() const override;
    dslib::basic_sBox<int> getBoundingBox() const override;
    dslib::basic_sBox<int> getTouchBox() const override { return getAbsBoundingBox(); }
    dslib::basic_sVector<int> getScale() const override;
    dslib::basic_sVector<int> getRotation() const override;
    void setScale(const dslib::basic_sVector<int>& scale) override;
    void setRotation(const dslib::basic_sVector<int>& rotation) override;
    // Only the first frame of a touch can start one on the actor (seen
    // through the seam); a held touch keeps answering from the touching flag.
    bool checkTouching(const dslib::InputEvent& event, bool check) const override;
    // By name through the resource manager (with its placeholder); does not
    // start playing.
    void setAnimation(const std::string& name) override;
    void setAnimation(const dslib::ResourceRef<dslib::ResourceData, 0>& resource) override { setResource(resource); }
    void setAnimation(unsigned) override {}
    using GameActor::setAnimation;
    unsigned getFrame() const override;
    unsigned getFrameCount() const override;
    void playAnim(bool loop, bool reverse) override { play(loop, reverse); }
    void stopAnim() override;
    bool isAnimPlaying() const override { return (m_animFlags & (ANIM_PLAYING | ANIM_PAUSED)) == ANIM_PLAYING; }
    bool isAnimLooping() const override { return (m_animFlags & ANIM_LOOPING) != 0; }
    bool isAnimLooped() const override { return (m_animFlags & ANIM_LOOPED) != 0; }
    bool isAnimReversed() const override { return (m_animFlags & ANIM_REVERSED) != 0; }
    void setFlipX(bool flip) override;
    bool getFlipX() const override;
    void setFlipY(bool flip) override;
    bool getFlipY() const override;
    void setUniformScale(int scale) override;
    const dslib::basic_sBox<int>* getAttackBoxes() const override { return firstBox(m_attackBoxes); }
    unsigned getAttackBoxCount() const override { return boxCount(m_attackBoxes); }
    const dslib::basic_sBox<int>* getVulnerableBoxes() const override { return firstBox(m_vulnerableBoxes); }
    unsigned getVulnerableBoxCount() const override { return boxCount(m_vulnerableBoxes); }

    dslib::basic_sVector<int> getCenter() const override;
    void play(bool loop, bool reverse) override;
    bool isPlaying() const override { return isAnimPlaying(); }
    // The first state (in name order) with this id and a resource; false,
    // showing "Tools/broken" and keeping the current state, when none.
    bool switchState(unsigned id) override;
    const dslib::basic_sBox<int>* getAttackSelBoxes() const override { return firstBox(m_attackSelBoxes); }
    int getAttackBoxID(unsigned index) const override { return frameId(m_attackBoxIds, index); }
    int getAttackSelBoxID(unsigned index) const override { return frameId(m_attackSelBoxIds, index); }
    int getVulnerableBoxID(unsigned index) const override { return frameId(m_vulnerableBoxIds, index); }
    dslib::basic_sBox<int> getAttackBox() const override { return worldBox(m_attackBoxes, false); }
    dslib::basic_sBox<int> getAttackSelBox() const override { return worldBox(m_attackSelBoxes, false); }
    dslib::basic_sBox<int> getVulnerableBox() const override { return worldBox(m_vulnerableBoxes, true); }
    unsigned getAttackSelBoxCount() const override { return boxCount(m_attackSelBoxes); }
    // -4096 when mirrored or turned round (rotation z's whole part in
    // 0x4000..0xBFFE), else 4096.
    int getFacingDir() const override;
    // Reads the frame sound triggers of a newly applied resource.
    virtual void loadCustomParams(const Handle& resource);

    void setResource(const Handle& resource);
    void setFrameAndCheckSfx(unsigned frame);
    void checkToPlaySFX();
    void updateLoadStatus();

    // Names are stored lower-cased without leading marks or blanks.
    static std::string sanitizeStateName(const std::string& name);
    bool addState(const std::string& name, const std::string& resourceName, unsigned id);
    bool addState(const std::string& name, const std::string& resourceName);
    bool addStateBySuffix(const std::string& name, const std::string& suffix, unsigned id);
    bool addStateBySuffix(const std::string& name, const std::string& suffix);
    bool addCachedStateBySuffix(const std::string& name, const std::string& suffix, unsigned id);
    bool addCachedStateBySuffix(const std::string& name, const std::string& suffix);
    // Sizes the attack data table to stateCount and adds a state "state<id>"
    // for every row whose id is below it; other rows are skipped.
    void mapAnimData(const AnimationMapData* rows, unsigned rowCount, unsigned stateCount);

    // Keeps this local box until a resource is applied that brings its own
    // "bounds" or none.
    void setFixedBoundingBox(const dslib::basic_sBox<int>& box)
    {
        m_boundingBox = box;
        m_animFlags |= ANIM_FIXED_BOUNDS;
    }

    const StateMap& getStates() const { return m_states; }
    const std::string& getResourceFolder() const { return m_folder; }
    void setResourceFolder(const std::string& folder) { m_folder = folder; }
    const Handle& getResource() const { return m_spriteResource; }
    bool isResourceLoaded() const { return m_resourceLoaded != 0; }
    std::uint8_t getAnimFlags() const { return m_animFlags; }
    std::int32_t getFrameTimeLeft() const { return m_frameTimeLeft; }
    void setFrameStep(std::int32_t step) { m_frameStep = step; }
    const std::vector<AnimationSoundFxInfo>& getSoundTriggers() const { return m_soundTriggers; }
    dslib::BillboardNewSprite* getSprite() const { return m_sprite; }

protected:
    void updateSprite();

private:
    void init();
    bool addCached(const std::string& name, bool added);
    static void release(ResourceInfo& info);
    dslib::SpriteResourceData* data() const;
    std::int32_t duration(unsigned frame) const;
    void readParams();
    const std::vector<dslib::basic_sBox<int>>* framesBoxes(const BoxLists& lists) const;
    const dslib::basic_sBox<int>* firstBox(const BoxLists& lists) const;
    unsigned boxCount(const BoxLists& lists) const;
    int frameId(const IdLists& ids, unsigned index) const;
    dslib::basic_sBox<int> worldBox(const BoxLists& lists, bool mirror) const;

    dslib::BillboardNewSprite* m_sprite = nullptr;
    std::int32_t m_frameStep = fx::ONE;
    std::int32_t m_frameTimeLeft = 0;
    std::uint16_t m_frame = 0;
    std::uint8_t m_animFlags = 0;
    BoxLists m_attackBoxes;
    IdLists m_attackBoxIds;
    BoxLists m_vulnerableBoxes;
    IdLists m_vulnerableBoxIds;
    BoxLists m_attackSelBoxes;
    IdLists m_attackSelBoxIds;
    std::uint32_t m_nextStateId = 0;
    std::string m_folder;
    StateMap m_states;
    std::vector<AnimationSoundFxInfo> m_soundTriggers;
};

} // namespace game
