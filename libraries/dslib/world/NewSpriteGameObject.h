#pragma once
// A world object drawn by one sprite whose art is chosen by named states.
// Each state names a sprite resource; switching swaps the art, restarts the
// animation and tells every SpriteGameObjectEvent member. States can be
// gathered from every resource whose name begins with the object's base name
// (the rest of the name is the state). The sprite's parameters give the
// pivot, looping, a fixed bounding box and per-frame hit boxes.
//
// Art is loaded only while it may be drawn (see GameObject::ms_flags); the
// frame table is read only while a load is held, so queries on unloaded art
// answer 0 and animations on unloaded art do not move. Frame times are 20.12
// frames; one update consumes the animation speed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dslib/core/BroadcastMember.h"
#include "dslib/core/FixedPoint.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/world/GameObject.h"

namespace dslib {

class BillboardNewSprite;
class NewSpriteGameObject;
class SpriteResourceData;

struct SpriteGameObjectEvent {
    NewSpriteGameObject* object;
    std::uint32_t newState;
    std::uint32_t previousState;
};

class NewSpriteGameObject : public GameObject {
public:
    static constexpr unsigned CLASS_ID = 1;
    enum AutoStates { AUTO_STATES };
    enum AnimFlags : std::uint8_t {
        ANIM_PLAYING = 0x01,
        ANIM_REVERSED = 0x02,
        ANIM_LOOPING = 0x04,
        ANIM_LOOPED = 0x08,
        ANIM_PAUSED = 0x10,
        ANIM_FIXED_BOUNDS = 0x20,
    };
    struct ResourceInfo {
        std::uint32_t id = 0;
        ResourceRef<ResourceData, 0> resource;
        bool cached = false; // holds a load of its own
    };
    using Handle = ResourceRef<ResourceData, 0>;
    using StateMap = std::map<std::string, ResourceInfo>;
    using BoxLists = std::vector<std::vector<basic_sBox<int>>>;
    using IdLists = std::vector<std::vector<std::int16_t>>;

    NewSpriteGameObject(const std::string& baseName, AutoStates, const std::string& initialState);
    // The same for a literal state name (which would otherwise also fit the
    // name-number-flag form).
    NewSpriteGameObject(const std::string& baseName, AutoStates states, const char* initialState)
        : NewSpriteGameObject(baseName, states, std::string(initialState))
    {}
    NewSpriteGameObject(const std::string& baseName, AutoStates);
    explicit NewSpriteGameObject(const Handle& resource);
    // An empty name shows the broken-art resource; any other name is kept as
    // the base name and shows nothing until a state or resource is set.
    NewSpriteGameObject(const std::string& name, unsigned, bool);
    ~NewSpriteGameObject() override;

    bool instanceOf(unsigned id) const override;
    void update() override;
    void setActive(bool active) override;
    void render() override;
    void setVisible(bool visible) override;
    basic_sBox<int> getAbsBoundingBox() const override;
    basic_sBox<int> getBoundingBox() const override;
    basic_sVector<int> getScale() const override;
    basic_sVector<int> getRotation() const override;
    void setScale(const basic_sVector<int>& scale) override;
    void setRotation(const basic_sVector<int>& rotation) override;
    void setColor(unsigned short colour) override;
    void setOpacity(int opacity) override;

    void setAnimation(const std::string& name) override;
    void setAnimation(const ResourceRef<ResourceData, 0>& resource) override { setResource(resource); }
    void setAnimation(unsigned) override {}
    void setAnimation(unsigned char*) override {}
    unsigned getFrame() const override { return m_frame; }
    void setFrame(unsigned frame, int time) override;
    unsigned getFrameCount() const override;
    void playAnim(bool loop, bool reverse) override;
    void pauseAnim() override { m_animFlags |= ANIM_PAUSED; }
    void resumeAnim() override { m_animFlags &= static_cast<std::uint8_t>(~ANIM_PAUSED); }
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
    const basic_sBox<int>* getAttackBoxes() const override;
    unsigned getAttackBoxCount() const override;
    const basic_sBox<int>* getVulnerableBoxes() const override;
    unsigned getVulnerableBoxCount() const override;

