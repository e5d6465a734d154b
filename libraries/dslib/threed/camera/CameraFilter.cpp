/*
 * Adjusts a camera's position, target and up vector in place, one filter step per call. No elapsed
 * time is passed in, so steps, gains and lags act per call. Most filters carry state between calls
 * and use the first one or two to fill it before their full formula applies. The lagged filter
 * alone can return false, once it was told to finish and has caught up.
 */
#include "dslib/threed/camera/CameraFilter.h"

#include "dslib/core/SinCosTable.h"

namespace dslib {

using Fx = X<int, 12u>;

namespace camera_math {

basic_uVector<int> roundedProduct(const basic_uVector<int>& v, Fx gain)
{
    auto one = [gain](Fx c) { return Fx::fromRaw(fx::mulRounded(c.raw(), gain.raw())); };
    return basic_uVector<int>(one(v.x), one(v.y), one(v.z));
}

// Raw 20.12 in, raw 20.12 out: (12288, 16384, 0), which is (3, 4, 0), gives 20480, or 5.0. Three
// squares can exceed a signed 64-bit sum, hence the unsigned arithmetic.
std::int64_t length(const basic_uVector<int>& v)
{
    unsigned __int128 sum = 0;
    for (std::int64_t c : {std::int64_t(v.x.raw()), std::int64_t(v.y.raw()), std::int64_t(v.z.raw())})
        sum += static_cast<unsigned __int128>(c * c);
    const std::uint64_t clamped = sum > ~std::uint64_t(0) ? ~std::uint64_t(0) : static_cast<std::uint64_t>(sum);
    return fixedmath::isqrt64(clamped);
}

void toUnitLength(basic_uVector<int>& v)
{
    // The length is an integer square root, so it fits the 32 bits the
    // vector code's normalisation takes.
    const auto len = static_cast<std::uint32_t>(length(v));
    // A zero vector has no direction and would mean a division by zero, so it is left alone.
    if (len == 0) return;
    auto one = [len](Fx c) { return Fx::fromRaw(fixedmath::normalizedComponent(c.raw(), len)); };
    v = basic_uVector<int>(one(v.x), one(v.y), one(v.z));
}

} // namespace camera_math

bool JitterSuppressionCameraFilter::applyFilter(basic_uVector<int>& position, basic_uVector<int>& target,
                                                basic_uVector<int>&)
{
    // Compares with the last accepted view, not the last input, so slow drift adds up. With a raw
    // threshold of 100 and a drift of 40 per call, 40 and 80 are held back and 120 passes.
    // Position and target are held or accepted together.
    if (camera_math::length(position - m_lastPosition) <= m_threshold.raw() &&
        camera_math::length(target - m_lastTarget) <= m_threshold.raw()) {
        position = m_lastPosition;
        target = m_lastTarget;
        return true;
    }
    m_lastPosition = position;
    m_lastTarget = target;
    return true;
}

bool LaggedPOVCameraFilter::applyFilter(basic_uVector<int>&, basic_uVector<int>& target, basic_uVector<int>&)
{
    // The first target is taken as is, so the view does not glide in from the initial value.
    if (!m_started) {
        m_smoothed = target;
        m_started = 1;
        return true;
    }
    // The gap is measured before the step, and the finish test below uses this same value. With a
    // lag of 1024 (0.25), a gap of 4096 closes by 1024.
    const basic_uVector<int> d = target - m_smoothed;
    m_smoothed += camera_math::roundedProduct(d, m_lag);
    target = m_smoothed;
    if (!m_finish) return true;
    return camera_math::length(d) > m_threshold.raw();
}

bool OrbitCameraFilter::applyFilter(basic_uVector<int>& position, basic_uVector<int>& target, basic_uVector<int>&)
{
    constexpr std::int32_t FULL_TURN = 360 * fx::ONE; // degrees
    // The angle is a running total applied to the position passed in, so the caller should supply
    // the unrotated position; feeding the result back would compound the turn. Unsigned addition
    // avoids signed overflow.
    m_angle = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_angle) + static_cast<std::uint32_t>(m_step));
    if (m_angle > FULL_TURN) m_angle -= FULL_TURN;
    // 65536/360 in 32.32 fixed point, then rounded to the table's 4096 steps.
    const std::uint64_t product = static_cast<std::uint64_t>(static_cast<std::int64_t>(m_angle)) * 0xB60B60B60BULL;
    const std::int32_t high = static_cast<std::int32_t>(product >> 32);
    // The added 0x800 makes up for the truncated constant: 90 degrees gives 0x3FFFFFF, which would
    // fall to entry 1023 without it and reaches 1024 with it. The mask folds a full turn to 0 and
    // -90 degrees to entry 3072.
    const unsigned index = static_cast<unsigned>((high + 0x800) >> 16) & 0xFFF;
    const std::int64_t sin = SinCosTable16[index * 2];
    const std::int64_t cos = SinCosTable16[index * 2 + 1];
    // Both offsets are taken before position is written, because the new z still needs the old x.
    // At 90 degrees an offset of (0, 10) in x and z becomes (10, 0).
    const std::int64_t dx = std::int64_t(position.x.raw()) - target.x.raw();
    const std::int64_t dz = std::int64_t(position.z.raw()) - target.z.raw();
    position.x =
        Fx::fromRaw(static_cast<std::int32_t>(target.x.raw() + fx::mulRounded64(sin, dz) + fx::mulRounded64(cos, dx)));
    position.z =
        Fx::fromRaw(static_cast<std::int32_t>(target.z.raw() + fx::mulRounded64(cos, dz) - fx::mulRounded64(sin, dx)));
    return true;
}

