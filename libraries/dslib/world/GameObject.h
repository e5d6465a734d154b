#pragma once
// The side-view world's object: a scene node with a velocity, a gravity, a
// spin, a cell in the space partition, optional collision with the level's
// segments and with other world objects, and optional solid edges other
// objects can stand on. Each update files the object, publishes its edges,
// applies gravity, moves it (through the segment collision when asked) and
// records how far it moved, which is what carries the riders of its edges.
//
// The base class draws nothing; the animation, flip and hit-box operations
// are empty defaults for subclasses to fill in. Values are 20.12 pixels, y
// downwards. A destroyed object leaves no pointer behind in the collision
// services, the partition or the camera.

#include <cstdint>
#include <string>

#include "dslib/core/Object.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/world/SpacePartition.h"

namespace dslib {

class GameObject;
class ResourceData;

// Optional hooks a world object may hold (not owned).
class GameObjectPhysicsController {
public:
    virtual ~GameObjectPhysicsController() = default;
    // False skips the velocity step.
    virtual bool updateVelocity(GameObject* object) = 0;
    // False skips the position step.
    virtual bool updatePosition(GameObject* object) = 0;
};

class GameObject : public Object {
public:
    static constexpr unsigned CLASS_ID = 2;

    // The world-object flag word (named apart from the scene node's flags).
    enum WorldFlags : std::uint16_t {
        WF_GRAVITY = 0x0001,
        WF_VECTOR_COLLISION = 0x0002,
        WF_ONE_WAY = 0x0004,
        WF_LEDGE_GUARD = 0x0008,
        WF_OBJECT_COLLISION = 0x0010,
        WF_GAME_VISIBLE = 0x0020,
        WF_CHECK_AT_REST = 0x0040,
        WF_PARTITION_STALE = 0x0080,
        WF_NO_PARTITION = 0x0100,
        WF_PASSIVE_TARGET = 0x0200,
        WF_FIXED_STEP = 0x0400,
        WF_TWO_SIDED = 0x0800,
        WF_DEFAULT = WF_ONE_WAY | WF_GAME_VISIBLE,
    };
    enum SolidEdges : std::uint8_t {
        EDGE_TOP = 0x01,
        EDGE_BOTTOM = 0x02,
        EDGE_LEFT = 0x04,
        EDGE_RIGHT = 0x08,
        EDGES_ALL = EDGE_TOP | EDGE_BOTTOM | EDGE_LEFT | EDGE_RIGHT,
        EDGE_TOP_ONE_WAY = 0x20,
    };
    enum Contacts : std::uint16_t {
        CONTACT_CEILING = 0x0001,
        CONTACT_GROUND = 0x0002,
        CONTACT_WALL_FACING_RIGHT = 0x0004,
        CONTACT_WALL_FACING_LEFT = 0x0008,
        CONTACT_SPAN = 0x0010,
        CONTACT_ONE_WAY = 0x0020,
        CONTACT_SURFACE_A = 0x0040,
        CONTACT_SURFACE_B = 0x0080,
        CONTACT_SURFACE_C = 0x0100,
        CONTACT_SURFACE_D = 0x0200,
    };
    // Class switches (ms_flags).
    enum ClassFlags : std::uint8_t {
        MS_OWNED_BY_PARENT = 0x01,
        MS_UNLOAD_WHEN_INACTIVE = 0x02,
        MS_UNLOAD_WHEN_INVISIBLE = 0x04,
    };
    static std::uint8_t ms_flags;

    GameObject();
    ~GameObject() override;

    bool instanceOf(unsigned id) const override;
    void update() override;
    void setActive(bool active) override;
    void render() override {}
    void setVisible(bool visible) override;
    // A move to a new place re-files the object in the space partition.
    void setPosition(const basic_sVector<int>& position) override;
    // The local box moved by the absolute position; not scaled.
    basic_sBox<int> getAbsBoundingBox() const override;
    // The absolute box in screen coordinates (minus the 2D camera's top-left).
    basic_sBox<int> getTouchBox() const override;
    basic_sVector<int> getScale() const override;
    basic_sVector<int> getRotation() const override;
    void setScale(const basic_sVector<int>&) override {}
    void setRotation(const basic_sVector<int>&) override {}

