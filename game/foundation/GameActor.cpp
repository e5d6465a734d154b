/*
 * Runs an actor's frame and its combat rules on top of the engine's world object. In update the
 * state handler acts first, so a velocity it sets is braked by push friction and capped by the
 * fall limit in the same frame, before the base update runs. Damage, pushes and entry effects come
 * from the AttackData entry that the handler's current state selects; a hit thus travels from the
 * attacker's table to the victim's velocity. Facing and boxes come from virtual methods of derived
 * classes.
 */
#include "game/foundation/GameActor.h"

#include "dslib/core/BroadcastMember.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/world/Accelerator.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/SpacePartition.h"
#include "dslib/world/WorldMath.h"
#include "game/foundation/GenericStateHandler.h"
#include "game/foundation/VFXEvent.h"

namespace game {

using dslib::worldfx::rx;
using dslib::worldfx::ry;
using dslib::worldfx::rz;
using dslib::worldfx::sub;
using dslib::worldfx::vec;

namespace {

// Serial numbers of actors for the whole run; the first actor gets 1.
std::uint32_t s_uniqueID = 0;

// A push friction step keeps 3891/4096 (about 95%) of the speed.
constexpr std::int32_t kPushFriction = 3891;
// Inside an owner push window a slowed actor keeps 90% of its speed.
constexpr std::int32_t kWindowSlow = 3686;

} // namespace

GameActor::GameActor(const dslib::SpawnObject* spawn)
{
    m_fallLimit = ry(dslib::Accelerator::getTerminal());
    initActor(spawn);
}

GameActor::~GameActor()
{
    // Effects and cutscene steps that follow this actor let go of it first.
    dslib::BroadcastMember<ActorGoneEvent>::broadcast(ActorGoneEvent{this});
    // The flag tells whether this actor holds a load on the art, so loads and unloads stay paired.
    // The loader is reached through the handle, which is therefore reset last.
    if (m_resourceLoaded && m_spriteResource) m_spriteResource.getLoader()->unload();
    m_resourceLoaded = 0;
    m_attackData.clear();
    m_spriteResource.reset();
    // The world object leaves the collision list and the partition.
}

void GameActor::initActor(const dslib::SpawnObject* spawn)
{
    m_uniqueId = ++s_uniqueID;
    if (spawn) m_spawn = *spawn;
    setWorldFlag(WF_VECTOR_COLLISION, true);
}

bool GameActor::instanceOf(unsigned id) const
{
    return id == CLASS_ID || dslib::GameObject::instanceOf(id);
}

void GameActor::update()
{
    if (m_stateHandler) m_stateHandler->stateUpdate();
    if (!m_frictionHold && m_pushed && m_pushFrictionOn && (m_vectorContacts & CONTACT_GROUND)) {
        const std::int32_t vx = rx(m_velocity);
        std::int32_t slowed = fx::mulRounded(vx, kPushFriction);
        // Rounded to nearest, the step holds speeds of up to 9/4096 where
        // they are: such a speed is spent at once, so that every push ends.
        if (slowed == vx) slowed = 0;
        m_velocity.x = ::X<int, 12u>::fromRaw(slowed);
        if (slowed == 0) m_pushed = 0;
    }
    // Clamp before the gravity step so that the step lands exactly on the
    // limit and never beyond it.
    const std::int32_t g = ry(m_gravity);
    // With a limit of 8192 and gravity of 512, a speed of 8000 is cut to 7680, and 7680 + 512
    // gives 8192. The test adds in 64 bits, so the sum cannot wrap.
    if (std::int64_t(g) + ry(m_velocity) > m_fallLimit) m_velocity.y = ::X<int, 12u>::fromRaw(sub(m_fallLimit, g));
    dslib::GameObject::update();
    m_boxDirty = 1;
}

void GameActor::setPosition(const dslib::basic_sVector<int>& position)
{
    if (position == m_position) return;
    dslib::Object::setPosition(position);
    // The base position must be set first, since the box passed here is taken at the new place.
    // The returned key replaces the old one for the next move.
    if (dslib::SpacePartition* sp = theDSLib ? theDSLib->spacePartition : nullptr)
        m_partitionKey = sp->moveObject(this, m_partitionKey, getAbsBoundingBox(), false);
}

const GameActor::AttackData* GameActor::attackDataOf(std::uint32_t state) const
{
    return state < m_attackData.size() ? m_attackData[state] : nullptr;
}

const GameActor::AttackData* GameActor::currentAttackData() const
{
    if (!m_stateHandler) return nullptr;
    // Only the low 8 bits pick the entry: state 0x105 reads entry 5.
    return attackDataOf(m_stateHandler->getCurrentState() & 0xFFu);
}

int GameActor::getDamage() const
{
    // With base 1 and modifier 2, fixed damage gives 3, an empty table gives 1 (no modifier), an
    // entry of 5 gives 7, and a state without an entry gives 0.
    if (m_fixedDamage) return m_baseDamage + m_damageMod;
    if (m_attackData.empty()) return m_baseDamage;
    const AttackData* data = currentAttackData();
    return data ? data->damage + m_damageMod : 0;
}

void GameActor::handleCombatCollision(GameActor* other)
{
    if (!other) return;
    other->takeDamage(0, this);
    m_hitFlags |= m_attackFlags;
    m_hasHit = 1;
}

dslib::basic_sVector<int> GameActor::getPushVectorFromAttack() const
{
    const AttackData* data = currentAttackData();
    return data ? vec(data->hitPushX, data->hitPushY, 0) : vec(0, 0, 0);
}

void GameActor::playVFX()
{
    const AttackData* data = m_attackData.empty() ? nullptr : currentAttackData();
    if (!data || !data->effectName) return;
    std::uint32_t flags = VFXEvent::TRANSLUCENT;
    if (getFlipX()) flags |= VFXEvent::MIRRORED;
    if (data->effectInFront) flags |= VFXEvent::IN_FRONT;
    // The event carries the address of m_position, not a copy, so it is valid only while the actor
    // lives.
    dslib::BroadcastMember<VFXEvent>::broadcast(VFXEvent{&m_position, data->effectName, flags, m_uniqueId});
}

void GameActor::applyHitPush(const GameActor* attacker)
{
    const dslib::basic_sVector<int> p = attacker->getPushVectorFromAttack();
    std::int32_t x = fx::mulRounded(rx(p), m_pushScale);
    const std::int32_t y = fx::mulRounded(ry(p), m_pushScale);
    m_pushed = 1;
    // Facing is 1.0 or -1.0 in 20.12 and acts as a sign: a push of 8192 at scale 2048 is 4096, or
    // -4096 from an attacker facing left. The result replaces the old velocity, so an attacker
    // without an entry stops the victim.
    x = fx::mulRounded(x, attacker->getFacingDir());
    m_velocity = vec(x, y, rz(p));
}

void GameActor::applyOwnerPush(std::uint8_t state)
{
    const AttackData* d = attackDataOf(state);
    if (!d) return;
    const unsigned f = getFrame();
    // Both ends are excluded. With frames 3 to 6, frame 3 gives the push, 4 and 5 brake or hold,
    // and 6 stops horizontal motion.
    const bool inside = d->startFrame < f && f < d->endFrame;
    if (d->windowOnly) {
        if (inside && d->holdVertical) m_velocity.y = 0;
        return;
    }
    if (d->startFrame > d->endFrame) return;
    if (f == d->startFrame) {
        m_velocity = vec(fx::mulRounded(d->ownerPushX, getFacingDir()), d->ownerPushY, rz(m_velocity));
    } else if (inside) {
        if (d->slowHorizontal) m_velocity.x = ::X<int, 12u>::fromRaw(fx::mulRounded(rx(m_velocity), kWindowSlow));
        if (d->holdVertical) m_velocity.y = 0;
    } else if (f == d->endFrame) {
        m_velocity.x = 0;
    }
}

void GameActor::incAttackId()
{
    m_attackId = static_cast<std::uint8_t>((m_attackId + 1) & 3);
    m_attackIdChanged = 1;
}

dslib::basic_sVector<int> GameActor::getScreenPosition() const
{
    const dslib::Camera2D* camera = theDSLib ? theDSLib->camera2D : nullptr;
    return camera ? m_position - camera->m_position : m_position;
}

const dslib::basic_sBox<int>* GameActor::calcGAAbsBoundingBox()
{
    m_boxDirty = 0;
    m_cachedAbsBox = getAbsBoundingBox();
    return &m_cachedAbsBox;
}

const dslib::basic_sBox<int>* GameActor::getGAAbsBoundingBox()
{
    return m_boxDirty ? calcGAAbsBoundingBox() : &m_cachedAbsBox;
}

} // namespace game
