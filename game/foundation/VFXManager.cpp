/*
 * Turns effect broadcasts into sprites and particle bursts on the top screen. A sprite effect is a
 * record in m_effects tied by its sprite id to a sprite in m_spritePool, and the two are removed
 * together, whether by a kill message, the loss of the followed actor or the end of the animation
 * seen in update. Particle bursts leave no record: once added to the screen they run on their own,
 * so kill and actor messages do not reach them. Followed positions are borrowed pointers, so
 * ActorGoneEvent must arrive before the actor's memory is freed.
 */
#include "game/foundation/VFXManager.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/RootObject.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/particle/AnimSpriteRenderer.h"
#include "dslib/particle/Domains.h"
#include "dslib/particle/ParticleActions.h"
#include "dslib/particle/ParticleObject.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/Screens.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/foundation/GameActor.h"

namespace game {

namespace {

using dslib::particle::Action;
using dslib::particle::AnimSpriteRenderer;
using dslib::particle::BurstCreate;
using dslib::particle::ConditionalAction;
using dslib::particle::DestroyAlpha;
using dslib::particle::Disc;
using dslib::particle::Domain;
using dslib::particle::LineSegment;
using dslib::particle::MoveTo;
using dslib::particle::ParticleObject;
using dslib::particle::ParticleSystem;
using dslib::particle::Renderer;
using dslib::particle::Source;
using dslib::particle::StepAlpha;
using dslib::particle::Vec3;

// Looked up anew for each effect, so an effect joins the screen that is on top when it starts.
// Null while the engine's table or its screens are missing.
dslib::Object* topRoot()
{
    dslib::Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    return screens ? screens->getTopRoot() : nullptr;
}

// The sprite has stopped: it ran out, or it is held.
bool hasStopped(const dslib::NewSpriteObject& sprite)
{
    using S = dslib::NewSpriteObject;
    // Only playing without paused counts as running, so a paused effect is removed at the next
    // update rather than kept waiting.
    return (sprite.getAnimFlags() & (S::ANIM_PLAYING | S::ANIM_PAUSED)) != S::ANIM_PLAYING;
}

// Takes fixed-point values in which 4096 is one unit, so 6144 means 1.5.
Vec3 raw(int x, int y, int z)
{
    return Vec3::fromRaw(x, y, z);
}

constexpr std::uint8_t BURST_RENDERER_FLAGS = AnimSpriteRenderer::PER_PARTICLE_COLOR | AnimSpriteRenderer::NO_EFFECT;
constexpr unsigned BURST_START_DELAY = 6;
constexpr unsigned BURST_SIZE = 6;
constexpr std::uint32_t BURST_SPACING = 10; // frames between the bursts
constexpr int BURST_FADE_STEP = 68;
constexpr int BURST_FADED_ALPHA = 128;
// 205 / 4096 is about 0.05: a particle 80 pixels out is near 76 after one update and 72 after two,
// so it slows as it closes in.
constexpr int BURST_PULL = 205; // of 4096: the share of the way to the centre per update

} // namespace

bool VFXManager::ExecuteIfFrameGreaterThan::operator()() const
{
    // Strictly greater: a gate holding frame 100 is still shut at 100 and opens at 101.
    return dslib::RootObject::ms_frameCount > frame;
}

void VFXManager::receive(const VFXEvent& message)
{
    if (!message.position) return;
    spawnSpriteVFX(*message.position, message.spriteName, message.flags, message.killId);
}

void VFXManager::receive(const VFXKillEvent& message)
{
    // Goes through the whole list, as several effects may share a kill id. The sprite goes first
    // because the record holds the only link to it, and erase returns the next record, so the
    // iterator steps forward only when nothing was erased.
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        if (it->killId != message.killId) {
            ++it;
            continue;
        }
        m_spritePool.removeSprite(it->spriteId);
        it = m_effects.erase(it);
    }
}

void VFXManager::receive(const VFXParticleEvent& message)
{
    if (!message.position) return;
    spawnParticleVFX(*message.position, message.spriteName);
}

void VFXManager::receive(const ActorGoneEvent& message)
{
    if (!message.actor) return;
    // Effects are matched by the address of the position, not by its value, so another actor
    // standing on the same spot keeps its effects. Fixed effects hold null here and play on after
    // their sender is gone.
    const dslib::basic_sVector<int>* gone = &message.actor->getPosition();
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        if (it->followPosition != gone) {
            ++it;
            continue;
        }
        m_spritePool.removeSprite(it->spriteId);
        it = m_effects.erase(it);
    }
}