bool OrbitDistantCameraFilter::applyFilter(basic_uVector<int>& position, basic_uVector<int>& target,
                                           basic_uVector<int>& up)
{
    OrbitCameraFilter::applyFilter(position, target, up);
    m_scale = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_scale) + static_cast<std::uint32_t>(m_zoomStep));
    auto scaled = [this](Fx c) { return Fx::fromRaw(fx::mulRounded(c.raw(), m_scale)); };
    // The scale multiplies the coordinates themselves, not the offset from the target, and leaves
    // the height alone.
    position.x = scaled(position.x);
    position.z = scaled(position.z);
    return true;
}

bool RollCameraFilter::applyFilter(basic_uVector<int>& position, basic_uVector<int>&, basic_uVector<int>& up)
{
    const basic_uVector<int> v = position - m_lastPosition;
    // The acceleration is measured against the previous velocity after its gain, not the raw one.
    const basic_uVector<int> a = v - m_lastScaledVelocity;
    const basic_uVector<int> vk = camera_math::roundedProduct(v, m_velocityGain);
    const basic_uVector<int> ak = camera_math::roundedProduct(a, m_accelerationGain);
    // The first call has no earlier position, so its velocity is ignored. The second has a usable
    // velocity but no usable previous one, so the acceleration joins from the third call on.
    if (m_history == 1)
        up += vk;
    else if (m_history >= 2)
        up += vk + ak;
    // A zero up vector stays zero here; the manager's safety pass repairs it.
    camera_math::toUnitLength(up);
    m_lastScaledVelocity = vk;
    m_lastPosition = position;
    if (m_history < 2) ++m_history;
    return true;
}

void SpringCameraFilter::adjustVector(basic_uVector<int>& value, basic_uVector<int>& lastInput,
                                      basic_uVector<int>& lastOutput, basic_uVector<int>& lastStep)
{
    if (m_history == 0) {
        lastInput = value;
        lastOutput = value;
        return;
    }
    const basic_uVector<int> d = value - lastOutput;
    // Compares the input's movement with the output's last step, so it needs lastInput before it
    // is overwritten below.
    const basic_uVector<int> e = m_history == 2 ? (value - lastInput) - lastStep : basic_uVector<int>();
    lastInput = value;
    // With m_k1 and m_k2 at 2048 (0.5), lastOutput and lastStep at 0 and an input jumping from 0
    // to a steady 1000, the second call gives 500. The third gives 500 + 500 + 250 - 250 = 1000.
    const basic_uVector<int> out =
        lastOutput + lastStep + camera_math::roundedProduct(d, m_k1) + camera_math::roundedProduct(e, m_k2);
    value = out;
    lastStep = out - lastOutput;
    lastOutput = out;
}

bool SpringCameraFilter::applyFilter(basic_uVector<int>& position, basic_uVector<int>& target, basic_uVector<int>&)
{
    adjustVector(position, m_posInput, m_posOutput, m_posStep);
    adjustVector(target, m_targetInput, m_targetOutput, m_targetStep);
    // Counted after both vectors, so position and target go through the same start-up stage.
    if (m_history < 2) ++m_history;
    return true;
}

} // namespace dslib
