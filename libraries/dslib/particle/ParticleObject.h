#pragma once
// The scene object that owns one particle system: the scene tree updates and
// draws it like any other object. It can follow its parent's position and
// copy the parent's active, visible and enabled states into the system
// (inactive or hidden), and it can take itself out of the tree once its
// system has run dry.
//
// Its setActive and setVisible act on the system's flags, not on the
// object's own scene flags.

#include "dslib/core/Object.h"
#include "dslib/particle/ParticleSystem.h"

#include <cstdint>

namespace dslib::particle {

class ParticleObject : public Object {
public:
    enum FollowFlags : std::uint8_t {
        FOLLOW_PARENT = 0x01,       // position := the parent's absolute position, every update
        MIRROR_ACTIVE = 0x02,       // system inactive while the parent is not active
        MIRROR_VISIBLE = 0x04,      // system hidden while the parent is not visible
        HIDE_WHEN_DISABLED = 0x08,  // system shown exactly while the parent is enabled recursively
        REMOVE_WHEN_EMPTY = 0x20,   // remove-pending once empty after the start delay
        DRAW_WITHOUT_OFFSET = 0x40, // current camera, offset zero
        DRAW_AT_OWN_DEPTH = 0x80,   // current camera, own position, position z as depth
    };

    // The object starts as any new scene object does.
    ParticleObject(unsigned int capacity, Ref<Renderer> renderer, unsigned int startDelay, std::uint8_t followFlags);
    ~ParticleObject() override;

    void update() override;
    // false: the system turns inactive and loses every particle at once.
    void setActive(bool active) override;
    void render() override;
    // false: the system is hidden (it keeps updating).
    void setVisible(bool visible) override;

    ParticleSystem& getParticleSystem() { return m_particleSystem; }

    ParticleSystem m_particleSystem;
    std::uint8_t m_followFlags;

private:
    void deactivateSystem();
    void hideSystem();
};

} // namespace dslib::particle
