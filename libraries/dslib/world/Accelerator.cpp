/*
 * Holds the shared gravity and terminal velocity and eases a speed towards a final value.
 * setMove() stores the values twice, as working and as starting copies; update() changes the
 * working speed and reset() restores all three.
 */
#include "dslib/world/Accelerator.h"

#include "dslib/world/WorldMath.h"

namespace dslib {

basic_sVector<int> Accelerator::ms_gravity = basic_sVector<int>::fromRaw(0, fx::ONE, 0);
basic_sVector<int> Accelerator::ms_terminal = basic_sVector<int>::fromRaw(0, fx::fromPixels(6), 0);

void Accelerator::setMove(const basic_sVector<int>& speed, const basic_sVector<int>& change,
                          const basic_sVector<int>& final)
{
    m_speed = m_startSpeed = speed;
    m_change = m_startChange = change;
    m_final = m_startFinal = final;
}

void Accelerator::setMove(const MoveParameter& move)
{
    setMove(move.speed, move.change, move.final);
}

void Accelerator::setMove(const basic_sVector<int>& change, const basic_sVector<int>& final)
{
    setMove(basic_sVector<int>(m_speed), change, final);
}

void Accelerator::update()
{
    using fx::fromPixels, fx::toPixels;
    // The change is a magnitude, since the comparison picks the direction. Speed 2.5, change 1 and
    // final 4 give 3, then 4; the clamp prevents overshoot. Once the whole pixels match, the speed
    // stays as it is, fraction included.
    auto step = [](std::int32_t speed, std::int32_t change, std::int32_t final) {
        const std::int64_t s = toPixels(speed), c = toPixels(change), f = toPixels(final);
        if (s < f) return fromPixels(static_cast<std::int32_t>(std::min(s + c, f)));
        if (s > f) return fromPixels(static_cast<std::int32_t>(std::max(s - c, f)));
        return speed;
    };
    m_speed = worldfx::vec(step(m_speed.x.raw(), m_change.x.raw(), m_final.x.raw()),
                           step(m_speed.y.raw(), m_change.y.raw(), m_final.y.raw()), m_speed.z.raw());
}

void Accelerator::reset()
{
    m_speed = m_startSpeed;
    m_change = m_startChange;
    m_final = m_startFinal;
}

} // namespace dslib