void VFXManager::spawnSpriteVFX(const dslib::basic_sVector<int>& pos, const char* name, unsigned flags, unsigned killId)
{
    // Each effect draws a fresh id from the counter, so effects that share a name or kill id still
    // have sprites of their own to remove.
    const std::uint32_t id = m_nextSpriteId++;
    m_effects.push_back(VFXInfo{(flags & VFXEvent::FIXED) ? nullptr : &pos, id, killId});
    dslib::NewSpriteObject* sprite = m_spritePool.createSprite(id, name ? name : "", pos, 0);
    if (!sprite) return;
    sprite->setCameraIndex(-1);
    sprite->setSwappedCameraIndex(-1);
    // One animation step per update, whatever the frame time.
    sprite->setUseFrameTime(false);
    sprite->playAnim(false, false);
    // 3277 / 4096 gives the 0.8 opacity.
    sprite->setOpacity((flags & VFXEvent::TRANSLUCENT) ? OPACITY_TRANSLUCENT : fx::ONE);
    if (dslib::Object* root = topRoot()) root->add(sprite);
    if (dslib::BillboardNewSprite* drawn = sprite->getSprite()) {
        if (flags & VFXEvent::MIRRORED)
            drawn->m_flags |= dslib::NewSprite::FLIP_H;
        else
            drawn->m_flags &= static_cast<std::uint8_t>(~dslib::NewSprite::FLIP_H);
    }
    // 99 or 101, which puts the effect on either side of a sender drawn at priority 100.
    sprite->setPriority((flags & VFXEvent::IN_FRONT) ? PRIORITY_IN_FRONT : PRIORITY_BEHIND);
}

void VFXManager::spawnParticleVFX(const dslib::basic_sVector<int>& pos, const char* name)
{
    dslib::ResourceManager* manager = theDSLib ? theDSLib->resourceManager : nullptr;
    dslib::ResourceRef<dslib::SpriteResourceData, 0> art;
    // Without a manager or a name the reference stays empty, and the burst is still built with it.
    if (manager && name) art = dslib::ResourceRef<dslib::SpriteResourceData, 0>(manager->get(name));
    Ref<Renderer> renderer(new AnimSpriteRenderer(art, BURST_RENDERER_FLAGS));

    auto* burst = new ParticleObject(BURST_CAPACITY, renderer, BURST_START_DELAY,
                                     ParticleObject::FOLLOW_PARENT | ParticleObject::MIRROR_ACTIVE |
                                         ParticleObject::MIRROR_VISIBLE | ParticleObject::HIDE_WHEN_DISABLED | 0x10 |
                                         ParticleObject::REMOVE_WHEN_EMPTY);
    burst->setFlags(burst->getFlags() | dslib::Object::FLAG_ACTIVE | dslib::Object::FLAG_OWNED);
    burst->setVisible(true);
    ParticleSystem& system = burst->m_particleSystem;
    // The root becomes the burst's parent and gives it its camera. With no root the burst stays
    // without a parent, which the last step of this method tests before deleting it.
    if (dslib::Object* root = topRoot()) {
        root->add(burst);
        burst->setCameraIndex(root->getCameraIndex());
        burst->setSwappedCameraIndex(root->getCameraIndex());
    }
    system.m_flags &= static_cast<std::uint8_t>(~(ParticleSystem::INACTIVE | ParticleSystem::HIDDEN));

    // Copies the position once, so a burst stays where it began even if the sender moves on or is
    // destroyed.
    const Vec3 centre(pos);
    // A ring of 50 to 80 pixels about the centre, facing the viewer; sizes 1.5 to 3.
    Source source(Ref<Domain>(new Disc(centre, raw(0, 0, -fx::ONE), 0x50000, 0x32000)), {}, {}, {},
                  Ref<Domain>(new LineSegment(raw(6144, 6144, 0), raw(12288, 12288, 0))), {}, {}, {}, {});

    const std::uint32_t now = dslib::RootObject::ms_frameCount;
    // Four gates, 10 frames apart: a burst asked for at frame 100 has gates holding 100, 110, 120
    // and 130. Four times BURST_SIZE is 24, exactly BURST_CAPACITY, so a change to either number
    // must change the capacity too.
    for (std::uint32_t k = 0; k < 4; ++k) {
        auto* gate =
            new ConditionalAction<ExecuteIfFrameGreaterThan>(ExecuteIfFrameGreaterThan{now + k * BURST_SPACING});
        gate->addSubAction(Ref<Action>(new BurstCreate(source, &system, BURST_SIZE, true)));
        system.m_actions.push_back(Ref<Action>(gate));
    }
    system.m_actions.push_back(Ref<Action>(new StepAlpha(0, BURST_FADE_STEP, Ref<Domain>(), true)));
    system.m_actions.push_back(Ref<Action>(new DestroyAlpha(BURST_FADED_ALPHA, false, Ref<Domain>(), true)));
    // The pull has no depth part, so particles close in across the screen only.
    system.m_actions.push_back(Ref<Action>(new MoveTo(centre, raw(BURST_PULL, BURST_PULL, 0), Ref<Domain>(), true)));
    // Without a screen the burst has no owner to remove it.
    if (!burst->getParent()) delete burst;
}

void VFXManager::update()
{
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        dslib::NewSpriteObject* sprite = m_spritePool.getFactorySprite(it->spriteId);
        if (!sprite) {
            ++it;
            continue;
        }
        // Tested before the move, so an effect that has ended is dropped without reading the
        // position it followed.
        if (hasStopped(*sprite)) {
            m_spritePool.removeSprite(it->spriteId);
            it = m_effects.erase(it);
            continue;
        }
        if (it->followPosition) sprite->setPosition(*it->followPosition);
        ++it;
    }
}

} // namespace game