    virtual void setAnimation(const std::string&) {}
    virtual void setAnimation(const ResourceRef<ResourceData, 0>&) {}
    virtual void setAnimation(unsigned) {}
    virtual void setAnimation(unsigned char*) {}
    virtual unsigned getFrame() const { return 0; }
    virtual void setFrame(unsigned, int) {}
    virtual unsigned getFrameCount() const { return 0; }
    virtual void playAnim(bool, bool) {}
    virtual void pauseAnim() {}
    virtual void resumeAnim() {}
    virtual void stopAnim() {}
    virtual bool isAnimPlaying() const { return false; }
    virtual bool isAnimLooping() const { return false; }
    virtual bool isAnimLooped() const { return false; }
    virtual bool isAnimReversed() const { return false; }
    virtual void setFlipX(bool) {}
    virtual bool getFlipX() const { return false; }
    virtual void setFlipY(bool) {}
    virtual bool getFlipY() const { return false; }
    virtual void setUniformScale(int) {}
    // Told after a segment collision with the OR of the types hit.
    virtual void collidedWithVector(unsigned) {}
    virtual const basic_sBox<int>* getAttackBoxes() const { return nullptr; }
    virtual unsigned getAttackBoxCount() const { return 0; }
    virtual const basic_sBox<int>* getVulnerableBoxes() const { return nullptr; }
    virtual unsigned getVulnerableBoxCount() const { return 0; }
    // Told when `other` hit one of this object's solid edges, or overlapped it.
    virtual void collidedWith(GameObject*) {}

    void updateSpacePartition();
    void setUseSpacePartition(bool use);
    void setCheckObjectCollision(bool check, bool atRest, bool passive);
    void handleObjectCollision();
    void updateSolidPlatform();
    void updatePhysicsVelocity();
    void updatePhysicsPosition();
    void updateDefaultPhysicsPosition();
    void handleVectorCollision(const basic_sVector<int>& position, const basic_sVector<int>& velocity,
                               std::uint8_t types);
    basic_sBox<int> cellBoxToAbsBox(const basic_sBox<int>& box) const;
    void setPhysicsController(GameObjectPhysicsController* c) { m_pPhysicsController = c; }
    GameObjectPhysicsController* getPhysicsController() const { return m_pPhysicsController; }
    // Debug drawing: a marker at the position and the box, when active.
    void drawBoxes();

    std::uint16_t getWorldFlags() const { return m_worldFlags; }
    void setWorldFlags(std::uint16_t flags) { m_worldFlags = flags; }
    void setWorldFlag(std::uint16_t mask, bool on)
    {
        m_worldFlags = static_cast<std::uint16_t>(on ? (m_worldFlags | mask) : (m_worldFlags & ~mask));
    }
    const basic_sVector<int>& getVelocity() const { return m_velocity; }
    void setVelocity(const basic_sVector<int>& v) { m_velocity = v; }
    const basic_sVector<int>& getGravity() const { return m_gravity; }
    void setGravity(const basic_sVector<int>& g) { m_gravity = g; }
    const basic_sVector<int>& getSpin() const { return m_spin; }
    void setSpin(const basic_sVector<int>& s) { m_spin = s; }
    const basic_sVector<int>& getCarryVelocity() const { return m_carryVelocity; }
    void setCarryVelocity(const basic_sVector<int>& v) { m_carryVelocity = v; }
    const basic_sVector<int>& getPrevPosition() const { return m_prevPosition; }
    const basic_sVector<int>& getFrameDelta() const { return m_frameDelta; }
    SpacePartition::PositionKey getPartitionKey() const { return m_partitionKey; }
    std::int32_t getVectorSpanTop() const { return m_vectorSpanTop; }
    std::int32_t getVectorSpanBottom() const { return m_vectorSpanBottom; }
    std::uint8_t getSolidEdges() const { return m_solidEdges; }
    void setSolidEdges(std::uint8_t edges) { m_solidEdges = edges; }
    std::uint16_t getVectorContacts() const { return m_vectorContacts; }
    bool onGround() const { return (m_vectorContacts & CONTACT_GROUND) != 0; }

protected:
    basic_sVector<int> m_gravity;
    basic_sVector<int> m_velocity;
    basic_sVector<int> m_spin;
    basic_sVector<int> m_carryVelocity;
    basic_sVector<int> m_prevPosition;
    basic_sVector<int> m_frameDelta;
    SpacePartition::PositionKey m_partitionKey;
    std::int32_t m_vectorSpanTop = INT32_MIN;
    std::int32_t m_vectorSpanBottom = INT32_MAX;
    std::uint16_t m_worldFlags = WF_DEFAULT;
    std::uint8_t m_solidEdges = 0;
    std::uint16_t m_vectorContacts = 0;
    GameObjectPhysicsController* m_pPhysicsController = nullptr;
};

} // namespace dslib
