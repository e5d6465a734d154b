#pragma once
// Plays the level's short visual effects: one-shot sprite animations that may
// follow a position, and particle bursts drawn in towards a point. Anybody
// asks by broadcasting a VFXEvent, VFXKillEvent or VFXParticleEvent; the level
// owns one manager and updates it once per frame after the camera step.
//
// A following effect reads the position it was given every frame. When the
// actor owning that position is destroyed the effect ends with it.

#include <cstdint>
#include <list>

#include "dslib/core/BroadcastMember.h"
#include "dslib/core/Vector.h"
#include "dslib/scene/SpriteFactory.h"
#include "game/foundation/VFXEvent.h"

namespace game {

class VFXManager : public dslib::BroadcastMember<VFXEvent>,
                   public dslib::BroadcastMember<VFXKillEvent>,
                   public dslib::BroadcastMember<VFXParticleEvent>,
                   public dslib::BroadcastMember<ActorGoneEvent> {
public:
    struct VFXInfo {
        const dslib::basic_sVector<int>* followPosition; // null: fixed
        std::uint32_t spriteId;
        std::uint32_t killId;
    };

    // True once the frame count has passed the frame it holds.
    struct ExecuteIfFrameGreaterThan {
        std::uint32_t frame = 0;
        bool operator()() const;
    };

    // Priorities of the effect sprites behind and in front of their sender.
    static constexpr int PRIORITY_BEHIND = 99;
    static constexpr int PRIORITY_IN_FRONT = 101;
    static constexpr int OPACITY_TRANSLUCENT = 3277;
    // Room in one burst's particle system: four bursts of six.
    static constexpr unsigned BURST_CAPACITY = 24;

    VFXManager() = default;
    VFXManager(const VFXManager&) = delete;
    VFXManager& operator=(const VFXManager&) = delete;
    ~VFXManager() override = default;

    void receive(const VFXEvent& message) override;
    void receive(const VFXKillEvent& message) override;
    void receive(const VFXParticleEvent& message) override;
    void receive(const ActorGoneEvent& message) override;

    // Starts one sprite effect of the named sprite at pos.
    void spawnSpriteVFX(const dslib::basic_sVector<int>& pos, const char* name, unsigned flags, unsigned killId);
    // Starts one particle burst of the named sprite around pos.
    void spawnParticleVFX(const dslib::basic_sVector<int>& pos, const char* name);
    // Ends finished effects and moves the following ones.
    void update();

    const std::list<VFXInfo>& getEffects() const { return m_effects; }
    const dslib::SpriteFactory& getSpritePool() const { return m_spritePool; }

private:
    std::uint32_t m_nextSpriteId = 0;
    std::list<VFXInfo> m_effects; // oldest first
    dslib::SpriteFactory m_spritePool;
};

} // namespace game