    virtual int getFrameByTime() const;
    virtual int getFrameByTimeCount() const;
    virtual bool switchState(const std::string& name, bool matchPrefix);
    virtual const basic_sBox<int>* getAttackSelBoxes() const;
    virtual int getAttackBoxID(unsigned i) const;
    virtual int getAttackSelBoxID(unsigned i) const;
    virtual int getVulnerableBoxID(unsigned i) const;
    virtual basic_sBox<int> getAttackBox() const;
    virtual basic_sBox<int> getAttackSelBox() const;
    virtual basic_sBox<int> getVulnerableBox() const;
    virtual unsigned getAttackSelBoxCount() const;
    // Called after a new resource's parameters were read.
    virtual void loadCustomParams(const Handle&) {}

    static std::string sanitizeStateName(const std::string& name);
    bool autoStates(const std::string& prefix);
    bool addState(const std::string& name, const std::string& resourceName, unsigned id);
    bool addState(const std::string& name, const std::string& resourceName);
    bool addStateBySuffix(const std::string& name, const std::string& suffix, unsigned id);
    bool addStateBySuffix(const std::string& name, const std::string& suffix);
    bool addCachedStateBySuffix(const std::string& name, const std::string& suffix);
    bool addCachedStateBySuffix(const std::string& name, const std::string& suffix, unsigned id);
    bool changeBaseResource(const std::string& newBase, const std::string& stateName);
    bool hasState(const std::string& name, bool matchPrefix) const;
    bool switchState(unsigned id);
    std::string getStateName() const;

    void setResource(const Handle& resource);
    void initNSGO(const Handle& resource, unsigned);
    void incrementAnimationByTime(int time);
    void setAnimSpeed(int speed) { m_animSpeed = speed; }
    int getAnimSpeed() const { return m_animSpeed; }
    void resetAnimSpeed() { m_animSpeed = fx::ONE; }
    basic_sVector<int> getCenter() const;
    void updateLoadStatus();

    std::uint32_t getStateId() const { return m_stateId; }
    const StateMap& getStates() const { return m_states; }
    const Handle& getResource() const { return m_resource; }
    bool isLoaded() const { return m_loaded; }
    std::uint8_t getAnimFlags() const { return m_animFlags; }
    std::int32_t getFrameTimeLeft() const { return m_timeLeft; }
    const std::string& getBaseName() const { return m_baseName; }
    BillboardNewSprite& getSprite() { return *m_sprite; }

private:
    // Gathers states from the names the resource factories pass.
    struct AddStateFunctor {
        NewSpriteGameObject* object;
        std::string prefix;
        void operator()(const std::string& name) const;
    };

    void init();
    bool switchEntry(StateMap::iterator entry);
    void fallBackToBroken();
    static void release(ResourceInfo& info);
    static void releaseAll(StateMap& states);
    SpriteResourceData* data() const;
    std::int32_t duration(unsigned frame) const;
    // One frame step by the looping rules; false when a one-shot ended.
    bool step();
    void readParams();
    const std::vector<basic_sBox<int>>* framesBoxes(const BoxLists& lists) const;
    const basic_sBox<int>* firstBox(const BoxLists& lists) const;
    unsigned boxCount(const BoxLists& lists) const;
    int frameId(const IdLists& ids, unsigned i) const;
    basic_sBox<int> worldBox(const BoxLists& lists, bool mirror) const;

    std::unique_ptr<BillboardNewSprite> m_sprite;
    std::int32_t m_animSpeed = fx::ONE;
    std::int32_t m_timeLeft = 0;
    std::uint16_t m_frame = 0;
    std::uint8_t m_animFlags = 0;
    BoxLists m_attackBoxes;
    IdLists m_attackBoxIds;
    BoxLists m_vulnerableBoxes;
    IdLists m_vulnerableBoxIds;
    BoxLists m_attackSelBoxes;
    IdLists m_attackSelBoxIds;
    Handle m_resource;
    StateMap m_states;
    std::string m_baseName;
    std::uint32_t m_stateId = 0;
    std::uint32_t m_nextStateId = 5;
    bool m_loaded = false;
};

} // namespace dslib
