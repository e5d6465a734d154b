/*
 * Moves an object by working out its next position in raw 20.12 numbers and writing it back on
 * each step. The linear, smart and drift moves derive the position from the frame counter, and the
 * full sine bob from a running phase, so they overwrite whatever else moved the object. The
 * steering moves measure the way left from where the object stands now and call finish on arrival.
 * init has to come before the first run, because it records the position that later steps build
 * on.
 */
#include "dslib/scene/effects/MoveEffects.h"

#include "dslib/core/Math.h"
#include "dslib/core/Object.h"
#include "dslib/scene/effects/EffectMath.h"

#include <algorithm>
#include <cstdlib>

namespace dslib {

namespace {

// Below this distance (1/100 pixel) a steering move has arrived.
constexpr int ARRIVED = 41;

} // namespace

// The target pointer starts on the effect's own vector, so target() reads through one pointer
// whether or not a caller supplies another vector later.
MoveEffect::MoveEffect(const basic_uVector<int>& target, bool fromCurrent, unsigned startFrame, unsigned endFrame)
    : EffectObject(startFrame, endFrame), m_targetVec(target), m_targetPtr(&m_targetVec), m_fromCurrent(fromCurrent)
{}

void MoveEffect::init()
{
    // Without the flag m_startPos keeps its default-constructed value, and the linear moves and
    // speedGoal work from that.
    if (m_fromCurrent) m_startPos = position();
}

void MoveEffect::doStop()
{
    if (m_target) place(target());
}

void MoveEffect::setTargetPos(basic_uVector<int>* target)
{
    // Null switches back to the vector given at construction.
    m_targetPtr = target ? target : &m_targetVec;
}

basic_sVector<int> MoveEffect::position() const
{
    return m_target->getPosition();
}

void MoveEffect::place(const basic_sVector<int>& position)
{
    m_target->setPosition(position);
}

basic_sVector<int> MoveEffect::linearPosition() const
{
    int f;
    // An endless range has no fraction, so the factor is the number of ticks itself: after 3 ticks
    // f is 12288, and the object stands at start + 3 * (target - start).
    if (m_endFrame == NEVER_ENDS)
        f = fx::fromPixels(static_cast<int>(m_frameCounter - m_startFrame));
    else
        f = effectmath::tweenFraction(m_frameCounter, m_startFrame, m_endFrame);
    return effectmath::lerp(m_startPos, target(), f);
}

basic_sVector<int> MoveEffect::speedGoal() const
{
    // The target acts as an offset here: an object that started at x = 10 with a target x of 5
    // heads for 15.
    return target() + m_startPos;
}

bool MoveEffect::approachGoal(Approach& a)
{
    a.goal = speedGoal();
    a.position = position();
    a.distance = a.goal - a.position;
    a.length = effectmath::length(a.distance);
    // A true answer also promises a length of at least 41, so callers may divide by it.
    if (a.length >= ARRIVED) return true;
    place(a.goal);
    finish();
    return false;
}

void MoveEffect::stepTowardGoal(int speed)
{
    Approach a;
    if (!approachGoal(a)) return;
    const basic_sVector<int>& p = a.position;
    const basic_sVector<int>& d = a.distance;
    const int dist = a.length;
    // Capping the speed at the distance keeps the ratio at 4096 or less, so the step cannot pass
    // the goal. A speed of 2048 with 8192 left gives k = 1024, a quarter of the way.
    const std::int64_t k = effectmath::quotient(std::min(speed, dist), dist);
    place(p + effectmath::scaled(d, k));
}

MoveLinearEffect::MoveLinearEffect(const basic_uVector<int>& target, bool fromCurrent, unsigned startFrame,
                                   unsigned endFrame)
    : MoveEffect(target, fromCurrent, startFrame, endFrame)
{}

void MoveLinearEffect::run()
{
    place(linearPosition());
}

MoveLoopingLinearEffect::MoveLoopingLinearEffect(const basic_uVector<int>& loopStart, const basic_uVector<int>& target,
                                                 bool fromCurrent, unsigned startFrame, unsigned endFrame)
    : MoveEffect(target, fromCurrent, startFrame, endFrame), m_loopStart(loopStart)
{}

void MoveLoopingLinearEffect::run()
{
    // Later passes still interpolate from m_startPos; the loop-start position is shown just on the
    // jump step.
    if (m_frameCounter < m_endFrame) {
        place(linearPosition());
        return;
    }
    // The base counts on to 1, so the next pass runs without a second init.
    place(m_loopStart);
    m_frameCounter = 0;
}

MoveSineEffect::MoveSineEffect(const basic_uVector<int>& amplitude, bool fromCurrent, unsigned startFrame,
                               unsigned endFrame, unsigned short speed, unsigned short phase)
    : MoveEffect(amplitude, fromCurrent, startFrame, endFrame), m_speed(speed), m_phase(phase)
{}

int MoveSineEffect::step()
{
    // The phase moves before the table is read, so the first step already shows phase + speed. It
    // wraps at 16 bits, one full turn: a speed of 1024 comes round every 64 steps.
    m_phase = static_cast<std::uint16_t>(m_phase + m_speed);
    return effectmath::sine(m_phase);
}

void MoveSineEffect::run()
{
    // The offset is added to the fixed start position and not to the current one, so the bob
    // cannot drift.
    place(m_startPos + effectmath::scaled(target(), step()));
}

void MoveSineEffect::doStop()
{
    if (m_target) place(m_startPos);
}

void MoveSineEffect::bobAxis(int axis)
{
    const int s = step();
    // The current position is read back and one axis replaced, so another effect can move the
    // other axes at the same time.
    basic_sVector<int> p = position();
    auto& out = axis == 0 ? p.x : p.y;
    const int start = axis == 0 ? m_startPos.x.raw() : m_startPos.y.raw();
    const int amplitude = axis == 0 ? target().x.raw() : target().y.raw();
    out = X<int, 12u>::fromRaw(effectmath::add(start, fx::mulRounded(s, amplitude)));
    place(p);
}

void MoveSineEffect::restoreAxis(int axis)
{
    // position() dereferences the object, so this check has to come first.
    if (!m_target) return;
    basic_sVector<int> p = position();
    (axis == 0 ? p.x : p.y) = axis == 0 ? m_startPos.x : m_startPos.y;
    place(p);
}

void MoveSineXEffect::run()
{
    bobAxis(0);
}
void MoveSineXEffect::doStop()
{
    restoreAxis(0);
}
void MoveSineYEffect::run()
{
    bobAxis(1);
}
void MoveSineYEffect::doStop()
{
    restoreAxis(1);
}

MoveLinearRampEffect::MoveLinearRampEffect(const basic_uVector<int>& target, bool fromCurrent, unsigned startFrame,
                                           unsigned endFrame, int minStep, int maxStep, int rampFactor)
    : MoveEffect(target, fromCurrent, startFrame, endFrame), m_minStep(minStep), m_maxStep(maxStep),
      m_rampFactor(rampFactor)
{}

void MoveLinearRampEffect::init()
{
    // This replaces the base init without calling it: m_fromCurrent has no effect here and
    // m_startPos is left alone. The origin serves to measure the distance travelled.
    m_origin = position();
}

void MoveLinearRampEffect::run()
{
    Approach a;
    if (!approachGoal(a)) return;
    const basic_sVector<int>& goal = a.goal;
    const basic_sVector<int>& p = a.position;
    const basic_sVector<int>& d = a.distance;
    const int dist = a.length;
    const int travelled = effectmath::length(p - m_origin);
    // The step grows with the distance left and with the distance travelled, and the smaller one
    // wins. With a minimum of 1 pixel, a maximum of 5 and a factor of 1024 (0.25), 40 pixels left
    // and 4 travelled give 11, cut to 5, then 2. The minimum is applied last, so it also beats a
    // smaller maximum.
    int step = effectmath::add(m_minStep, fx::mulRounded(m_rampFactor, dist));
    step = std::min(step, m_maxStep);
    step = std::min(step, effectmath::add(m_minStep, fx::mulRounded(m_rampFactor, travelled)));
    step = std::max(step, m_minStep);
    // This lands without finishing; on the next step approachGoal finds no distance left and ends
    // the effect.
    if (dist < step) {
        place(goal);
        return;
    }
    basic_sVector<int> move = effectmath::scaled(d, effectmath::quotient(step, dist));
    if (move.x.raw() == 0 && move.y.raw() == 0) {
        // Too short a step to show: move by whole steps on the axes that differ.
        if (d.x.raw() != 0) move.x = X<int, 12u>::fromRaw(d.x.raw() > 0 ? step : -step);
        if (d.y.raw() != 0) move.y = X<int, 12u>::fromRaw(d.y.raw() > 0 ? step : -step);
    }
    place(p + move);
}

MoveSpeedEffect::MoveSpeedEffect(const basic_uVector<int>& target, bool fromCurrent, unsigned startFrame,
                                 unsigned endFrame, int speed, int acceleration, int minSpeed, int maxSpeed)
    : MoveEffect(target, fromCurrent, startFrame, endFrame), m_speed(speed), m_acceleration(acceleration),
      m_minSpeed(minSpeed), m_maxSpeed(maxSpeed)
{}

void MoveSpeedEffect::run()
{
    // The move uses the old speed, so the first step runs at the constructor's speed, not yet
    // clamped. With speed 4096, acceleration 6144 (1.5) and a maximum of 8192 the steps are 4096,
    // 6144, then 8192 instead of 9216.
    stepTowardGoal(m_speed);
    m_speed = std::min(std::max(fx::mulRounded(m_speed, m_acceleration), m_minSpeed), m_maxSpeed);
}

void MoveSpeedEffect::doStop()
{
    if (m_target) place(speedGoal());
}

MoveEaseEffect::MoveEaseEffect(const basic_uVector<int>& target, bool fromCurrent, unsigned startFrame,
                               unsigned endFrame, int speed, unsigned easeInLength, int easeInFactor,
                               unsigned easeOutStart, int easeOutFactor)
    : MoveEffect(target, fromCurrent, startFrame, endFrame), m_speed(speed), m_easeInLength(easeInLength),
      m_easeInFactor(easeInFactor), m_easeOutStart(easeOutStart), m_easeOutFactor(easeOutFactor)
{}

void MoveEaseEffect::run()
{
    stepTowardGoal(m_speed);
    const unsigned c = m_frameCounter, s = m_startFrame;
    // Both windows include their ends, so an ease-in length of 10 multiplies the speed on 11
    // counter values. Where the windows overlap the ease-in wins, and between them the speed stays
    // constant.
    if (s <= c && c <= s + m_easeInLength)
        m_speed = fx::mulRounded(m_speed, m_easeInFactor);
    else if (s + m_easeOutStart <= c && c <= m_endFrame)
        m_speed = fx::mulRounded(m_speed, m_easeOutFactor);
}

void MoveEaseEffect::doStop()
{
    if (m_target) place(speedGoal());
}

MoveDifEffect::MoveDifEffect(const basic_uVector<int>& target, bool fromCurrent, unsigned startFrame, unsigned endFrame,
                             int factor, basic_uVector<int> thresholds)
    : MoveEffect(target, fromCurrent, startFrame, endFrame), m_factor(factor), m_thresholds(thresholds)
{}

void MoveDifEffect::run()
{
    const basic_sVector<int> p = position();
    const basic_sVector<int> d = target() - p;
    // The test is for exact equality, which works because axisStep snaps an axis the whole way in
    // the end. The effect finishes on the step after the one that arrives.
    if (effectmath::isZero(d)) {
        finish();
        return;
    }
    auto axisStep = [this](int diff, int threshold) {
        // A negative threshold covers the whole distance at once. With factor 1024 and threshold
        // 1000, a difference of 8192 closes by 2048, then 1536, and so on until under 1000 is
        // left.
        if (threshold < 0 || std::llabs(diff) < threshold) return diff;
        const int share = fx::mulRounded(diff, m_factor);
        // A share that rounds to nothing would leave the axis short for good.
        return share != 0 ? share : diff;
    };
    const basic_sVector<int> move =
        effectmath::vec(axisStep(d.x.raw(), m_thresholds.x.raw()), axisStep(d.y.raw(), m_thresholds.y.raw()),
                        axisStep(d.z.raw(), m_thresholds.z.raw()));
    place(p + move);
}

namespace {

struct Weights {
    int first, second;
};

Weights smartWeights(bool easeIn, bool easeOut)
{
    if (easeIn && easeOut) return {fx::ONE, 0};
    if (easeIn) return {fx::ONE, fx::HALF};
    if (easeOut) return {fx::HALF, 0};
    // About 2/3 and 1/3 of 4096, the even spacing at which a cubic Bezier curve from 1 to 0 is a
    // straight line. An eased end instead repeats the end value, 4096 or 0, which makes the curve
    // flat there.
    return {2731, 1365};
}

} // namespace

MoveSmartEffect::MoveSmartEffect(const basic_uVector<int>& from, const basic_uVector<int>& to, unsigned startFrame,
                                 unsigned endFrame, bool easeIn, bool easeOut)
    : MoveEffect(to, false, startFrame, endFrame), m_from(from), m_weight1(smartWeights(easeIn, easeOut).first),
      m_weight2(smartWeights(easeIn, easeOut).second)
{}

void MoveSmartEffect::run()
{
    const int t = effectmath::tweenFraction(m_frameCounter, m_startFrame, m_endFrame);
    const int e = Math::bezierPercentageDecrease(X<int, 12u>::fromRaw(m_weight1), X<int, 12u>::fromRaw(m_weight2),
                                                 X<int, 12u>::fromRaw(t))
                      .raw();
    // e is the share of the start point still left. The two weights add up to 4096, so e = 1024
    // puts the object three quarters of the way along.
    place(effectmath::scaled(m_from, e) + effectmath::scaled(target(), fx::ONE - e));
}

DriftEffect::DriftEffect(const basic_uVector<int>& from, const basic_uVector<int>& velocity,
                         const basic_uVector<int>& to, unsigned startFrame, unsigned endFrame)
    : MoveEffect(to, false, startFrame, endFrame), m_from(from), m_end(to)
{
    // A range without a tween fraction lands on the end at once; its
    // velocity plays no part.
    const std::int64_t k = effectmath::degenerateRange(startFrame, endFrame)
                               ? 0
                               : fx::div64(std::int64_t(endFrame) - std::int64_t(startFrame), 3);
    // A cubic leaves its first point at three times the way to its control point per duration,
    // hence a third of the duration times the velocity. Over 30 ticks k is 40960 (10.0), so 1
    // pixel per tick puts the control point 10 pixels out.
    m_control = m_from + effectmath::scaled(basic_sVector<int>(velocity), k);
}

void DriftEffect::run()
{
    const std::int64_t t = effectmath::tweenFraction(m_frameCounter, m_startFrame, m_endFrame);
    const std::int64_t u = fx::ONE - t;
    const std::int64_t uu = fx::mul64(u, u), tt = fx::mul64(t, t);
    // These are the cubic Bezier weights; at t = 2048 they are 512, 1536, 1536 and 512. The end
    // point takes both of the last two, which brings the speed to zero on arrival, and at t = 4096
    // it has the full weight alone.
    const std::int64_t b0 = fx::mul64(u, uu);
    const std::int64_t b1 = 3 * fx::mul64(t, uu);
    const std::int64_t b2 = 3 * fx::mul64(t, fx::mul64(t, u));
    const std::int64_t b3 = fx::mul64(t, tt);
    place(effectmath::scaled(m_from, b0) + effectmath::scaled(m_control, b1) + effectmath::scaled(m_end, b2) +
          effectmath::scaled(m_end, b3));
}

} // namespace dslib
