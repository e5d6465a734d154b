#pragma once
// Two position effects with a state of their own. The shake jitters an object
// around its place, out to a random offset and back, with an amplitude that
// grows or shrinks over the frame range, and hands the object back to its
// place when the list removes it. The spring pulls an object toward a target
// with a damped spring, overshooting and settling, and snaps onto the target
// once its velocity has died down.

#include "dslib/core/EffectObject.h"
#include "dslib/core/Vector.h"

#include <cstdint>

namespace dslib {

class ShakeEffect : public EffectObject {
public:
    // The clock the random generator is seeded from (the last tick read, in
    // microseconds); replaceable so that a shake can be repeated.
    using TickSource = std::uint32_t (*)();
    static TickSource ms_tickSource;

    ShakeEffect(unsigned startFrame, unsigned endFrame, const basic_uVector<int>& fromAmplitude,
                const basic_uVector<int>& toAmplitude, int maxStep);
    void init() override;
    void deinit() override;
    void run() override;

    const basic_sVector<int>& getOffset() const { return m_offset; }
    const basic_sVector<int>& getGoal() const { return m_goal; }

private:
    // A number from 0 to bound - 1.
    int draw(std::uint32_t bound);

    std::uint64_t m_value = 0;
    std::uint64_t m_multiplier = 0;
    std::uint64_t m_increment = 0;
    basic_sVector<int> m_offset;
    basic_sVector<int> m_goal;
    std::int32_t m_maxStep;
    basic_sVector<int> m_fromAmplitude;
    basic_sVector<int> m_toAmplitude;
};

class SpringEffect : public EffectObject {
public:
    // With relative set, the target counts from the object's position when
    // the spring starts.
    SpringEffect(basic_uVector<int> target, bool relative, int stiffness, int damping, unsigned startFrame,
                 unsigned endFrame);
    void init() override;
    void run() override;

    // A velocity whose length is not above this ends the spring.
    void setMinVelocity(int velocity) { m_minVelocity = velocity; }
    const basic_sVector<int>& getVelocity() const { return m_velocity; }

private:
    basic_sVector<int> m_targetPos;
    basic_sVector<int> m_velocity;
    std::int32_t m_minVelocity = 0;
    std::int32_t m_stiffness;
    std::int32_t m_damping;
    bool m_relative;
    bool m_relativeApplied = false;
};

} // namespace dslib
