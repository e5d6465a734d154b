/*
 * Keeps an actor's behaviour state and applies each change to the actor. Installing an owner
 * enters the default state, which goes through setNewState to the owner's animation and effects.
 * The bobbing step stands apart and steers the owner's y velocity.
 */
#include "game/foundation/GenericStateHandler.h"

#include "dslib/world/WorldMath.h"
#include "game/foundation/GameActor.h"

namespace game {

using dslib::worldfx::add;
using dslib::worldfx::neg;
using dslib::worldfx::rx;
using dslib::worldfx::ry;
using dslib::worldfx::rz;
using dslib::worldfx::sub;
using dslib::worldfx::vec;

void GenericStateHandler::receive(const dslib::Event<dslib::InputEvent>& event)
{
    if (event.data) m_lastInput = *event.data;
}

void GenericStateHandler::setOwner(GameActor* owner)
{
    m_owner = owner;
    setDefaultState(0);
}

void GenericStateHandler::setDefaultState(unsigned state)
{
    m_defaultState = state;
    setNewState(state);
}

void GenericStateHandler::setNewState(unsigned state)
{
    m_stateEntered = 0;
    m_previousState = m_currentState;
    m_currentState = state;
    // Without an owner the state numbers have still changed; only the actor's side is skipped.
    if (!m_owner) return;
    m_owner->setAnimation(state);
    m_owner->playVFX();
    // The new animation's sound triggers fire from its first frame.
    m_owner->setLastSoundFrame(-1);
}

// The limit is tested against the y velocity. With limit 0x1000 and step 0x100, a rising vy of
// 0x1000 becomes 0xF00; the smaller movement then makes d negative, so vy falls on to -0x1000 and
// turns.
void GenericStateHandler::sineYMovement(std::int32_t limit, std::int32_t step)
{
    if (!m_owner) return;
    const std::int32_t moved = ry(m_owner->getFrameDelta());
    const std::int32_t d = sub(moved, m_lastYMovement);
    std::int32_t vy = ry(m_owner->getVelocity());
    if (vy >= 0 && d > 0)
        vy = vy < limit ? add(vy, step) : sub(vy, step);
    else if (vy < 0 && d < 0)
        vy = vy > neg(limit) ? sub(vy, step) : add(vy, step);
    else if (vy < 0 && d > 0)
        vy = add(vy, step);
    else
        vy = sub(vy, step);
    const dslib::basic_sVector<int>& v = m_owner->getVelocity();
    m_owner->setVelocity(vec(rx(v), vy, rz(v)));
    m_lastYMovement = moved;
}

std::uint32_t GenericStateHandler::getDistance(unsigned a, unsigned b, bool signedOrder)
{
    // With signedOrder, 3 and 5 give 0xFFFFFFFE, which reads as -2 when signed.
    return (signedOrder || a > b) ? a - b : b - a;
}

} // namespace game
