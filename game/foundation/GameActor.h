#pragma once
// The base of every actor the title puts in a level or on a menu screen: a
// world object built from a level spawn record, driven once per frame by its
// state handler, with per-state attack data (damage, pushes, an entry
// effect), a facing, and a place in the space partition that follows every
// move. Drawing, animation and boxes belong to GameActor2D.
//
// Each frame: the handler's stateUpdate, push friction, the fall clamp, then
// the world object's own update. Values are 20.12 unless named otherwise.
//
// The attack data table is indexed by the handler's state; a state at or
// beyond the table's end counts as having no entry (no effect, damage 0, no
// push). The handler is not owned: whoever installs it deletes it.

#include <cstdint>
#include <vector>

#include "dslib/core/Box.h"
#include "dslib/core/FixedPoint.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/world/GameObject.h"
#include "dslib/world/LevelData.h"

namespace game {

class GenericStateHandler;

class GameActor : public dslib::GameObject {
public:
    static constexpr unsigned CLASS_ID = 1025;

    // One attacking state's data; constant tables of the actor classes.
    struct AttackData {
        bool holdVertical;   // in the push window vy is held at 0
        bool slowHorizontal; // in the push window vx loses 10% a frame
        bool windowOnly;     // no owner push; only holdVertical acts
        std::uint8_t startFrame;
        std::uint8_t endFrame;
        std::int32_t damage;
        std::int32_t ownerPushX, ownerPushY; // given to the attacker at startFrame
        std::int32_t hitPushX, hitPushY;     // given to a victim
        const char* effectName;              // entry effect's sprite, or null
        bool effectInFront;
    };

    // Null makes an actor with an all-zero spawn record.
    explicit GameActor(const dslib::SpawnObject* spawn);
    ~GameActor() override;

    bool instanceOf(unsigned id) const override;
    void update() override;
    void render() override {}
    // A move to a new place re-files the actor in the space partition, even
    // when the world object is marked as outside it.
    void setPosition(const dslib::basic_sVector<int>& position) override;
    using dslib::GameObject::setAnimation;
    void setAnimation(unsigned) override {}
    void setFlipX(bool flip) override { m_flipX = flip; }
    bool getFlipX() const override { return m_flipX != 0; }
    void setFlipY(bool flip) override { m_flipY = flip; }
    bool getFlipY() const override { return m_flipY != 0; }

    virtual dslib::basic_sVector<int> getCenter() const = 0;
    virtual void play(bool loop, bool reverse) = 0;
    virtual bool isPlaying() const = 0;
    virtual void takeDamage(unsigned, GameActor*) {}
    virtual bool switchState(unsigned) { return false; }
    virtual const dslib::basic_sBox<int>* getAttackSelBoxes() const = 0;
    virtual int getAttackBoxID(unsigned index) const = 0;
    virtual int getAttackSelBoxID(unsigned index) const = 0;
    virtual int getVulnerableBoxID(unsigned index) const = 0;
    virtual dslib::basic_sBox<int> getAttackBox() const = 0;
    virtual dslib::basic_sBox<int> getAttackSelBox() const = 0;
    virtual dslib::basic_sBox<int> getVulnerableBox() const = 0;
    virtual unsigned getAttackSelBoxCount() const = 0;
    virtual int getDamage() const;
    // Other may be null.
    virtual void handleCombatCollision(GameActor* other);
    // -4096 (left) or 4096 (right).
    virtual int getFacingDir() const = 0;
    virtual dslib::basic_sVector<int> getPushVectorFromAttack() const;
    virtual void disableMovement() { m_movementDisabled = 1; }
    virtual void enableMovement() { m_movementDisabled = 0; }
    virtual bool isMovementDisabled() const { return m_movementDisabled != 0; }

    // Gives the actor the next serial number and copies the record (if any).
    void initActor(const dslib::SpawnObject* spawn);
    // Broadcasts the current state's entry effect, if it has one.
    void playVFX();
    int getFacingDirS32() const { return fx::toPixels(getFacingDir()); }
    int getDamageMod() const { return m_damageMod; }
    void setDamageMod(unsigned mod) { m_damageMod = static_cast<std::int32_t>(mod); }
    void applyHitPush(const GameActor* attacker);
    void applyOwnerPush(std::uint8_t state);
    void incAttackId();
    dslib::basic_sVector<int> getScreenPosition() const;
    const dslib::basic_sBox<int>* calcGAAbsBoundingBox();
    const dslib::basic_sBox<int>* getGAAbsBoundingBox();

    GenericStateHandler* getStateHandler() const { return m_stateHandler; }
    void setStateHandler(GenericStateHandler* handler) { m_stateHandler = handler; }
    std::uint32_t getUniqueId() const { return m_uniqueId; }
    const dslib::SpawnObject& getSpawnRecord() const { return m_spawn; }
    // The record's parameter block lives in the level file: when the file
    // goes, the actor lets go of it (its settings were read at construction).
    void forgetSpawnParams() { m_spawn.params = nullptr; }
    int getLastSoundFrame() const { return m_lastSoundFrame; }
    void setLastSoundFrame(int frame) { m_lastSoundFrame = frame; }
    std::uint32_t getCurrentAnimState() const { return m_currentAnimState; }
    std::int32_t getFallLimit() const { return m_fallLimit; }
    void setFallLimit(std::int32_t limit) { m_fallLimit = limit; }
    bool isPushed() const { return m_pushed != 0; }
    void setPushScale(std::int32_t scale) { m_pushScale = scale; }
    void setFrictionHold(bool hold) { m_frictionHold = hold; }
    void setFixedDamage(bool fixed) { m_fixedDamage = fixed; }
    std::uint32_t getHitFlags() const { return m_hitFlags; }
    bool hasHit() const { return m_hasHit != 0; }
    std::uint8_t getAttackId() const { return m_attackId; }

protected:
    // The attack data of a state, or null (also for a state beyond the table).
    const AttackData* attackDataOf(std::uint32_t state) const;
    // The attack data of the handler's current state (low 8 bits), or null.
    const AttackData* currentAttackData() const;

    dslib::basic_sBox<int> m_cachedAbsBox;
    dslib::SpawnObject m_spawn;
    std::vector<const AttackData*> m_attackData;
    std::uint8_t m_frictionHold = 0;
    std::uint8_t m_boxDirty = 1;
    std::uint8_t m_fixedDamage = 0;
    std::uint8_t m_pushFrictionOn = 1;
    std::uint8_t m_resourceLoaded = 0;
    GenericStateHandler* m_stateHandler = nullptr;
    std::int32_t m_lastSoundFrame = -1;
    std::uint32_t m_currentAnimState = 0;
    dslib::ResourceRef<dslib::ResourceData, 0> m_spriteResource;
    std::uint8_t m_flipX = 0;
    std::uint8_t m_flipY = 0;
    std::uint8_t m_attackIdChanged = 0;
    std::uint8_t m_hasHit = 0;
    std::uint8_t m_pushed = 0;
    std::uint8_t m_movementDisabled = 0;
    std::uint8_t m_attackId = 0;
    std::uint32_t m_hitFlags = 0;
    std::uint32_t m_attackFlags = 0;
    std::int32_t m_baseDamage = 1;
    std::uint32_t m_uniqueId = 0;
    std::int32_t m_pushScale = fx::ONE;
    std::int32_t m_fallLimit = 0;
    std::int32_t m_damageMod = 0;
};

} // namespace game
